// zvpack's command line and the lines of a word list, run as a user runs it.
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

using namespace zvtest;

namespace {

// The same text serves two outcomes: on the error stream with status 1 when the arguments are
// wrong, and on the standard output with status 0 as the start of the help. These strings are
// built in the order they are defined, so this one and version must stay above optionCases, which
// copies them.
const std::string usage =
    "ZORVIK for DOS database builder v1.01\nUsage: ZVPACK <iso_8859_1_input_file>\n";

TEST(PackArguments, UsageUnlessExactlyOneArgument)
{
    TempDir dir;
    writeFile(dir / "list", "ab\n");
    // The first list spells out its type because a loop over braces deduces the element type from
    // it; bare inner braces give none. The last list shows that --help counts as an option only
    // when it is the sole argument.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"list", "list"}, {"--help", "x"}}) {
        Result r = run(zvpack(), args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, usage);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(databaseFiles(dir.path()).empty());
}

// The options, "-" and "--", each in a folder holding the files "list",
// "-" and "--help", each the list "ab", and the standard input empty.
struct OptionCase {
    // It becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string outStart;  // what the standard output starts with
    std::string outHas;    // and holds further on
    std::string err;
    bool packed;           // words.2 was written from one of the files
};

// GoogleTest finds this by the argument's type and prints a failing case by name; without it the
// report would show the struct's raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const std::string version = "zvpack (zvtools) " ZVDB_VERSION_STRING "\n";

// Files named "-" and "--help" really exist in the folder, so packed tells an argument taken as a
// name from one taken as an option: {"--help"} writes nothing, {"--", "--help"} writes words.2. No
// file is called "-h" or "--versio", so there the failed open shows that they were taken as names.
const OptionCase optionCases[] = {
    {"help", {"--help"}, 0, usage + "\n", "man zvpack", "", false},
    {"version", {"--version"}, 0, version, "MIT", "", false},
    {"dash_reads_the_standard_input", {"-"}, 0, "", "", "", false},
    {"dash_after_the_end_of_options_too", {"--", "-"}, 0, "", "", "", false},
    {"file_named_dash", {"./-"}, 0, "", "", "", true},
    {"file_named_as_an_option", {"--", "--help"}, 0, "", "", "", true},
    {"a_list_after_the_end_of_options", {"--", "list"}, 0, "", "", "", true},
    {"end_of_options_alone", {"--"}, 1, "", "", usage, false},
    {"two_lists_after_the_end_of_options", {"--", "list", "list"}, 1, "", "", usage, false},
    {"help_and_version", {"--help", "--version"}, 1, "", "", usage, false},
    {"other_hyphens_are_names", {"-h"}, 1, "", "", "Couldn't open \"-h\" for input\n", false},
    {"only_the_whole_option", {"--versio"}, 1, "", "", "Couldn't open \"--versio\" for input\n", false},
};

class PackOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(PackOptions, StatusStreamsAndFiles)
{
    const OptionCase& c = GetParam();
    TempDir dir;
    for (const char* name : {"list", "-", "--help"})
        writeFile(dir / name, "ab\n");
    Result r = run(zvpack(), c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // Output shorter than outStart gives a shorter substr and fails the comparison; it does not
    // throw.
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    std::string has = c.outHas;
    if (windowsPrograms() && has == "man zvpack")
        has = "doc\\zvpack.txt";
    // An empty outHas is found at position 0 of any output, so this check says nothing for the
    // cases that expect silence; the next one covers them.
    EXPECT_NE(r.out.find(has), std::string::npos) << r.out;
    if (c.outStart.empty() && c.outHas.empty()) {
        EXPECT_EQ(r.out, "");
    }
    // Left empty when packed is false, so the comparison then demands that no database file exists
    // at all.
    std::map<int, std::string> packed;
    if (c.packed)
        packed[2] = bytes({0x00, 0x08});
    EXPECT_EQ(databaseFiles(dir.path()), packed);
}

INSTANTIATE_TEST_SUITE_P(Options, PackOptions, testing::ValuesIn(optionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// This may share its suite name with the parameterized tests, since those are registered as
// Options/PackOptions.
TEST(PackOptions, HelpOntoAFullDeviceIsReported)
{
    ZV_SKIP_ON_WINDOWS("/dev/full, a device that is always full");
    TempDir dir;
    for (const char* option : {"--help", "--version"}) {
        // /dev/full opens like any file but refuses every write for want of room, so the loss
        // shows only if the program checks its writes.
        Result r = run(zvpack(), {option}, dir.path(), {}, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error writing standard output\n");
    }
}

// The list on the standard input, from a file and from a pipe, gives the
// files the same list gives by name.
TEST(PackStandardInput, SameFilesAsTheListByName)
{
    // The literal is split after \x1a because a hex escape takes every hex digit that follows, and
    // the "af" of "after" would join it.
    std::string list = "Jean-Paul\r\nO'Neill\nab\nab\nab\nNew York\n\x1a" "after\n";
    TempDir named;
    std::map<int, std::string> want = packList(list, named.path());
    // Without this, two runs that wrote nothing would compare equal and the test would pass.
    ASSERT_FALSE(want.empty());

    TempDir fromFile;
    writeFile(fromFile / "list", list);
    std::string listPath = (fromFile / "list").string();
    // The lambda puts the list on descriptor 0 before the program starts; the path is made
    // beforehand, leaving only system calls inside.
    Result r = runWith(zvpack(), {"-"}, fromFile.path(), {}, "", [&] {
        int fd = open(listPath.c_str(), O_RDONLY);
        dup2(fd, 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(databaseFiles(fromFile.path()), want);

    // A pipe that holds the whole list, its writing end closed.
    TempDir fromPipe;
    r = runWith(zvpack(), {"-"}, fromPipe.path(), {}, "", [&] {
        int ends[2];
        // Nobody reads the pipe yet, so the list must fit in its buffer or write would block for
        // good; this one has 44 bytes. A failure leaves through _exit, and status 125 then fails
        // the check below.
        if (pipe(ends) != 0 || write(ends[1], list.data(), list.size()) != static_cast<ssize_t>(list.size()))
            _exit(125);
        // A reader meets the end of a pipe only when every writing end is closed; left open, this
        // one could keep the program waiting for more.
        close(ends[1]);
        dup2(ends[0], 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(databaseFiles(fromPipe.path()), want);
}

TEST(PackStandardInput, MessagesNameItAsGiven)
{
    ZV_SKIP_ON_WINDOWS("a folder opened as a file");
    TempDir dir;
    std::string folder = dir.path().string();
    Result r = runWith(zvpack(), {"-"}, dir.path(), {}, "", [&] {
        // Opening a folder for reading succeeds and the first read fails, so the error comes from
        // reading, and the message has only "-" to name.
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        dup2(fd, 0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error reading \"-\"\n");
    EXPECT_TRUE(databaseFiles(dir.path()).empty());
}

TEST(PackArguments, MissingList)
{
    TempDir dir;
    Result r = run(zvpack(), {"no such list"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open \"no such list\" for input\n");
    EXPECT_TRUE(databaseFiles(dir.path()).empty());
}

TEST(PackArguments, FolderAsListIsAReadError)
{
    TempDir dir;
    fs::create_directory(dir / "lists");
    Result r = run(zvpack(), {"lists"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, folderInputMessage("lists"));
    EXPECT_TRUE(databaseFiles(dir.path()).empty());
}

// A line of size characters ending in the given number of letters.
std::string lineOf(int size, int letters)
{
    // The letters stand at the end on purpose: lineOf(1023, 3) is 1020 dots and then "abc", so a
    // program that took the tail of an overlong line for a new line would write a words.3. letters
    // must not exceed size, or the index below goes negative and wraps.
    std::string s(static_cast<std::size_t>(size), '.');
    for (int i = 0; i < letters; ++i)
        s[static_cast<std::size_t>(size - letters + i)] = static_cast<char>('a' + i % 26);
    return s;
}

struct LineCase {
    const char* name;
    std::string list;
    std::string err;           // expected error stream
    std::map<int, int> sizes;  // expected file sizes, by length
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Must stay above lineCases, which copies it while the file's constants are being set up in order.
const std::string long41 = lineOf(41, 41);

// A file of one entry holds one byte per letter here, so {3, 3} means that "abc" was coded. The
// limits are tried on both sides: 1022 and 1023 characters to a line, 40 and 41 letters to an
// entry.
const LineCase lineCases[] = {
    {"line_of_1022_is_coded", lineOf(1022, 3) + "\nxy\n", "", {{3, 3}, {2, 2}}},
    {"line_of_1023_is_skipped_whole", lineOf(1023, 3) + "\nxy\n", "Skipping long entry\n", {{2, 2}}},
    {"very_long_line_is_reported_once", lineOf(5000, 5) + "\nxy\n", "Skipping long entry\n", {{2, 2}}},
    {"long_last_line_without_line_end", "xy\n" + lineOf(1023, 3), "Skipping long entry\n", {{2, 2}}},
    {"last_line_of_1022_without_line_end", "xy\n" + lineOf(1022, 3), "", {{3, 3}, {2, 2}}},
    {"carriage_returns_do_not_count", [] {
         // The three carriage returns make 1025 characters before the line's end, over the limit
         // of 1022, yet the entry must still be coded.
         std::string s = lineOf(1022, 3);
         s.insert(10, "\r\r\r");
         return s + "\r\n";
     }(), "", {{3, 3}}},
    {"forty_letters", lineOf(40, 40) + "\n", "", {{40, 40}}},
    {"forty_one_letters", long41 + "\nxy\n", "Skipping long entry '" + long41 + "'\n", {{2, 2}}},
    {"long_entry_shown_as_read", "Zo\xeb-" + lineOf(40, 40) + "\n",
     "Skipping long entry 'Zo\xeb-" + lineOf(40, 40) + "'\n", {}},
};

class PackLines : public testing::TestWithParam<LineCase> {};

TEST_P(PackLines, MessagesAndFiles)
{
    const LineCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "list", c.list);
    Result r = run(zvpack(), {"list"}, dir.path());
    // A skipped line is reported but is no failure; the exact match of the error stream also
    // proves that 5000 characters give one message, not several.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    std::map<int, int> sizes;
    for (const auto& [n, content] : databaseFiles(dir.path()))
        sizes[n] = static_cast<int>(content.size());
    EXPECT_EQ(sizes, c.sizes);
}

INSTANTIATE_TEST_SUITE_P(Lines, PackLines, testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackLines, CrLfAndLfListsGiveTheSameFiles)
{
    std::string lf = "Jean-Paul\nO'Neill\ncan't\nab\nab\nab\nNew York\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Two folders, so that files left by the first run cannot stand in for ones the second failed
    // to write.
    TempDir a, b;
    std::map<int, std::string> fromLf = packList(lf, a.path());
    EXPECT_FALSE(fromLf.empty());
    EXPECT_EQ(packList(crlf, b.path()), fromLf);
}

TEST(PackLines, NothingAfterCtrlZIsRead)
{
    // Were reading to go on, "ef" would add a second length 2 entry after "cd" and the files would
    // differ.
    TempDir a, b;
    EXPECT_EQ(packList("ab\ncd\n\x1a" "ef\n" + lineOf(2000, 50) + "\n", a.path()),
              packList("ab\ncd\n", b.path()));
}

// A list in UTF-16 or UTF-32, known by its byte-order mark, is refused
// before anything is written, with the command that converts it.
TEST(PackLines, WideListIsRefusedWithTheWayToConvertIt)
{
    struct Wide {
        std::string list;
        const char* unit;
    };
    // Sizes are given because the literals hold null bytes: 2 for the mark and 6 units of 2 make
    // 14, 4 for the mark and 2 units of 4 make 12. The little-endian UTF-32 mark begins with the
    // UTF-16 one, so two bytes alone cannot tell them apart.
    const Wide wides[] = {
        {std::string("\xff\xfe" "a\0p\0p\0l\0e\0\n\0", 14), "UTF-16"},
        {std::string("\xfe\xff\0a\0p\0p\0l\0e\0\n", 14), "UTF-16"},
        {std::string("\xff\xfe\0\0" "a\0\0\0\n\0\0\0", 12), "UTF-32"},
        {std::string("\0\0\xfe\xff\0\0\0a\0\0\0\n", 12), "UTF-32"},
    };
    for (const Wide& w : wides) {
        TempDir dir;
        writeFile(dir / "list", w.list);
        // The list's only word has five letters in the UTF-16 cases, so a refusal that came too
        // late would replace this very file.
        writeFile(dir / "words.5", "old five");
        auto before = snapshot(dir.path());
        // The empty string stands for no option. With --spell-out, the command in the message must
        // carry it too, ending in "zvpack --spell-out -".
        for (const char* option : {"", "--spell-out"}) {
            std::vector<std::string> args = {"list"};
            if (*option)
                args.insert(args.begin(), option);
            Result r = run(zvpack(), args, dir.path());
            EXPECT_EQ(r.status, 1) << w.unit;
            EXPECT_EQ(r.err, "\"list\" is " + std::string(w.unit) +
                                 " (it begins with a byte-order mark), which zvpack does not read; convert it to "
                                 "UTF-8 first: iconv -f " + w.unit + " -t UTF-8 list | zvpack " +
                                 (*option ? "--spell-out " : "") + "-\n");
            EXPECT_EQ(snapshot(dir.path()), before) << w.unit;
        }
    }
}

TEST(PackFiles, ThoseOfOtherLengthsStayAsTheyWere)
{
    TempDir dir;
    writeFile(dir / "list", "abc\n");
    // Longer than the three bytes that replace it, so any remainder of the old content would show
    // in the snapshot.
    writeFile(dir / "words.3", "old three");
    writeFile(dir / "words.4", "old four");
    Result r = run(zvpack(), {"list"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // Nothing else is left behind: no temporary file.
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{
                                        {"list", "abc\n"},
                                        {"words.3", bytes({0x00, 0x08, 0x10})},
                                        {"words.4", "old four"},
                                    }));
}

// A list beyond 2 GiB, which a 32-bit build opens and reads to its end as
// any other: an entry before a hole of zeros (one long line) and one after
// it. The hole makes it cheap on the disk.
TEST(PackFiles, AListBeyondTwoGibIsReadToItsEnd)
{
    TempDir dir;
    writeFile(dir / "list", "apple\n");
    // Growing a file this way fills it with zeros. The size is one that a signed 32-bit offset
    // cannot hold, and the shift is done in uintmax_t because 1 << 31 does not fit an int.
    fs::resize_file(dir / "list", (std::uintmax_t{1} << 31) + 4096);
    {
        // Opened to append, so the hole stays; the block closes the stream, and so flushes it,
        // before zvpack runs. The leading line end closes the line of zeros, leaving "pear" a line
        // of its own.
        std::ofstream tail(dir / "list", std::ios::binary | std::ios::app);
        tail << "\npear\n";
    }
    Result r = run(zvpack(), {"list"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Skipping long entry\n");
    TempDir small;
    EXPECT_EQ(databaseFiles(dir.path()), packList("apple\npear\n", small.path()));
}

}  // namespace
