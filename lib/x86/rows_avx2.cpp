// The decoder's avx2 path: reading a chunk in two passes (rows.h) with
// AVX2, the text the reading rule (decoder.cpp's decodeBlock) prints for
// the chunk's bytes.
//
// First pass: spreadChunkWith (rows_spread.h) 32 bytes to a register, by
// the operations of Avx2Lanes: each half of a register sums its eight
// 16-bit lanes, and the low half's total is added to the high half. Second
// pass: rows_kernel.h's loop, the frame in two 32-byte registers, each
// entry one blend of its row, one mask for its capitals (as in
// rows_sse2.cpp) and one blend for the line end; an entry of up to 31
// letters prints with a single store.
//
// Needs AVX2 (cpu_features.h: cpuAvx2). Chosen at run time by zv::start
// (decoder.cpp) as DecodePath::avx2, the fastest where the processor has
// it; tests/test_decode_paths.cpp holds it against plain for every length,
// and the fuzz targets on any bytes.
#include "cpu_features.h"

#if ZV_X86_INTRINSICS
#include <immintrin.h>

#define ZV_ROWS_TARGET __attribute__((target("avx2")))
#include "rows_kernel.h"
#include "rows_spread.h"

namespace zv {

namespace {

// The first pass's register operations (rows_spread.h), 32 bytes wide: a
// byte operation is one instruction, and the 16-bit lanes of each half are
// widened from a 16-byte half.
struct Avx2Lanes {
    using Reg = __m256i;
    static constexpr std::size_t width = 32;

    ZV_ROWS_TARGET static Reg load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const Reg*>(p)); }
    ZV_ROWS_TARGET static void store(void* p, Reg x) { _mm256_store_si256(static_cast<Reg*>(p), x); }
    ZV_ROWS_TARGET static void storeu(void* p, Reg x) { _mm256_storeu_si256(static_cast<Reg*>(p), x); }
    ZV_ROWS_TARGET static Reg set8(int c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    ZV_ROWS_TARGET static Reg set16(int s) { return _mm256_set1_epi16(static_cast<short>(s)); }
    ZV_ROWS_TARGET static Reg and_(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    ZV_ROWS_TARGET static Reg add8(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
    ZV_ROWS_TARGET static Reg sub8(Reg a, Reg b) { return _mm256_sub_epi8(a, b); }
    ZV_ROWS_TARGET static Reg cmpeq8(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
    ZV_ROWS_TARGET static Reg min8(Reg a, Reg b) { return _mm256_min_epu8(a, b); }
    ZV_ROWS_TARGET static std::uint64_t bits(Reg x) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(x)); }
    template <int k>
    ZV_ROWS_TARGET static Reg shiftRight16(Reg x) { return _mm256_srli_epi16(x, k); }
    template <int k>
    ZV_ROWS_TARGET static Reg shiftLeft16(Reg x) { return _mm256_slli_epi16(x, k); }
    ZV_ROWS_TARGET static Reg add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    ZV_ROWS_TARGET static Reg sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    ZV_ROWS_TARGET static Reg mulhi16(Reg a, Reg b) { return _mm256_mulhi_epu16(a, b); }
    ZV_ROWS_TARGET static Reg mullo16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    ZV_ROWS_TARGET static __m128i half(Reg x, int h)
    {
        return h == 0 ? _mm256_castsi256_si128(x) : _mm256_extracti128_si256(x, 1);
    }
    ZV_ROWS_TARGET static Reg widen(Reg x, int h) { return _mm256_cvtepu8_epi16(half(x, h)); }
    ZV_ROWS_TARGET static Reg widenMask(Reg x, int h) { return _mm256_cvtepi8_epi16(half(x, h)); }
    ZV_ROWS_TARGET static Reg runningSum16(Reg x)
    {
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
        // The low half's total into the high half.
        __m256i total = _mm256_shuffle_epi32(_mm256_shufflehi_epi16(x, 0xFF), 0xFF);
        return _mm256_add_epi16(x, _mm256_permute2x128_si256(total, total, 0x08));
    }
    ZV_ROWS_TARGET static Reg lastLane16(Reg x)
    {
        return _mm256_permute4x64_epi64(_mm256_shufflehi_epi16(x, 0xFF), 0xFF);
    }
    ZV_ROWS_TARGET static Reg select(Reg m, Reg a, Reg b) { return _mm256_blendv_epi8(b, a, m); }
    ZV_ROWS_TARGET static Reg narrow(Reg lo, Reg hi)
    {
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
    }
    ZV_ROWS_TARGET static int low16(Reg x) { return _mm256_cvtsi256_si32(x) & 0xFFFF; }
};

struct Avx2Frame {
    struct Frame {
        __m256i lo, hi;
    };
    using LineEnd = Frame;  // 0xFF at place n, else 0

    static int spread(const unsigned char* q, int n, int& cursor, Rows& r)
    {
        return spreadChunkWith<Avx2Lanes>(q, n, cursor, r);
    }

    ZV_ROWS_TARGET static Frame load(const Entry& e)
    {
        return {_mm256_load_si256(reinterpret_cast<const __m256i*>(e.frame.data())),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(e.frame.data() + 32))};
    }
    ZV_ROWS_TARGET static void store(const Frame& f, Entry& e)
    {
        _mm256_store_si256(reinterpret_cast<__m256i*>(e.frame.data()), f.lo);
        _mm256_store_si256(reinterpret_cast<__m256i*>(e.frame.data() + 32), f.hi);
    }

    template <bool Wide>
    ZV_ROWS_TARGET static void take(Frame& f, unsigned char* row, int n)
    {
        auto* at = reinterpret_cast<__m256i*>(row);
        if (!Wide && n < 16) {
            // Nothing falls past place 15: half the bytes to read and to
            // clear, as many stores as a processor of 128-bit halves does
            // for a 256-bit one.
            __m256i lo = _mm256_zextsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(row)));
            f.lo = _mm256_blendv_epi8(lo, f.lo, _mm256_cmpeq_epi8(lo, _mm256_setzero_si256()));
            _mm_store_si128(reinterpret_cast<__m128i*>(row), _mm_setzero_si128());
            return;
        }
        __m256i lo = _mm256_load_si256(at);
        f.lo = _mm256_blendv_epi8(lo, f.lo, _mm256_cmpeq_epi8(lo, _mm256_setzero_si256()));
        _mm256_store_si256(at, _mm256_setzero_si256());
        if (Wide) {
            __m256i hi = _mm256_load_si256(at + 1);
            f.hi = _mm256_blendv_epi8(hi, f.hi, _mm256_cmpeq_epi8(hi, _mm256_setzero_si256()));
            _mm256_store_si256(at + 1, _mm256_setzero_si256());
        }
    }

    ZV_ROWS_TARGET static LineEnd lineEnd(int n)
    {
        const __m256i place = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                               19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        const __m256i at = _mm256_set1_epi8(static_cast<char>(n));
        return {_mm256_cmpeq_epi8(place, at), _mm256_cmpeq_epi8(_mm256_add_epi8(place, _mm256_set1_epi8(32)), at)};
    }

    // The 32 letters at f, those under the capitals at row upper case, and
    // the line end where end has it; clears those capitals.
    ZV_ROWS_TARGET static __m256i printed(__m256i f, __m256i* row, __m256i end)
    {
        __m256i upper = _mm256_and_si256(_mm256_and_si256(_mm256_load_si256(row), f), _mm256_set1_epi8(0x40));
        _mm256_store_si256(row, _mm256_setzero_si256());
        __m256i letters = _mm256_andnot_si256(_mm256_srli_epi16(upper, 1), f);
        return _mm256_blendv_epi8(letters, _mm256_set1_epi8('\n'), end);
    }

    template <bool Wide>
    ZV_ROWS_TARGET static unsigned char* print(unsigned char* p, const Frame& f, unsigned char* row,
                                               const LineEnd& end, int n)
    {
        auto* at = reinterpret_cast<__m256i*>(row + capitals);
        if (!Wide && n < 16) {  // as in take
            __m128i lo = _mm256_castsi256_si128(f.lo);
            auto* capital = reinterpret_cast<__m128i*>(row + capitals);
            __m128i upper = _mm_and_si128(_mm_and_si128(_mm_load_si128(capital), lo), _mm_set1_epi8(0x40));
            _mm_store_si128(capital, _mm_setzero_si128());
            __m128i letters = _mm_andnot_si128(_mm_srli_epi16(upper, 1), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_blendv_epi8(letters, _mm_set1_epi8('\n'), _mm256_castsi256_si128(end.lo)));
            return p + n + 1;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), printed(f.lo, at, end.lo));
        if (Wide && n >= 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), printed(f.hi, at + 1, end.hi));
        return p + n + 1;
    }
};

}  // namespace

unsigned char* readChunkAvx2(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p)
{
    return readChunkWith<Avx2Frame>(q, n, cursor, r, e, p);
}

}  // namespace zv
#endif
