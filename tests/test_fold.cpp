// The folding table: which bytes have a base letter, and which one.
#include "fold.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Each run of bytes with the letters they fold to, one letter per byte or
// one letter for the whole run.
struct LetterRun {
    int from, to;
    const char* letters;
};

const LetterRun letterRuns[] = {
    {0x41, 0x5A, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {0x61, 0x7A, "abcdefghijklmnopqrstuvwxyz"},
    {0x8A, 0x8A, "S"}, {0x9A, 0x9A, "s"}, {0x9F, 0x9F, "Y"},
    {0xC0, 0xC5, "A"}, {0xC7, 0xC7, "C"}, {0xC8, 0xCB, "E"}, {0xCC, 0xCF, "I"},
    {0xD0, 0xD0, "D"}, {0xD1, 0xD1, "N"}, {0xD2, 0xD6, "O"}, {0xD8, 0xD8, "O"},
    {0xD9, 0xDC, "U"}, {0xDD, 0xDD, "Y"},
    {0xE0, 0xE5, "a"}, {0xE7, 0xE7, "c"}, {0xE8, 0xEB, "e"}, {0xEC, 0xEF, "i"},
    {0xF0, 0xF0, "d"}, {0xF1, 0xF1, "n"}, {0xF2, 0xF6, "o"}, {0xF8, 0xF8, "o"},
    {0xF9, 0xFC, "u"}, {0xFD, 0xFD, "y"}, {0xFF, 0xFF, "y"},
};

TEST(Fold, EveryByteHasTheBaseLetterOfItsRunOrNone)
{
    std::string expected(256, '\0');
    for (const LetterRun& r : letterRuns)
        for (int c = r.from; c <= r.to; ++c)
            expected[c] = std::string(r.letters).size() == 1 ? r.letters[0] : r.letters[c - r.from];
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        char e = expected[c];
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << c);
        EXPECT_EQ(zv::iso_8859_1[b], static_cast<unsigned char>(e));
        EXPECT_EQ(zv::isUpper(b), e >= 'A' && e <= 'Z');
        EXPECT_EQ(zv::isLower(b), e >= 'a' && e <= 'z');
        EXPECT_EQ(zv::asLowerAscii(b), e ? static_cast<unsigned char>(e | 0x20) : 0);
    }
}

TEST(Fold, LettersWithoutABaseLetterFoldToNothing)
{
    for (int c : std::initializer_list<int>{0xC6, 0xD7, 0xDE, 0xDF, 0xE6, 0xF7, 0xFE, 0x00, 0x20, 0x27, 0x2D, '0', '9', 0x8C, 0x9C})
        EXPECT_EQ(zv::iso_8859_1[static_cast<unsigned char>(c)], 0) << c;
}

// zvdb_letters counts eight bytes at a time where an entry is ASCII, and
// by the table where it is not: every byte, alone and among letters, at
// every size up to a long entry's, gives the table's count, and the count
// the writer's fold makes of the same entry.
TEST(Fold, LettersCountsWhatTheWriterFolds)
{
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> writers{};
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
        ASSERT_EQ(zvdb_writer_new(&writers[n - 1], n), ZVDB_OK);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 41; ++size)
        sizes.push_back(size);
    for (std::size_t size : {1022, 1023, 3000})
        sizes.push_back(size);
    for (int c = 0; c < 256; ++c) {
        for (std::size_t size : sizes) {
            for (bool amongLetters : {false, true}) {
                std::string entry(size, amongLetters ? 'x' : static_cast<char>(c));
                if (amongLetters && size > 0)
                    entry[size / 2] = entry[size - 1] = static_cast<char>(c);
                int expected = 0;
                for (char b : entry)
                    expected += zv::iso_8859_1[static_cast<unsigned char>(b)] != 0;
                SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << c << std::dec << ", size " << size);
                EXPECT_EQ(zvdb_letters(entry.data(), entry.size()), expected);
                if (expected == 0 || expected > ZVDB_MAX_LENGTH || size > 1022)
                    continue;
                int letters = -1;
                EXPECT_EQ(zvdb_writers_add(writers.data(), entry.data(), entry.size(), &letters), ZVDB_OK);
                EXPECT_EQ(letters, expected);
            }
        }
    }
    for (zvdb_writer* w : writers)
        zvdb_writer_free(w);
}

}  // namespace
