// The word database format: file naming, code values and byte packing.
//
// A database is one file per word length n (1 to 40), named "words.n".
// A file holds the entries of that length in list order, with no header,
// count, separator or trailer. Each entry is a run of codes:
//
//   'a'..'z'  a letter, always lower case (values 0 to 25)
//   '{'       an apostrophe stands before the next letter   (26)
//   '|'       the next letter is a capital                  (27)
//   '}'       a hyphen stands before the next letter        (28)
//   '~'       a space stands before the next letter         (29)
//
// A stored byte is value * 8 + offset. The offset (0 to 7) counts the
// letters taken over unchanged from the frame (the letters of the previous
// entry of the same length) before the byte's own code takes effect; an
// offset may run past the end of an entry and complete it, and whole
// entries that repeat the frame are covered the same way. Letters occupy
// 0x00..0xCF, modifiers 0xD0..0xEF; 0xF0..0xFF are never written.
//
// Writer (per file, with a frame and a pending count that carries over
// from entry to entry):
//   - a modifier before a letter is written with the pending count as its
//     offset; a modifier after the last letter is not written;
//   - a letter that differs from the frame at its position, or any letter
//     once the pending count is 7, is written with the pending count as
//     its offset and replaces the frame letter; any other letter only adds
//     one to the pending count;
//   - writing a byte resets the pending count to 0.
//   - closing byte: a file whose pending count p is n or more when it is
//     finished gets one more byte, the frame's first letter with offset
//     p - n (see closingOffset), so that the entries it covers are read.
//
// Reader (cursor from 0, no modifiers collected):
//   for each byte: cursor += offset; while cursor >= n the current entry
//   is complete (the frame's n letters with its modifiers) and cursor -= n;
//   then a modifier is attached at the cursor, or a letter is stored in the
//   frame at the cursor and the cursor advances. At end of file the current
//   entry is complete too, unless the file is empty.
//
// An entry as text: at each position its modifiers in file order (a capital
// makes the letter upper case, the others give their character), then the
// letter.
#ifndef ZV_FORMAT_H
#define ZV_FORMAT_H

#include <array>

namespace zv {

inline constexpr int maxWordLength = 40;  // longest entry, in letters
inline constexpr int maxOffset = 7;       // largest offset a byte carries

// The longest line the builder codes, before its line end. Each byte of a
// line yields at most one modifier, but for the capitals of a character
// that a UTF-8 line spells as several letters (Roman eight as VIII); a
// stored entry has at most 40 capitals, so this bounds its modifiers.
inline constexpr int maxLineLength = 1022;
inline constexpr int maxModifiers = maxLineLength + maxWordLength;

inline constexpr char firstCode = 'a';
inline constexpr char apostropheCode = '{';
inline constexpr char capitalCode = '|';
inline constexpr char hyphenCode = '}';
inline constexpr char spaceCode = '~';

constexpr unsigned char packByte(char code, int offset)
{
    return static_cast<unsigned char>((code - firstCode) * 8 + offset);
}

constexpr int byteOffset(unsigned char byte) { return byte & maxOffset; }

// A byte with its offset taken off: its code's byte with offset 0.
inline constexpr unsigned char codeMask = static_cast<unsigned char>(~maxOffset);  // 0xF8

// The last letter byte ('z' with offset 7), and the capital's byte.
inline constexpr unsigned char lastLetterByte = packByte('z', maxOffset);  // 0xCF
inline constexpr unsigned char capitalByte = packByte(capitalCode, 0);     // 0xD8

// Modifier bytes, and the never-written 0xF0..0xFF that readers treat as
// modifiers without meaning.
constexpr bool isModifierByte(unsigned char byte) { return byte > lastLetterByte; }
static_assert(codeMask == 0xF8 && lastLetterByte == 0xCF && capitalByte == 0xD8);

// The code a byte carries: 'a'..'~', or '?' for 0xF0..0xFF.
constexpr char byteCode(unsigned char byte)
{
    return byte < 0xF0 ? static_cast<char>(firstCode + byte / 8) : '?';
}

// An entry as text, for every reader. A frame place no byte has filled
// prints as unfilled. At the letter a modifier byte stands before, it
// prints a character ahead of the letter (modifierEffect's printed; 0 for
// none) or makes the letter a capital (its capital); the never-written
// bytes do neither. A capital makes a letter upper case, and leaves an
// unfilled place as it is (capitalized). modifierEffect is a switch that
// the readers' loops take in, each case folded into their code.
inline constexpr char unfilled = '?';

struct ModifierEffect {
    char printed;
    bool capital;
};

constexpr ModifierEffect modifierEffect(unsigned char byte)
{
    if (!isModifierByte(byte))
        return {0, false};
    switch (byteCode(byte)) {
    case apostropheCode: return {'\'', false};
    case capitalCode: return {0, true};
    case hyphenCode: return {'-', false};
    case spaceCode: return {' ', false};
    default: return {0, false};
    }
}

constexpr char capitalized(char letter)
{
    return letter == unfilled ? letter : static_cast<char>(letter & ~0x20);
}

// The closing byte's offset for a file finished with pending count p, or -1
// when it needs none.
constexpr int closingOffset(int pending, int length)
{
    return pending >= length ? pending - length : -1;
}

inline constexpr char baseName[] = "words";

// "words.n"; the buffer fits any int.
using FileName = std::array<char, sizeof baseName + 12>;

// "%s.%d" of baseName and length, written out here: the library then needs
// no formatted printing, which would make a WebAssembly module import a
// file system from its host.
inline FileName fileName(int length)
{
    FileName name{};
    std::size_t at = sizeof baseName - 1;
    for (std::size_t i = 0; i < at; ++i)
        name[i] = baseName[i];
    name[at++] = '.';
    unsigned magnitude = length < 0 ? 0u - static_cast<unsigned>(length) : static_cast<unsigned>(length);
    if (length < 0)
        name[at++] = '-';
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (count)
        name[at++] = digits[--count];
    return name;
}

}  // namespace zv

#endif
