// The fold of an entry worked out the plain way, for the tests and the fuzz
// targets to hold the library's folds against: it shares nothing with the
// library's code. Speed does not matter here; being obviously right does.
//
// A line of ISO 8859-1 (with the three letters Windows-1252 adds) folds to
// its letters, accents taken off, and the spaces, apostrophes and hyphens
// that stand before a letter; every other character is dropped, and so are
// the modifiers after the last letter. A UTF-8 line is folded as its
// ISO 8859-1 spelling, which is worked out before.
#ifndef ZV_FOLD_REFERENCE_H
#define ZV_FOLD_REFERENCE_H

#include <string>
#include <string_view>

namespace zvref {

// The base letter of a byte of ISO 8859-1 (with the three letters that
// Windows-1252 adds), or 0.
inline char baseLetter(unsigned char c)
{
    static constexpr std::string_view accented =
        "\x8a\x9a\x9f"
        "\xc0\xc1\xc2\xc3\xc4\xc5\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
        "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd8\xd9\xda\xdb\xdc\xdd"
        "\xe0\xe1\xe2\xe3\xe4\xe5\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef"
        "\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf8\xf9\xfa\xfb\xfc\xfd\xff";
    static constexpr std::string_view bases =
        "SsY"
        "AAAAAACEEEEIIII"
        "DNOOOOOOUUUUY"
        "aaaaaaceeeeiiii"
        "dnoooooouuuuyy";
    static_assert(accented.size() == bases.size());
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return static_cast<char>(c);
    std::size_t at = accented.find(static_cast<char>(c));
    return at == std::string_view::npos ? 0 : bases[at];
}

// A line folded.
struct Folded {
    std::string text;   // the entry as it reads back, without a line end
    std::string codes;  // as the writer codes it: 0 to 25 a letter, 26 to 29
                        // the modifier before the next letter (26 an
                        // apostrophe, 27 a capital, 28 a hyphen, 29 a space)
    int letters = 0;
};

inline Folded fold(std::string_view line)
{
    Folded folded;
    // Spaces, apostrophes and hyphens are kept only before a letter; a
    // capital is a modifier after them.
    std::string waiting, waitingCodes;
    for (char c : line) {
        if (char base = baseLetter(static_cast<unsigned char>(c))) {
            folded.text += waiting + base;
            folded.codes += waitingCodes;
            if (base < 'a')
                folded.codes += static_cast<char>(27);
            folded.codes += static_cast<char>((base | 0x20) - 'a');
            waiting.clear();
            waitingCodes.clear();
            ++folded.letters;
        } else if (c == ' ' || c == '\'' || c == '-') {
            waiting += c;
            waitingCodes += static_cast<char>(c == '\'' ? 26 : c == '-' ? 28 : 29);
        }
    }
    return folded;
}

}  // namespace zvref

#endif
