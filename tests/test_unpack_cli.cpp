// zvunpack's command line: the length a name gives, usage, and failures.
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

using namespace zvtest;

namespace {

// Checks how zvunpack answers its command line and its failures: the exit status, the text on
// standard error and what reaches standard output. Tables of cases drive the parameterised tests,
// which build their files in a fresh TempDir and run the program there. The first part covers the
// length read from a name, the argument count and the options; the rest covers inputs that cannot
// be opened or read, and standard outputs that are full, closed or the input file itself.
const std::string usage = "ZORVIK for DOS database unbuilder v1.01\nUsage: ZVUNPACK <database_file>\n";

struct NameCase {
    const char* path;  // made as a file holding "ab" five times, coded
    int length;        // 0: the length message
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.path; }

// A space, plus sign or zero before the number and text after it are accepted. 65541 is 65536 + 5
// and 4294967298 is 2^32 + 2, so a number cut to 16 or 32 bits would pass as 5 or 2. In
// OLD.7/WORDS the last full stop belongs to the folder, and its 7 still counts.
const NameCase nameCases[] = {
    {"words.5", 5}, {"words.05", 5}, {"words.5x", 5}, {"words. 5", 5}, {"words.+5", 5},
    {"words.40", 40}, {"words.2", 2}, {"OLD.7/WORDS", 7},
    {"words", 0}, {"words.0", 0}, {"words.-3", 0}, {"words.x", 0}, {"words.41", 0},
    {"words.32768", 0}, {"words.65541", 0}, {"words.70000", 0}, {"words.4294967298", 0},
    {"DATA.DIR/WORDS", 0}, {"../WORDS", 0},
};

class UnpackName : public testing::TestWithParam<NameCase> {};

TEST_P(UnpackName, LengthComesFromTheNumberAfterTheLastFullStop)
{
    const NameCase& c = GetParam();
    TempDir dir;
    // One level below the TempDir, so that ../WORDS still lands inside it.
    fs::path work = dir / "work";
    fs::create_directories(work);
    fs::path file = work / c.path;
    fs::create_directories(file.parent_path());
    // One byte per letter position: the length decides where entries end.
    writeFile(file, bytes({0x00, 0x08, 0x10, 0x18, 0x20}));
    Result r = run(zvunpack(), {c.path}, work);
    if (c.length == 0) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("Couldn't decode word length in \"") + c.path + "\"\n");
        EXPECT_EQ(r.out, "");
        return;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string letters = "abcde";
    std::string frame(static_cast<std::size_t>(c.length), '?'), lines;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        std::size_t at = i % frame.size();
        if (i > 0 && at == 0)
            lines += frame + "\n";
        frame[at] = letters[i];
    }
    EXPECT_EQ(r.out, lines + frame + "\n");
}

INSTANTIATE_TEST_SUITE_P(Names, UnpackName, testing::ValuesIn(nameCases));

TEST(UnpackArguments, UsageUnlessExactlyOneArgument)
{
    TempDir dir;
    writeFile(dir / "words.2", bytes({0x00, 0x08}));
    // The first list spells out its type because the other two, bare braces, give the loop nothing
    // to deduce it from. words.2 exists, so a missing file cannot be the cause of the failure.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"words.2", "words.2"}, {"--version", "x"}}) {
        Result r = run(zvunpack(), args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, usage);
        EXPECT_EQ(r.out, "");
    }
}

// The options, "-" and "--", each in a folder holding the database files
// "-", "--x.2" and "words.2", each of one entry "ab".
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string outStart;  // what the standard output starts with
    std::string outHas;    // and holds further on
    std::string err;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Has to stand above optionCases: objects in one file are initialised in order, and the table
// copies this string and usage.
const std::string noLength = "Couldn't decode word length in \"-\"\n";

const OptionCase optionCases[] = {
    {"help", {"--help"}, 0, usage + "\n", "man zvunpack", ""},
    {"version", {"--version"}, 0, "zvunpack (zvtools) " ZVDB_VERSION_STRING "\n", "MIT", ""},
    // The standard input has no name to take a length from.
    {"dash_is_refused", {"-"}, 1, "", "", noLength},
    {"dash_after_the_end_of_options_too", {"--", "-"}, 1, "", "", noLength},
    {"file_named_as_an_option", {"--", "--x.2"}, 0, "ab\n", "", ""},
    {"a_file_after_the_end_of_options", {"--", "words.2"}, 0, "ab\n", "", ""},
    {"end_of_options_alone", {"--"}, 1, "", "", usage},
    {"two_files_after_the_end_of_options", {"--", "words.2", "words.2"}, 1, "", "", usage},
    {"help_and_version", {"--help", "--version"}, 1, "", "", usage},
    {"other_hyphens_are_names", {"-h"}, 1, "", "", "Couldn't open \"-h\" for input\n"},
};

class UnpackOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(UnpackOptions, StatusAndStreams)
{
    const OptionCase& c = GetParam();
    TempDir dir;
    // A file named "-" exists, so the refusal of "-" cannot come from a failed open.
    for (const char* name : {"-", "--x.2", "words.2"})
        writeFile(dir / name, bytes({0x00, 0x08}));
    Result r = run(zvunpack(), c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    std::string has = c.outHas;
    if (windowsPrograms() && has == "man zvunpack")
        has = "doc\\zvunpack.txt";
    EXPECT_NE(r.out.find(has), std::string::npos) << r.out;
    // Finding an empty string succeeds at once, so a row with no outHas is held to outStart
    // exactly.
    if (c.outHas.empty()) {
        EXPECT_EQ(r.out, c.outStart);
    }
}

INSTANTIATE_TEST_SUITE_P(Options, UnpackOptions, testing::ValuesIn(optionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnpackOptions, HelpOntoAFullDeviceIsReported)
{
    ZV_SKIP_ON_WINDOWS("/dev/full, a device that is always full");
    TempDir dir;
    for (const char* option : {"--help", "--version"}) {
        Result r = run(zvunpack(), {option}, dir.path(), {}, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error writing standard output\n");
    }
}

TEST(UnpackArguments, MissingFileGetsTheOpenMessageEvenWithoutALength)
{
    TempDir dir;
    // Neither file exists. The name "words" has no length either, so getting the open message for
    // it shows that opening comes first.
    for (const char* name : {"words.5", "words"}) {
        Result r = run(zvunpack(), {name}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("Couldn't open \"") + name + "\" for input\n");
    }
}

TEST(UnpackFaults, FolderAsFileIsAReadError)
{
    TempDir dir;
    // The name carries a valid length, so only the folder itself can cause the failure.
    fs::create_directory(dir / "words.5");
    Result r = run(zvunpack(), {"words.5"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, folderInputMessage("words.5"));
    EXPECT_EQ(r.out, "");
}

struct FullCase {
    const char* name;
    std::size_t entries;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

// Many entries fill the print buffer; few show the failure only when the
// output is flushed at the end.
const FullCase fullCases[] = {{"many_entries", 100000}, {"few_entries", 3}};

class UnpackFull : public testing::TestWithParam<FullCase> {};

TEST_P(UnpackFull, FullStandardOutputIsReported)
{
    ZV_SKIP_ON_WINDOWS("/dev/full, a device that is always full");
    TempDir dir;
    std::string list;
    // The entries run from aba to abz and round again, all of three letters, so they all land in
    // words.3.
    for (std::size_t i = 0; i < GetParam().entries; ++i)
        list += "ab" + std::string(1, static_cast<char>('a' + i % 26)) + "\n";
    std::map<int, std::string> files = packList(list, dir.path());
    writeFile(dir / "words.3", files[3]);
    Result r = run(zvunpack(), {"words.3"}, dir.path(), {}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error writing standard output\n");
}

INSTANTIATE_TEST_SUITE_P(Faults, UnpackFull, testing::ValuesIn(fullCases),
                         [](const auto& info) { return std::string(info.param.name); });


// A database file of many entries: more than one read block.
std::string manyAs() { return bytes({0x00}) + std::string(100000, '\x07'); }

struct SelfCase {
    const char* name;
    const char* output;  // the name standard output is appended to
};

void PrintTo(const SelfCase& c, std::ostream* os) { *os << c.name; }

// `zvunpack F >> F` would read its own output for ever.
const SelfCase selfCases[] = {
    {"same_name", "words.1"},
    {"hard_link", "other"},
};

class UnpackSelf : public testing::TestWithParam<SelfCase> {};

TEST_P(UnpackSelf, FilePrintedOntoItselfIsRefused)
{
    ZV_SKIP_ON_WINDOWS("file identity of a standard output that Wine hands over from Linux");
    TempDir dir;
    writeFile(dir / "words.1", manyAs());
    // The link gives the same file a second name, so comparing names alone would miss it.
    fs::create_hard_link(dir / "words.1", dir / "other");
    std::string output = (dir / GetParam().output).string();
    // Should the refusal fail, the file size limit ends the run long
    // before the disk is full.
    Result r = runWith(zvunpack(), {"words.1"}, dir.path(), {.fsize = 1 << 24}, "", [output] {
        // Opened for appending and not truncated, as the shell's >> does: the input keeps its
        // content, and whatever is printed goes to its end, where it could be read again.
        dup2(open(output.c_str(), O_WRONLY | O_APPEND), 1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input file \"words.1\" is the standard output\n");
    // The unchanged content shows that nothing was written before the refusal.
    EXPECT_EQ(readFile(dir / "words.1"), manyAs());
}

INSTANTIATE_TEST_SUITE_P(Faults, UnpackSelf, testing::ValuesIn(selfCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnpackFaults, ClosedStandardOutputIsAFailedWrite)
{
    ZV_SKIP_ON_WINDOWS("start with closed standard streams: Wine does not start a program so");
    TempDir dir;
    writeFile(dir / "words.1", manyAs());
    for (bool errorClosed : {false, true}) {
        Result r = runWith(zvunpack(), {"words.1"}, dir.path(), {}, "", [errorClosed] {
            // An open takes the lowest free descriptor, so with 1 closed a file opened next may
            // itself become number 1. The snapshot below checks that the folder still holds the
            // one file, unchanged.
            close(1);
            if (errorClosed)
                close(2);
        });
        EXPECT_EQ(r.status, 1);
        // With standard error closed too the message has nowhere to go, and the status alone tells
        // of the failure.
        EXPECT_EQ(r.err, errorClosed ? "" : "Error writing standard output\n");
        EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"words.1", manyAs()}}));
    }
}

// A file beyond 2 GiB (a hole, which reads as entries of zeros), which a
// 32-bit build opens as any other: the first write finds the full device.
TEST(UnpackFaults, AFileBeyondTwoGibIsOpened)
{
    ZV_SKIP_ON_WINDOWS("/dev/full, a device that is always full");
    TempDir dir;
    writeFile(dir / "words.40", "");
    // 2^31 + 4096 is 2147487744 bytes, past the largest signed 32-bit size, 2147483647. The shift
    // is done in uintmax_t because it would not fit an int.
    fs::resize_file(dir / "words.40", (std::uintmax_t{1} << 31) + 4096);
    Result r = run(zvunpack(), {"words.40"}, dir.path(), {}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error writing standard output\n");
}

}  // namespace
