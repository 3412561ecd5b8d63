// The writer's ssse3 path: encoder_x86.h's fold and compare, with the
// ssse3 kernel of differing letters and the fold of ISO 8859-1 letters
// (encoder_ssse3.h), through encoder_rule.h's driver.
//
// Needs SSE2, SSSE3 and POPCNT (cpu_features.h). Chosen at run time by
// setPath (encoder.cpp) from encodeKernels where the processor has all
// three; tests/test_encode_paths.cpp holds the path against plain on
// Debian's word lists and on lists made to reach its every fallback, and
// the fuzz targets do on the lists they make.
#include "encoder.h"

#if ZV_X86_INTRINSICS
#include "encoder_ssse3.h"

namespace zv {

// Flattened: the kernel, of a wider instruction set than the templates
// of encoder_x86.h, is inlined once they are.
[[gnu::flatten]] ZV_SSSE3 zvdb_status encodeSsse3(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    return encodeBy<X86Path<Ssse3Kernel>, false>(writers, entry, letters);
}

[[gnu::flatten]] ZV_SSSE3 zvdb_status encodeSsse3Padded(zvdb_writer* const* writers, std::string_view entry,
                                                        int& letters)
{
    return encodeBy<X86Path<Ssse3Kernel>, true>(writers, entry, letters);
}

}  // namespace zv
#endif
