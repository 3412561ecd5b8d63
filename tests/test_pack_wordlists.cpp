// zvpack on real word lists: Debian's, converted to ISO 8859-1.
#include "support.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zvtest;

namespace {

// Runs zvpack on Debian's word lists and checks its exit status, its messages and the database
// files it leaves. PackWordList takes one list per parameter and accepts no message except about
// entries that fold to more than 40 letters. The SpellOut tests compare databases: a run with
// --spell-out must match a run on a list already changed by spellOutPlainly, and differ from a run
// without the option. Tests that need a Debian list skip themselves when debianList gives nothing.
class PackWordList : public testing::TestWithParam<const char*> {};

TEST_P(PackWordList, PacksWithNoMessageButLongEntries)
{
    std::string list = debianList(GetParam());
    if (list.empty())
        GTEST_SKIP() << "/usr/share/dict/" << GetParam() << " is not installed";
    TempDir dir;
    writeFile(dir / "list", list);
    Result r = run(zvpack(), {"list"}, dir.path());
    EXPECT_EQ(r.status, 0);
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) {
        ASSERT_EQ(line.rfind("Skipping long entry '", 0), 0u) << line;
        // The message has 21 characters up to and including the opening quote, and the closing
        // quote makes 22, so a 70-byte line holds a 48-byte entry. The ASSERT has to come first,
        // since substr throws on a line shorter than 21.
        std::string entry = line.substr(21, line.size() - 22), text;
        EXPECT_GT(foldEntry(entry, text), 40) << line;
    }
    EXPECT_FALSE(databaseFiles(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Debian, PackWordList, testing::Values("american-english", "french", "ngerman"));

}  // namespace

namespace {

// ß, Æ, æ, Þ and þ spelt out in an ISO 8859-1 list or a UTF-8 one, by a
// plain replacement.
std::string spellOutPlainly(const std::string& list, bool utf8)
{
    const std::pair<std::string, std::string> latin1[] = {{"\xDF", "ss"}, {"\xC6", "AE"}, {"\xE6", "ae"},
                                                          {"\xDE", "TH"}, {"\xFE", "th"}};
    const std::pair<std::string, std::string> unicode[] = {{"\xC3\x9F", "ss"}, {"\xC3\x86", "AE"}, {"\xC3\xA6", "ae"},
                                                           {"\xC3\x9E", "TH"}, {"\xC3\xBE", "th"}};
    std::string out = list;
    // Both tables need the same number of rows: the conditional yields an array to loop over only
    // when the two have one type. Adding to.size() steps past the letters just put in.
    for (const auto& [from, to] : utf8 ? unicode : latin1)
        for (std::size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size())
            out.replace(at, from.size(), to);
    return out;
}

// zvpack --spell-out of Debian's German list packs what zvpack packs of the
// list with ß, æ and þ replaced first, in ISO 8859-1 and in UTF-8.
TEST(SpellOut, GermanListAsThoughReplacedFirst)
{
    std::string latin1 = debianList("ngerman");
    if (latin1.empty())
        GTEST_SKIP() << "/usr/share/dict/ngerman is not installed";
    std::string utf8 = readFile("/usr/share/dict/ngerman");
    for (const std::string* list : {&latin1, &utf8}) {
        bool isUtf8 = list == &utf8;
        std::string replacedList = spellOutPlainly(*list, isUtf8);
        // Without such a letter the three runs below would agree and prove nothing.
        ASSERT_NE(replacedList, *list) << "the list has an ß (6,693 lines)";
        TempDir dir;
        fs::path spelt = dir / "spelt", replaced = dir / "replaced", plain = dir / "plain";
        for (const fs::path& p : {spelt, replaced, plain})
            fs::create_directories(p);
        writeFile(dir / "list", *list);
        writeFile(dir / "replaced.list", replacedList);
        Result a = run(zvpack(), {"--spell-out", "../list"}, spelt);
        Result b = run(zvpack(), {"../replaced.list"}, replaced);
        Result c = run(zvpack(), {"../list"}, plain);
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(c.status, 0) << c.err;
        std::map<int, std::string> want = databaseFiles(replaced);
        EXPECT_TRUE(databaseFiles(spelt) == want) << (isUtf8 ? "UTF-8" : "ISO 8859-1");
        EXPECT_FALSE(databaseFiles(plain) == want) << "without --spell-out, ß is dropped";
    }
}

// --spell-out stands first; a long line is named as read.
TEST(SpellOut, CommandLine)
{
    TempDir dir;
    std::string spaced(1022, ' ');  // a line at the limit, 1023 bytes spelt out
    spaced[0] = '\xDF';
    spaced[1] = 'a';
    writeFile(dir / "list", "Stra\xDF" "e\n" + spaced + "\n");
    Result r = run(zvpack(), {"--spell-out", "list"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    Result printed = run(zvunpack(), {"words.7"}, dir.path());
    EXPECT_EQ(printed.out, "Strasse\n");
    EXPECT_EQ(r.err, "Skipping long entry '" + spaced + "'\n")
        << "spelt out, the line is 1023 bytes: more than the writer takes";
    // A line's encoding is decided before it is spelt: this ISO 8859-1
    // line (A with tilde, a broken bar, b, l, ae) spells to valid UTF-8.
    writeFile(dir / "latin", "\xc3\xa6" "bl\xe6\n");
    Result latin = run(zvpack(), {"--spell-out", "latin"}, dir.path());
    EXPECT_EQ(latin.status, 0) << latin.err;
    EXPECT_EQ(run(zvunpack(), {"words.5"}, dir.path()).out, "Ablae\n");
    EXPECT_FALSE(fs::exists(dir / "words.4"));
    Result order = run(zvpack(), {"list", "--spell-out"}, dir.path());
    EXPECT_EQ(order.status, 1);
    Result help = run(zvpack(), {"--help"}, dir.path());
    EXPECT_NE(help.out.find("--spell-out"), std::string::npos);
}

}  // namespace
