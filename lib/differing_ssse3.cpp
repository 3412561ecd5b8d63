// The writer's ssse3 kernel (differing_ssse3.h) as a function of its own:
// the one a writer of the ssse3 path holds for the entries written the
// plain way with a capital first at most (writeFolded, encoder.cpp).
#include "differing_ssse3.h"

#if ZV_X86_INTRINSICS

namespace zv {

__attribute__((target("ssse3,popcnt"))) unsigned char* writeDifferingSsse3(unsigned char* o, const unsigned char* letters,
                                                                         std::uint64_t differ, int from, int n)
{
    return writeDifferingSsse3Inline(o, letters, differ, from, n);
}

}  // namespace zv
#endif
