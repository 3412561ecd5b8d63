// A long run under a tight open-file limit: more than two million entries
// over all 40 lengths, in an order that uses every length's file again and
// again to the end, packed with room for only three database files open.
// Nearly every change of length closes a file and opens another; the files
// must still be those of an unlimited run, and read back as the list.
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <random>

using namespace zvtest;

namespace {

// Standard input, output, error and the word list are open besides the
// database files.
constexpr long roomFor(long files) { return 4 + files; }

constexpr int lengths = 40;
constexpr long entries = 2'000'000;

struct Soak {
    std::string list;
    std::array<std::string, lengths + 1> lines;  // by length: what reads back
    long count = 0;
};

// One new entry of n letters, as the list holds it and as it reads back:
// capitals, accents, spaces, apostrophes and hyphens before letters, and
// now and then a space, a hyphen and an apostrophe after the last letter,
// which do not read back.
void newEntry(std::mt19937& rng, int n, std::string& listed, std::string& folded)
{
    static const char* const accented[] = {"\xe9", "\xc9", "\xfc", "\xe7"};
    static const char* const bases[] = {"e", "E", "u", "c"};
    listed.clear();
    folded.clear();
    for (int i = 0; i < n; ++i) {
        unsigned r = rng();
        if (i > 0 && r % 16 == 0) {
            const char mark = " '-"[r / 16 % 3];
            listed += mark;
            folded += mark;
        }
        if (r % 64 == 1) {
            listed += accented[r / 64 % 4];
            folded += bases[r / 64 % 4];
        } else {
            char letter = static_cast<char>('a' + r / 8 % 6);  // few letters: many repeats
            if (r % 8 == 2)
                letter = static_cast<char>(letter - 'a' + 'A');
            listed += letter;
            folded += letter;
        }
    }
    if (rng() % 8 == 0)
        listed += " -'";
}

// Rounds over all lengths in a new order each time, a few entries of a
// length at a time: repeats, one letter changed, or new.
Soak soakList()
{
    std::mt19937 rng(4);
    Soak soak;
    std::array<std::string, lengths + 1> listed, folded;  // the latest of each length
    std::array<int, lengths> order;
    std::iota(order.begin(), order.end(), 1);
    while (soak.count < entries) {
        std::shuffle(order.begin(), order.end(), rng);
        for (int n : order) {
            for (unsigned run = 1 + rng() % 4; run > 0; --run) {
                std::string& l = listed[static_cast<std::size_t>(n)];
                std::string& f = folded[static_cast<std::size_t>(n)];
                unsigned kind = rng() % 4;
                if (l.empty() || kind == 0) {
                    newEntry(rng, n, l, f);
                } else if (kind == 1 && l.back() >= 'a' && l.back() <= 'f' && l.back() == f.back()) {
                    char letter = static_cast<char>('a' + rng() % 6);
                    l.back() = letter;
                    f.back() = letter;
                }
                soak.list += l;
                soak.list += '\n';
                soak.lines[static_cast<std::size_t>(n)] += f + '\n';
                ++soak.count;
            }
        }
    }
    return soak;
}

TEST(Soak, MillionsOfEntriesWithRoomForThreeFiles)
{
    ZV_SKIP_ON_WINDOWS("RLIMIT_NOFILE: the C runtime's limit on open files cannot be lowered from outside");
    const Soak soak = soakList();
    ASSERT_GE(soak.count, entries);

    TempDir unlimited, limited;
    std::map<int, std::string> expected = packList(soak.list, unlimited.path());
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(lengths));
    std::map<int, std::string> files = packList(soak.list, limited.path(), {.nofile = roomFor(3)});
    ASSERT_EQ(files.size(), expected.size());
    for (const auto& [n, bytes] : expected)
        EXPECT_TRUE(files[n] == bytes) << "words." << n << " differs from the unlimited run";

    fs::path work = limited / "pack";
    for (int n = 1; n <= lengths; ++n) {
        std::string name = "words." + std::to_string(n);
        Result r = run(zvunpack(), {name}, work);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == soak.lines[static_cast<std::size_t>(n)]) << name << " reads back otherwise";
    }
}

}  // namespace
