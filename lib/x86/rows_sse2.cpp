// The decoder's sse2 path: reading a chunk in two passes (rows.h) with
// SSE2, the text the reading rule (decoder.cpp's decodeBlock) prints for
// the chunk's bytes.
//
// First pass: spreadChunkWith (rows_spread.h) sixteen bytes to a register,
// by the operations of Sse2Lanes. Second pass: rows_kernel.h's loop, the
// frame in four 16-byte registers; a row's zero bytes keep the frame's
// letters, and a capital clears bit 5 of a letter under it (every code has
// bit 6 set, '?' has not, so that a capital leaves an unfilled place as it
// is).
//
// Needs SSE2 (cpu_features.h: cpuSse2). Chosen at run time by zv::start
// (decoder.cpp) as DecodePath::sse2; tests/test_decode_paths.cpp holds it
// against plain for every length, and the fuzz targets on any bytes.
#include "cpu_features.h"

#if ZV_X86_INTRINSICS
#include <emmintrin.h>

#define ZV_ROWS_TARGET __attribute__((target("sse2")))
#include "rows_kernel.h"
#include "rows_spread.h"

namespace zv {

namespace {

// The first pass's register operations (rows_spread.h), 16 bytes wide.
struct Sse2Lanes {
    using Reg = __m128i;
    static constexpr std::size_t width = 16;

    ZV_ROWS_TARGET static Reg load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const Reg*>(p)); }
    ZV_ROWS_TARGET static void store(void* p, Reg x) { _mm_store_si128(static_cast<Reg*>(p), x); }
    ZV_ROWS_TARGET static void storeu(void* p, Reg x) { _mm_storeu_si128(static_cast<Reg*>(p), x); }
    ZV_ROWS_TARGET static Reg set8(int c) { return _mm_set1_epi8(static_cast<char>(c)); }
    ZV_ROWS_TARGET static Reg set16(int s) { return _mm_set1_epi16(static_cast<short>(s)); }
    ZV_ROWS_TARGET static Reg and_(Reg a, Reg b) { return _mm_and_si128(a, b); }
    ZV_ROWS_TARGET static Reg add8(Reg a, Reg b) { return _mm_add_epi8(a, b); }
    ZV_ROWS_TARGET static Reg sub8(Reg a, Reg b) { return _mm_sub_epi8(a, b); }
    ZV_ROWS_TARGET static Reg cmpeq8(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
    ZV_ROWS_TARGET static Reg min8(Reg a, Reg b) { return _mm_min_epu8(a, b); }
    ZV_ROWS_TARGET static std::uint64_t bits(Reg x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); }
    template <int k>
    ZV_ROWS_TARGET static Reg shiftRight16(Reg x) { return _mm_srli_epi16(x, k); }
    template <int k>
    ZV_ROWS_TARGET static Reg shiftLeft16(Reg x) { return _mm_slli_epi16(x, k); }
    ZV_ROWS_TARGET static Reg add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    ZV_ROWS_TARGET static Reg sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    ZV_ROWS_TARGET static Reg mulhi16(Reg a, Reg b) { return _mm_mulhi_epu16(a, b); }
    ZV_ROWS_TARGET static Reg mullo16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    ZV_ROWS_TARGET static Reg widen(Reg x, int h)
    {
        return h == 0 ? _mm_unpacklo_epi8(x, _mm_setzero_si128()) : _mm_unpackhi_epi8(x, _mm_setzero_si128());
    }
    ZV_ROWS_TARGET static Reg widenMask(Reg x, int h) { return h == 0 ? _mm_unpacklo_epi8(x, x) : _mm_unpackhi_epi8(x, x); }
    ZV_ROWS_TARGET static Reg runningSum16(Reg x)
    {
        x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
        return _mm_add_epi16(x, _mm_slli_si128(x, 8));
    }
    ZV_ROWS_TARGET static Reg lastLane16(Reg x)
    {
        x = _mm_shufflehi_epi16(x, 0xFF);
        return _mm_unpackhi_epi64(x, x);
    }
    ZV_ROWS_TARGET static Reg select(Reg m, Reg a, Reg b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
    ZV_ROWS_TARGET static Reg narrow(Reg lo, Reg hi) { return _mm_packus_epi16(lo, hi); }
    ZV_ROWS_TARGET static int low16(Reg x) { return _mm_cvtsi128_si32(x) & 0xFFFF; }
};

struct Sse2Frame {
    struct Frame {
        __m128i v[4];
    };
    using LineEnd = Frame;  // 0xFF at place n, else 0

    static int spread(const unsigned char* q, int n, int& cursor, Rows& r)
    {
        return spreadChunkWith<Sse2Lanes>(q, n, cursor, r);
    }

    ZV_ROWS_TARGET static Frame load(const Entry& e)
    {
        Frame f;
        for (int i = 0; i < 4; ++i)
            f.v[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(e.frame.data() + 16 * i));
        return f;
    }
    ZV_ROWS_TARGET static void store(const Frame& f, Entry& e)
    {
        for (int i = 0; i < 4; ++i)
            _mm_store_si128(reinterpret_cast<__m128i*>(e.frame.data() + 16 * i), f.v[i]);
    }

    template <bool Wide>
    ZV_ROWS_TARGET static void take(Frame& f, unsigned char* row, int n)
    {
        // A row holds no letter from place n on: below 16, one register.
        for (int i = 0; i < (Wide ? 4 : n < 16 ? 1 : 2); ++i) {
            auto* at = reinterpret_cast<__m128i*>(row + 16 * i);
            __m128i x = _mm_load_si128(at);
            __m128i kept = _mm_cmpeq_epi8(x, _mm_setzero_si128());
            f.v[i] = _mm_or_si128(_mm_and_si128(f.v[i], kept), x);
            _mm_store_si128(at, _mm_setzero_si128());
        }
    }

    ZV_ROWS_TARGET static LineEnd lineEnd(int n)
    {
        LineEnd end;
        for (int i = 0; i < 4; ++i) {
            __m128i place = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                         _mm_set1_epi8(static_cast<char>(16 * i)));
            end.v[i] = _mm_cmpeq_epi8(place, _mm_set1_epi8(static_cast<char>(n)));
        }
        return end;
    }

    template <bool Wide>
    ZV_ROWS_TARGET static unsigned char* print(unsigned char* p, const Frame& f, unsigned char* row,
                                               const LineEnd& end, int n)
    {
        const __m128i lineFeed = _mm_set1_epi8('\n');
        for (int i = 0; i <= n / 16; ++i) {
            auto* at = reinterpret_cast<__m128i*>(row + capitals + 16 * i);
            __m128i upper = _mm_and_si128(_mm_and_si128(_mm_load_si128(at), f.v[i]), _mm_set1_epi8(0x40));
            __m128i letters = _mm_andnot_si128(_mm_srli_epi16(upper, 1), f.v[i]);
            _mm_store_si128(at, _mm_setzero_si128());
            __m128i out = _mm_or_si128(_mm_andnot_si128(end.v[i], letters), _mm_and_si128(end.v[i], lineFeed));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * i), out);
        }
        return p + n + 1;
    }
};

}  // namespace

unsigned char* readChunkSse2(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p)
{
    return readChunkWith<Sse2Frame>(q, n, cursor, r, e, p);
}

}  // namespace zv
#endif
