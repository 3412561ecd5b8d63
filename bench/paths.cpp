// libbench's choice of a kernel path (libbench.c): the library's writers
// and readers take the fastest path the processor runs, so each row of
// libbench's table is a processor of fewer features, as the library sees
// it (zv::limitCpuFeatures): the writers and readers then made take that
// processor's paths, as a writer given a path by zv::setPath and a reader
// by zv::start do in the paths tests. C calls, for libbench.c.
#include "cpu_features.h"
#include "decoder.h"
#include "encoder.h"

namespace {

struct Level {
    const char* name;
    unsigned features;
};

// From the least to the most, each with the features of the ones before.
constexpr Level levels[] = {
    {"portable", 0},
    {"sse2", zv::cpuSse2},
    {"ssse3", zv::cpuSse2 | zv::cpuSsse3 | zv::cpuPopcnt},
    {"avx2", zv::cpuSse2 | zv::cpuSsse3 | zv::cpuPopcnt | zv::cpuAvx2},
    {"avx512", zv::cpuSse2 | zv::cpuSsse3 | zv::cpuPopcnt | zv::cpuAvx2 | zv::cpuAvx512},
};

}  // namespace

extern "C" {

int zvbench_levels(void) { return sizeof levels / sizeof levels[0]; }

const char* zvbench_level_name(int level) { return levels[level].name; }

// Whether this build and processor run the level: it has every feature,
// and its own path for the reader or the writer (the one named as it).
int zvbench_level_runs(int level)
{
    zv::limitCpuFeatures(~0u);
    if (!zv::hasCpuFeatures(levels[level].features))
        return 0;
    zv::limitCpuFeatures(levels[level].features);
    int own = zv::name(zv::fastestDecodePath()) == std::string_view(levels[level].name) ||
              zv::name(zv::fastestEncodePath()) == std::string_view(levels[level].name);
    zv::limitCpuFeatures(~0u);
    return own;
}

// Makes the writers and readers made from now on take the level's paths,
// and names them.
void zvbench_use_level(int level, const char** reader, const char** writer)
{
    zv::limitCpuFeatures(levels[level].features);
    *reader = zv::name(zv::fastestDecodePath());
    *writer = zv::name(zv::fastestEncodePath());
}

}  // extern "C"
