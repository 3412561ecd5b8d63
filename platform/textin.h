// Word lists as DOS text streams, read in large blocks.
//
// Every carriage return is dropped as the bytes are read, before lines are
// split and counted, and the first Ctrl-Z ends the input as end of file
// does. A line is at most maxLineLength characters before its line end;
// a longer one is reported once and skipped whole, up to its line end. A
// last line that ends without a line end is a line like any other.
#ifndef ZV_TEXTIN_H
#define ZV_TEXTIN_H

#include "format.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zv {

inline constexpr std::size_t textBlockSize = 1 << 16;

// Every line handed out is followed in memory by at least this many
// readable bytes, so that a line can be read a whole word at a time.
inline constexpr std::size_t lineSlack = 8;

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

// The next line, where it takes more than a search of the characters at
// hand: a read, a long line, or the end.
LineStatus nextLineSlow(TextInput& in, std::string_view& line);

// The next line; line stays valid until the next call.
inline LineStatus nextLine(TextInput& in, std::string_view& line)
{
    constexpr std::size_t window = maxLineLength + 1;  // a line and its end
    const unsigned char* p = in.buf.data() + in.begin;
    if (in.end - in.begin >= window) {
        if (const void* nl = std::memchr(p, '\n', window)) {
            std::size_t n = static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - p);
            line = std::string_view(reinterpret_cast<const char*>(p), n);
            in.begin += n + 1;
            return LineStatus::line;
        }
    }
    return nextLineSlow(in, line);
}

}  // namespace zv

#endif
