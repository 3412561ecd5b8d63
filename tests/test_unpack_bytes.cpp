// zvunpack reads database files right: bytes, a length, and the lines
// they print.
#include "support.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Feeds zvunpack hand-made database files and compares what it prints with the exact text
// expected. Each Case gives a file's content, its word length and its lines; PrintsTheseLines puts
// the length into the file's name, where the program looks for it, and wants status 0 and no
// message. Two further tests go beyond the table: one puts all 256 byte values through all 40
// lengths, the other gives more modifiers than the program keeps.
struct Case {
    const char* name;
    std::string file;
    int length;
    std::string lines;
};

// GoogleTest finds this overload through the argument's namespace and shows the row's name instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// The contents are std::string, so a zero byte inside one is data and does not end it. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
const Case cases[] = {
    {"apple_apply_ample_Apple", bytes({0x00, 0x78, 0x78, 0x58, 0x20, 0xC4, 0x61, 0x22, 0xD8, 0x79}), 5,
     "apple\napply\nample\nApple\n"},
    {"apostrophe", bytes({0x10, 0x00, 0x68, 0xD0, 0x98}), 4, "can't\n"},
    {"hyphen_and_capital", bytes({0xD8, 0x48, 0x20, 0x00, 0x68, 0xE0, 0xD8, 0x78, 0x00, 0xA0, 0x58}), 8,
     "Jean-Paul\n"},
    {"capital_before_hyphen", bytes({0xD8, 0x48, 0x20, 0x00, 0x68, 0xD8, 0xE0, 0x78, 0x00, 0xA0, 0x58}), 8,
     "Jean-Paul\n"},
    {"offset_across_entries", bytes({0x00, 0x08, 0x0F}), 2, repeat("ab\n", 5)},
    {"closing_byte", bytes({0x00, 0x08, 0x0F, 0x00}), 2, repeat("ab\n", 6)},
    {"closing_byte_with_offset", bytes({0x00, 0x08, 0x02}), 2, repeat("ab\n", 3)},
    {"closing_byte_after_modifier", bytes({0x78, 0x70, 0x58, 0x40, 0x90, 0x38, 0xD8, 0x78}), 6,
     "polish\nPolish\n"},
    {"printing_modifiers_in_file_order", bytes({0xB8, 0xE8, 0xE0, 0xC0, 0xE1, 0xE8}), 2, "x -y\nx- y\n"},
    {"space_then_capital", bytes({0xB8, 0xE8, 0xD8, 0xC0}), 2, "x Y\n"},
    {"capital_then_space", bytes({0xB8, 0xD8, 0xE8, 0xC0}), 2, "x Y\n"},
    {"many_modifiers_at_one_place", bytes({0x00}) + std::string(300, '\xE8') + bytes({0x08}), 2,
     "a" + std::string(300, ' ') + "b\n"},
    {"unwritten_bytes_print_nothing_but_count", bytes({0x00, 0x08, 0xF0, 0xF8, 0xFF, 0x10}), 2,
     "ab\nab\nab\nab\nac\n"},
    {"unfilled_positions_print_question_marks", bytes({0x02, 0xD8, 0x09}), 3, "??a\n?ba\n"},
    {"empty_file_prints_nothing", "", 7, ""},
    {"one_letter_offsets", bytes({0x00, 0x07}), 1, repeat("a\n", 9)},
    // Ctrl-Z, line feed and carriage return bytes: a file read in text mode
    // would end at the first or lose the last.
    {"bytes_of_text_mode_line_ends", bytes({0x00, 0x08, 0x10, 0x1A, 0x0A, 0x0D}), 3,
     "abc\nabd\nabb\nabb\nabb\n"},
};

class UnpackBytes : public testing::TestWithParam<Case> {};

TEST_P(UnpackBytes, PrintsTheseLines)
{
    const Case& c = GetParam();
    TempDir dir;
    std::string name = "words." + std::to_string(c.length);
    writeFile(dir / name, c.file);
    Result r = run(zvunpack(), {name}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Files, UnpackBytes, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnpackBytes, EveryByteInEveryLengthPrintsOnlyTextAndLineEnds)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    TempDir dir;
    for (int n = 1; n <= 40; ++n) {
        std::string name = "words." + std::to_string(n);
        // The second copy starts from the letters and the place the first one left behind.
        writeFile(dir / name, all + all);
        Result r = run(zvunpack(), {name}, dir.path());
        EXPECT_EQ(r.status, 0);
        for (char ch : r.out)
            ASSERT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << n << ": " << int(ch);
    }
}

TEST(UnpackBytes, MoreModifiersThanTheBuilderWritesAreDropped)
{
    TempDir dir;
    // Of the 5000 modifiers before the first letter 1062 are kept and 3938 dropped. The second
    // letter prints alone, so the kept ones do not carry over to the next entry.
    writeFile(dir / "words.1", std::string(5000, '\xE8') + bytes({0x00, 0x00}));
    Result r = run(zvunpack(), {"words.1"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // The builder writes at most a modifier for each of a line's 1022
    // bytes and one for each of 40 capitals.
    EXPECT_EQ(r.out, std::string(1062, ' ') + "a\na\n");
}

}  // namespace
