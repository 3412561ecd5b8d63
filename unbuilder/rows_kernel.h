// The second pass of reading a chunk (rows.h), written once for every
// instruction set. A kernel file defines ZV_ROWS_TARGET (the function
// attribute that compiles for its instruction set) and a type of frame
// operations, includes this file, and instantiates readChunkWith; all of it
// stays inside that file.
//
// The frame operations, V:
//   V::spread(q, n, cursor, r)     the first pass (spreadChunk)
//   V::Frame                       the frame's 64 places in registers
//   V::load(e), V::store(f, e)     from and to e.frame
//   V::take(f, row)                frame = the row's letters where it has
//                                  one, the frame's elsewhere; clears the
//                                  row's letters
//   V::print(p, f, row, end, n)    stores the n letters, those under the
//                                  row's capitals upper case, and the line
//                                  end at p, writing at most 64 bytes;
//                                  clears the row's capitals; returns
//                                  p + n + 1
//   V::LineEnd, V::lineEnd(n)      what print needs to put the line end at n
#ifndef ZV_ROWS_KERNEL_H
#define ZV_ROWS_KERNEL_H

#include "rows.h"

#include <cstring>

namespace zv {
namespace {

// Takes an entry with other modifiers than capitals: collects them and
// prints it the plain way.
template <class V>
ZV_ROWS_TARGET unsigned char* printModified(const unsigned char* q, int n, Rows& r, int k, Entry& e,
                                            int& from, typename V::Frame& f, unsigned char* p)
{
    unsigned char* row = r.rows[static_cast<std::size_t>(k)].data();
    V::take(f, row);
    std::memset(row + capitals, 0, rowBytes - capitals);
    V::store(f, e);
    collectModifiers(q, r, k, e, from);
    return outputModified(p, n, e);
}

template <class V>
ZV_ROWS_TARGET unsigned char* readChunkWith(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                            unsigned char* p)
{
    int entries = V::spread(q, n, cursor, r);
    typename V::Frame f = V::load(e);
    const typename V::LineEnd end = V::lineEnd(n);
    int from = 0;  // where collectModifiers goes on
    int k = 0;
    if (e.modifiers != 0 && entries > 0)  // pending from before
        p = printModified<V>(q, n, r, k++, e, from, f, p);
    for (; k < entries; ++k) {
        unsigned char* row = r.rows[static_cast<std::size_t>(k)].data();
        if (row[dropPlace] != 0) {
            p = printModified<V>(q, n, r, k, e, from, f, p);
        } else {
            V::take(f, row);
            p = V::print(p, f, row, end, n);
        }
    }
    unsigned char* row = r.rows[static_cast<std::size_t>(entries)].data();
    V::take(f, row);
    std::memset(row + capitals, 0, rowBytes - capitals);
    V::store(f, e);
    // Its bytes end the chunk.
    for (from = chunkBytes; from > 0 && r.entry[static_cast<std::size_t>(from) - 1] == entries; --from) {
    }
    collectModifiers(q, r, entries, e, from);
    return p;
}

}  // namespace
}  // namespace zv

#endif
