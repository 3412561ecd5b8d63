// The writing rule (format.h) as every encoder path shares it: an entry
// folded to codes, and the bytes written for it against the frame of its
// length. encoder.cpp holds the rule a byte at a time, encoder_portable.cpp
// the portable path, and x86/ the x86 paths (x86/encoder_x86.h the fold and
// compare of the sse2 and ssse3 ones). Internal to the encoder's files.
#ifndef ZV_ENCODER_RULE_H
#define ZV_ENCODER_RULE_H

#include "differing.h"
#include "encoder.h"
#include "format.h"
#include "utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zv {

// An entry folded to codes: its letters, and its modifiers with the
// position of the letter each stands before.
struct Folded {
    int wordlength = 0;
    int modifiers = 0;
    // Room for a line's spelling (a UTF-8 line's may be longer than the
    // line, and each of its letters may be a capital), and past the last
    // letter for whole-frame loads (differingLetters).
    std::array<unsigned char, utf8Room(maxLineLength) + wholeFrame> letters;
    std::array<char, utf8Room(maxLineLength)> modifierCodes;
    std::array<unsigned short, utf8Room(maxLineLength)> modifierPositions;
};

// Folds an entry a byte at a time, by the table (fold.h): the rule every
// fast fold is held against. The places of f.letters past the last letter,
// up to wholeFrame, hold no letter.
void foldEach(std::string_view entry, Folded& f);

// foldEach of an entry read as ISO 8859-1 whatever its bytes: a line
// whose encoding was decided before it was changed (spelt out, list.cpp).
void foldEachLatin(std::string_view entry, Folded& f);

// Writes an entry against the frame of its length. Letters that repeat the
// frame are passed over; how many since the last byte written, the pending
// count, rides as the offset on the next byte. The letters pending are
// those from place `from` on (below 0 while a count carried over from the
// entry before lasts), so a byte written at pos carries pos - from. The
// count cannot pass 7: the repeated letter at from + 7 is then written
// anyway, with offset 7.
struct Writer {
    unsigned char* o;
    const unsigned char* frame;
    int from;
};

// Writes the count repeated letters from + 7, from + 15, ... with offset 7.
unsigned char* writeRepeats(unsigned char* o, const unsigned char* frame, int from, int count);

// Passes over the letters up to pos, all repeats of the frame.
[[gnu::always_inline]] inline void passTo(Writer& w, int pos)
{
    if (pos - w.from > maxOffset) {
        int count = (pos - w.from) / (maxOffset + 1);
        w.o = writeRepeats(w.o, w.frame, w.from, count);
        w.from += count * (maxOffset + 1);
    }
}

[[gnu::always_inline]] inline void writeLetter(Writer& w, int pos, unsigned char code)
{
    passTo(w, pos);
    *w.o++ = packByte(static_cast<char>(code), pos - w.from);
    w.from = pos + 1;
}

[[gnu::always_inline]] inline void writeModifier(Writer& w, int pos, char code)
{
    passTo(w, pos);
    *w.o++ = packByte(code, pos - w.from);
    w.from = pos;
}

// The writer of an entry of n letters, with room for its bytes; or the
// status that keeps the entry out.
[[gnu::always_inline]] inline zvdb_status writerFor(zvdb_writer* const* writers, int n, zvdb_writer*& w)
{
    if (n > maxWordLength)
        return ZVDB_TOO_LONG;
    if (n == 0)
        return ZVDB_NO_LETTERS;
    // The slot of n holds the writer of n letters, or the entry would go
    // into a file that is not a words.n.
    w = writers[n - 1];
    if (!w || w->length != n)
        return ZVDB_BAD_LENGTH;
    if (w->finished)
        return ZVDB_FINISHED;
    if (w->capacity - w->used < maxEntryBytes + kernelSlack && !makeRoom(*w))
        return ZVDB_NO_MEMORY;
    return ZVDB_OK;
}

// Writes the differing letters of differ all at once where their gaps
// allow (differing.h), and takes them out of differ. A capital first, if
// any, is written already.
[[gnu::always_inline]] inline void writeAtOnce(Writer& w, DifferingKernel kernel, std::uint64_t& differ,
                                               const unsigned char* letters, int n)
{
    std::uint64_t written = withLeadingRepeats(differ, w.from);
    if (differ && gapsFit(written, w.from)) {
        w.o = kernel(w.o, letters, written, w.from, n);
        w.from = 64 - std::countl_zero(differ);
        differ = 0;
    }
}

// Writes the letters of differ left after the last modifier, passes over
// the rest of the entry, and keeps the pending count for the next.
[[gnu::always_inline]] inline void finishEntry(Writer& w, zvdb_writer* esp, std::uint64_t differ, int n)
{
    for (; differ; differ &= differ - 1)
        writeLetter(w, std::countr_zero(differ), esp->frame[std::countr_zero(differ)]);
    passTo(w, n);
    esp->offset = n - w.from;
    esp->used = static_cast<std::size_t>(w.o - esp->bytes);
}

// Writes the entry folded to f into esp, its writer (writerFor), differ
// having bit i set where letter i differs from esp's frame.
zvdb_status writeFolded(zvdb_writer* esp, const Folded& f, std::uint64_t differ);

// Writes an entry folded to f into writers[f.wordlength - 1], compared
// with the frame letter by letter (the plain path's way).
zvdb_status encodeFolded(zvdb_writer* const* writers, const Folded& f);

}  // namespace zv

#endif
