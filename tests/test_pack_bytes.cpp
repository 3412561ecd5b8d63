// zvpack writes the right bytes: word lists and the database files they give.
#include "support.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// One word list and every database file it must give; googletest runs the test once for each.
struct Case {
    // Also the suffix of the test's name, so it holds only letters, digits and underscores, and no
    // two cases share one.
    const char* name;
    std::string list;
    // Whole contents by entry length; a length left out means that no such file may appear.
    std::map<int, std::string> files;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Case; a
// failure then shows the name instead of the object's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Repeats are what build up a pending count: five lines of "ab" end in three bytes, and the sixth
// adds a closing byte.
std::string times(const std::string& line, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

// Some literals are split, as in "\x1a" "cd", because a hex escape takes in every hex digit after
// it, and c, d and e are such digits. The list with a null byte gives its length, 4, since a plain
// literal would end at that byte.
const Case cases[] = {
    {"apple_apply_ample_Apple", "apple\napply\nample\nApple\n",
     {{5, bytes({0x00, 0x78, 0x78, 0x58, 0x20, 0xC4, 0x61, 0x22, 0xD8, 0x79})}}},
    {"apostrophe", "can't\n", {{4, bytes({0x10, 0x00, 0x68, 0xD0, 0x98})}}},
    {"hyphen_and_capital", "Jean-Paul\n",
     {{8, bytes({0xD8, 0x48, 0x20, 0x00, 0x68, 0xE0, 0xD8, 0x78, 0x00, 0xA0, 0x58})}}},
    {"offset_seven_written_although_it_matches", times("ab\n", 5), {{2, bytes({0x00, 0x08, 0x0F})}}},
    {"closing_byte", times("ab\n", 6), {{2, bytes({0x00, 0x08, 0x0F, 0x00})}}},
    {"closing_byte_after_modifier", "polish\nPolish\n",
     {{6, bytes({0x78, 0x70, 0x58, 0x40, 0x90, 0x38, 0xD8, 0x78})}}},
    {"modifiers_in_order", "x -y\nx- y\n", {{2, bytes({0xB8, 0xE8, 0xE0, 0xC0, 0xE1, 0xE8})}}},
    // A pending count above the length gets a closing byte with offset
    // pending - length; with only "equal" the second and third are lost.
    {"pending_above_length", times("ab\n", 3), {{2, bytes({0x00, 0x08, 0x02})}}},
    {"pending_above_length_one_letter", times("a\n", 3), {{1, bytes({0x00, 0x01})}}},
    {"pending_equals_length_one_letter", times("a\n", 2), {{1, bytes({0x00, 0x00})}}},
    {"trailing_marks_dropped", "students'\nstudents\nNew York \nNew York\n",
     {{8, bytes({0x90, 0x98, 0xA0, 0x18, 0x20, 0x68, 0x98, 0x90, 0x97})},
      {7, bytes({0xD8, 0x68, 0x20, 0xB0, 0xE8, 0xD8, 0xC0, 0x70, 0x88, 0x50, 0xD8, 0xEB, 0xD8})}}},
    {"lengths_apart", "a\nbc\nDEF\n",
     {{1, bytes({0x00})}, {2, bytes({0x08, 0x10})}, {3, bytes({0xD8, 0x18, 0xD8, 0x20, 0xD8, 0x28})}}},
    {"accents_folded", "r\xe9sum\xe9\nZo\xeb\n\xc6r\xf8\n",
     {{6, bytes({0x88, 0x20, 0x90, 0xA0, 0x60, 0x20})},
      {3, bytes({0xD8, 0xC8, 0x70, 0x20})},
      {2, bytes({0x88, 0x70})}}},
    {"no_line_end_at_the_end", "ab\nab", {{2, bytes({0x00, 0x08, 0x00})}}},
    {"no_letters_writes_nothing", "\n1234\n&&\n' -\n", {}},
    {"nul_dropped_and_rest_kept", std::string("a\0b\n", 4), {{2, bytes({0x00, 0x08})}}},
    {"ctrl_z_ends_input", "ab\n\x1a" "cd\n", {{2, bytes({0x00, 0x08})}}},
    {"ctrl_z_ends_unfinished_line", "ab\ncd\x1a" "e\n", {{2, bytes({0x00, 0x08, 0x10, 0x18})}}},
    {"carriage_returns_dropped", "a\rb\r\n\rab\r\r\n", {{2, bytes({0x00, 0x08, 0x00})}}},
    // Line feed, carriage return and Ctrl-Z bytes, which a file written in
    // text mode would change.
    {"bytes_of_text_mode_line_ends", "abc\nabd\nqrst\nqrbt\nabcdea\nabcdeb\n",
     {{3, bytes({0x00, 0x08, 0x10, 0x1A})},
      {4, bytes({0x80, 0x88, 0x90, 0x98, 0x0A})},
      {6, bytes({0x00, 0x08, 0x10, 0x18, 0x20, 0x00, 0x0D})}}},
};

class PackBytes : public testing::TestWithParam<Case> {};

// Comparing whole maps makes a missing file, an extra one and a wrong byte all fail.
TEST_P(PackBytes, FilesHoldTheseBytes)
{
    // A fresh folder for each case, so that no file of another list is counted.
    TempDir dir;
    std::map<int, std::string> files = packList(GetParam().list, dir.path());
    EXPECT_EQ(files, GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Lists, PackBytes, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
