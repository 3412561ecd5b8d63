// The writer: folds an entry to codes and writes it against the frame of
// its length. Here are the rule itself (the plain path: a byte at a time,
// by the table, each differing letter written on its own) and the choice
// of a path: a writer holds the one setPath gave it (the fastest available
// by default), and an entry takes that of the writer of its size. The
// other paths are in encoder_portable.cpp and, for x86, in
// x86/encoder_sse2.cpp, x86/encoder_ssse3.cpp and x86/encoder_avx512.cpp;
// the table of every path is in encoder.h.
// tests/test_encode_paths.cpp holds every available path against plain.
#include "encoder.h"

#include "cpu_features.h"
#include "differing.h"
#include "encoder_rule.h"
#include "fold.h"
#include "format.h"
#include "utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zv {

namespace {

// What one input byte becomes: 0 (dropped), a modifier code, a letter
// code, or a letter code with capitalFlag for a capital, which is written
// as the capital modifier followed by the letter.
constexpr unsigned char capitalFlag = 0x80;

constexpr std::array<unsigned char, 256> transliteration = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        if (c == ' ')
            t[c] = spaceCode;
        else if (c == '\'')
            t[c] = apostropheCode;
        else if (c == '-')
            t[c] = hyphenCode;
        else if (isUpper(b))
            t[c] = asLowerAscii(b) | capitalFlag;
        else if (isLower(b))
            t[c] = asLowerAscii(b);
    }
    return t;
}();

// The plain path (encoder_rule.h's driver): no fast way, the frame
// compared letter by letter, each differing letter written on its own.
struct Plain {
    using Kernel = NoKernel;
    template <bool Padded>
    static bool fast(zvdb_writer* const*, std::string_view, int&, zvdb_status&)
    {
        return false;
    }
    static std::uint64_t differing(const unsigned char* frame, const Folded& f) { return differingByLetter(frame, f); }
};

}  // namespace

zvdb_status encodeFolded(zvdb_writer* const* writers, const Folded& f)
{
    zvdb_writer* esp = nullptr;
    if (zvdb_status status = writerFor(writers, f.wordlength, esp))
        return status;
    return writeFolded<NoKernel>(esp, f, differingByLetter(esp->frame.data(), f));
}

zvdb_status encodeByRule(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    return encodeBy<Plain, false>(writers, entry, letters);
}

namespace {

// The row of encodeKernels for path.
const EncodeKernel* kernelOf(EncodePath path)
{
    for (const EncodeKernel& k : encodeKernels)
        if (k.path == path)
            return &k;
    return nullptr;
}

}  // namespace

// Folds an entry a byte at a time, by the table; a UTF-8 entry folds its
// ISO 8859-1 spelling (utf8.h).
void foldEach(std::string_view entry, Folded& f)
{
    std::array<unsigned char, utf8Room(maxLineLength)> spelled;
    if (isUtf8Line(entry)) {
        std::size_t size = fromUtf8(entry, spelled.data());
        entry = std::string_view(reinterpret_cast<const char*>(spelled.data()), size);
    }
    foldEachLatin(entry, f);
}

void foldEachLatin(std::string_view entry, Folded& f)
{
    // The frame is compared and copied a whole word at a time: the places
    // past the last letter hold no letter.
    std::memset(f.letters.data(), 0, wholeFrame);
    int n = 0, m = 0;
    for (char ch : entry) {
        unsigned char t = transliteration[static_cast<unsigned char>(ch)];
        if (static_cast<unsigned char>(t - firstCode) < 26) {  // the common case
            f.letters[n++] = t;
            continue;
        }
        if (t == 0)
            continue;
        if (t & capitalFlag) {
            f.modifierCodes[m] = capitalCode;
            f.modifierPositions[m++] = static_cast<unsigned short>(n);
            f.letters[n++] = t & ~capitalFlag;
        } else {
            f.modifierCodes[m] = static_cast<char>(t);
            f.modifierPositions[m++] = static_cast<unsigned short>(n);
        }
    }
    f.wordlength = n;
    f.modifiers = m;
}

[[gnu::noinline]] unsigned char* writeRepeats(unsigned char* o, const unsigned char* frame, int from, int count)
{
    for (int i = from + maxOffset; count > 0; --count, i += maxOffset + 1)
        *o++ = packByte(static_cast<char>(frame[i]), maxOffset);
    return o;
}

bool makeRoom(zvdb_writer& w)
{
    std::size_t need = w.used + maxEntryBytes + kernelSlack;
    std::size_t capacity = w.capacity ? w.capacity : 4096;
    while (capacity < need)
        capacity *= 2;
    auto* bytes = static_cast<unsigned char*>(std::realloc(w.bytes, capacity));
    if (!bytes)
        return false;
    w.bytes = bytes;
    w.capacity = capacity;
    return true;
}

bool available(EncodePath path)
{
    const EncodeKernel* k = kernelOf(path);
    return k && k->encode && hasCpuFeatures(k->features);
}

EncodePath fastestEncodePath()
{
    EncodePath fastest = EncodePath::plain;
    for (EncodePath path : encodePaths)
        if (available(path))
            fastest = path;
    return fastest;
}

const char* name(EncodePath path)
{
    const EncodeKernel* k = kernelOf(path);
    return k ? k->name : "?";
}

void setPath(zvdb_writer& w, EncodePath path)
{
    const EncodeKernel* k = kernelOf(path);
    w.path = path;
    w.encodeEntry = k->encode;
    w.encodePaddedEntry = k->encodePadded;
}

}  // namespace zv
