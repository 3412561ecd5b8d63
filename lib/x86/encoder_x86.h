// The writer's x86 fold and compare, written once for the sse2 and ssse3
// paths (encoder_sse2.cpp, encoder_ssse3.cpp), as rows_kernel.h is for the
// reader: what encoder.cpp's plain rule computes, folded and compared
// sixteen places to a register. A path's file includes this one and
// instantiates encoder_rule.h's driver with X86Path and its kernel of
// differing letters; all of it stays inside that file.
//
// An entry of 1 to 32 bytes, all ASCII letters with a capital first or
// none, is folded in two registers (a letter's code is itself, lower
// case), compared with the frame in them, and its letters go from them to
// the frame; its bytes are then those the rule writes: the capital first,
// then the differing letters, all at once by the path's kernel where their
// gaps allow, else one by one (encoder_rule.h). Any other entry is folded
// by the rule, a byte at a time (foldEach), and only compared here; but
// for one of such letters with an apostrophe after its first byte (a
// possessive: "dog's", 6% of the benchmark's corpus), folded in the
// registers without it and written as the rule orders it among them, and,
// where the kernel brings one, a fold of ISO 8859-1 letters.
//
// The kernel, K:
//   K::exists                      false: the differing letters one by one
//   K::write                       writes them all at once (differing.h)
//   K::foldLatin(entry, x0, x1, p) the fold of ISO 8859-1 letters, or false
//                                  (only where K::exists)
#ifndef ZV_ENCODER_X86_H
#define ZV_ENCODER_X86_H

#include "cpu_features.h"

#if ZV_X86_INTRINSICS
#include "encoder.h"
#include "encoder_rule.h"
#include "fold.h"
#include "format.h"
#include "loads.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <string_view>

#define ZV_SSE2 __attribute__((target("sse2")))

namespace zv {

namespace {


// The letters of an ASCII entry of at most 32 letters, sixteen places to a
// register, the places past the last letter holding no letter; size is
// its length. The last sixteen places of the frame of such a length hold
// no letter either, and are left as they are. (Longer entries, rare, fold
// a byte at a time.)
constexpr std::size_t asciiPlaces = 32;

struct AsciiLetters {
    __m128i words[asciiPlaces / 16];
    std::size_t size;
    unsigned capital;  // 1 for a capital first
};

// The sixteen places from place `first` on of an entry of length letters
// (in every byte), loaded in x: their letters, lowerFirst (the first
// letter's 0x20, or 0) taken in and the places past the length cleared.
// The places within the length that hold no lower-case letter are set in
// others.
[[gnu::always_inline]] ZV_SSE2 inline __m128i foldWord(__m128i x, __m128i lowerFirst, __m128i length, int first,
                                                       unsigned& others)
{
    x = _mm_or_si128(x, lowerFirst);
    __m128i place = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                 _mm_set1_epi8(static_cast<char>(first)));
    __m128i mine = _mm_cmplt_epi8(place, length);
    __m128i fromA = _mm_sub_epi8(x, _mm_set1_epi8(firstCode));
    __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8('z' - firstCode)), fromA);
    others |= static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(letter, mine)));
    return _mm_and_si128(x, mine);
}

// The first m bytes (0 to 16) at p in the low places of a register, read
// within them alone (loads.h), so that an entry ending at the end of
// readable memory is read.
[[gnu::always_inline]] ZV_SSE2 inline __m128i loadRegisterWithin(const char* p, std::size_t m)
{
    std::uint64_t lo, hi;
    loadWithin16(p, m, lo, hi);
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

// An entry's bytes in two registers: padded, the entry is followed by
// entrySlack readable bytes, and is read sixteen bytes at a time; else
// only its own bytes are read. The places past its size hold anything.
template <bool Padded>
[[gnu::always_inline]] ZV_SSE2 inline void loadEntry(std::string_view entry, __m128i& x0, __m128i& x1)
{
    std::size_t size = entry.size();
    if constexpr (Padded) {
        const auto* in = reinterpret_cast<const __m128i*>(entry.data());
        x0 = _mm_loadu_si128(in);
        x1 = _mm_loadu_si128(in + 1);
    } else if (size >= 16) {
        x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry.data()));
        x1 = loadRegisterWithin(entry.data() + 16, size - 16);
    } else {
        x0 = loadRegisterWithin(entry.data(), size);
        x1 = _mm_setzero_si128();
    }
}

// Folds the letters in x0 and x1 (size of them, a capital first or none)
// into p; false where a place within size holds no letter.
[[gnu::always_inline]] ZV_SSE2 inline bool foldLoaded(__m128i x0, __m128i x1, std::size_t size, unsigned capital,
                                                      AsciiLetters& p)
{
    const __m128i length = _mm_set1_epi8(static_cast<char>(size));
    unsigned others = 0;
    p.words[0] = foldWord(x0, _mm_cvtsi32_si128(static_cast<int>(capital * 0x20)), length, 0, others);
    p.words[1] = foldWord(x1, _mm_setzero_si128(), length, 16, others);
    p.size = size;
    p.capital = capital;
    return others == 0;
}

// The fast fold: false for an entry it does not take (p undefined).
template <bool Padded>
[[gnu::always_inline]] ZV_SSE2 inline bool foldAscii(std::string_view entry, AsciiLetters& p)
{
    std::size_t size = entry.size();
    if (size == 0 || size > asciiPlaces)
        return false;
    __m128i x0, x1;
    loadEntry<Padded>(entry, x0, x1);
    return foldLoaded(x0, x1, size, capitalFirst(entry[0]), p);
}

// The fast fold of an entry of ASCII letters (a capital first or none)
// with one apostrophe after its first byte, as "dog's": its letters folded
// without it, and in at the place of the letter it stands before (the
// number of letters for one after the last, which is not written). False
// for any other entry.
template <bool Padded>
[[gnu::always_inline]] ZV_SSE2 inline bool foldApostrophe(std::string_view entry, AsciiLetters& p, int& at)
{
    std::size_t size = entry.size();
    if (size < 2 || size > asciiPlaces)
        return false;
    __m128i x0, x1;
    loadEntry<Padded>(entry, x0, x1);
    const __m128i place0 = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i place1 = _mm_add_epi8(place0, _mm_set1_epi8(16));
    const __m128i length = _mm_set1_epi8(static_cast<char>(size));
    const __m128i apostrophe = _mm_set1_epi8('\'');
    auto marks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x0, apostrophe), _mm_cmplt_epi8(place0, length))) |
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x1, apostrophe), _mm_cmplt_epi8(place1, length))) << 16);
    if (marks <= 1 || (marks & (marks - 1)))
        return false;
    int j = std::countr_zero(marks);
    // The bytes from j + 1 on move down a place over it.
    const __m128i where = _mm_set1_epi8(static_cast<char>(j));
    __m128i below0 = _mm_cmplt_epi8(place0, where), below1 = _mm_cmplt_epi8(place1, where);
    __m128i down0 = _mm_or_si128(_mm_srli_si128(x0, 1), _mm_slli_si128(x1, 15));
    x0 = _mm_or_si128(_mm_and_si128(below0, x0), _mm_andnot_si128(below0, down0));
    x1 = _mm_or_si128(_mm_and_si128(below1, x1), _mm_andnot_si128(below1, _mm_srli_si128(x1, 1)));
    at = j;
    return foldLoaded(x0, x1, size - 1, capitalFirst(entry[0]), p);
}

// Bit i set where a place of the first `places` (a multiple of 16) of the
// frame differs from letters.
[[gnu::always_inline]] ZV_SSE2 inline std::uint64_t differingPlaces(const unsigned char* frame,
                                                                    const __m128i* letters, std::size_t places)
{
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < places; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, letters[i / 16])));
        mask |= std::uint64_t{~same & 0xFFFF} << i;
    }
    return mask;
}

// Writes an ASCII entry the fast way: its letters go from registers to the
// frame, and its differing letters are written all at once where the gaps
// allow; the same bytes as the rule writes. With an apostrophe at place
// `at` (foldApostrophe), the letters before it are written, then it
// (unless after the last letter), then the others, as the rule orders them.
template <class Kernel, bool Apostrophe = false>
[[gnu::always_inline]] inline zvdb_status encodeAscii(zvdb_writer* const* writers, const AsciiLetters& p, int at = 0)
{
    int n = static_cast<int>(p.size);
    zvdb_writer* esp = nullptr;
    if (zvdb_status status = writerFor(writers, n, esp))
        return status;
    std::uint64_t differ = differingPlaces(esp->frame.data(), p.words, asciiPlaces) & ((std::uint64_t{1} << n) - 1);
    for (std::size_t i = 0; i < asciiPlaces; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(esp->frame.data() + i), p.words[i / 16]);
    Writer w{esp->bytes + esp->used, esp->frame.data(), -esp->offset};
    if (p.capital)
        writeModifier(w, 0, capitalCode);
    if constexpr (Apostrophe) {
        std::uint64_t before = differ & ((std::uint64_t{1} << at) - 1);
        differ &= ~before;
        if constexpr (Kernel::exists)
            writeAtOnce(w, Kernel::write, before, esp->frame.data(), n);
        for (; before; before &= before - 1)
            writeLetter(w, std::countr_zero(before), esp->frame[std::countr_zero(before)]);
        if (at < n)
            writeModifier(w, at, apostropheCode);
    }
    if constexpr (Kernel::exists)
        writeAtOnce(w, Kernel::write, differ, esp->frame.data(), n);
    finishEntry(w, esp, differ, n);
    return ZVDB_OK;
}

// Bit i set where letter i of f (folded by foldEach) differs from the
// frame, a whole frame at a time.
[[gnu::always_inline]] ZV_SSE2 inline std::uint64_t differingFolded(const unsigned char* frame, const Folded& f)
{
    __m128i words[wholeFrame / 16];
    for (std::size_t i = 0; i < wholeFrame; i += 16)
        words[i / 16] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.letters.data() + i));
    return differingPlaces(frame, words, wholeFrame) & ((std::uint64_t{1} << f.wordlength) - 1);
}

// The sse2 and ssse3 paths for encoder_rule.h's driver: the folds above
// where they take the entry, with K's kernel of differing letters (K::write
// and K::exists, as writeFolded takes it) and, where K has one, its fold of
// ISO 8859-1 letters (K::foldLatin(entry, x0, x1, p), or false).
template <class K>
struct X86Path {
    using Kernel = K;
    template <bool Padded>
    [[gnu::always_inline]] static bool fast(zvdb_writer* const* writers, std::string_view entry, int& letters,
                                            zvdb_status& status)
    {
        AsciiLetters p;
        if (foldAscii<Padded>(entry, p)) {
            letters = static_cast<int>(p.size);
            status = encodeAscii<K>(writers, p);
            return true;
        }
        int at = 0;
        if (foldApostrophe<Padded>(entry, p, at)) [[unlikely]] {
            letters = static_cast<int>(p.size);
            status = encodeAscii<K, true>(writers, p, at);
            return true;
        }
        if constexpr (K::exists) {
            __m128i x0, x1;
            if (entry.size() - 1 < asciiPlaces) {
                loadEntry<Padded>(entry, x0, x1);
                if (K::foldLatin(entry, x0, x1, p)) [[unlikely]] {
                    letters = static_cast<int>(p.size);
                    status = encodeAscii<K>(writers, p);
                    return true;
                }
            }
        }
        return false;
    }
    [[gnu::always_inline]] ZV_SSE2 static std::uint64_t differing(const unsigned char* frame, const Folded& f)
    {
        return differingFolded(frame, f);
    }
};

}  // namespace
}  // namespace zv

#endif
#endif
