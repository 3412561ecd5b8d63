// Reading a chunk (rows.h): the first pass, then the second's loop over
// the entries, written once for every kernel; what it prints is what the
// reading rule (decoder.cpp's decodeBlock) prints for the chunk's bytes.
// A kernel file (rows_portable.cpp, x86/rows_sse2.cpp, x86/rows_avx2.cpp,
// wasm/rows_simd128.cpp, x86/rows_avx512.cpp) defines ZV_ROWS_TARGET (the
// function attribute that compiles for its instruction set), includes this
// file, and instantiates readChunk with its kernel's operations; all of it
// stays inside that file. Entries with modifiers other than capitals print
// the plain way (printModifiedRow, outputModified), so that the kernels
// only move letters and capitals.
//
// The loop: the first entry of the chunk, with modifiers pending from
// before it, prints by outputModified; then runs of entries that print the
// fast way, each run followed by the one that prints from its bytes; the
// open entry is left in e.
//
// A kernel's operations, K<Wide> (Wide: entries of 32 letters or more;
// every operation ZV_ROWS_TARGET):
//   K::Local, K::scratch(r, local) its scratch: the decoder's rows r, or
//                                  its own in local (on the stack); a
//                                  ChunkBytes (rows.h)
//   K::spread(q, n, cursor, s)     the first pass: returns the number of
//                                  entries the chunk completes
//   K::Frame, K::load(e, n), K::store(f, e)
//                                  the frame in registers, from and to
//                                  e.frame
//   K::special(s, k)               entry k prints from its bytes
//   K::take(f, s, k, n)            the frame takes entry k's letters
//   K::takeWhole(f, s, k, n)       the same, for an entry the fast way
//                                  does not print (what it keeps of
//                                  entry k cleared)
//   K::print(p, f, s, k, n)        prints entry k at p, writing at most 64
//                                  bytes; returns p + n + 1
//   K::afterRun(s, from, to, at, n)  after the entries from `from` to `to`
//                                  (not including it) printed the fast way
//                                  from at: what is left to do to them
//
// Most kernels drop each byte into a row of its entry (rows.h), and give
// only frame operations, V, to RowsOf below, which makes them a K:
//   V::spread(q, n, cursor, r)     the first pass (spreadChunk)
//   V::Frame                       the frame's 64 places in registers
//   V::load(e), V::store(f, e)     from and to e.frame
//   V::take<Wide>(f, row, n)       frame = the row's letters where it has
//                                  one, the frame's elsewhere; clears the
//                                  row's letters (only places 0 to 31 when
//                                  not Wide; a row holds none from place n
//                                  on)
//   V::print<Wide>(p, f, row, end, n)  stores the n letters, those under
//                                  the row's capitals made capitals as
//                                  format.h's capitalized does (every
//                                  code has bit 6 set, '?' has not), and
//                                  the line end at p, writing at most 64
//                                  bytes; clears the row's capitals;
//                                  returns p + n + 1 (n below 32 when not
//                                  Wide)
//   V::LineEnd, V::lineEnd(n)      what print needs to put the line end at n
// x86/rows_avx512.cpp lays the letters on a tape of places instead, its
// own scratch, and makes capitals upper case after each run.
#ifndef ZV_ROWS_KERNEL_H
#define ZV_ROWS_KERNEL_H

#include "rows.h"

#include <cstring>

namespace zv {
namespace {

template <template <bool> class K, bool Wide>
ZV_ROWS_TARGET unsigned char* readChunkAs(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                          unsigned char* p)
{
    using Kernel = K<Wide>;
    typename Kernel::Local local;
    auto& s = Kernel::scratch(r, local);
    const int entries = Kernel::spread(q, n, cursor, s);
    typename Kernel::Frame f = Kernel::load(e, n);
    int k = 0;
    ModifiersLeft left = s.modifierBytes;
    if (e.modifiers != 0 && entries > 0) {  // the first, with modifiers pending from before
        Kernel::takeWhole(f, s, k, n);
        Kernel::store(f, e);
        collectModifiers(q, s, k++, e, left);
        p = outputModified(p, n, e);
    }
    while (k < entries) {
        const int from = k;
        unsigned char* at = p;
        for (; k < entries && !Kernel::special(s, k); ++k) {
            Kernel::take(f, s, k, n);
            p = Kernel::print(p, f, s, k, n);
        }
        Kernel::afterRun(s, from, k, at, n);
        if (k < entries) {
            Kernel::takeWhole(f, s, k, n);
            Kernel::store(f, e);
            p = printModifiedRow(p, n, q, s, k, e.frame.data(), left);
            ++k;
        }
    }
    Kernel::takeWhole(f, s, entries, n);
    Kernel::store(f, e);
    collectModifiers(q, s, entries, e, left);
    return p;
}

// Reads a chunk by kernel K: K<false> for entries of fewer than 32 letters,
// K<true> for the others.
template <template <bool> class K>
ZV_ROWS_TARGET unsigned char* readChunk(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                        unsigned char* p)
{
    return n < 32 ? readChunkAs<K, false>(q, n, cursor, r, e, p) : readChunkAs<K, true>(q, n, cursor, r, e, p);
}

// A kernel of rows, from its frame operations V. Not Wide: the rows hold
// nothing past place 31 but what the drop place marks.
template <class V>
struct RowsOf {
    template <bool Wide>
    struct K {
        struct Local {};
        static Rows& scratch(Rows& r, Local&) { return r; }
        static int spread(const unsigned char* q, int n, int& cursor, Rows& r) { return V::spread(q, n, cursor, r); }

        struct Frame {
            typename V::Frame letters;
            typename V::LineEnd end;
        };
        ZV_ROWS_TARGET static Frame load(const Entry& e, int n) { return {V::load(e), V::lineEnd(n)}; }
        ZV_ROWS_TARGET static void store(const Frame& f, Entry& e) { V::store(f.letters, e); }

        static unsigned char* row(Rows& r, int k) { return r.rows[static_cast<std::size_t>(k)].data(); }
        static bool special(Rows& r, int k) { return row(r, k)[dropPlace] != 0; }
        ZV_ROWS_TARGET static void take(Frame& f, Rows& r, int k, int n) { V::template take<Wide>(f.letters, row(r, k), n); }
        // The places past 32 and the capitals too.
        ZV_ROWS_TARGET static void takeWhole(Frame& f, Rows& r, int k, int)
        {
            V::template take<true>(f.letters, row(r, k), 64);
            std::memset(row(r, k) + capitals, 0, rowBytes - capitals);
        }
        ZV_ROWS_TARGET static unsigned char* print(unsigned char* p, const Frame& f, Rows& r, int k, int n)
        {
            return V::template print<Wide>(p, f.letters, row(r, k), f.end, n);
        }
        static void afterRun(Rows&, int, int, unsigned char*, int) {}
    };
};

// Reads a chunk by a kernel of rows.
template <class V>
ZV_ROWS_TARGET unsigned char* readChunkWith(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                            unsigned char* p)
{
    return readChunk<RowsOf<V>::template K>(q, n, cursor, r, e, p);
}

}  // namespace
}  // namespace zv

#endif
