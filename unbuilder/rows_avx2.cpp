// Reading a chunk in two passes (rows.h) with AVX2. The first pass is
// spreadChunkSse2's; in the second the frame is in two 32-byte registers,
// each entry one blend of its row, one mask for its capitals (as in
// rows_sse2.cpp) and one blend for the line end, and an entry of up to 31
// letters prints with a single store.
#if defined(__SSE2__)
#include <immintrin.h>

#define ZV_ROWS_TARGET __attribute__((target("avx2")))
#include "rows_kernel.h"

namespace zv {

namespace {

struct Avx2Frame {
    struct Frame {
        __m256i lo, hi;
    };
    using LineEnd = Frame;  // 0xFF at place n, else 0

    static int spread(const unsigned char* q, int n, int& cursor, Rows& r)
    {
        return spreadChunkSse2(q, n, cursor, r);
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

    ZV_ROWS_TARGET static void take(Frame& f, unsigned char* row)
    {
        auto* at = reinterpret_cast<__m256i*>(row);
        __m256i lo = _mm256_load_si256(at);
        __m256i hi = _mm256_load_si256(at + 1);
        f.lo = _mm256_blendv_epi8(lo, f.lo, _mm256_cmpeq_epi8(lo, _mm256_setzero_si256()));
        f.hi = _mm256_blendv_epi8(hi, f.hi, _mm256_cmpeq_epi8(hi, _mm256_setzero_si256()));
        _mm256_store_si256(at, _mm256_setzero_si256());
        _mm256_store_si256(at + 1, _mm256_setzero_si256());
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

    ZV_ROWS_TARGET static unsigned char* print(unsigned char* p, const Frame& f, unsigned char* row,
                                               const LineEnd& end, int n)
    {
        auto* at = reinterpret_cast<__m256i*>(row + capitals);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), printed(f.lo, at, end.lo));
        if (n >= 32)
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
