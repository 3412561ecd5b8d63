// The writer's ssse3 kernel and fold, for the paths that write by it (the
// ssse3 path, encoder_ssse3.cpp, and the avx512 path's other entries,
// encoder_avx512.cpp): the bytes the plain rule writes for the letters of
// an entry that differ from the frame (writeLetter, one by one, in
// encoder_rule.h) written all at once where no gap between them passes 7
// (differing.h says why they are then each letter's code and gap), and
// entries of ISO 8859-1 letters folded in registers.
//
// The kernel, sixteen places to a register: each place's gap from a
// running maximum of the differing places before it, its byte from its
// code and gap, and the bytes of the differing places packed together
// eight places at a time by a table of shuffles (pshufb), the output moved
// on by a popcount.
//
// Needs SSSE3 and POPCNT besides SSE2 (cpu_features.h); included only by
// the files of the paths that need them, which are chosen where the
// processor has them.
#ifndef ZV_ENCODER_SSSE3_H
#define ZV_ENCODER_SSSE3_H

#include "cpu_features.h"

#if ZV_X86_INTRINSICS
#include "encoder_x86.h"

#include <immintrin.h>

#define ZV_SSSE3 __attribute__((target("sse2,ssse3,popcnt")))

namespace zv {

namespace ssse3Detail {

// For each mask of eight places, the shuffle that moves the bytes of its
// set places to the front, in order.
inline constexpr std::array<std::uint64_t, 256> packShuffles = [] {
    std::array<std::uint64_t, 256> t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int i = 0; i < 8; ++i)
            if (m >> i & 1)
                t[static_cast<std::size_t>(m)] |= std::uint64_t(i) << (8 * k++);
    }
    return t;
}();

}  // namespace ssse3Detail

// The kernel (differing.h): inlined where the paths fold in registers, and
// called by the rule's fold (encodeEachBy, compiled for the baseline).
__attribute__((target("ssse3,popcnt"))) inline unsigned char* writeDifferingSsse3(unsigned char* o,
                                                                                       const unsigned char* letters,
                                                                                       std::uint64_t differ, int from,
                                                                                       int n)
{
    // Each place i as i + 8, so that the place before from (-8 to -1) is
    // not below 0; a running maximum of the differing ones.
    __m128i place = _mm_setr_epi8(8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23);
    __m128i before = _mm_set1_epi8(static_cast<char>(from + 7));
    const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    for (int i = 0; i < n; i += 16) {
        // The places of differ set in 0xFF bytes.
        __m128i spread = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(differ >> i)),
                                          _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
        __m128i set = _mm_cmpeq_epi8(_mm_and_si128(spread, bits), bits);
        __m128i last = _mm_and_si128(set, place);
        last = _mm_max_epu8(last, _mm_slli_si128(last, 1));
        last = _mm_max_epu8(last, _mm_slli_si128(last, 2));
        last = _mm_max_epu8(last, _mm_slli_si128(last, 4));
        last = _mm_max_epu8(last, _mm_slli_si128(last, 8));
        // The differing place before each: the maximum up to the place
        // before it, or the one before from.
        __m128i prev = _mm_max_epu8(_mm_slli_si128(last, 1), before);
        before = _mm_max_epu8(before, _mm_shuffle_epi8(last, _mm_set1_epi8(15)));
        __m128i gap = _mm_sub_epi8(_mm_sub_epi8(place, prev), _mm_set1_epi8(1));
        __m128i code = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(letters + i)),
                                    _mm_set1_epi8(firstCode));
        __m128i bytes = _mm_add_epi8(_mm_and_si128(_mm_slli_epi16(code, 3), _mm_set1_epi8(static_cast<char>(codeMask))),
                                     gap);
        for (int h = 0; h < 2; ++h) {
            unsigned m = static_cast<unsigned>(differ >> (i + 8 * h)) & 0xFF;
            __m128i half = h == 0 ? bytes : _mm_srli_si128(bytes, 8);
            __m128i packed = _mm_shuffle_epi8(half, _mm_cvtsi64_si128(static_cast<long long>(ssse3Detail::packShuffles[m])));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), packed);
            o += std::popcount(m);
        }
        place = _mm_add_epi8(place, _mm_set1_epi8(16));
    }
    return o;
}

namespace {

// The fast fold of an entry of ASCII and ISO 8859-1 letters, lower case
// but for a capital first (as "Ard\xe8che"); false for any other. A byte
// from 0x80 to 0xBF anywhere keeps the entry out, so that what is taken
// cannot be UTF-8 (whose every character beyond ASCII has such a byte),
// and is folded from its bytes, as the rule folds it. Each letter from
// 0xE0 up is looked up in latinLower, in two registers of sixteen (a first
// one from 0xC0 to 0xDE, capitals, is made lower case first, 0xDF not: it
// is no capital; encoder_rule.h's capitalFirst).
[[gnu::target("sse2,ssse3")]] inline bool foldLatin(std::string_view entry, __m128i x0, __m128i x1, AsciiLetters& p)
{
    std::size_t size = entry.size();
    unsigned capital = capitalFirst(entry[0]);
    x0 = _mm_or_si128(x0, _mm_cvtsi32_si128(static_cast<int>(capital * 0x20)));
    const __m128i length = _mm_set1_epi8(static_cast<char>(size));
    const __m128i place0 = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(latinLower.data()));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(latinLower.data() + 16));
    unsigned refused = 0;
    __m128i* x[2] = {&x0, &x1};
    for (int i = 0; i < 2; ++i) {
        __m128i v = *x[i];
        __m128i mine = _mm_cmplt_epi8(_mm_add_epi8(place0, _mm_set1_epi8(static_cast<char>(16 * i))), length);
        __m128i high = _mm_and_si128(_mm_cmplt_epi8(v, _mm_setzero_si128()), mine);
        __m128i index = _mm_and_si128(v, _mm_set1_epi8(0x0F));
        __m128i upper = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(0x10)), _mm_set1_epi8(0x10));
        __m128i base = _mm_or_si128(_mm_andnot_si128(upper, _mm_shuffle_epi8(lo, index)),
                                    _mm_and_si128(upper, _mm_shuffle_epi8(hi, index)));
        __m128i fromE0 = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                                        _mm_set1_epi8(static_cast<char>(0xE0)));
        __m128i bad = _mm_or_si128(_mm_andnot_si128(fromE0, high), _mm_cmpeq_epi8(base, _mm_setzero_si128()));
        refused |= static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(bad, high)));
        *x[i] = _mm_or_si128(_mm_and_si128(high, base), _mm_andnot_si128(high, v));
    }
    return refused == 0 && foldLoaded(x0, x1, size, capital, p);
}

// The ssse3 kernel, and the fold of ISO 8859-1 letters.
struct Ssse3Kernel {
    static constexpr bool exists = true;
    static constexpr DifferingKernel write = writeDifferingSsse3;
    static constexpr bool (*foldLatin)(std::string_view, __m128i, __m128i, AsciiLetters&) = zv::foldLatin;
};

}  // namespace
}  // namespace zv

#endif
#endif
