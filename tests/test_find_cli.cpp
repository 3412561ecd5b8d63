// zvfind as a user runs it: a list packed with zvpack in a folder of its
// own, each question asked from the command line, its output, messages and
// exit status (grep's: 0 found, 1 none, 2 trouble).
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace zvtest;

namespace {

// Sixteen entries: the exact repeat of apple, the capitals, modifiers and the accented Crème each
// serve some row of findCases. Adding or removing one changes the expected lists and the numbers
// of the count row.
const std::string list = "apple\nApple\napple\nample\nrock 'n' roll\nRock 'n' Roll\nlisten\nsilent\nenlist\n"
                         "tinsel\nLisbon\ncan't\nCrème\nI\nit\ntile\n";

// A folder with the database of list, and the folder it stands in.
struct Database {
    // dir must stay declared before db, because members are initialised in declaration order and
    // db is built from dir's path.
    TempDir dir;
    fs::path db = dir / "db";
    Database()
    {
        fs::create_directory(db);
        // The packing is done in dir and only its words.N files are copied, so db holds nothing
        // but the database.
        for (auto& [n, bytes] : packList(list, dir.path()))
            writeFile(db / ("words." + std::to_string(n)), bytes);
    }
};

struct FindCase {
    const char* name;
    // "DB" has to be the last argument of each row, since the test drops the last one for its
    // second run.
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

// The rows run as the suite Cases/Find, apart from the plain tests of suite Find below, which
// don't use this class.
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
    // Finding nothing is status 1 with a silent error stream, not a message.
    EXPECT_EQ(r.err, "");
    // The folder by default is the current one.
    args.pop_back();
    Result here = run(zvfind(), args, d.db);
    EXPECT_EQ(here.status, c.status) << here.err;
    EXPECT_EQ(here.out, c.out);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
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
        // Letters of more than a line's 1022 bytes.
        {{"--rack", std::string(1023, 'a'), "db"}, "zvfind: letters are at most 1022 bytes, not 1023\n"},
        {{"--letters", std::string(5000, '?'), "db"}, "zvfind: letters are at most 1022 bytes, not 5000\n"},
        // A folder without any words.N: said so, not "no entry fits".
        {{"a?p?e", "empty"}, "zvfind: empty: no database here\n"},
        {{"--count", "empty"}, "zvfind: empty: no database here\n"},
        {{"--rack", "tile", "empty"}, "zvfind: empty: no database here\n"},
    };
    fs::create_directory(d.dir / "empty");
    for (const Case& c : cases) {
        Result r = run(zvfind(), c.args, d.dir.path());
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// A file that cannot be read is named, and refused unread when it is not a
// regular file (a FIFO would keep zvfind waiting for a writer); a question
// reads only the files it needs, so that one of another length does not
// stop it.
TEST(Find, AFileThatCannotBeReadIsNamedWhereItIsNeeded)
{
    ZV_SKIP_ON_WINDOWS("folder to read as a file, FIFO");
    Database d;
    fs::create_directory(d.db / "words.7");
    ASSERT_EQ(mkfifo((d.db / "words.8").string().c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"???????", "db"}, 2, "", "zvfind: db/words.7: Is a directory\n"},
        {{"--count", "db"}, 2, "", "zvfind: db/words.7: Is a directory\n"},
        {{"--letters", "abcdefgh", "db"}, 2, "", "zvfind: db/words.8: not a regular file\n"},
        {{"--rack", "sentinel", "db"}, 2, "", "zvfind: db/words.7: Is a directory\n"},
        {{"--is", "absentee", "db"}, 2, "", "zvfind: db/words.8: not a regular file\n"},
        // The lengths not needed are not read.
        {{"a?p?e", "db"}, 0, "apple\nApple\nample\n", ""},
        {{"--rack", "tile", "db"}, 0, "tile\nit\nI\n", ""},
        {{"--letters", "lisbo?", "db"}, 0, "Lisbon\n", ""},
        {{"--is", "CREME", "db"}, 0, "", ""},
        {{"--is", "1984", "db"}, 1, "", ""},
    };
    for (const Case& c : cases) {
        Result r = run(zvfind(), c.args, d.dir.path());
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

// The archive of files, as zvdb_zip_writer writes it; damaged, the
// entry of that length has a byte changed.
std::string archiveOf(const std::map<int, std::string>& files, int damaged = 0)
{
    zvdb_zip_writer* zip = nullptr;
    EXPECT_EQ(zvdb_zip_writer_new(&zip), ZVDB_OK);
    std::string archive;
    const unsigned char* b;
    size_t k;
    for (auto& [n, bytes] : files) {
        EXPECT_EQ(zvdb_zip_writer_entry(zip, n, bytes.size(), zvdb_crc32(0, bytes.data(), bytes.size()), &b, &k),
                  ZVDB_OK);
        archive.append(reinterpret_cast<const char*>(b), k);
        archive += bytes;
        if (n == damaged)
            archive.back() ^= 1;
    }
    EXPECT_EQ(zvdb_zip_writer_finish(zip, &b, &k), ZVDB_OK);
    archive.append(reinterpret_cast<const char*>(b), k);
    zvdb_zip_writer_free(zip);
    return archive;
}

// A database archive is asked as a folder is, and only its directory and
// the entries a question needs are read and checked: an entry damaged
// stops only the questions that need it.
TEST(Find, AnArchiveIsReadForTheLengthsAQuestionNeeds)
{
    Database d;
    std::map<int, std::string> files = databaseFiles(d.db);
    writeFile(d.dir / "db.zip", archiveOf(files));
    writeFile(d.dir / "damaged.zip", archiveOf(files, 6));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        bool damaged;  // the message of a damaged archive
    } cases[] = {
        {{"a?p?e", "db.zip"}, 0, "apple\nApple\nample\n", false},
        {{"--count", "db.zip"}, 0, "1 1\n2 1\n4 2\n5 5\n6 5\n9 2\nall 16\n", false},
        {{"zzzzz", "db.zip"}, 1, "", false},
        {{"a?p?e", "damaged.zip"}, 0, "apple\nApple\nample\n", false},
        {{"--rack", "tile", "damaged.zip"}, 0, "tile\nit\nI\n", false},
        {{"--letters", "silent", "damaged.zip"}, 2, "", true},
        {{"--count", "damaged.zip"}, 2, "", true},
    };
    for (const Case& c : cases) {
        Result r = run(zvfind(), c.args, d.dir.path());
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.damaged ? "zvfind: damaged.zip: not a database archive, or damaged: "
                                     "an entry's CRC-32 is wrong: its bytes are damaged\n"
                                   : "")
            << c.args[0];
    }
}

// A folder that cannot be searched is named, not a file of it that is not
// there; one that may be searched but not listed is read as any other.
TEST(Find, AFolderThatCannotBeReadIsNamed)
{
    ZV_SKIP_ON_WINDOWS("permission bits");
    struct Case {
        fs::perms mode;
        int status;
        std::string out, err;
    } cases[] = {
        {fs::perms::none, 2, "", "zvfind: db: Permission denied\n"},
        {fs::perms::owner_read, 2, "", "zvfind: db: Permission denied\n"},
        {fs::perms::owner_exec, 0, "apple\nApple\nample\n", ""},
    };
    for (const Case& c : cases) {
        Database d;
        Result r = runAsPlainUser(zvfind(), {"a?p?e", "db"}, d.dir.path(), {}, [&] {
            fs::permissions(d.db, c.mode);
        });
        fs::permissions(d.db, fs::perms::owner_all);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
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
    // --help and --version first answer whatever follows.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help", "x"}, {"--help", "--count", "db"}}) {
        Result r = run(zvfind(), args, d.dir.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, help.out);
        EXPECT_EQ(r.err, "");
    }
    Result versionMore = run(zvfind(), {"--version", "x"}, d.dir.path());
    EXPECT_EQ(versionMore.status, 0);
    EXPECT_EQ(versionMore.out, version.out);
    ZV_SKIP_ON_WINDOWS("/dev/full");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"?????", "db"}, {"--count", "db"}, {"--help"}, {"--version"}, {"--help", "x"}}) {
        Result full = run(zvfind(), args, d.dir.path(), {}, "/dev/full");
        EXPECT_EQ(full.status, 2) << args[0];
        EXPECT_EQ(full.err, "zvfind: error writing standard output\n") << args[0];
    }
}

}  // namespace
