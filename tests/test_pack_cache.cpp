// zvpack under a real open-file limit: files closed to make room and
// opened again read exactly as if they had stayed open.
#include "support.h"

#include <gtest/gtest.h>

#include <random>

using namespace zvtest;

namespace {

// Standard input, output, error and the word list are open besides the
// database files.
constexpr long roomFor(long files) { return 4 + files; }

// Only a, b and c occur, in a pattern that repeats after five letters, so words of one length
// often share letters. Seed 4 and length 5 give the remainders 1, 2, 1, 0, 0, thus "bcbaa", and as
// 4 divides the seed, "Bcbaa". n must be at least 1, for the first letter may be replaced.
std::string wordOfLength(int n, unsigned seed)
{
    std::string w;
    for (int i = 0; i < n; ++i)
        w.push_back(static_cast<char>('a' + (seed >> (i % 5)) % 3));
    if (seed % 4 == 0)
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

// Cycles through many lengths, with repeats so that pending counts and
// closing bytes occur.
std::string cyclingList()
{
    // A fixed seed, and an engine whose output the standard lays down: each call gives the same
    // list, so the cycling cases differ only in their limit.
    std::mt19937 rng(7);
    std::string list;
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 1 to 40, far more than the six files that the widest limit leaves room
        // for.
        int n = 1 + static_cast<int>(rng() % 40);
        std::string w = wordOfLength(n, rng());
        // The start value is drawn once: 0, 1 or 2 gives three, two or one copies.
        for (unsigned k = rng() % 3; k <= 2; ++k)
            list += w + "\n";
    }
    return list;
}

struct CacheCase {
    const char* name;
    std::string list;
    long files;  // database files that may be open at once
};

void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.name; }

// In the first list, length 7 arrives when 3 and 5 have filled the room for two, and length 5 is
// needed again after it.
const CacheCase cacheCases[] = {
    {"lengths_3_5_3_7_5_room_for_two", "abc\nhello\nabd\nseventh\nhelps\n", 2},
    {"cycling_room_for_two", cyclingList(), 2},
    {"cycling_room_for_one", cyclingList(), 1},
    {"cycling_room_for_three", cyclingList(), 3},
    {"cycling_room_for_six", cyclingList(), 6},
};

class PackCache : public testing::TestWithParam<CacheCase> {};

// The same list is packed twice, in separate folders, and only the second run has the limit.
TEST_P(PackCache, FilesAreThoseOfAnUnlimitedRun)
{
    ZV_SKIP_ON_WINDOWS("RLIMIT_NOFILE: the C runtime's limit on open files cannot be lowered from outside");
    TempDir limited, unlimited;
    std::map<int, std::string> expected = packList(GetParam().list, unlimited.path());
    // Without this, two runs that both wrote nothing would pass as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(packList(GetParam().list, limited.path(), {.nofile = roomFor(GetParam().files)}), expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, PackCache, testing::ValuesIn(cacheCases),
                         [](const auto& info) { return std::string(info.param.name); });

// words.7 starts out longer than its new content, so an open that did not empty it would leave a
// tail of x's. No entry has nine letters, so words.9 must not be touched.
TEST(PackCache, FileOfEarlierRunIsEmptiedWhenItsOpenSucceedsOnlyAfterEviction)
{
    ZV_SKIP_ON_WINDOWS("RLIMIT_NOFILE: the C runtime's limit on open files cannot be lowered from outside");
    TempDir dir, unlimited;
    std::string list = "abc\nhello\nabd\nseventh\nhelps\n";
    std::map<int, std::string> expected = packList(list, unlimited.path());
    writeFile(dir / "list", list);
    writeFile(dir / "words.7", std::string(5000, 'x'));
    writeFile(dir / "words.9", "left alone");
    Result r = run(zvpack(), {"list"}, dir.path(), {.nofile = roomFor(2)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "words.7"), expected[7]);
    EXPECT_EQ(readFile(dir / "words.9"), "left alone");
}

// The limit of 4 is used up before any database file. The first entry has three letters, so the
// message names words.3, and the run ends with nothing written.
TEST(PackCache, NoRoomForAnyDatabaseFile)
{
    ZV_SKIP_ON_WINDOWS("RLIMIT_NOFILE: the C runtime's limit on open files cannot be lowered from outside");
    TempDir dir;
    writeFile(dir / "list", "abc\nhello\n");
    Result r = run(zvpack(), {"list"}, dir.path(), {.nofile = roomFor(0)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open \"words.3\"\n");
    EXPECT_TRUE(databaseFiles(dir.path()).empty());
}

}  // namespace
