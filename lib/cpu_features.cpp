// The processor's features, asked once (cpu_features.h).
#include "cpu_features.h"

// glibc 2.33 and later tell what the processor runs and the system allows.
#if ZV_X86_INTRINSICS && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
// A C header: its _Bool is C++'s bool (GCC takes _Bool in C++, Clang not).
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define ZV_GLIBC_X86_FEATURES 1
#endif
#endif
#ifndef ZV_GLIBC_X86_FEATURES
#define ZV_GLIBC_X86_FEATURES 0
#endif

namespace zv {

namespace {

// The answer, with knownBit set once it is there; 0 before the first ask.
constexpr unsigned knownBit = 1u << 31;
unsigned features = 0;
// What limitCpuFeatures allows.
unsigned allowedFeatures = ~0u;

unsigned askProcessor()
{
    unsigned found = 0;
#if ZV_X86_INTRINSICS && ZV_GLIBC_X86_FEATURES
    // glibc asked the processor (and the system, for the registers it
    // saves) when the program started: reading its answer costs no cpuid,
    // which a virtual machine traps, and keeps libgcc's constructor, which
    // asks again at every start, out of the programs.
    if (CPU_FEATURE_ACTIVE(SSE2))
        found |= cpuSse2;
    if (CPU_FEATURE_ACTIVE(SSSE3))
        found |= cpuSsse3;
    if (CPU_FEATURE_ACTIVE(POPCNT))
        found |= cpuPopcnt;
    if (CPU_FEATURE_ACTIVE(AVX2))
        found |= cpuAvx2;
    if (CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512VL) &&
        CPU_FEATURE_ACTIVE(AVX512_VBMI) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) && CPU_FEATURE_ACTIVE(BMI2) &&
        CPU_FEATURE_ACTIVE(POPCNT))
        found |= cpuAvx512;
    if (CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE4_1))
        found |= cpuPclmul;
#elif ZV_X86_INTRINSICS
    // The compiler's run-time library fills in what cpuid says in a
    // constructor; asking again is harmless where that ran already.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        found |= cpuSse2;
    if (__builtin_cpu_supports("ssse3"))
        found |= cpuSsse3;
    if (__builtin_cpu_supports("popcnt"))
        found |= cpuPopcnt;
    if (__builtin_cpu_supports("avx2"))  // only where the system saves the 256-bit registers
        found |= cpuAvx2;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt"))  // likewise the 512-bit ones and the mask registers
        found |= cpuAvx512;
    if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"))
        found |= cpuPclmul;
#endif
    return found;
}

}  // namespace

unsigned cpuFeatures()
{
    unsigned f = __atomic_load_n(&features, __ATOMIC_RELAXED);
    if (!(f & knownBit)) {
        f = askProcessor() | knownBit;
        __atomic_store_n(&features, f, __ATOMIC_RELAXED);
    }
    return f & ~knownBit & __atomic_load_n(&allowedFeatures, __ATOMIC_RELAXED);
}

void limitCpuFeatures(unsigned allowed)
{
    __atomic_store_n(&allowedFeatures, allowed, __ATOMIC_RELAXED);
}

}  // namespace zv
