// Processor features: what this build can compile, and what the processor
// it runs on can run. Every choice of a kernel goes through here.
//
// Build side: ZV_X86_INTRINSICS is 1 where the compiler takes the x86
// intrinsics with per-function target attributes (GCC and Clang on
// x86-64), so that a kernel for any instruction set compiles in a build
// for the plain baseline; 0 elsewhere, and with ZV_PORTABLE defined (the
// CMake option of that name), which compiles no intrinsics at all and
// leaves the plain C++ paths alone. ZV_SSE2_NATIVE is 1 where SSE2 is also
// the baseline of the build, so that code may use it with no check.
//
// Run side: cpuFeatures() asks once, the first time a kernel is chosen:
// glibc's answer where it gives one (<sys/platform/x86.h>, read with no
// cpuid of its own), else the processor (cpuid, through the compiler's
// __builtin_cpu_supports); it keeps the answer in one word
// written with relaxed atomics: every thread that asks first finds the
// same answer, so there is no guard and nothing to initialise at load.
#ifndef ZV_CPU_FEATURES_H
#define ZV_CPU_FEATURES_H

#if !defined(ZV_PORTABLE) && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define ZV_X86_INTRINSICS 1
#else
#define ZV_X86_INTRINSICS 0
#endif

// ZV_WASM_SIMD128 is 1 in a WebAssembly build with SIMD128 (clang's
// -msimd128), which has no run-time check: a runtime without it refuses
// the whole module, so that what is compiled there may run.
#if !defined(ZV_PORTABLE) && defined(__wasm_simd128__)
#define ZV_WASM_SIMD128 1
#else
#define ZV_WASM_SIMD128 0
#endif

#if ZV_X86_INTRINSICS && defined(__SSE2__)
#define ZV_SSE2_NATIVE 1
#else
#define ZV_SSE2_NATIVE 0
#endif

namespace zv {

// The features the kernels need, one bit each.
enum CpuFeature : unsigned {
    cpuSse2 = 1u << 0,
    cpuSsse3 = 1u << 1,
    cpuPopcnt = 1u << 2,
    cpuAvx2 = 1u << 3,
    // AVX-512 F, BW, VL, VBMI and VBMI2 together, with BMI2 and POPCNT,
    // where the system saves their registers: what the reader's and the
    // writer's avx512 paths need.
    cpuAvx512 = 1u << 4,
    // PCLMULQDQ with SSE4.1: the CRC-32's carry-less multiply.
    cpuPclmul = 1u << 5,
};

// The features this processor runs (0 where the build compiles no kernel
// for them).
unsigned cpuFeatures();

// From now on, cpuFeatures() answers as a processor with only the
// features of allowed among its own would, so that the writers and
// readers made after take the fastest path such a processor runs (~0u:
// all of them again). The benchmark measures each path so (bench/paths.cpp);
// nothing in the library calls it.
void limitCpuFeatures(unsigned allowed);

// Whether the processor runs every feature of wanted.
inline bool hasCpuFeatures(unsigned wanted)
{
    return (cpuFeatures() & wanted) == wanted;
}

}  // namespace zv

#endif
