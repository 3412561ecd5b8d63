// The round trip: unpacking every file zvpack wrote gives back, length by
// length and in list order, each entry folded, and nothing else: what the
// library's list reader gives, which is what a plain reading of the list
// and the tests' own fold give.
#include "list_writers.h"
#include "support.h"
#include "utf8.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <random>

using namespace zvtest;

namespace {

using Entries = std::map<int, std::string>;  // by length: the lines read back

// What the list should read back as, worked out without the programs: its
// lines as the library's list reader codes them into writers, read back
// by the library's reader, length by length.
Entries expectedEntries(const std::string& list)
{
    Entries expected;
    ListWriters writers(list);
    for (const auto& [n, file] : writers.files()) {
        std::string text(zvdb_text_bound(file.size(), n), '\0');
        std::size_t size = 0;
        EXPECT_EQ(zvdb_decode(file.data(), file.size(), n, text.data(), text.size(), &size), ZVDB_OK);
        text.resize(size);
        expected[n] = text;
    }
    return expected;
}

// The entries of each line of list, split by a plain reading of the rule
// and folded by the tests' own fold: the independent statement the list
// reader is held to.
Entries foldedEntries(std::string list)
{
    if (std::size_t z = list.find('\x1a'); z != std::string::npos)
        list.resize(z);
    std::erase(list, '\r');
    Entries expected;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t nl = list.find('\n', at);
        std::size_t end = nl == std::string::npos ? list.size() : nl;
        std::string line = list.substr(at, end - at), text;
        at = end + 1;
        if (line.size() > 1022)
            continue;
        // A line of random bytes may happen to be UTF-8: it is read as its
        // ISO 8859-1 spelling (test_utf8 holds the spelling against iconv).
        if (zv::isUtf8Line(line)) {
            std::string spelled(zv::utf8Room(line.size()), '\0');
            spelled.resize(zv::fromUtf8(line, reinterpret_cast<unsigned char*>(spelled.data())));
            line = spelled;
        }
        int n = foldEntry(line, text);
        if (n >= 1 && n <= 40)
            expected[n] += text + "\n";
    }
    return expected;
}

Entries unpackAll(const std::map<int, std::string>& files, const TempDir& dir)
{
    Entries got;
    for (const auto& [n, content] : files) {
        std::string name = "words." + std::to_string(n);
        writeFile(dir / name, content);
        Result r = run(zvunpack(), {name}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        got[n] = r.out;
    }
    return got;
}

// Random bytes, weighted towards letters and modifiers, in lines of 0 to
// 1100 characters, with repeats and near-repeats so that offsets run
// across entries and closing bytes occur.
std::string randomList(std::mt19937& rng)
{
    const std::string common = "abcdefghijklmnopqrstuvwxyzABCZ\xe9\xc9\xff\x8a\xc6 '- \r";
    std::string list;
    std::string previous;
    int lines = 1 + static_cast<int>(rng() % 400);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        unsigned kind = rng() % 10;
        if (kind < 4 && !previous.empty()) {
            line = previous;  // a repeat, or one changed byte
            if (kind >= 2)
                line[rng() % line.size()] = common[rng() % common.size()];
        } else {
            std::size_t size = kind == 9 ? rng() % 1101 : rng() % 12;
            for (std::size_t k = 0; k < size; ++k) {
                unsigned pick = rng() % 8;
                char c = static_cast<char>(pick < 6 ? common[rng() % common.size()] : rng() % 256);
                if (c == '\x1a' && rng() % 8 != 0)
                    c = 'q';  // rare: it ends the list
                if (c != '\n')
                    line.push_back(c);
            }
        }
        previous = line;
        list += line;
        if (i + 1 < lines || rng() % 2)
            list += "\n";
    }
    return list;
}

TEST(RoundTrip, RandomLists)
{
    std::mt19937 rng(20261222);
    for (int round = 0; round < 150; ++round) {
        std::string list = randomList(rng);
        TempDir dir;
        Entries got = unpackAll(packList(list, dir.path()), dir);
        Entries expected = expectedEntries(list);
        ASSERT_EQ(got, expected) << "round " << round;
        ASSERT_EQ(expected, foldedEntries(list)) << "round " << round;
    }
}

class RoundTripWordList : public testing::TestWithParam<const char*> {};

TEST_P(RoundTripWordList, GivesTheListBack)
{
    std::string list = debianList(GetParam());
    if (list.empty())
        GTEST_SKIP() << "/usr/share/dict/" << GetParam() << " is not installed";
    TempDir dir;
    Entries expected = expectedEntries(list);
    EXPECT_TRUE(expected == foldedEntries(list));
    Entries got = unpackAll(packList(list, dir.path()), dir);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [n, lines] : expected)
        EXPECT_TRUE(got[n] == lines) << "words." << n << " differs";
}

INSTANTIATE_TEST_SUITE_P(Debian, RoundTripWordList,
                         testing::Values("american-english", "french", "ngerman", "dutch"));

}  // namespace
