// The writer's x86 paths (encoder_sse2.cpp, differing_ssse3.h), as
// constants that are null where the build compiles no x86 kernel
// (cpu_features.h), so that the choice of a path needs no #if.
#ifndef ZV_ENCODER_SSE2_H
#define ZV_ENCODER_SSE2_H

#include "cpu_features.h"
#include "differing.h"
#include "encoder.h"

#include <string_view>

namespace zv {

#if ZV_X86_INTRINSICS
// The sse2 and ssse3 paths' ways with an entry: as encode (and, for the
// padded ones, encodePadded); the ssse3 ones with the kernel of
// differing_ssse3.h inlined.
zvdb_status encodeSse2(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodeSse2Padded(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodeSsse3(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodeSsse3Padded(zvdb_writer* const* writers, std::string_view entry, int& letters);
inline constexpr EntryEncoder sse2Encoder = encodeSse2;
inline constexpr EntryEncoder sse2PaddedEncoder = encodeSse2Padded;
inline constexpr EntryEncoder ssse3Encoder = encodeSsse3;
inline constexpr EntryEncoder ssse3PaddedEncoder = encodeSsse3Padded;
inline constexpr DifferingKernel ssse3Kernel = writeDifferingSsse3;
#else
inline constexpr EntryEncoder sse2Encoder = nullptr;
inline constexpr EntryEncoder sse2PaddedEncoder = nullptr;
inline constexpr EntryEncoder ssse3Encoder = nullptr;
inline constexpr EntryEncoder ssse3PaddedEncoder = nullptr;
inline constexpr DifferingKernel ssse3Kernel = nullptr;
#endif

}  // namespace zv

#endif
