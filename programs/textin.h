// Word lists as DOS text streams, read in large blocks.
//
// Every carriage return is dropped as the bytes are read, before lines are
// split and counted, and the first Ctrl-Z ends the input as end of file
// does. A line is at most maxLineLength characters before its line end;
// a longer one is reported once and skipped whole, up to its line end. A
// last line that ends without a line end is a line like any other.
#ifndef ZV_TEXTIN_H
#define ZV_TEXTIN_H

#include "cpu_features.h"
#include "format.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#if ZV_SSE2_NATIVE
#include <emmintrin.h>
#endif
#include <string_view>

namespace zv {

inline constexpr std::size_t textBlockSize = 1 << 16;

// Every line handed out is followed in memory by at least this many
// readable bytes, so that the letters of an entry can be read a whole
// frame at a time.
inline constexpr std::size_t lineSlack = 48;

struct TextInput {
    int fd = -1;
    std::size_t begin = 0;  // unread characters are buf[begin, end)
    std::size_t end = 0;
    bool atEnd = false;     // end of file or Ctrl-Z met: no more reads
    // A block, after the piece of an unfinished line moved to the front,
    // and the slack after it.
    std::array<unsigned char, textBlockSize + maxLineLength + 1 + lineSlack> buf;
};

enum class LineStatus {
    line,      // a line, without its line end
    longLine,  // a line that was too long, now skipped
    end,       // no more lines
    error,     // the read failed
};

void openText(TextInput& in, int fd);

// The characters a read looks at for a line end: a line and its end.
inline constexpr std::size_t lineWindow = maxLineLength + 1;

// Hands out the n characters at the read position as a line, and passes
// over them and the line end after them.
inline LineStatus takeLine(TextInput& in, std::size_t n, std::string_view& line)
{
    line = std::string_view(reinterpret_cast<const char*>(in.buf.data() + in.begin), n);
    in.begin += n + 1;
    return LineStatus::line;
}

// The next line, where it takes more than a search of the characters at
// hand: a read, a long line, or the end.
LineStatus nextLineSlow(TextInput& in, std::string_view& line);

// The next line; line stays valid until the next call.
inline LineStatus nextLine(TextInput& in, std::string_view& line)
{
    const unsigned char* p = in.buf.data() + in.begin;
    if (in.end - in.begin >= lineWindow) {
#if ZV_SSE2_NATIVE
        // Nearly all lines end within 32 characters.
        const __m128i lineEnd = _mm_set1_epi8('\n');
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lineEnd))) |
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(y, lineEnd))) << 16;
        if (ends)
            return takeLine(in, static_cast<std::size_t>(std::countr_zero(ends)), line);
#endif
        if (const void* nl = std::memchr(p, '\n', lineWindow))
            return takeLine(in, static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - p), line);
    }
    return nextLineSlow(in, line);
}

}  // namespace zv

#endif
