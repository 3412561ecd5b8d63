// Letter folding for word lists in ISO 8859-1, and the count of the
// letters it keeps.
//
// Each byte maps to its base letter in ASCII, its accent taken off, or to 0
// when it has none. Windows-1252 puts three more letters in the C1 range
// (S and s with caron, Y with diaeresis); they fold as well.
#ifndef ZV_FOLD_H
#define ZV_FOLD_H

#include "loads.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace zv {

inline constexpr std::array<unsigned char, 256> iso_8859_1 = [] {
    std::array<unsigned char, 256> t{};
    auto span = [&t](int from, int to, char letter) {
        for (int c = from; c <= to; ++c)
            t[c] = static_cast<unsigned char>(letter);
    };
    for (int c = 0; c < 26; ++c) {
        t['A' + c] = static_cast<unsigned char>('A' + c);
        t['a' + c] = static_cast<unsigned char>('a' + c);
    }
    span(0x8A, 0x8A, 'S');
    span(0x9A, 0x9A, 's');
    span(0x9F, 0x9F, 'Y');
    span(0xC0, 0xC5, 'A');
    span(0xC7, 0xC7, 'C');
    span(0xC8, 0xCB, 'E');
    span(0xCC, 0xCF, 'I');
    span(0xD0, 0xD0, 'D');
    span(0xD1, 0xD1, 'N');
    span(0xD2, 0xD6, 'O');
    span(0xD8, 0xD8, 'O');
    span(0xD9, 0xDC, 'U');
    span(0xDD, 0xDD, 'Y');
    span(0xE0, 0xE5, 'a');
    span(0xE7, 0xE7, 'c');
    span(0xE8, 0xEB, 'e');
    span(0xEC, 0xEF, 'i');
    span(0xF0, 0xF0, 'd');
    span(0xF1, 0xF1, 'n');
    span(0xF2, 0xF6, 'o');
    span(0xF8, 0xF8, 'o');
    span(0xF9, 0xFC, 'u');
    span(0xFD, 0xFD, 'y');
    span(0xFF, 0xFF, 'y');
    return t;
}();

constexpr bool isUpper(unsigned char c) { return iso_8859_1[c] >= 'A' && iso_8859_1[c] <= 'Z'; }
constexpr bool isLower(unsigned char c) { return iso_8859_1[c] >= 'a' && iso_8859_1[c] <= 'z'; }

constexpr unsigned char asLowerAscii(unsigned char c)
{
    return isUpper(c) ? static_cast<unsigned char>(iso_8859_1[c] | 0x20) : iso_8859_1[c];
}

// Counting the letters of an entry as the fold keeps them (each byte that
// has a base letter above is one letter, and nothing else), a word at a
// time (loads.h): zvdb_letters counts an entry this way where it can,
// without folding it or copying it.

// The letters among eight bytes of ASCII, in a word of memory order: A to
// Z and a to z, which or-ing 0x20 makes a to z. Adding 0x1F to a byte
// below 0x80 sets its top bit from 'a' on, adding 0x05 from '{' on; no sum
// carries into the next byte.
constexpr std::uint64_t bytesOf(unsigned char b)
{
    return 0x0101010101010101u * b;
}

inline std::size_t asciiLetters(std::uint64_t x)
{
    std::uint64_t y = x | bytesOf(0x20);
    std::uint64_t letter = (y + bytesOf(0x80 - 'a')) & ~(y + bytesOf(0x80 - '{')) & bytesOf(0x80);
    return static_cast<std::size_t>(((letter >> 7) * bytesOf(1)) >> 56);
}

// The letters of an entry all of ASCII; false, counting nothing, where a
// byte is above 0x7F (the fold's table counts those).
inline bool countAsciiLetters(const unsigned char* p, std::size_t size, std::size_t& n)
{
    std::uint64_t high = 0;
    std::size_t count = 0;
    forEachWord(p, size, [&](std::uint64_t x, std::size_t) {
        high |= x;
        count += asciiLetters(x);
        return true;
    });
    if (high & bytesOf(0x80))
        return false;
    n = count;
    return true;
}

// The letters of an entry whose bytes beyond ASCII are all from 0xC0 up:
// it cannot be UTF-8 (each character of UTF-8 beyond ASCII has a byte
// from 0x80 to 0xBF), so its bytes are its spelling. Its ASCII letters
// are counted eight bytes at a time with the high bytes cleared (so that
// no sum carries), and each high byte by the table. False, counting
// nothing, where a byte is from 0x80 to 0xBF.
inline bool countLatinLetters(const unsigned char* p, std::size_t size, std::size_t& n)
{
    std::size_t count = 0;
    bool latin = forEachWord(p, size, [&count](std::uint64_t x, std::size_t) {
        std::uint64_t high = x & bytesOf(0x80);
        if (high & ~(x << 1))  // a byte with its top bit set and the next clear
            return false;
        count += asciiLetters(x & ~((high >> 7) * 0xFF));
        for (; high; high &= high - 1)
            count += iso_8859_1[(x >> (std::countr_zero(high) - 7)) & 0xFF] != 0;
        return true;
    });
    if (latin)
        n = count;
    return latin;
}

}  // namespace zv

#endif
