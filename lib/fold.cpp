// zvdb_fold and zvdb_spell_out: the fold of a player's input to the text
// an entry reads back as, and the letters without a base letter spelt out.
//
// The fold is the writer's own (foldEach, by the table of fold.h and the
// UTF-8 spelling of utf8.h), and the text is the reader's own print of the
// codes (outputModified), so that a folded word is byte for byte the line
// zvunpack prints for it after zvpack.
#include "fold_text.h"

#include "encoder_rule.h"
#include "format.h"
#include "rows.h"
#include "utf8.h"
#include "zvdb.h"

#include <cstring>

namespace zv {

namespace {

// ß, Æ, æ, Þ and þ: the ISO 8859-1 letters the fold drops (they have no
// base letter), and their spelling, two ASCII letters each. In UTF-8 each
// is 0xC3 and a second byte: the spelling takes the place of both.
struct SpeltLetter {
    unsigned char latin1;
    char spelling[2];
};

inline constexpr SpeltLetter speltLetters[] = {
    {0xDF, {'s', 's'}}, {0xC6, {'A', 'E'}}, {0xE6, {'a', 'e'}}, {0xDE, {'T', 'H'}}, {0xFE, {'t', 'h'}},
};

// The spelling of the ISO 8859-1 letter c, or null when it keeps its byte.
const char* spellingOf(unsigned char c)
{
    for (const SpeltLetter& s : speltLetters)
        if (s.latin1 == c)
            return s.spelling;
    return nullptr;
}

// The ISO 8859-1 byte of the character from U+00C0 on whose UTF-8 form is
// 0xC3 and second.
constexpr unsigned char fromUtf8Second(unsigned char second) { return static_cast<unsigned char>(second + 0x40); }

}  // namespace

zvdb_status foldChecked(std::string_view entry, Folded& f)
{
    if (entry.size() > std::size_t{maxLineLength})
        return ZVDB_TOO_LONG;
    foldEach(entry, f);
    if (f.wordlength > maxWordLength)
        return ZVDB_TOO_LONG;
    if (f.wordlength == 0)
        return ZVDB_NO_LETTERS;
    return ZVDB_OK;
}

std::size_t foldedText(const Folded& f, char* out)
{
    // The reader's entry: the letters in the frame, and the modifiers that
    // stand before a letter (the writer writes no other).
    Entry e;
    std::memcpy(e.frame.data(), f.letters.data(), static_cast<std::size_t>(f.wordlength));
    int m = 0;
    for (int i = 0; i < f.modifiers && f.modifierPositions[i] < f.wordlength && m < maxModifiers; ++i, ++m) {
        e.modifierCodes[m] = packByte(f.modifierCodes[i], 0);
        e.modifierOffsets[m] = static_cast<unsigned char>(f.modifierPositions[i]);
    }
    e.modifiers = m;
    unsigned char line[maxFoldedText + 1];
    std::size_t size = static_cast<std::size_t>(outputModified(line, f.wordlength, e) - line) - 1;
    std::memcpy(out, line, size);
    return size;
}

std::size_t spellOut(std::string_view entry, char* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(entry.data());
    std::size_t size = entry.size(), n = 0;
    bool utf8 = isUtf8Line(entry);
    for (std::size_t i = 0; i < size; ++i) {
        // In a UTF-8 line, which is valid, 0xC3 is always followed by the
        // second byte of a character from U+00C0 to U+00FF.
        const char* s = !utf8 ? spellingOf(p[i]) : p[i] == 0xC3 ? spellingOf(fromUtf8Second(p[i + 1])) : nullptr;
        if (s) {
            if (out) {
                out[n] = s[0];
                out[n + 1] = s[1];
            }
            n += 2;
            i += utf8;
        } else {
            if (out)
                out[n] = static_cast<char>(p[i]);
            ++n;
        }
    }
    return n;
}

}  // namespace zv

extern "C" {

zvdb_status zvdb_fold(const char* entry, size_t size, char* text, size_t capacity, size_t* text_size)
{
    *text_size = 0;
    zv::Folded f;
    if (zvdb_status status = zv::foldChecked(std::string_view(size ? entry : "", size), f))
        return status;
    char folded[zv::maxFoldedText];
    std::size_t n = zv::foldedText(f, folded);
    *text_size = n;
    if (n > capacity)
        return ZVDB_NO_ROOM;
    std::memcpy(text, folded, n);
    return ZVDB_OK;
}

zvdb_status zvdb_spell_out(const char* entry, size_t size, char* spelt, size_t capacity, size_t* spelt_size)
{
    std::string_view line(size ? entry : "", size);
    std::size_t n = zv::spellOut(line, nullptr);
    *spelt_size = n;
    if (n > capacity)
        return ZVDB_NO_ROOM;
    if (n)
        zv::spellOut(line, spelt);
    return ZVDB_OK;
}

}  // extern "C"
