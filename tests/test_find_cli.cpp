// zvfind as a user runs it: a list packed with zvpack in a folder of its
// own, each question asked from the command line, its output, messages and
// exit status (grep's: 0 found, 1 none, 2 trouble).
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

const std::string list = "apple\nApple\napple\nample\nrock 'n' roll\nRock 'n' Roll\nlisten\nsilent\nenlist\n"
                         "tinsel\nLisbon\ncan't\nCrème\nI\nit\ntile\n";

// A folder with the database of list, and the folder it stands in.
struct Database {
    TempDir dir;
    fs::path db = dir / "db";
    Database()
    {
        fs::create_directory(db);
        for (auto& [n, bytes] : packList(list, dir.path()))
            writeFile(db / ("words." + std::to_string(n)), bytes);
    }
};

struct FindCase {
    const char* name;
    std::vector<std::string> args;  // "DB" for the database's folder
    int status;
    std::string out;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

const FindCase findCases[] = {
    {"pattern", {"a?p?e", "DB"}, 0, "apple\nApple\nample\n"},
    {"pattern_in_capitals", {"A?P?E", "DB"}, 0, "apple\nApple\nample\n"},
    {"modifiers_take_no_square", {"r??kn?o?l", "DB"}, 0, "rock 'n' roll\nRock 'n' Roll\n"},
    {"pattern_after_end_of_options", {"--", "??", "DB"}, 0, "it\n"},
    {"pattern_of_no_entry", {"zzzzz", "DB"}, 1, ""},
    {"length_without_a_file", {"??????????", "DB"}, 1, ""},
    {"anagrams", {"--letters", "silent", "DB"}, 0, "listen\nsilent\nenlist\ntinsel\n"},
    {"anagrams_with_a_blank", {"--letters", "lisbo?", "DB"}, 0, "Lisbon\n"},
    {"no_anagram", {"--letters", "xyz", "DB"}, 1, ""},
    {"rack", {"--rack", "tile", "DB"}, 0, "tile\nit\nI\n"},
    {"rack_with_a_blank", {"--rack", "il??", "DB"}, 0, "tile\nit\nI\n"},
    {"rack_of_nothing", {"--rack", "qqq", "DB"}, 1, ""},
    {"is", {"--is", "APPLE", "DB"}, 0, ""},
    {"is_folded", {"--is", "crème", "DB"}, 0, ""},
    {"is_with_a_typographic_apostrophe", {"--is", "can’t", "DB"}, 0, ""},
    {"is_not", {"--is", "pear", "DB"}, 1, ""},
    {"count", {"--count", "DB"}, 0, "1 1\n2 1\n4 2\n5 5\n6 5\n9 2\nall 16\n"},
};

class Find : public testing::TestWithParam<FindCase> {};

TEST_P(Find, AsAUserRunsIt)
{
    const FindCase& c = GetParam();
    Database d;
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(a == "DB" ? "db" : a);
    Result r = run(zvfind(), args, d.dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    // The folder by default is the current one.
    args.pop_back();
    Result here = run(zvfind(), args, d.db);
    EXPECT_EQ(here.status, c.status) << here.err;
    EXPECT_EQ(here.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Find, testing::ValuesIn(findCases),
                         [](const testing::TestParamInfo<FindCase>& info) { return info.param.name; });

const std::string usage = "Usage: zvfind PATTERN [FOLDER]\n"
                          "       zvfind --letters LETTERS [FOLDER]\n"
                          "       zvfind --rack LETTERS [FOLDER]\n"
                          "       zvfind --is WORD [FOLDER]\n"
                          "       zvfind --count [FOLDER]\n";

TEST(Find, UsageErrorsAreStatusTwo)
{
    Database d;
    const std::string badPattern = "zvfind: a pattern is 1 to 40 squares, each a letter (A to Z) or ?: ";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{}, usage},
        {{"--letters"}, usage},
        {{"--is"}, usage},
        {{"a?p?e", "db", "more"}, usage},
        {{"--count", "db", "more"}, usage},
        {{"--frobnicate", "db"}, "zvfind: unknown option --frobnicate\n" + usage},
        {{"a.p.e", "db"}, badPattern + "a.p.e\n"},
        {{"", "db"}, badPattern + "\n"},
        {{std::string(41, '?'), "db"}, badPattern + std::string(41, '?') + "\n"},
        {{"apple", "nowhere"}, "zvfind: nowhere: No such file or directory\n"},
        // A file is read as a database archive.
        {{"apple", "db/words.5"},
         "zvfind: db/words.5: not a database archive, or damaged: not a zip archive: too short\n"},
    };
    for (const Case& c : cases) {
        Result r = run(zvfind(), c.args, d.dir.path());
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Find, AFileThatCannotBeReadIsNamed)
{
    ZV_SKIP_ON_WINDOWS("folder to read as a file");
    Database d;
    fs::create_directory(d.db / "words.7");
    Result r = run(zvfind(), {"a?p?e", "db"}, d.dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zvfind: db/words.7: Is a directory\n");
}

TEST(Find, HelpVersionAndAFullOutput)
{
    Database d;
    Result help = run(zvfind(), {"--help"}, d.dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u);
    EXPECT_NE(help.out.find(windowsPrograms() ? "doc\\zvfind.txt" : "man zvfind"), std::string::npos) << help.out;
    Result version = run(zvfind(), {"--version"}, d.dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(std::string("zvfind (zvtools) ") + ZVDB_VERSION_STRING + "\n", 0), 0u);
    ZV_SKIP_ON_WINDOWS("/dev/full");
    for (std::vector<std::string> args : {std::vector<std::string>{"?????", "db"}, {"--help"}}) {
        Result full = run(zvfind(), args, d.dir.path(), {}, "/dev/full");
        EXPECT_EQ(full.status, 2) << args[0];
        EXPECT_NE(full.err, "") << args[0];
    }
}

}  // namespace
