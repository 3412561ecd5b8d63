// Reading a chunk (rows.h): the first pass, then the second's loop over
// the entries, written once for every instruction set; what it prints is
// what the reading rule (decoder.cpp's decodeBlock) prints for the
// chunk's bytes. A kernel file (rows_portable.cpp, x86/rows_sse2.cpp,
// x86/rows_avx2.cpp, wasm/rows_simd128.cpp) defines ZV_ROWS_TARGET (the function attribute that
// compiles for its instruction set) and a type of frame operations,
// includes this file, and instantiates readChunkWith; all of it stays
// inside that file. Entries with modifiers other than capitals print the
// plain way (printModifiedRow, outputModified), so that the kernels only
// move letters and capitals.
//
// The frame operations, V:
//   V::spread(q, n, cursor, r)     the first pass (spreadChunk)
//   V::Frame                       the frame's 64 places in registers
//   V::load(e), V::store(f, e)     from and to e.frame
//   V::take<Wide>(f, row)          frame = the row's letters where it has
//                                  one, the frame's elsewhere; clears the
//                                  row's letters (only places 0 to 31 when
//                                  not Wide)
//   V::print<Wide>(p, f, row, end, n)  stores the n letters, those under
//                                  the row's capitals made capitals as
//                                  format.h's capitalized does (every
//                                  code has bit 6 set, '?' has not), and
//                                  the line end at p, writing at most 64
//                                  bytes; clears the row's capitals;
//                                  returns p + n + 1 (n below 32 when not
//                                  Wide)
//   V::LineEnd, V::lineEnd(n)      what print needs to put the line end at n
#ifndef ZV_ROWS_KERNEL_H
#define ZV_ROWS_KERNEL_H

#include "rows.h"

#include <cstring>

namespace zv {
namespace {

// Takes entry k whole, the places past 32 and the capitals too.
template <class V>
ZV_ROWS_TARGET void takeWhole(typename V::Frame& f, Rows& r, int k)
{
    unsigned char* row = r.rows[static_cast<std::size_t>(k)].data();
    V::template take<true>(f, row);
    std::memset(row + capitals, 0, rowBytes - capitals);
}

// Reads a chunk of entries of fewer than 32 letters (Wide false: their
// rows hold nothing past place 31 but what the drop place marks) or of any.
template <class V, bool Wide>
ZV_ROWS_TARGET unsigned char* readChunkAs(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                          unsigned char* p)
{
    int entries = V::spread(q, n, cursor, r);
    typename V::Frame f = V::load(e);
    const typename V::LineEnd end = V::lineEnd(n);
    int k = 0;
    ModifiersLeft left = r.modifierBytes;
    if (e.modifiers != 0 && entries > 0) {  // the first, with modifiers pending from before
        takeWhole<V>(f, r, k);
        V::store(f, e);
        collectModifiers(q, r, k++, e, left);
        p = outputModified(p, n, e);
    }
    for (; k < entries; ++k) {
        unsigned char* row = r.rows[static_cast<std::size_t>(k)].data();
        if (row[dropPlace] != 0) {
            takeWhole<V>(f, r, k);
            V::store(f, e);
            p = printModifiedRow(p, n, q, r, k, e.frame.data(), left);
        } else {
            V::template take<Wide>(f, row);
            p = V::template print<Wide>(p, f, row, end, n);
        }
    }
    takeWhole<V>(f, r, entries);
    V::store(f, e);
    collectModifiers(q, r, entries, e, left);
    return p;
}

template <class V>
ZV_ROWS_TARGET unsigned char* readChunkWith(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                            unsigned char* p)
{
    return n < 32 ? readChunkAs<V, false>(q, n, cursor, r, e, p) : readChunkAs<V, true>(q, n, cursor, r, e, p);
}

}  // namespace
}  // namespace zv

#endif
