// The decoder's portable path: reading a chunk in two passes (rows.h) in
// plain C++, the text the reading rule (decoder.cpp's decodeBlock) prints
// for the chunk's bytes. The first pass is spreadChunk's (rows.cpp), a
// byte at a time; the second is rows_kernel.h's loop, eight places to a
// 64-bit word. Every code, 'a' to 0x7F, has bit 6 set, and '?' has not: a
// row's byte holds a letter (or a capital) exactly where bit 6 is set, and
// so does the frame, and a capital clears bit 5 of a letter under it
// (format.h's capitalized).
//
// Needs nothing of the processor: it is the fast path of every build
// without x86 kernels (ZV_PORTABLE, or another processor), and x86 builds
// compile it too. Chosen by zv::start (decoder.cpp) as
// DecodePath::portable; tests/test_decode_paths.cpp holds it against plain
// in every build.
#include <cstdint>
#include <cstring>

#define ZV_ROWS_TARGET
#include "rows_kernel.h"

namespace zv {

namespace {

constexpr std::uint64_t bit6 = 0x4040404040404040;

struct PortableFrame {
    static constexpr int words = 64 / 8;
    static constexpr int letterWords = maxWordLength / 8;
    using Frame = std::array<std::uint64_t, words>;
    using LineEnd = int;

    static int spread(const unsigned char* q, int n, int& cursor, Rows& r) { return spreadChunk(q, n, cursor, r); }

    static Frame load(const Entry& e)
    {
        Frame f;
        std::memcpy(f.data(), e.frame.data(), sizeof f);
        return f;
    }
    static void store(const Frame& f, Entry& e) { std::memcpy(e.frame.data(), f.data(), sizeof f); }

    template <bool Wide>
    static void take(Frame& f, unsigned char* row, int)
    {
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t x;
            std::memcpy(&x, row + 8 * w, 8);
            std::uint64_t mask = ((x & bit6) >> 6) * 0xFF;
            f[w] = (f[w] & ~mask) | x;
        }
        std::memset(row, 0, 64);
    }

    static LineEnd lineEnd(int n) { return n; }

    template <bool Wide>
    static unsigned char* print(unsigned char* p, const Frame& f, unsigned char* row, LineEnd, int n)
    {
        for (std::size_t w = 0; w < letterWords; ++w) {
            std::uint64_t capital;
            std::memcpy(&capital, row + capitals + 8 * w, 8);
            // Bit 5 off where a capital stands over a letter.
            std::uint64_t letters = f[w] & ~((capital & f[w] & bit6) >> 1);
            std::memcpy(p + 8 * w, &letters, 8);
        }
        std::memset(row + capitals, 0, rowBytes - capitals);
        p[n] = '\n';
        return p + n + 1;
    }
};

}  // namespace

unsigned char* readChunkPortable(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p)
{
    return readChunkWith<PortableFrame>(q, n, cursor, r, e, p);
}

}  // namespace zv
