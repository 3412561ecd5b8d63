// Bytes read a machine word at a time without reading past them: the
// loads that the folds, the letter count and the UTF-8 check share, so
// that an entry ending at the end of readable memory is read whole and no
// byte after it is touched.
//
// Every word here is in memory order, the byte at the lowest address in
// the low places, on every machine (a big-endian one swaps its loads), so
// that a byte's place in a word is its place in memory.
#ifndef ZV_LOADS_H
#define ZV_LOADS_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zv {

// The eight (four) bytes at p.
inline std::uint64_t loadWord(const void* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        x = __builtin_bswap64(x);
    return x;
}

inline std::uint32_t loadHalf(const void* p)
{
    std::uint32_t x;
    std::memcpy(&x, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        x = __builtin_bswap32(x);
    return x;
}

// The m bytes (0 to 8) at p in the low places of a word, the places past m
// zero, read within them alone: two loads of four, overlapping below 8, or
// three of one (the middle one may be the first or the last).
inline std::uint64_t loadWithin(const void* at, std::size_t m)
{
    const auto* p = static_cast<const unsigned char*>(at);
    if (m >= 4)
        return loadHalf(p) | std::uint64_t{loadHalf(p + m - 4)} >> (8 * (8 - m)) << 32;
    if (m == 0)
        return 0;
    return p[0] | std::uint64_t{p[m / 2]} << (8 * (m / 2)) | std::uint64_t{p[m - 1]} << (8 * (m - 1));
}

// The m bytes (0 to 16) at p in the low places of two words, as loadWithin.
inline void loadWithin16(const void* at, std::size_t m, std::uint64_t& lo, std::uint64_t& hi)
{
    const auto* p = static_cast<const unsigned char*>(at);
    if (m > 8) {
        lo = loadWord(p);
        hi = loadWord(p + m - 8) >> (8 * (16 - m));
    } else {
        lo = loadWithin(p, m);
        hi = 0;
    }
}

// Visits the size bytes at p a word at a time: visit(x, at) is given the
// word x whose byte j is byte at + j, and returns false to stop. Whole
// words from 0 on, then the last eight bytes with those visited already
// cleared; fewer than eight bytes as one word of loadWithin. Returns false
// when visit stopped.
template <class Visit>
inline bool forEachWord(const void* at, std::size_t size, Visit visit)
{
    const auto* p = static_cast<const unsigned char*>(at);
    if (size < 8)
        return visit(loadWithin(p, size), std::size_t{0});
    std::size_t i = 0;
    for (; i + 8 < size; i += 8)
        if (!visit(loadWord(p + i), i))
            return false;
    return visit(loadWord(p + size - 8) & ~std::uint64_t{0} << (8 * (i + 8 - size)), size - 8);
}

}  // namespace zv

#endif
