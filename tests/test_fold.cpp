// The folding table: which bytes have a base letter, and which one.
#include "fold.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <clocale>
#include <cwctype>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// The bytes that are letters: A to Z and a to z, ISO 8859-1's letters
// (0xC0 to 0xFF, but for the signs × and ÷, which the C library's
// iswalpha tells apart) and the three letters Windows-1252 puts at 0x8A,
// 0x9A and 0x9F. Each folds to the letter iconv transliterates it to in
// ASCII where that is one letter (é to e, Ø to O, Ð to D), and to nothing
// where it is more (Æ to AE, ß to ss, Þ to TH): glibc's transliteration
// is an oracle that shares nothing with the library's table.
char32_t codePointOf(int c)
{
    switch (c) {
    case 0x8A: return U'\u0160';  // S with caron
    case 0x9A: return U'\u0161';  // s with caron
    case 0x9F: return U'\u0178';  // Y with diaeresis
    default: return static_cast<char32_t>(c);
    }
}

bool isLetterByte(int c)
{
    bool latin = (c >= 0xC0 && iswalpha(static_cast<wint_t>(c))) || c == 0x8A || c == 0x9A || c == 0x9F;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || latin;
}

// What iconv spells the character in ASCII; "" where it cannot.
std::string transliterated(iconv_t cd, char32_t c)
{
    char in[2] = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    char out[16];
    char* from = in;
    char* to = out;
    std::size_t left = sizeof in, room = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1))
        return "";
    return std::string(out, static_cast<std::size_t>(to - out));
}

TEST(Fold, EveryByteHasTheBaseLetterIconvGivesItOrNone)
{
    std::string before = setlocale(LC_CTYPE, nullptr);
    if (!setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale, for iconv's transliteration and iswalpha";
    iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv_open";
    int letters = 0;
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        std::string spelt = isLetterByte(c) ? transliterated(cd, codePointOf(c)) : "";
        char e = spelt.size() == 1 && std::isalpha(static_cast<unsigned char>(spelt[0])) ? spelt[0] : 0;
        letters += e != 0;
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << c << ", iconv's \"" << spelt << "\"");
        EXPECT_EQ(zv::iso_8859_1[b], static_cast<unsigned char>(e));
        EXPECT_EQ(zv::isUpper(b), e >= 'A' && e <= 'Z');
        EXPECT_EQ(zv::isLower(b), e >= 'a' && e <= 'z');
        EXPECT_EQ(zv::asLowerAscii(b), e ? static_cast<unsigned char>(e | 0x20) : 0);
    }
    iconv_close(cd);
    setlocale(LC_CTYPE, before.c_str());
    // 52 of ASCII, 57 of ISO 8859-1 and 3 of Windows-1252: iconv answered.
    EXPECT_EQ(letters, 112);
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
