// Writing the letters of an entry that differ from the frame, all places at
// once, for the entries that need nothing else (encoder.cpp writes the
// rest the plain way, letter by letter).
//
// In the plain rule each differing letter at place i is written with the
// pending count as its offset: the letters since the last byte written,
// i - prev - 1, where prev is the place of the differing letter before it
// (or from - 1 for the first, from being where the pending letters start).
// When no such gap passes 7, no repeated letter is written among them, and
// the bytes are each letter's code times 8 plus its gap (a long gap before
// the first differing letter is common, and its repeats are taken as
// letters written; withLeadingRepeats): a running maximum
// over the places gives every prev at once, and the bytes of the differing
// places are then packed together by the mask.
#ifndef ZV_DIFFERING_H
#define ZV_DIFFERING_H

#include "cpu_features.h"
#include "format.h"

#include <bit>
#include <cstdint>

namespace zv {

// Whether each differing letter of differ (bit i for place i, at most 40
// places) is at most 7 places after the one before it, the first at most 7
// after from (-7 to 0).
constexpr bool gapsFit(std::uint64_t differ, int from)
{
    // The places moved up by 8, with the one before from set: each
    // differing place needs a set one among the 8 below it.
    std::uint64_t set = differ << 8 | std::uint64_t{1} << (from + 7);
    std::uint64_t near = set << 1;
    near |= near << 1;
    near |= near << 2;
    near |= near << 4;
    return (differ << 8 & ~near) == 0;
}

// The places a byte is written at for the letters of differ up to and
// with the first: before it, the repeated letters at from + 7, from + 15,
// ... while it is more than 7 places after the last byte written.
constexpr std::uint64_t withLeadingRepeats(std::uint64_t differ, int from)
{
    std::uint64_t before = (std::uint64_t{1} << std::countr_zero(differ | std::uint64_t{1} << 63)) - 1;
    return differ | (0x0101010101010101 << (from + maxOffset) & before);
}

// A kernel's signature, as below.
using DifferingKernel = unsigned char* (*)(unsigned char*, const unsigned char*, std::uint64_t, int, int);

// The kernels: write the bytes of the letters at the places of differ
// among the n letters at letters (codes 'a' to 'z', 48 readable bytes) at
// o, given gapsFit(differ, from) and differ != 0; return the end of what they wrote
// (at most 8 bytes past it are overwritten). The pending letters then
// start after the last differing one. One per instruction set, each in
// the header of the paths that use it: x86/encoder_ssse3.h.

}  // namespace zv

#endif
