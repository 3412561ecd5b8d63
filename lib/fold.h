// Letter folding for word lists in ISO 8859-1.
//
// Each byte maps to its base letter in ASCII, its accent taken off, or to 0
// when it has none. Windows-1252 puts three more letters in the C1 range
// (S and s with caron, Y with diaeresis); they fold as well.
#ifndef ZV_FOLD_H
#define ZV_FOLD_H

#include <array>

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

}  // namespace zv

#endif
