// Reading a chunk in two passes (rows.h) with AVX2. The first pass is
// spreadChunkSse2's, 32 bytes at a time: each half of a register sums its
// eight 16-bit lanes, and the low half's total is added to the high half.
// In the second the frame is in two 32-byte registers, each entry one
// blend of its row, one mask for its capitals (as in rows_sse2.cpp) and one
// blend for the line end, and an entry of up to 31 letters prints with a
// single store.
#include "cpu_features.h"

#if ZV_X86_INTRINSICS
#include <immintrin.h>

#define ZV_ROWS_TARGET __attribute__((target("avx2")))
#include "rows_kernel.h"

namespace zv {

namespace {

// Adds each 16-bit lane's predecessors to it.
ZV_ROWS_TARGET inline __m256i runningSum(__m256i x)
{
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
    // The low half's total into the high half.
    __m256i total = _mm256_shuffle_epi32(_mm256_shufflehi_epi16(x, 0xFF), 0xFF);
    return _mm256_add_epi16(x, _mm256_permute2x128_si256(total, total, 0x08));
}

// The low (h 0) or high 16 bytes of x.
ZV_ROWS_TARGET inline __m128i half(__m256i x, int h)
{
    return h == 0 ? _mm256_castsi256_si128(x) : _mm256_extracti128_si256(x, 1);
}

// The 32 bytes of two registers of 16-bit lanes, in order.
ZV_ROWS_TARGET inline __m256i narrowed(__m256i low, __m256i high)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
}

ZV_ROWS_TARGET int spreadChunkAvx2(const unsigned char* q, int n, int& cursor, Rows& r)
{
    const __m256i reciprocal = _mm256_set1_epi16(static_cast<short>((0xFFFF + n) / n));
    const __m256i length = _mm256_set1_epi16(static_cast<short>(n));
    const __m256i drop = _mm256_set1_epi16(dropPlace);
    const __m256i capital = _mm256_set1_epi16(capitals);
    __m256i sum = _mm256_set1_epi16(static_cast<short>(cursor));  // before the bytes at hand
    alignas(32) std::array<unsigned short, chunkBytes> at;
    alignas(32) std::array<unsigned char, chunkBytes> code;
    r.bytes = chunkLength(n);
    const auto bytes = static_cast<std::size_t>(r.bytes);
    r.modifierBytes = {};
    for (std::size_t i = 0; i < bytes; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + i));
        __m256i letter = _mm256_cmpeq_epi8(_mm256_min_epu8(x, _mm256_set1_epi8(static_cast<char>(0xCF))), x);
        r.modifierBytes[i / 64] |= std::uint64_t{~static_cast<std::uint32_t>(_mm256_movemask_epi8(letter))} << (i % 64);
        __m256i isCapital = _mm256_cmpeq_epi8(_mm256_and_si256(x, _mm256_set1_epi8(static_cast<char>(0xF8))),
                                              _mm256_set1_epi8(static_cast<char>(packByte(capitalCode, 0))));
        __m256i step = _mm256_sub_epi8(_mm256_and_si256(x, _mm256_set1_epi8(maxOffset)), letter);
        _mm256_store_si256(reinterpret_cast<__m256i*>(code.data() + i),
                           _mm256_add_epi8(_mm256_and_si256(_mm256_srli_epi16(x, 3), _mm256_set1_epi8(0x1F)),
                                           _mm256_set1_epi8(firstCode)));
        __m256i entries[2], places[2];
        for (int h = 0; h < 2; ++h) {
            __m256i after = _mm256_add_epi16(runningSum(_mm256_cvtepu8_epi16(half(step, h))), sum);
            sum = _mm256_permute4x64_epi64(_mm256_shufflehi_epi16(after, 0xFF), 0xFF);
            __m256i isLetter = _mm256_cvtepi8_epi16(half(letter, h));
            __m256i isCap = _mm256_cvtepi8_epi16(half(isCapital, h));
            __m256i place = _mm256_add_epi16(after, isLetter);  // without its own letter
            __m256i entry = _mm256_mulhi_epu16(place, reciprocal);
            place = _mm256_sub_epi16(place, _mm256_mullo_epi16(entry, length));
            __m256i slot = _mm256_blendv_epi8(_mm256_blendv_epi8(drop, _mm256_add_epi16(place, capital), isCap),
                                              place, isLetter);
            _mm256_store_si256(reinterpret_cast<__m256i*>(at.data() + i + 16 * h),
                               _mm256_add_epi16(_mm256_slli_epi16(entry, 7), slot));
            entries[h] = entry;
            places[h] = place;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.entry.data() + i), narrowed(entries[0], entries[1]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.place.data() + i), narrowed(places[0], places[1]));
    }
    unsigned char* rows = r.rows[0].data();
#pragma GCC unroll 16
    for (std::size_t i = 0; i < bytes; ++i)
        rows[at[i]] = code[i];
    int entries = r.entry[bytes - 1];
    cursor = (_mm256_cvtsi256_si32(sum) & 0xFFFF) - entries * n;
    return entries;
}

struct Avx2Frame {
    struct Frame {
        __m256i lo, hi;
    };
    using LineEnd = Frame;  // 0xFF at place n, else 0

    static int spread(const unsigned char* q, int n, int& cursor, Rows& r)
    {
        return spreadChunkAvx2(q, n, cursor, r);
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
    ZV_ROWS_TARGET static void take(Frame& f, unsigned char* row)
    {
        auto* at = reinterpret_cast<__m256i*>(row);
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
