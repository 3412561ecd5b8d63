// The CRC-32 of zip archives (and gzip, PNG): reflected, polynomial
// 0xEDB88320, the register all ones at the start and inverted at the end.
// crc32Plain (crc32.cpp) is the rule, eight table lookups for eight bytes
// (slice-by-8); crc32Pclmul (x86/crc32_pclmul.cpp) gives the same with the
// processor's carry-less multiply. zvdb_crc32 takes the fastest the
// processor runs; the tests hold every available kernel against the plain
// one on many sizes and alignments.
#ifndef ZV_CRC32_H
#define ZV_CRC32_H

#include "cpu_features.h"

#include <cstddef>
#include <cstdint>

namespace zv {

// The register after the size bytes at data, from the register crc (not
// inverted here: the caller inverts at the start and the end).
using Crc32Kernel = std::uint32_t (*)(std::uint32_t crc, const unsigned char* data, std::size_t size);

std::uint32_t crc32Plain(std::uint32_t crc, const unsigned char* data, std::size_t size);

#if ZV_X86_INTRINSICS
std::uint32_t crc32Pclmul(std::uint32_t crc, const unsigned char* data, std::size_t size);
inline constexpr Crc32Kernel crc32PclmulKernel = crc32Pclmul;
#else
inline constexpr Crc32Kernel crc32PclmulKernel = nullptr;
#endif

// The kernels, slowest first: the last one the processor runs is taken.
struct Crc32Path {
    const char* name;
    unsigned features;
    Crc32Kernel kernel;  // null where this build compiles none
};
inline constexpr Crc32Path crc32Paths[] = {
    {"plain", 0, crc32Plain},
    {"pclmul", cpuPclmul, crc32PclmulKernel},
};

// Whether a path can run here.
inline bool crc32Available(const Crc32Path& path)
{
    return path.kernel && hasCpuFeatures(path.features);
}

}  // namespace zv

#endif
