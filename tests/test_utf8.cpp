// UTF-8 word lists read as they are: the table against iconv and the
// manual, the table against its script, the lines that read as UTF-8 and
// those that do not, and Debian's word lists packed as they are and as
// iconv converts them.
#include "fold.h"
#include "support.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace zvtest;

namespace {

// What the fold reads of ISO 8859-1 bytes: each letter's base letter, in
// its case, and the spaces, apostrophes and hyphens. Two spellings that
// give the same are the same entry in the database.
std::string folded(std::string_view bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (zv::iso_8859_1[c])
            out += static_cast<char>(zv::iso_8859_1[c]);
        else if (c == ' ' || c == '\'' || c == '-')
            out += static_cast<char>(c);
    }
    return out;
}

std::string converted(std::string_view utf8)
{
    std::string out(zv::utf8Room(utf8.size()), '\0');
    out.resize(zv::fromUtf8(utf8, reinterpret_cast<unsigned char*>(out.data())));
    return out;
}

std::string utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool haveCommand(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The conversion the manual gives for UTF-8 lists, and its reverse for
// ISO 8859-1 ones: what it cannot convert is a '?', which the fold drops.
const char* const toLatin1 = "LC_ALL=C.UTF-8 iconv -f UTF-8 -t ISO-8859-1//TRANSLIT";
const char* const fromLatin1 = "iconv -f ISO-8859-1 -t UTF-8";

// Runs iconv on the file from into the file to; false when it wrote
// nothing.
bool convert(const char* how, const fs::path& from, const fs::path& to)
{
    std::string command = std::string(how) + " < '" + from.string() + "' > '" + to.string() + "' 2>/dev/null";
    int status = std::system(command.c_str());
    (void)status;  // status 1 for a character it cannot convert, and it goes on
    return fs::exists(to) && (fs::file_size(to) > 0 || fs::file_size(from) == 0);
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The database files zvpack writes for the list at path, in a folder of
// their own; fails the test when it reports anything but long entries.
std::map<int, std::string> packFile(const fs::path& path)
{
    TempDir dir;
    Result r = run(zvpack(), {path.string()}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);)
        EXPECT_EQ(line.rfind("Skipping long entry", 0), 0u) << line;
    return databaseFiles(dir.path());
}

std::map<int, std::string> packLines(const std::string& list)
{
    TempDir dir;
    writeFile(dir / "list", list);
    return packFile(dir / "list");
}

// The code points the table is held against iconv for: every one from
// U+00A0 on but the surrogates, which UTF-8 cannot hold.
std::vector<char32_t> heldCodePoints()
{
    std::vector<char32_t> c;
    for (char32_t x = 0xA0; x <= 0x10FFFF; ++x)
        if (x < 0xD800 || x >= 0xE000)
            c.push_back(x);
    return c;
}

std::string codePoint(char32_t c)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// Every character as the manual's conversion spells it, in one run of
// iconv, one character a line. A character it spells '?' (the locale's
// default for one it has no spelling for) is dropped by the fold, as
// the table drops it. Where iconv cannot convert a character at all it
// stops there, and the manual's conversion fails on a list holding it:
// the test names the first such character.
TEST(Utf8Table, SpellsEachCharacterAsIconvDoes)
{
    if (!haveCommand("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    std::vector<char32_t> codes = heldCodePoints();
    TempDir dir;
    std::string lines, around;
    for (char32_t c : codes) {
        std::string u = utf8Of(c);
        lines.append(u).append("\n");
        around.append("a").append(u).append("b\n");  // modifiers count only before a letter
    }
    writeFile(dir / "utf8", lines);
    ASSERT_TRUE(convert(toLatin1, dir / "utf8", dir / "latin1"));
    std::vector<std::string> spelled = splitLines(readFile(dir / "latin1"));
    ASSERT_EQ(spelled.size(), codes.size())
        << "iconv cannot convert " << codePoint(codes[std::min(spelled.size(), codes.size() - 1)]);
    std::string aroundSpelled, differing;
    std::size_t differences = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::string line = utf8Of(codes[i]);
        EXPECT_TRUE(zv::isUtf8Line(line));
        if (folded(converted(line)) != folded(spelled[i]) && ++differences <= 20)
            differing.append(" ").append(codePoint(codes[i])).append(" (")
                .append(testing::PrintToString(converted(line))).append(", iconv ")
                .append(testing::PrintToString(spelled[i])).append(")");
        aroundSpelled.append("a").append(spelled[i]).append("b\n");
    }
    EXPECT_EQ(differences, 0u) << "spelled otherwise than by iconv:" << differing;
    // And zvpack writes the same database for both (compared whole: the
    // files of a million lines are too long to print), and for the lines
    // as iconv converts them whole.
    writeFile(dir / "around", around);
    ASSERT_TRUE(convert(toLatin1, dir / "around", dir / "aroundLatin1"));
    std::map<int, std::string> packed = packFile(dir / "around");
    EXPECT_TRUE(packed == packLines(aroundSpelled)) << "zvpack packs the characters otherwise than iconv's spellings";
    EXPECT_TRUE(packed == packFile(dir / "aroundLatin1")) << "zvpack packs the lines otherwise than iconv converts them";
}

// What zvpack(1) says of the characters up to U+00FF and of the three
// Windows-1252 letters, where the table differs from iconv's bytes or
// stands for them: the control characters U+0080 to U+009F are dropped
// (iconv keeps their bytes, and 0x8A, 0x9A and 0x9F would read as
// letters), U+00A0 to U+00FF are the byte of the same value, S and s with
// caron and Y with diaeresis the bytes 0x8A, 0x9A and 0x9F.
TEST(Utf8Table, SpellsTheLatin1RangeAsTheManualSays)
{
    for (char32_t c = 0x80; c <= 0xFF; ++c) {
        std::string want = c < 0xA0 ? "" : std::string(1, static_cast<char>(c));
        EXPECT_EQ(converted(utf8Of(c)), want) << codePoint(c);
        EXPECT_EQ(converted(std::string("a").append(utf8Of(c)).append("b")), std::string("a").append(want).append("b"))
            << codePoint(c);
    }
    EXPECT_EQ(converted(utf8Of(0x160) + utf8Of(0x161) + utf8Of(0x178)), "\x8A\x9A\x9F");
    if (!haveCommand("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    // Where iconv differs: it keeps the control characters' bytes.
    TempDir dir;
    std::string lines;
    for (char32_t c = 0x80; c < 0xA0; ++c)
        lines.append(utf8Of(c)).append("\n");
    writeFile(dir / "utf8", lines);
    ASSERT_TRUE(convert(toLatin1, dir / "utf8", dir / "latin1"));
    std::vector<std::string> spelled = splitLines(readFile(dir / "latin1"));
    ASSERT_EQ(spelled.size(), 0x20u);
    for (char32_t c = 0x80; c < 0xA0; ++c)
        EXPECT_EQ(spelled[c - 0x80], std::string(1, static_cast<char>(c))) << codePoint(c);
}

TEST(Utf8Table, NoSpellingOutgrowsTheRoomOrAddsOtherThanLetters)
{
    // What foldEach relies on: a line grows by at most half, and only by
    // characters spelled with letters alone.
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        std::string u = utf8Of(c), s = converted(u);
        ASSERT_LE(s.size(), zv::utf8Room(u.size())) << std::hex << static_cast<unsigned>(c);
        if (s.size() > u.size()) {
            ASSERT_EQ(s.size(), u.size() + 1) << std::hex << static_cast<unsigned>(c);
            for (unsigned char b : s)
                ASSERT_NE(zv::iso_8859_1[b], 0) << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(Utf8Table, IsWhatItsScriptWrites)
{
    const fs::path source = ZV_SOURCE_DIR;
    if (!haveCommand("python3"))
        GTEST_SKIP() << "python3 is not installed";
    if (!fs::exists("/usr/share/i18n/locales/C"))
        GTEST_SKIP() << "locales is not installed (/usr/share/i18n/locales/C)";
    TempDir dir;
    std::string command = "python3 '" + (source / "scripts/gen-utf8-table").string() + "' > '" +
                          (dir / "table.h").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(readFile(dir / "table.h") == readFile(source / "lib/utf8_table.h"))
        << "lib/utf8_table.h is not what scripts/gen-utf8-table writes: run it again";
}

struct Validity {
    const char* bytes;
    bool utf8;
};

TEST(Utf8Line, IsValidUtf8WithACharacterOfTwoBytesOrMore)
{
    const Validity cases[] = {
        {"", false},
        {"plain ascii line", false},
        {"caf\xC3\xA9", true},
        {"abcdefgh\xC3\xA9", true},         // past the first eight bytes
        {"abcdefghijklmnop\xE9", false},    // ISO 8859-1 after sixteen
        {"abcdefghij\xC3\xA9klmnopqrstuvwxyz", true},  // between the first and last words
        {"\xC3", false},                    // cut short
        {"\xE2\x82", false},
        {"\xE2\x82\x41", false},            // no continuation byte
        {"\x80", false},                    // a continuation byte alone
        {"\xC3\xA9\x80", false},
        {"\xC0\x80", false},                // overlong
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xE0\xA0\x80", true},             // U+0800
        {"\xED\x9F\xBF", true},             // U+D7FF
        {"\xED\xA0\x80", false},            // a surrogate
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF0\x90\x80\x80", true},         // U+10000
        {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\xEF\xBB\xBF" "apple", true},     // a byte-order mark
    };
    for (const Validity& v : cases)
        EXPECT_EQ(zv::isUtf8Line(v.bytes), v.utf8) << testing::PrintToString(std::string(v.bytes));
    // The first byte from 0x80 on is found at every place of lines of
    // every length: an e with acute there makes the line UTF-8, a lone
    // 0xE9 there keeps it ISO 8859-1 whatever follows.
    for (std::size_t n = 0; n <= 40; ++n) {
        for (std::size_t at = 0; at <= n; ++at) {
            std::string before(at, 'a'), after(n - at, 'b');
            EXPECT_TRUE(zv::isUtf8Line(before + "\xC3\xA9" + after)) << n << " " << at;
            EXPECT_FALSE(zv::isUtf8Line(before + "\xE9" + after + "\xC3\xA9")) << n << " " << at;
        }
    }
}

struct SameEntry {
    const char* line;
    const char* as;  // a line zvpack writes the same bytes for
    bool utf8;       // read as UTF-8
};

TEST(Utf8Line, PacksAsItsSpelling)
{
    const SameEntry cases[] = {
        // UTF-8
        {"caf\xC3\xA9", "cafe", true},
        {"na\xC3\xAFve", "naive", true},
        {"\xC5\xA0koda", "Skoda", true},             // S with caron
        {"\xC5\xB8vonne", "Yvonne", true},           // Y with diaeresis
        {"\xC5\x92uvre", "OEuvre", true},
        {"\xC4\xB3s", "ijs", true},
        {"\xEF\xAC\x81n", "fin", true},              // the fi ligature
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lodz", true},
        {"\xC5\x91r \xC8\x99" "a", "or sa", true},
        {"can\xE2\x80\x99t", "can't", true},
        {"Jean\xE2\x80\x93Paul", "Jean-Paul", true},  // en dash
        {"em\xE2\x80\x94" "dash", "em--dash", true},  // em dash: two hyphens
        {"\xE2\x82\xAC" "10-biljet", "EUR10-biljet", true},
        {"cafe\xCC\x81", "cafe", true},              // a combining acute
        {"\xEF\xBB\xBF" "apple", "apple", true},      // the byte-order mark dropped
        {"a\xC2\x85" "b\xC2\x9F" "c\xC2\x8A" "d", "abcd", true},  // C1 controls dropped
        {"a\xC2\xA0" "b", "ab", true},               // no-break space, as 0xA0
        {"caf\xC3\xA9 \xD0\xB1\xD0\xB0", "cafe ", true},  // Cyrillic dropped
        // Symbols, as iconv spells them: what the fold reads of that.
        {"a\xE2\x86\x92" "b", "a->b", true},             // an arrow: a hyphen
        {"x\xE2\x94\x80y", "x-y", true},                 // a box-drawing line
        {"\xE2\x90\x80 \xE2\x90\x91", "NUL DC1", true},  // control pictures: their names
        {"\xE2\x84\x9E", "Rx", true},                    // prescription take
        {"\xE2\x97\xA6k", "ok", true},                   // white bullet: o
        {"\xF0\x9F\x84\xAA" "a", "a", true},            // tortoise-shell bracketed S: '?'
        // An ISO 8859-1 line whose accented bytes form UTF-8: "Ã©" is é.
        {"caf\xC3\xA9", "caf\xE9", true},
        // ISO 8859-1, as it always was: an accented letter before a plain
        // letter, or last, is not UTF-8.
        {"caf\xE9", "cafe", false},
        {"\xC9" "cole", "Ecole", false},
        {"na\xEFve", "naive", false},
        {"M\xFCller", "Muller", false},
        {"\xE0 la", "a la", false},
        {"Stra\xDF" "e", "Strae", false},
        {"\x8Akoda \x9A \x9F", "Skoda s Y", false},
        {"\xC3\xA9t\xE9", "Ate", false},            // one valid pair, then é alone
        {"\xEF\xBB\xBF\xE9", "ie", false},           // a byte-order mark before é alone
    };
    for (const SameEntry& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        EXPECT_EQ(zv::isUtf8Line(c.line), c.utf8);
        std::map<int, std::string> files = packLines(std::string(c.line) + "\n");
        EXPECT_FALSE(files.empty());
        EXPECT_EQ(files, packLines(std::string(c.as) + "\n"));
    }
}

// Capitals that a character spells several of come on top of a modifier
// for each other byte of the line: all come back.
TEST(Utf8Line, EveryModifierOfAFullLineComesBack)
{
    std::string eight = "\xE2\x85\xA7", line(992, ' ');  // Roman eight: VIII
    for (int i = 0; i < 10; ++i)
        line += eight;
    TempDir dir;
    writeFile(dir / "list", line + "\n");
    ASSERT_EQ(run(zvpack(), {"list"}, dir.path()).status, 0);
    Result r = run(zvunpack(), {"words.40"}, dir.path());
    EXPECT_EQ(r.status, 0);
    std::string want(992, ' ');
    for (int i = 0; i < 10; ++i)
        want += "VIII";
    EXPECT_EQ(r.out, want + "\n");
}

TEST(Utf8Line, LongEntriesAreQuotedAsTheyStand)
{
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string e = "\xC3\xA9", eight = "\xE2\x85\xA7";  // é, and Roman eight: VIII
    struct Case {
        std::string line, message;
    } cases[] = {
        {repeat(e, 41), "Skipping long entry '" + repeat(e, 41) + "'\n"},
        // Spelled in 1360 bytes, the line of 1020 is still a line.
        {repeat(eight, 340), "Skipping long entry '" + repeat(eight, 340) + "'\n"},
        // Spelled in 1070 bytes, every one a capital: more modifiers than
        // the line has bytes.
        {repeat(eight, 48) + std::string(878, 'A'),
         "Skipping long entry '" + repeat(eight, 48) + std::string(878, 'A') + "'\n"},
        // The line limit is on the bytes as they stand.
        {repeat(e, 511) + "a", "Skipping long entry\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "list", c.line + "\n");
        Result r = run(zvpack(), {"list"}, dir.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(databaseFiles(dir.path()).empty());
    }
    // Forty letters are not too many.
    EXPECT_EQ(packLines(repeat(e, 40) + "\n"), packLines(repeat("e", 40) + "\n"));
}

struct DebianList {
    const char* package;
    const char* file;  // in /usr/share/dict
};

std::ostream& operator<<(std::ostream& out, const DebianList& l) { return out << l.package; }

class PackDebianList : public testing::TestWithParam<DebianList> {};

// A UTF-8 list packs as iconv converts it to ISO 8859-1; an ISO 8859-1
// list has no line that reads as UTF-8, and packs as its UTF-8 form.
TEST_P(PackDebianList, AsItIsAndAsIconvConvertsIt)
{
    fs::path list = fs::path("/usr/share/dict") / GetParam().file;
    if (!fs::exists(list))
        GTEST_SKIP() << GetParam().package << " is not installed (" << list << ")";
    if (!haveCommand("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    std::ifstream in(list, std::ios::binary);
    std::size_t lines = 0, utf8 = 0, other = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        bool ascii = true;
        for (unsigned char c : line)
            ascii = ascii && c < 0x80;
        if (!ascii)
            ++(zv::isUtf8Line(line) ? utf8 : other);
    }
    ASSERT_GT(lines, 0u);
    ASSERT_TRUE(utf8 == 0 || other == 0) << utf8 << " UTF-8 lines and " << other << " others";
    TempDir dir;
    ASSERT_TRUE(convert(utf8 ? toLatin1 : fromLatin1, list, dir / "converted"));
    EXPECT_EQ(packFile(list), packFile(dir / "converted"));
}

INSTANTIATE_TEST_SUITE_P(
    Debian, PackDebianList,
    testing::Values(DebianList{"wamerican", "american-english"}, DebianList{"wbritish", "british-english"},
                    DebianList{"wcanadian", "canadian-english"}, DebianList{"wfrench", "french"},
                    DebianList{"wngerman", "ngerman"}, DebianList{"wogerman", "ogerman"},
                    DebianList{"wswiss", "swiss"}, DebianList{"wgerman-medical", "german-medical"},
                    DebianList{"wspanish", "spanish"}, DebianList{"witalian", "italian"},
                    DebianList{"wportuguese", "portuguese"}, DebianList{"wbrazilian", "brazilian"},
                    DebianList{"wdutch", "dutch"}, DebianList{"wdanish", "danish"},
                    DebianList{"wswedish", "swedish"}, DebianList{"wnorwegian", "bokmaal"},
                    DebianList{"wnorwegian", "nynorsk"}, DebianList{"wpolish", "polish"},
                    DebianList{"wcatalan", "catalan"}, DebianList{"wgalician-minimos", "galician-minimos"},
                    DebianList{"wbulgarian", "bulgarian"}, DebianList{"wukrainian", "ukrainian"},
                    DebianList{"wesperanto", "esperanto"}, DebianList{"wfaroese", "faroese"}),
    [](const testing::TestParamInfo<DebianList>& info) {
        std::string name = info.param.file;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

}  // namespace
