// The writer's portable path: what the plain rule (encoder.cpp) computes
// for an entry of up to 40 ASCII letters, a capital first or none, folded
// eight places to a 64-bit word, in plain C++ that needs nothing of the
// processor and that every build compiles; any other entry is folded by
// the rule, a byte at a time (foldEach). Both are then compared with the
// frame and written by the rule, through encoder_rule.h's driver.
//
// Needs nothing (cpu_features.h); the fastest path where no other runs,
// and the one of a build with ZV_PORTABLE. tests/test_encode_paths.cpp
// holds it against plain on every list it has, and the fuzz targets do on
// the lists they make.
#include "encoder.h"

#include "encoder_rule.h"
#include "format.h"
#include "loads.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zv {

namespace {

// Most entries are ASCII letters, all lower case or with a capital first:
// their letters are their own codes, taken a word at a time (reading into
// the slack after a padded entry); the places past the last letter are
// left holding no letter.
static_assert(entrySlack >= wholeFrame);

// True when the eight bytes of x are all lower-case ASCII letters. Bytes
// below 0x80 cannot carry into their neighbours here, and a byte at or
// above it fails the test whatever its neighbours do.
constexpr bool allLowerCase(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t high = 0x80 * ones;
    std::uint64_t fromA = x + (0x80 - 'a') * ones;       // high bit: at least 'a'
    std::uint64_t pastZ = x + (0x80 - 'z' - 1) * ones;   // high bit: past 'z'
    return (fromA & ~pastZ & ~x & high) == high;
}

// The portable fold: an entry of up to 40 ASCII letters, a capital first
// or none, eight places to a word; false (f undefined) for any other,
// which foldEach then folds. The same Folded as foldEach's. Padded: the
// entry is followed by entrySlack readable bytes, and read eight bytes at
// a time; else only its own bytes are read.
template <bool Padded>
bool foldAscii(std::string_view entry, Folded& f)
{
    std::size_t size = entry.size();
    if (size == 0 || size > maxWordLength || std::endian::native != std::endian::little)
        return false;
    std::memset(f.letters.data(), 0, wholeFrame);
    constexpr std::uint64_t as = 0x0101010101010101 * 'a';
    unsigned capital = capitalFirst(entry[0]);
    std::uint64_t lowerFirst = capital * std::uint64_t{0x20};
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t x;
        std::size_t mine = size - i < 8 ? size - i : 8;
        if (Padded || mine == 8)
            std::memcpy(&x, entry.data() + i, 8);
        else
            x = loadWithin(entry.data() + i, mine);  // loads.h
        // The bytes past the entry pass as letters, and are then cleared.
        std::uint64_t keep = ~std::uint64_t{0} >> (64 - 8 * mine);
        x = (x & keep) | (as & ~keep) | lowerFirst;
        lowerFirst = 0;
        if (!allLowerCase(x))
            return false;
        x &= keep;
        std::memcpy(f.letters.data() + i, &x, 8);
    }
    f.wordlength = static_cast<int>(size);
    f.modifiers = static_cast<int>(capital);
    f.modifierCodes[0] = capitalCode;
    f.modifierPositions[0] = 0;
    return true;
}

// The path (encoder_rule.h's driver): the fold above where it takes the
// entry, and the frame compared and written letter by letter.
struct Portable {
    using Kernel = NoKernel;
    template <bool Padded>
    static bool fast(zvdb_writer* const* writers, std::string_view entry, int& letters, zvdb_status& status)
    {
        Folded f;
        if (!foldAscii<Padded>(entry, f))
            return false;
        letters = f.wordlength;
        zvdb_writer* esp = nullptr;
        status = writerFor(writers, f.wordlength, esp);
        if (status == ZVDB_OK)
            status = writeFolded<Kernel>(esp, f, differing(esp->frame.data(), f));
        return true;
    }
    static std::uint64_t differing(const unsigned char* frame, const Folded& f) { return differingByLetter(frame, f); }
};

}  // namespace

zvdb_status encodePortable(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    return encodeBy<Portable, false>(writers, entry, letters);
}

zvdb_status encodePortablePadded(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    return encodeBy<Portable, true>(writers, entry, letters);
}

}  // namespace zv
