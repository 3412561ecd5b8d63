// The first pass of reading a chunk (rows.h), a register of bytes at a
// time, written once for every register width: x86/rows_sse2.cpp and
// wasm/rows_simd128.cpp (16 bytes) and x86/rows_avx2.cpp (32) instantiate
// it, as rows_kernel.h is for the second pass. It computes what
// spreadChunk (rows.cpp) does a byte at a time; it needs what its file's
// target gives (SSE2, SIMD128, AVX2), is chosen with
// that file's kernel, and tests/test_decode_paths.cpp holds each against
// the plain reading rule.
//
// The place of byte i, counted from the start of the chunk's first entry,
// is the cursor before the chunk plus the offsets of bytes 0 to i and the
// letters among bytes 0 to i - 1: a running sum in 16-bit lanes. Its entry
// is that place divided by the length (a multiply by the length's
// reciprocal, exact for the places of a chunk), and what is left over is
// its place in the entry. Then each byte is dropped into its row.
//
// A kernel file defines ZV_ROWS_TARGET, and a type L of register
// operations (every one ZV_ROWS_TARGET and inlined):
//   L::Reg, L::width                a register and its bytes
//   L::load(p), L::store(p, x)     unaligned load, aligned store
//   L::storeu(p, x)                unaligned store
//   L::set8(c), L::set16(s)        c in every byte, s in every 16-bit lane
//   L::and_, add8, sub8, cmpeq8, min8 (unsigned)   byte operations
//   L::bits(x)                     the top bit of each byte, in order
//   L::shiftRight16<k>, shiftLeft16<k>, add16, sub16, mulhi16 (unsigned),
//   mullo16                        16-bit lane operations
//   L::widen(x, h), widenMask(x, h)  the bytes of half h of x (0: the low
//                                  one) in 16-bit lanes, zero- or
//                                  sign-extended
//   L::runningSum16(x)             each lane plus the lanes before it
//   L::lastLane16(x)               the last lane in every lane
//   L::select(m, a, b)             a where m's bytes are set, else b
//   L::narrow(lo, hi)              the low bytes of the lanes of lo, then
//                                  of hi
//   L::low16(x)                    the first lane, 0 to 65535
#ifndef ZV_ROWS_SPREAD_H
#define ZV_ROWS_SPREAD_H

#include "format.h"
#include "rows.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zv {
namespace {

template <class L>
ZV_ROWS_TARGET int spreadChunkWith(const unsigned char* q, int n, int& cursor, Rows& r)
{
    using Reg = typename L::Reg;
    constexpr std::size_t width = L::width;
    static_assert(chunkBytes % width == 0 && 64 % width == 0);
    const Reg reciprocal = L::set16(static_cast<short>(placeReciprocal(n)));
    const Reg length = L::set16(static_cast<short>(n));
    const Reg drop = L::set16(dropPlace);
    const Reg capital = L::set16(capitals);
    Reg sum = L::set16(static_cast<short>(cursor));  // before the bytes at hand
    // Each byte's row and slot in it, as one index into the rows, and code.
    alignas(32) std::array<unsigned short, chunkBytes> at;
    alignas(32) std::array<unsigned char, chunkBytes> code;
    const auto bytes = static_cast<std::size_t>(chunkLength(n));
    r.modifierBytes = {};
    for (std::size_t i = 0; i < bytes; i += width) {
        Reg x = L::load(q + i);
        Reg letter = L::cmpeq8(L::min8(x, L::set8(static_cast<char>(lastLetterByte))), x);
        constexpr std::uint64_t all = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        r.modifierBytes[i / 64] |= (~L::bits(letter) & all) << (i % 64);
        Reg isCapital = L::cmpeq8(L::and_(x, L::set8(static_cast<char>(codeMask))),
                                  L::set8(static_cast<char>(capitalByte)));
        Reg step = L::sub8(L::and_(x, L::set8(maxOffset)), letter);  // offset + letter
        // The code: the top five bits, taken from a 16-bit shift.
        L::store(code.data() + i, L::add8(L::and_(L::template shiftRight16<3>(x), L::set8(codeMask >> 3)),
                                          L::set8(firstCode)));
        Reg entries[2], places[2];
        for (int h = 0; h < 2; ++h) {
            Reg after = L::add16(L::runningSum16(L::widen(step, h)), sum);
            sum = L::lastLane16(after);
            Reg isLetter = L::widenMask(letter, h);
            Reg isCap = L::widenMask(isCapital, h);
            Reg place = L::add16(after, isLetter);  // without its own letter
            Reg entry = L::mulhi16(place, reciprocal);
            place = L::sub16(place, L::mullo16(entry, length));
            // rowSlot: the place, capitals + place, or the drop place.
            Reg slot = L::select(isLetter, place, L::select(isCap, L::add16(place, capital), drop));
            static_assert(rowBytes == 1 << 7);
            L::store(at.data() + i + width / 2 * static_cast<std::size_t>(h),
                     L::add16(L::template shiftLeft16<7>(entry), slot));
            entries[h] = entry;
            places[h] = place;
        }
        L::storeu(r.entry.data() + i, L::narrow(entries[0], entries[1]));
        L::storeu(r.place.data() + i, L::narrow(places[0], places[1]));
    }
    unsigned char* rows = r.rows[0].data();
#pragma GCC unroll 16
    for (std::size_t i = 0; i < bytes; ++i)
        rows[at[i]] = code[i];
    int entries = r.entry[bytes - 1];
    cursor = L::low16(sum) - entries * n;
    return entries;
}

}  // namespace
}  // namespace zv

#endif
