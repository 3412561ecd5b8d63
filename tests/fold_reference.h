// The fold of an entry worked out the plain way, for the tests and the fuzz
// targets to hold the library's folds against. Speed does not matter here;
// being obviously right does. It shares one thing with the library's code:
// the table of each byte's base letter (fold.h), which test_fold holds
// against iconv's transliteration.
//
// A line of ISO 8859-1 (with the three letters Windows-1252 adds) folds to
// its letters, accents taken off, and the spaces, apostrophes and hyphens
// that stand before a letter; every other character is dropped, and so are
// the modifiers after the last letter. A UTF-8 line is folded as its
// ISO 8859-1 spelling, which is worked out before.
#ifndef ZV_FOLD_REFERENCE_H
#define ZV_FOLD_REFERENCE_H

#include "fold.h"

#include <string>
#include <string_view>

namespace zvref {

// The base letter of a byte of ISO 8859-1 (with the three letters that
// Windows-1252 adds), or 0.
inline char baseLetter(unsigned char c) { return static_cast<char>(zv::iso_8859_1[c]); }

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
