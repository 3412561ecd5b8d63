// libbench's choice of a CRC-32 kernel (libbench.c's archive block): the
// library takes the fastest the processor runs, so each row is a
// processor without the features of the kernels after it
// (zv::limitCpuFeatures), the reader's and writer's kernels left as they
// are. C calls, for libbench.c.
#include "cpu_features.h"
#include "crc32.h"

namespace {

constexpr int pathCount = sizeof zv::crc32Paths / sizeof zv::crc32Paths[0];

// Every feature but those of the kernels after path.
unsigned allowedFor(int path)
{
    unsigned allowed = ~0u;
    for (int later = path + 1; later < pathCount; ++later)
        allowed &= ~zv::crc32Paths[later].features;
    return allowed;
}

}  // namespace

extern "C" {

int zvbench_crc_paths(void) { return pathCount; }

const char* zvbench_crc_path_name(int path) { return zv::crc32Paths[path].name; }

int zvbench_crc_path_runs(int path)
{
    zv::limitCpuFeatures(~0u);
    return zv::crc32Available(zv::crc32Paths[path]);
}

// zvdb_crc32 takes the path from now on (every other kernel the fastest).
void zvbench_use_crc_path(int path) { zv::limitCpuFeatures(allowedFor(path)); }

}  // extern "C"
