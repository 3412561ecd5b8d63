// Reading a chunk in two passes (rows.h) with SSE2.
//
// First pass: the place of byte i, counted from the start of the chunk's
// first entry, is the cursor before the chunk plus the offsets of bytes 0
// to i and the letters among bytes 0 to i - 1: a running sum in 16-bit
// lanes. Its entry is that place divided by the length (a multiply by the
// length's reciprocal, exact for the places of a chunk), and what is left
// over is its place in the entry. Then each byte is dropped into its row.
//
// Second pass: the frame in four 16-byte registers; a row's zero bytes keep
// the frame's letters, and a capital clears bit 5 of a letter under it
// (every code has bit 6 set, '?' has not).
#include "cpu_features.h"

#if ZV_X86_INTRINSICS
#include <emmintrin.h>

#define ZV_ROWS_TARGET __attribute__((target("sse2")))
#include "rows_kernel.h"

namespace zv {

namespace {

// Adds each 16-bit lane's predecessors to it.
ZV_ROWS_TARGET inline __m128i runningSum(__m128i x)
{
    x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
    x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
    return _mm_add_epi16(x, _mm_slli_si128(x, 8));
}

// The last 16-bit lane in every lane.
ZV_ROWS_TARGET inline __m128i lastLane(__m128i x)
{
    x = _mm_shufflehi_epi16(x, 0xFF);
    return _mm_unpackhi_epi64(x, x);
}

}  // namespace

ZV_ROWS_TARGET int spreadChunkSse2(const unsigned char* q, int n, int& cursor, Rows& r)
{
    // ceil(2^16 / n): the quotient of the places of a chunk by n is their
    // product with it, shifted down by 16.
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>((0xFFFF + n) / n));
    const __m128i length = _mm_set1_epi16(static_cast<short>(n));
    const __m128i drop = _mm_set1_epi16(dropPlace);
    const __m128i capital = _mm_set1_epi16(capitals);
    __m128i sum = _mm_set1_epi16(static_cast<short>(cursor));  // before the bytes at hand
    // Each byte's row and slot in it, as one index into the rows, and code.
    alignas(16) std::array<unsigned short, chunkBytes> at;
    alignas(16) std::array<unsigned char, chunkBytes> code;
    r.bytes = chunkLength(n);
    const auto bytes = static_cast<std::size_t>(r.bytes);
    r.modifierBytes = {};
    for (std::size_t i = 0; i < bytes; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(static_cast<char>(0xCF))), x);
        r.modifierBytes[i / 64] |= std::uint64_t{~static_cast<unsigned>(_mm_movemask_epi8(letter)) & 0xFFFF} << (i % 64);
        __m128i isCapital = _mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(static_cast<char>(0xF8))),
                                           _mm_set1_epi8(static_cast<char>(packByte(capitalCode, 0))));
        __m128i step = _mm_sub_epi8(_mm_and_si128(x, _mm_set1_epi8(maxOffset)), letter);  // offset + letter
        _mm_store_si128(reinterpret_cast<__m128i*>(code.data() + i),
                        _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(x, 3), _mm_set1_epi8(0x1F)),
                                     _mm_set1_epi8(firstCode)));
        __m128i entries[2], places[2];
        for (int h = 0; h < 2; ++h) {
            __m128i s = h == 0 ? _mm_unpacklo_epi8(step, _mm_setzero_si128())
                               : _mm_unpackhi_epi8(step, _mm_setzero_si128());
            __m128i isLetter = h == 0 ? _mm_unpacklo_epi8(letter, letter) : _mm_unpackhi_epi8(letter, letter);
            __m128i isCap = h == 0 ? _mm_unpacklo_epi8(isCapital, isCapital) : _mm_unpackhi_epi8(isCapital, isCapital);
            __m128i after = _mm_add_epi16(runningSum(s), sum);
            sum = lastLane(after);
            __m128i place = _mm_add_epi16(after, isLetter);  // without its own letter
            __m128i entry = _mm_mulhi_epu16(place, reciprocal);
            place = _mm_sub_epi16(place, _mm_mullo_epi16(entry, length));
            // rowSlot: the place, capitals + place, or the drop place.
            __m128i slot = _mm_or_si128(_mm_and_si128(isCap, _mm_add_epi16(place, capital)),
                                        _mm_andnot_si128(isCap, drop));
            slot = _mm_or_si128(_mm_and_si128(isLetter, place), _mm_andnot_si128(isLetter, slot));
            _mm_store_si128(reinterpret_cast<__m128i*>(at.data() + i + 8 * h),
                            _mm_add_epi16(_mm_slli_epi16(entry, 7), slot));
            entries[h] = entry;
            places[h] = place;
        }
        static_assert(rowBytes == 1 << 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.entry.data() + i), _mm_packus_epi16(entries[0], entries[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.place.data() + i), _mm_packus_epi16(places[0], places[1]));
    }
    unsigned char* rows = r.rows[0].data();
#pragma GCC unroll 16
    for (std::size_t i = 0; i < bytes; ++i)
        rows[at[i]] = code[i];
    int entries = r.entry[bytes - 1];
    cursor = (_mm_cvtsi128_si32(sum) & 0xFFFF) - entries * n;
    return entries;
}

namespace {

struct Sse2Frame {
    struct Frame {
        __m128i v[4];
    };
    using LineEnd = Frame;  // 0xFF at place n, else 0

    static int spread(const unsigned char* q, int n, int& cursor, Rows& r)
    {
        return spreadChunkSse2(q, n, cursor, r);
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
    ZV_ROWS_TARGET static void take(Frame& f, unsigned char* row)
    {
        for (int i = 0; i < (Wide ? 4 : 2); ++i) {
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
