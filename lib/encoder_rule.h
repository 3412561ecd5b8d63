// The writing rule (format.h) as every encoder path shares it: an entry
// folded to codes, the bytes written for it against the frame of its
// length, and the one driver every path instantiates (encodeBy, below).
// encoder.cpp holds the rule a byte at a time (the plain path),
// encoder_portable.cpp the portable path, and x86/ the x86 paths
// (x86/encoder_x86.h the fold and compare of the sse2, ssse3 and avx512
// ones). Internal to the encoder's files.
#ifndef ZV_ENCODER_RULE_H
#define ZV_ENCODER_RULE_H

#include "differing.h"
#include "encoder.h"
#include "fold.h"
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

// Whether an entry's first byte is a capital the fast folds make lower
// case by setting its bit 5: an ASCII capital, or an ISO 8859-1 one from
// 0xC0 to 0xDE (0xD7, the multiplication sign, becomes 0xF7, no letter,
// which every fold then refuses). 1 or 0.
constexpr unsigned capitalFirst(char first)
{
    auto b = static_cast<unsigned char>(first);
    return static_cast<unsigned char>(b - 'A') < 26 || (b >= 0xC0 && b <= 0xDE);
}

// The base letters of the ISO 8859-1 letters 0xE0 to 0xFF (fold.h), 0 for
// the bytes of no letter: the table the fast folds of accented letters
// look up.
inline constexpr std::array<unsigned char, 32> latinLower = [] {
    std::array<unsigned char, 32> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<unsigned char>(iso_8859_1[0xE0 + i]);
    return t;
}();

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

// Whether w, the writer in the slot of n letters, takes an entry of n
// letters as it stands: it is one of n letters (else the entry would go
// into a file that is not a words.n), not finished, with room for the
// entry's bytes.
[[gnu::always_inline]] inline bool takesAtHand(const zvdb_writer* w, int n)
{
    return w && w->length == n && !w->finished && w->capacity - w->used >= maxEntryBytes + kernelSlack;
}

// The writer of an entry of n letters, with room for its bytes; or the
// status that keeps the entry out.
[[gnu::always_inline]] inline zvdb_status writerFor(zvdb_writer* const* writers, int n, zvdb_writer*& w)
{
    if (n > maxWordLength)
        return ZVDB_TOO_LONG;
    if (n == 0)
        return ZVDB_NO_LETTERS;
    w = writers[n - 1];
    if (takesAtHand(w, n)) [[likely]]
        return ZVDB_OK;
    if (!w || w->length != n)
        return ZVDB_BAD_LENGTH;
    if (w->finished)
        return ZVDB_FINISHED;
    return makeRoom(*w) ? ZVDB_OK : ZVDB_NO_MEMORY;
}

// Bit i set where letter i of f differs from the frame, letter by letter.
inline std::uint64_t differingByLetter(const unsigned char* frame, const Folded& f)
{
    std::uint64_t mask = 0;
    for (int i = 0; i < f.wordlength; ++i)
        mask |= std::uint64_t{frame[i] != f.letters[static_cast<std::size_t>(i)]} << i;
    return mask;
}

// No kernel of differing letters: they are written one by one.
struct NoKernel {
    static constexpr bool exists = false;
    static unsigned char* write(unsigned char* o, const unsigned char*, std::uint64_t, int, int) { return o; }
};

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

// Entries without modifiers, or with a capital first and no other.
constexpr bool capitalFirstAtMost(const Folded& f)
{
    return f.modifiers == 0 ||
           (f.modifiers == 1 && f.modifierPositions[0] == 0 && f.modifierCodes[0] == capitalCode);
}

// Writes the entry folded to f into esp, its writer (writerFor), differ
// having bit i set where letter i differs from esp's frame; where the entry
// allows, its differing letters go all at once by Kernel (a kernel of
// differing.h, or NoKernel).
template <class Kernel>
[[gnu::always_inline]] inline zvdb_status writeFolded(zvdb_writer* esp, const Folded& f, std::uint64_t differ)
{
    int n = f.wordlength;
    static_assert(sizeof esp->frame >= wholeFrame);
    std::memcpy(esp->frame.data(), f.letters.data(), wholeFrame);

    // The letters that differ and the modifiers, in the order of the
    // entry; a modifier stands before the letter at its position, and one
    // after the last letter is not written.
    Writer w{esp->bytes + esp->used, esp->frame.data(), -esp->offset};
    // Where the entry allows, its differing letters are written all at
    // once, and the loops below find nothing left to write.
    int mi = 0;
    if (Kernel::exists && capitalFirstAtMost(f)) {
        if (f.modifiers)
            writeModifier(w, 0, capitalCode);
        mi = f.modifiers;
        writeAtOnce(w, Kernel::write, differ, f.letters.data(), n);
    }
    for (; mi < f.modifiers && f.modifierPositions[mi] < n; ++mi) {
        int pos = f.modifierPositions[mi];
        for (; differ && std::countr_zero(differ) < pos; differ &= differ - 1)
            writeLetter(w, std::countr_zero(differ), f.letters[std::countr_zero(differ)]);
        writeModifier(w, pos, f.modifierCodes[mi]);
    }
    finishEntry(w, esp, differ, n);
    return ZVDB_OK;
}

// The driver: an entry written by path P, the one way every path writes.
// P gives
//   P::Kernel                      its kernel of differing letters, or
//                                  NoKernel
//   P::fast<Padded>(writers, entry, letters, status)
//                                  true where the path's own ways took the
//                                  entry, status and letters set (as
//                                  encode does, encoder.h); false to leave
//                                  it to the rule's fold
//   P::differing(frame, f)         bit i set where letter i of f (folded
//                                  by foldEach) differs from the frame
// Any entry P::fast leaves is folded by the rule, a byte at a time, and
// written by writeFolded with P's kernel: kept out of the fast ways' code.
template <class P>
[[gnu::noinline]] zvdb_status encodeEachBy(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    Folded f;
    foldEach(entry, f);
    letters = f.wordlength;
    zvdb_writer* esp = nullptr;
    if (zvdb_status status = writerFor(writers, f.wordlength, esp))
        return status;
    return writeFolded<typename P::Kernel>(esp, f, P::differing(esp->frame.data(), f));
}

// Writes an entry folded to f into writers[f.wordlength - 1], compared
// with the frame letter by letter (the plain path's way), for a caller
// that folded it itself (encoder.cpp).
zvdb_status encodeFolded(zvdb_writer* const* writers, const Folded& f);

template <class P, bool Padded>
[[gnu::always_inline]] inline zvdb_status encodeBy(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    zvdb_status status = ZVDB_OK;
    if (P::template fast<Padded>(writers, entry, letters, status))
        return status;
    return encodeEachBy<P>(writers, entry, letters);
}

}  // namespace zv

#endif
