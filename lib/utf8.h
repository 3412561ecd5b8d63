// UTF-8 word lists, read as they are.
//
// A line that is valid UTF-8 and holds at least one character of two
// bytes or more is read as UTF-8: each character becomes its ISO 8859-1
// spelling (utf8_table.h, the spelling iconv's ISO-8859-1//TRANSLIT
// gives it), S and s with caron and Y with diaeresis the Windows-1252
// bytes 0x8A, 0x9A and 0x9F, and then the line folds as any other. Every
// other line is ISO 8859-1 as it stands. An ISO 8859-1 line practically
// never reads as UTF-8: an accented letter followed by a plain letter,
// or standing last, is not valid UTF-8.
#ifndef ZV_UTF8_H
#define ZV_UTF8_H

#include "loads.h"
#include "utf8_table.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zv {

namespace utf8detail {

// For each first byte of a character: its length in bytes (0 where no
// character starts so), and the range its second byte must lie in, which
// keeps out overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
    unsigned char length, low, high;
};

inline constexpr std::array<Lead, 256> leads = [] {
    std::array<Lead, 256> t{};
    for (int c = 0; c < 0x80; ++c)
        t[c] = {1, 0, 0};
    for (int c = 0xC2; c <= 0xDF; ++c)
        t[c] = {2, 0x80, 0xBF};
    for (int c = 0xE0; c <= 0xEF; ++c)
        t[c] = {3, 0x80, 0xBF};
    t[0xE0].low = 0xA0;   // U+0800 on
    t[0xED].high = 0x9F;  // no surrogates
    for (int c = 0xF0; c <= 0xF4; ++c)
        t[c] = {4, 0x80, 0xBF};
    t[0xF0].low = 0x90;   // U+10000 on
    t[0xF4].high = 0x8F;  // up to U+10FFFF
    return t;
}();

inline constexpr bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The place of the first of the n bytes at p that is 0x80 or above, or n:
// a word at a time (loads.h), reading nothing past the n bytes.
inline std::size_t firstHighByte(const unsigned char* p, std::size_t n)
{
    std::size_t first = n;
    forEachWord(p, n, [&first](std::uint64_t x, std::size_t at) {
        constexpr std::uint64_t high = 0x8080808080808080;
        if (!(x & high))
            return true;
        first = at + static_cast<std::size_t>(std::countr_zero(x & high)) / 8;
        return false;
    });
    return first;
}

}  // namespace utf8detail

// True when line is valid UTF-8 and holds a character of two bytes or
// more (a line of ASCII alone is read the same either way).
inline bool isUtf8Line(std::string_view line)
{
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const unsigned char* end = p + line.size();
    p += utf8detail::firstHighByte(p, line.size());
    if (p == end)
        return false;
    while (p < end) {
        const utf8detail::Lead& lead = utf8detail::leads[*p];
        if (lead.length == 1) {
            ++p;
            continue;
        }
        if (lead.length == 0 || end - p < lead.length || p[1] < lead.low || p[1] > lead.high)
            return false;
        for (int i = 2; i < lead.length; ++i)
            if (!utf8detail::continuation(p[i]))
                return false;
        p += lead.length;
    }
    return true;
}

// The most bytes fromUtf8 writes for a line of n bytes. A character's
// spelling is at most one byte longer than the character, and only when
// the character has at least two bytes and the spelling is all letters
// (the table's script checks it): a line grows by at most half, and a
// line that grew by g bytes has at least 3g letters.
constexpr std::size_t utf8Room(std::size_t n) { return n + n / 2; }

// Writes the ISO 8859-1 spelling of line, which isUtf8Line accepts, to
// out (room for utf8Room(line.size()) bytes), and returns its length.
// ASCII and U+00A0 to U+00FF are their own bytes; the control characters
// U+0080 to U+009F are dropped, and so is every character from U+0100 on
// that the fold would not read (a byte-order mark, marks, other scripts).
inline std::size_t fromUtf8(std::string_view line, unsigned char* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const unsigned char* end = p + line.size();
    unsigned char* o = out;
    while (p < end) {
        std::uint32_t c = *p;
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
            ++p;
            continue;
        }
        if (c < 0xE0) {
            c = (c & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (c < 0xF0) {
            c = (c & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3F);
            p += 3;
        } else {
            c = (c & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3F);
            p += 4;
        }
        for (std::uint32_t s = utf8Spellings[256 * std::size_t{utf8Pages[c >> 8]} + (c & 0xFF)]; s; s >>= 8)
            *o++ = static_cast<unsigned char>(s);
    }
    return static_cast<std::size_t>(o - out);
}

}  // namespace zv

#endif
