// The writer: folds an entry to codes and writes it against the frame of
// its length, by the rules in format.h.
#ifndef ZV_ENCODER_H
#define ZV_ENCODER_H

#include "cpu_features.h"
#include "differing.h"
#include "format.h"
#include "zvdb.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zv {

// A path's way with a whole entry, as encode (below) does it.
using EntryEncoder = zvdb_status (*)(zvdb_writer* const* writers, std::string_view entry, int& letters);

// The paths' entry encoders, each in its file: as encode (below) does, and
// for the padded ones as encodePadded does. The x86 ones are null where
// the build compiles no x86 kernel (cpu_features.h), so that the table
// below needs no #if.
zvdb_status encodeByRule(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodePortable(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodePortablePadded(zvdb_writer* const* writers, std::string_view entry, int& letters);
#if ZV_X86_INTRINSICS
zvdb_status encodeSse2(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodeSse2Padded(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodeSsse3(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodeSsse3Padded(zvdb_writer* const* writers, std::string_view entry, int& letters);
inline constexpr EntryEncoder sse2Encoder = encodeSse2;
inline constexpr EntryEncoder sse2PaddedEncoder = encodeSse2Padded;
inline constexpr EntryEncoder ssse3Encoder = encodeSsse3;
inline constexpr EntryEncoder ssse3PaddedEncoder = encodeSsse3Padded;
zvdb_status encodeAvx512(zvdb_writer* const* writers, std::string_view entry, int& letters);
zvdb_status encodeAvx512Padded(zvdb_writer* const* writers, std::string_view entry, int& letters);
inline constexpr EntryEncoder avx512Encoder = encodeAvx512;
inline constexpr EntryEncoder avx512PaddedEncoder = encodeAvx512Padded;
#else
inline constexpr EntryEncoder sse2Encoder = nullptr;
inline constexpr EntryEncoder sse2PaddedEncoder = nullptr;
inline constexpr EntryEncoder ssse3Encoder = nullptr;
inline constexpr EntryEncoder ssse3PaddedEncoder = nullptr;
inline constexpr EntryEncoder avx512Encoder = nullptr;
inline constexpr EntryEncoder avx512PaddedEncoder = nullptr;
#endif

// How a writer folds and writes an entry, one row per path: its name, the
// processor features it needs (cpu_features.h) and its entry encoders,
// each an instantiation of encoder_rule.h's driver. plain: the rule itself,
// a byte at a time (encoder.cpp); portable: entries of ASCII letters
// folded eight places to a 64-bit word, in plain C++
// (encoder_portable.cpp); sse2: folded and compared with the frame sixteen
// places to a register (x86/encoder_sse2.cpp, x86/encoder_x86.h); ssse3: as sse2,
// and the letters that differ from the frame written all at once
// (x86/encoder_ssse3.cpp); avx512: an entry of letters and spaces, apostrophes
// and hyphens, ASCII or ISO 8859-1, folded and written whole in one
// register, every other by the rule's fold and the ssse3 kernel
// (x86/encoder_avx512.cpp). Every path
// writes the same bytes. The rows run from the slowest to the
// fastest: a writer takes the last available, and the tests hold each
// against plain. A new kernel is a value of EncodePath, a row and a file.
enum class EncodePath { plain, portable, sse2, ssse3, avx512 };

struct EncodeKernel {
    EncodePath path;
    const char* name;
    unsigned features;
    EntryEncoder encode;  // null where this build has none
    EntryEncoder encodePadded;
};

inline constexpr std::array encodeKernels{
    EncodeKernel{EncodePath::plain, "plain", 0, encodeByRule, encodeByRule},
    EncodeKernel{EncodePath::portable, "portable", 0, encodePortable, encodePortablePadded},
    EncodeKernel{EncodePath::sse2, "sse2", cpuSse2, sse2Encoder, sse2PaddedEncoder},
    EncodeKernel{EncodePath::ssse3, "ssse3", cpuSse2 | cpuSsse3 | cpuPopcnt, ssse3Encoder, ssse3PaddedEncoder},
    EncodeKernel{EncodePath::avx512, "avx512", cpuSse2 | cpuSsse3 | cpuPopcnt | cpuAvx512, avx512Encoder,
                 avx512PaddedEncoder},
};

// The paths of encodeKernels, in its order.
inline constexpr auto encodePaths = [] {
    std::array<EncodePath, encodeKernels.size()> paths{};
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = encodeKernels[i].path;
    return paths;
}();

const char* name(EncodePath path);

// Whether this build and this processor can write by path.
bool available(EncodePath path);

// The last available of encodePaths.
EncodePath fastestEncodePath();

// Room past an entry's bytes that the kernels may overwrite.
inline constexpr std::size_t kernelSlack = 8;

// The most bytes one entry writes: two codes for each byte of its line.
inline constexpr std::size_t maxEntryBytes = 2 * maxLineLength;

// The frame's places rounded up to whole 16-byte words.
inline constexpr std::size_t wholeFrame = (maxWordLength + 15) / 16 * 16;

}  // namespace zv

// One file being written: its frame and pending count, carried from entry
// to entry, and the bytes written and not yet taken.
struct zvdb_writer {
    int length = 0;
    int offset = 0;           // the pending count, 0 to 7
    bool finished = false;
    // 0: no letter yet. Places past the length are never read; there is
    // room for the encoder's whole-word compares and copies.
    alignas(16) std::array<unsigned char, zv::wholeFrame> frame{};
    unsigned char* bytes = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
    // The path setPath gave: how the entries of this length are folded
    // and written.
    zv::EncodePath path = zv::EncodePath::plain;
    zv::EntryEncoder encodeEntry = nullptr;
    zv::EntryEncoder encodePaddedEntry = nullptr;  // for encodePadded
};

namespace zv {

// Sets the way w writes; path must be available.
void setPath(zvdb_writer& w, EncodePath path);

// Codes an entry (a line without its line end, at most maxLineLength
// bytes; only its own bytes are read) into writers[n - 1], n being its
// number of letters, which *letters gets (above 40 for a long entry, 0 for
// none). The path is that of the writer of the entry's size, which takes
// it if it is all ASCII letters; without one, the plain rule. Returns
// ZVDB_TOO_LONG for more than 40 letters, ZVDB_NO_LETTERS, ZVDB_BAD_LENGTH
// where writers[n - 1] is null or of another length, ZVDB_FINISHED where
// it is finished, ZVDB_NO_MEMORY
// when makeRoom fails, ZVDB_OK when written.
inline zvdb_status encode(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    std::size_t size = entry.size();
    const zvdb_writer* w = size - 1 < std::size_t{maxWordLength} ? writers[size - 1] : nullptr;
    return (w ? w->encodeEntry : encodeByRule)(writers, entry, letters);
}

// As encode, for an entry followed in memory by at least entrySlack
// readable bytes, so that its letters can be read a whole frame at a time.
inline zvdb_status encodePadded(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    std::size_t size = entry.size();
    const zvdb_writer* w = size - 1 < std::size_t{maxWordLength} ? writers[size - 1] : nullptr;
    return (w ? w->encodePaddedEntry : encodeByRule)(writers, entry, letters);
}

// The readable bytes after an entry handed to encodePadded.
inline constexpr std::size_t entrySlack = 48;

// Makes room in w for maxEntryBytes + kernelSlack more bytes; false when
// memory runs out (encoder.cpp).
bool makeRoom(zvdb_writer& w);

}  // namespace zv

#endif
