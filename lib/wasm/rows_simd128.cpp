// The decoder's simd128 path: reading a chunk in two passes (rows.h) with
// WebAssembly's SIMD128, the text the reading rule (decoder.cpp's
// decodeBlock) prints for the chunk's bytes. It is the sse2 path
// (rows_sse2.cpp) in WebAssembly's operations.
//
// First pass: spreadChunkWith (rows_spread.h) sixteen bytes to a register,
// by the operations of Simd128Lanes; the high half of a 16-bit product,
// which SIMD128 lacks, is taken from the two 32-bit products of its
// lanes. Second pass: rows_kernel.h's loop, the frame in four 16-byte
// registers; a row's zero bytes keep the frame's letters, and a capital
// clears bit 5 of a letter under it (every code has bit 6 set, '?' has
// not, so that a capital leaves an unfilled place as it is).
//
// Needs SIMD128, which WebAssembly cannot ask for at run time: it is
// compiled only into a module built with -msimd128 (cpu_features.h:
// ZV_WASM_SIMD128; js/wasm.cmake's zvdb-simd128.wasm), which a runtime
// without SIMD128 refuses whole, and the npm package loads that module
// only where WebAssembly.validate takes it. There zv::start (decoder.cpp)
// chooses it as DecodePath::simd128; the package's tests (js/test/) hold
// it against plain for every length, on files zvpack writes and on any
// bytes.
#include "cpu_features.h"

#if ZV_WASM_SIMD128
#include <wasm_simd128.h>

#define ZV_ROWS_TARGET
#include "rows_kernel.h"
#include "rows_spread.h"

namespace zv {

namespace {

// The first pass's register operations (rows_spread.h), 16 bytes wide.
struct Simd128Lanes {
    using Reg = v128_t;
    static constexpr std::size_t width = 16;

    static Reg load(const unsigned char* p) { return wasm_v128_load(p); }
    static void store(void* p, Reg x) { wasm_v128_store(p, x); }
    static void storeu(void* p, Reg x) { wasm_v128_store(p, x); }
    static Reg set8(int c) { return wasm_i8x16_splat(static_cast<signed char>(c)); }
    static Reg set16(int s) { return wasm_i16x8_splat(static_cast<short>(s)); }
    static Reg and_(Reg a, Reg b) { return wasm_v128_and(a, b); }
    static Reg add8(Reg a, Reg b) { return wasm_i8x16_add(a, b); }
    static Reg sub8(Reg a, Reg b) { return wasm_i8x16_sub(a, b); }
    static Reg cmpeq8(Reg a, Reg b) { return wasm_i8x16_eq(a, b); }
    static Reg min8(Reg a, Reg b) { return wasm_u8x16_min(a, b); }
    static std::uint64_t bits(Reg x) { return wasm_i8x16_bitmask(x); }
    template <int k>
    static Reg shiftRight16(Reg x) { return wasm_u16x8_shr(x, k); }
    template <int k>
    static Reg shiftLeft16(Reg x) { return wasm_i16x8_shl(x, k); }
    static Reg add16(Reg a, Reg b) { return wasm_i16x8_add(a, b); }
    static Reg sub16(Reg a, Reg b) { return wasm_i16x8_sub(a, b); }
    static Reg mulhi16(Reg a, Reg b)
    {
        Reg lo = wasm_u32x4_extmul_low_u16x8(a, b);
        Reg hi = wasm_u32x4_extmul_high_u16x8(a, b);
        return wasm_i16x8_shuffle(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
    }
    static Reg mullo16(Reg a, Reg b) { return wasm_i16x8_mul(a, b); }
    static Reg widen(Reg x, int h) { return h == 0 ? wasm_u16x8_extend_low_u8x16(x) : wasm_u16x8_extend_high_u8x16(x); }
    static Reg widenMask(Reg x, int h) { return h == 0 ? wasm_i16x8_extend_low_i8x16(x) : wasm_i16x8_extend_high_i8x16(x); }
    // Each shuffle moves x up by whole lanes with zeros below, written as
    // one run of the bytes of (zero, x), which the runtime compiles to one
    // byte shift; lanes picked from both apart (0, 8, 9, ...) cost it two
    // table lookups, an or and the building of both tables, every time.
    static Reg runningSum16(Reg x)
    {
        const Reg zero = wasm_i16x8_splat(0);
        x = wasm_i16x8_add(x, wasm_i16x8_shuffle(zero, x, 7, 8, 9, 10, 11, 12, 13, 14));
        x = wasm_i16x8_add(x, wasm_i16x8_shuffle(zero, x, 6, 7, 8, 9, 10, 11, 12, 13));
        return wasm_i16x8_add(x, wasm_i16x8_shuffle(zero, x, 4, 5, 6, 7, 8, 9, 10, 11));
    }
    static Reg lastLane16(Reg x) { return wasm_i16x8_shuffle(x, x, 7, 7, 7, 7, 7, 7, 7, 7); }
    static Reg select(Reg m, Reg a, Reg b) { return wasm_v128_bitselect(a, b, m); }
    static Reg narrow(Reg lo, Reg hi) { return wasm_u8x16_narrow_i16x8(lo, hi); }
    static int low16(Reg x) { return wasm_u16x8_extract_lane(x, 0); }
};

struct Simd128Frame {
    struct Frame {
        v128_t v[4];
    };
    using LineEnd = Frame;  // 0xFF at place n, else 0

    static int spread(const unsigned char* q, int n, int& cursor, Rows& r)
    {
        return spreadChunkWith<Simd128Lanes>(q, n, cursor, r);
    }

    static Frame load(const Entry& e)
    {
        Frame f;
        for (int i = 0; i < 4; ++i)
            f.v[i] = wasm_v128_load(e.frame.data() + 16 * i);
        return f;
    }
    static void store(const Frame& f, Entry& e)
    {
        for (int i = 0; i < 4; ++i)
            wasm_v128_store(e.frame.data() + 16 * i, f.v[i]);
    }

    template <bool Wide>
    static void take(Frame& f, unsigned char* row, int)
    {
        const v128_t zero = wasm_i8x16_splat(0);
        for (int i = 0; i < (Wide ? 4 : 2); ++i) {
            unsigned char* at = row + 16 * i;
            v128_t x = wasm_v128_load(at);
            f.v[i] = wasm_v128_bitselect(f.v[i], x, wasm_i8x16_eq(x, zero));
            wasm_v128_store(at, zero);
        }
    }

    static LineEnd lineEnd(int n)
    {
        LineEnd end;
        for (int i = 0; i < 4; ++i) {
            v128_t place = wasm_i8x16_add(wasm_i8x16_make(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                          wasm_i8x16_splat(static_cast<signed char>(16 * i)));
            end.v[i] = wasm_i8x16_eq(place, wasm_i8x16_splat(static_cast<signed char>(n)));
        }
        return end;
    }

    template <bool Wide>
    static unsigned char* print(unsigned char* p, const Frame& f, unsigned char* row, const LineEnd& end, int n)
    {
        const v128_t lineFeed = wasm_i8x16_splat('\n');
        auto printPart = [&](int i) {
            unsigned char* at = row + capitals + 16 * i;
            v128_t upper = wasm_v128_and(wasm_v128_and(wasm_v128_load(at), f.v[i]), wasm_i8x16_splat(0x40));
            v128_t letters = wasm_v128_andnot(f.v[i], wasm_u16x8_shr(upper, 1));
            wasm_v128_store(at, wasm_i8x16_splat(0));
            wasm_v128_store(p + 16 * i, wasm_v128_bitselect(lineFeed, letters, end.v[i]));
        };
        // The parts 0 to n / 16 (n is at most 40), written out: a loop
        // here costs the runtime an interrupt check at every turn.
        printPart(0);
        if (n >= 16) {
            printPart(1);
            if (n >= 32)
                printPart(2);
        }
        return p + n + 1;
    }
};

}  // namespace

unsigned char* readChunkSimd128(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p)
{
    return readChunkWith<Simd128Frame>(q, n, cursor, r, e, p);
}

}  // namespace zv
#endif
