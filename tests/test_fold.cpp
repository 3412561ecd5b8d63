// The folding table: which bytes have a base letter, and which one.
#include "fold.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
