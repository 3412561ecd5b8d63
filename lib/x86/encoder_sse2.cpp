// The writer's sse2 path: encoder_x86.h's fold and compare, the letters
// that differ from the frame written one by one, as the plain rule writes
// them (encoder_rule.h), through encoder_rule.h's driver.
//
// Needs SSE2 (cpu_features.h: cpuSse2; the baseline of x86-64). Chosen at
// run time by setPath (encoder.cpp) from encodeKernels, for the writer of
// the entry's size; tests/test_encode_paths.cpp holds it against plain on
// each list it has, and the fuzz targets do on the lists they make.
#include "encoder.h"

#if ZV_X86_INTRINSICS
#include "encoder_x86.h"

namespace zv {

ZV_SSE2 zvdb_status encodeSse2(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    return encodeBy<X86Path<NoKernel>, false>(writers, entry, letters);
}

ZV_SSE2 zvdb_status encodeSse2Padded(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    return encodeBy<X86Path<NoKernel>, true>(writers, entry, letters);
}

}  // namespace zv
#endif
