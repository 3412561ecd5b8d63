// The writer's ssse3 kernel: the bytes the plain rule writes for the
// letters of an entry that differ from the frame (writeLetter, one by one,
// in encoder_rule.h), written all at once where no gap between them passes
// 7 (differing.h says why they are then each letter's code and gap).
// Sixteen places to a register: each place's gap from a running maximum of
// the differing places before it, its byte from its code and gap, and the
// bytes of the differing places packed together eight places at a time by
// a table of shuffles (pshufb), the output moved on by a popcount.
//
// Needs SSE2, SSSE3 and POPCNT (cpu_features.h). Chosen at run time by
// setPath (encoder.cpp) as EncodePath::ssse3, over the sse2 path's fold
// (encoder_sse2.cpp, whose ssse3 functions inline it from here; the plain
// way's writeFolded calls differing_ssse3.cpp's copy through the writer's
// kernel), where the processor has all three;
// tests/test_encode_paths.cpp holds the path against plain on Debian's
// word lists and on lists made to reach its every fallback.
#ifndef ZV_DIFFERING_SSSE3_H
#define ZV_DIFFERING_SSSE3_H

#include "differing.h"

#if ZV_X86_INTRINSICS

#include <array>
#include <bit>
#include <cstdint>
#include <immintrin.h>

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

// writeDifferingSsse3 (differing.h), for the functions of its instruction
// sets to inline.
__attribute__((target("ssse3,popcnt"))) inline unsigned char* writeDifferingSsse3Inline(unsigned char* o,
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

}  // namespace zv

#endif
#endif
