// Every way the decoder reads a file (each of zv::decodePaths that this
// build and processor run), and the library's reader an entry at a time,
// print what the plain rule does, on files zvpack writes and on bytes it
// never would: every length, sizes around the chunk and block boundaries,
// modifiers pending across chunks, more modifiers than an entry keeps.
#include "decoder.h"
#include "format.h"
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace zvtest;

namespace {

using zv::DecodePath;

// What the decoder prints of file as a file of word length n by path, fed
// to it in blocks of 64 KiB as zvunpack reads a file.
std::string decoded(const std::string& file, int n, DecodePath path)
{
    constexpr std::size_t block = 1 << 16;
    static zvdb_decoder d;
    zv::start(d, n, path);
    std::vector<unsigned char> text(zv::textBound(block, n));
    std::string printed;
    const auto* q = reinterpret_cast<const unsigned char*>(file.data());
    for (std::size_t pos = 0; pos < file.size(); pos += block) {
        std::size_t k = std::min(block, file.size() - pos);
        unsigned char* end = zv::decode(d, q + pos, q + pos + k, text.data());
        printed.append(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(end - text.data()));
    }
    unsigned char* end = zv::decodeEnd(d, text.data());
    printed.append(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(end - text.data()));
    return printed;
}

// The entries zvdb_reader_next gives of file, each with a line end, or a
// note of the first that holds a line end itself.
std::string readEntries(const std::string& file, int n)
{
    zvdb_reader* r = nullptr;
    EXPECT_EQ(zvdb_reader_new(&r, file.data(), file.size(), n), ZVDB_OK);
    std::string lines;
    const char* text;
    std::size_t size;
    while (r && zvdb_reader_next(r, &text, &size)) {
        if (std::string_view(text, size).find('\n') != std::string_view::npos) {
            lines = "an entry holding a line end, after " + std::to_string(lines.size()) + " bytes";
            break;
        }
        lines.append(text, size) += '\n';
    }
    zvdb_reader_free(r);
    return lines;
}

// Each of zv::decodePaths, a test each, skipped where this build or
// processor lacks it; for plain, the library's reader an entry at a time.
class Decode : public testing::TestWithParam<DecodePath> {
protected:
    void SetUp() override
    {
        if (!zv::available(GetParam()))
            GTEST_SKIP() << "no " << zv::name(GetParam()) << " path in this build on this processor";
    }

    // The path (or, for plain, zvdb_reader_next) prints what plain does,
    // for every length.
    void expectSameAsPlain(const std::string& file, const std::string& what)
    {
        SCOPED_TRACE(what);
        const DecodePath path = GetParam();
        for (int n = 1; n <= zv::maxWordLength; ++n) {
            std::string plain = decoded(file, n, DecodePath::plain);
            if (path == DecodePath::plain)
                ASSERT_EQ(readEntries(file, n), plain) << "zvdb_reader_next, length " << n;
            else
                ASSERT_EQ(decoded(file, n, path), plain) << zv::name(path) << ", length " << n;
        }
    }
};

// Bytes with the frequencies the builder's files have: mostly letters with
// small offsets, a capital now and then, another modifier more rarely, and
// (when junk) the never-written bytes.
std::string likeABuiltFile(std::mt19937& random, std::size_t size, bool junk)
{
    std::string file;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned roll = random() % 100;
        unsigned code = roll < 80 ? random() % 26 : roll < 92 ? 27 : roll < 98 ? 26 + random() % 4 : 30 + junk;
        if (code > 29 && !junk)
            code = random() % 26;
        unsigned offset = random() % 3 == 0 ? random() % 8 : random() % 2;
        file.push_back(static_cast<char>(code * 8 + offset));
    }
    return file;
}

TEST(DecodePaths, PlainAndPortableRunEverywhere)
{
    EXPECT_TRUE(zv::available(DecodePath::plain));
    EXPECT_TRUE(zv::available(DecodePath::portable));
    EXPECT_TRUE(zv::available(zv::fastestDecodePath()));
}

TEST_P(Decode, AgreeOnSizesAroundChunksAndBlocks)
{
    std::mt19937 random(9);
    for (std::size_t size : {0, 1, 7, 127, 128, 129, 255, 256, 257, 1000, 65535, 65536, 65537, 140000})
        expectSameAsPlain(likeABuiltFile(random, size, false), "size " + std::to_string(size));
}

TEST_P(Decode, AgreeOnEveryByte)
{
    std::mt19937 random(17);
    std::string file;
    for (int i = 0; i < 5000; ++i)
        file.push_back(static_cast<char>(random()));
    expectSameAsPlain(file, "random bytes");
    expectSameAsPlain(likeABuiltFile(random, 30000, true), "with never-written bytes");
}

TEST_P(Decode, AgreeOnModifiersAcrossChunksAndBeyondWhatAnEntryKeeps)
{
    std::mt19937 random(23);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"capitals only", std::string(3000, '\xD8') + likeABuiltFile(random, 3000, false)},
        {"a long run of spaces", likeABuiltFile(random, 100, false) + std::string(5000, '\xE8') + bytes({0x00, 0x00})},
        {"modifiers at every chunk end", [&] {
             std::string f = likeABuiltFile(random, 128 * 40, false);
             for (std::size_t i = 127; i < f.size(); i += 128)
                 f[i] = '\xE0';
             return f;
         }()},
        {"letters only, offsets 7", std::string(2000, '\x07')},
        {"letters only, no offsets", [&] {
             std::string f;
             for (int i = 0; i < 4000; ++i)
                 f.push_back(static_cast<char>(random() % 26 * 8));
             return f;
         }()},
    };
    for (const Case& c : cases)
        expectSameAsPlain(c.file, c.name);
}

TEST_P(Decode, AgreeOnFilesZvpackWrote)
{
    std::string list = debianList("american-english");
    if (list.empty())
        GTEST_SKIP() << "no Debian word list";
    TempDir dir;
    for (const auto& [n, file] : packList(list, dir.path()))
        expectSameAsPlain(file, "words." + std::to_string(n));
}

INSTANTIATE_TEST_SUITE_P(Paths, Decode, testing::ValuesIn(zv::decodePaths),
                         [](const testing::TestParamInfo<DecodePath>& info) { return std::string(zv::name(info.param)); });

}  // namespace
