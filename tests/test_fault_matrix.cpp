// The faults either program can meet, one row each: what the system or
// the input does to it, the message it gives, its exit status, and what
// the folder holds afterwards. The folder starts with an old database and
// a file of the user's: a failed zvpack run leaves it exactly as it was,
// in its names and its bytes, and a successful one changes only the files
// of the lengths in the list. zvunpack leaves its database file as it
// was, and what it printed before a failure is a prefix of what it prints
// when nothing fails.
#include "support.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Standard input, output, error and the word list are open besides the
// database files.
constexpr long roomFor(long files) { return 4 + files; }

enum class Program { pack, unpack };

enum class Input {
    file,     // the argument names a file holding the row's content
    folder,   // a folder
    missing,  // nothing
};

enum class Output {
    captured,     // standard output is a file that takes everything
    full,         // /dev/full
    limitedFile,  // a file, under the row's RLIMIT_FSIZE
};

struct Fault {
    const char* name;
    Program program;
    const char* argument;  // a name in the row's folder
    Input input;
    std::string content;  // the word list, or the database file
    Limits limits;  // RLIMIT_FSIZE limits the error stream's file too
    bool inProc;  // runs in /proc, where no file can be created
    Output output;
    int status;
    std::string err;
    std::string printed;  // zvunpack: what it prints when nothing fails
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// count entries whose lengths cycle through lengths, with letters that
// change from entry to entry.
std::string entries(int count, std::initializer_list<int> lengths)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        int n = lengths.begin()[static_cast<std::size_t>(i) % lengths.size()];
        for (int k = 0; k < n; ++k)
            list += static_cast<char>('a' + (i / (k + 1) + k) % 26);
        list += '\n';
    }
    return list;
}

std::string repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// A words.1 of a, printed 1 + 8 * count times: each 0x07 completes eight
// entries and stores a again.
std::string manyA(int count) { return bytes({0x00}) + std::string(static_cast<std::size_t>(count), '\x07'); }

const std::string apple = bytes({0x00, 0x78, 0x78, 0x58, 0x20, 0xC4, 0x61, 0x22, 0xD8, 0x79});
const std::string writeError = "Error writing output file\n";
const std::string stdoutError = "Error writing standard output\n";

const Fault faults[] = {
    // zvpack
    {"pack_open_file_limit_no_room", Program::pack, "list", Input::file, "abc\nhello\n",
     {.nofile = roomFor(0)}, false, Output::captured, 1, "Couldn't open \"words.3\"\n", ""},
    {"pack_file_size_limit_at_a_write", Program::pack, "list", Input::file, entries(200000, {7}),
     {.fsize = 1000}, false, Output::captured, 1, writeError, ""},
    {"pack_file_size_limit_at_a_write_of_several_files", Program::pack, "list", Input::file,
     entries(100000, {3, 4, 5, 6, 7, 8, 9}), {.fsize = 1000}, false, Output::captured, 1, writeError,
     ""},
    // Every byte fits the write buffer: only the close sees the failure.
    {"pack_file_size_limit_at_the_close", Program::pack, "list", Input::file, entries(300, {7}),
     {.fsize = 100}, false, Output::captured, 1, writeError, ""},
    // Room for one file: each entry closes the other length's file, and
    // the close that takes words.5 past the limit reports the failure.
    {"pack_file_size_limit_at_an_eviction", Program::pack, "list", Input::file, entries(2000, {3, 5}),
     {.nofile = roomFor(1), .fsize = 100}, false, Output::captured, 1, writeError, ""},
    {"pack_folder_where_no_file_can_be_created", Program::pack, "list", Input::file, "hello\nab\n", {},
     true, Output::captured, 1, "Couldn't open \"words.5\"\n", ""},
    {"pack_folder_as_list", Program::pack, "lists", Input::folder, "", {}, false, Output::captured, 1,
     folderInputMessage("lists"), ""},
    {"pack_missing_list", Program::pack, "no such list", Input::missing, "", {}, false, Output::captured,
     1, "Couldn't open \"no such list\" for input\n", ""},
    // zvpack prints nothing on standard output.
    {"pack_standard_output_full", Program::pack, "list", Input::file, "apple\nab\nab\n", {}, false,
     Output::full, 0, "", ""},

    // zvunpack
    {"unpack_folder_as_database", Program::unpack, "words.5", Input::folder, "", {}, false,
     Output::captured, 1, folderInputMessage("words.5"), ""},
    {"unpack_missing_database", Program::unpack, "words.5", Input::missing, "", {}, false,
     Output::captured, 1, "Couldn't open \"words.5\" for input\n", ""},
    // Enough entries to fill the print buffer, and few enough that only
    // the flush at the end can fail.
    {"unpack_standard_output_full_many_entries", Program::unpack, "words.1", Input::file, manyA(20000),
     {}, false, Output::full, 1, stdoutError, repeat("a\n", 160001)},
    {"unpack_standard_output_full_few_entries", Program::unpack, "words.1", Input::file, manyA(1), {},
     false, Output::full, 1, stdoutError, repeat("a\n", 9)},
    {"unpack_file_size_limit_on_standard_output", Program::unpack, "words.1", Input::file, manyA(20000),
     {.fsize = 100}, false, Output::limitedFile, 1, stdoutError, repeat("a\n", 160001)},
    // A file whose text passes 8 MiB, written from then on by a second
    // thread while the next block is read: the failed write is still told,
    // and what was written is a prefix of the text, the limit's size.
    {"unpack_several_blocks", Program::unpack, "words.1", Input::file, manyA(1000000), {}, false,
     Output::captured, 0, "", repeat("a\n", 8000001)},
    {"unpack_standard_output_full_several_blocks", Program::unpack, "words.1", Input::file,
     manyA(1000000), {}, false, Output::full, 1, stdoutError, repeat("a\n", 8000001)},
    {"unpack_file_size_limit_several_blocks", Program::unpack, "words.1", Input::file, manyA(1000000),
     {.fsize = 12000001}, false, Output::limitedFile, 1, stdoutError, repeat("a\n", 8000001)},
    {"unpack_empty_database", Program::unpack, "words.5", Input::file, "", {}, false, Output::captured,
     0, "", ""},
    // The entry the cut falls in is completed by the end of the file, its
    // last letters taken from the entry before it.
    {"unpack_truncated_database", Program::unpack, "words.5", Input::file, apple.substr(0, 7), {}, false,
     Output::captured, 0, "", "apple\napply\namply\n"},
    // 0xFF: no letter, and offset 7: 100 of them pass over 700 positions,
    // 233 entries of three, and end of file completes one more; no
    // position is ever filled.
    {"unpack_database_full_of_0xFF", Program::unpack, "words.3", Input::file, std::string(100, '\xFF'),
     {}, false, Output::captured, 0, "", repeat("???\n", 234)},
};

class FaultMatrix : public testing::TestWithParam<Fault> {};

// What the folder holds before zvpack runs: an old database, of lengths
// in every row's list and of others, and a file of the user's.
const std::map<std::string, std::string> oldFolder = {
    {"words.3", "old three"}, {"words.5", "old five"}, {"words.7", "old seven"},
    {"words.12", "old twelve"}, {"notes.txt", "the user's own"},
};

// What a row needs that Windows lacks, or null.
const char* lackedOnWindows(const Fault& f)
{
    if (f.limits.nofile >= 0 || f.limits.fsize >= 0)
        return "resource limits (setrlimit) to lower from outside the program";
    if (f.inProc)
        return "/proc, a folder where not even root can create a file";
    if (f.output == Output::full)
        return "/dev/full, a device that is always full";
    return nullptr;
}

TEST_P(FaultMatrix, MessageStatusAndFiles)
{
    const Fault& f = GetParam();
    if (const char* lacks = lackedOnWindows(f))
        ZV_SKIP_ON_WINDOWS(lacks);
    TempDir dir;
    fs::path work = f.inProc ? fs::path("/proc") : dir.path();
    fs::path input = dir / f.argument;
    if (f.input == Input::file)
        writeFile(input, f.content);
    else if (f.input == Input::folder)
        fs::create_directory(input);
    if (f.program == Program::pack && !f.inProc)
        for (const auto& [name, bytes] : oldFolder)
            writeFile(dir / name, bytes);
    std::string stdoutPath = f.output == Output::full ? "/dev/full"
                             : f.output == Output::limitedFile ? (dir / "stdout").string()
                                                               : "";
    std::string argument = f.inProc ? input.string() : f.argument;
    std::map<std::string, std::string> before = f.inProc ? std::map<std::string, std::string>{}
                                                         : snapshot(work);
    Result r = run(f.program == Program::pack ? zvpack() : zvunpack(), {argument}, work, f.limits,
                   stdoutPath);
    EXPECT_EQ(r.status, f.status);
    EXPECT_EQ(r.err, f.err);

    if (f.program == Program::pack) {
        EXPECT_EQ(r.out, "");
        if (f.inProc)
            return;
        std::map<std::string, std::string> expected = before;
        if (f.status == 0) {
            TempDir good;
            for (const auto& [n, bytes] : packList(f.content, good.path()))
                expected["words." + std::to_string(n)] = bytes;
        }
        EXPECT_EQ(snapshot(work), expected);
        return;
    }

    std::map<int, std::string> left = databaseFiles(work);
    // zvunpack: the database file (or folder) as it was, and nothing else
    // written.
    EXPECT_EQ(left.size(), f.input == Input::missing ? 0u : 1u);
    if (f.input == Input::file) {
        EXPECT_EQ(readFile(input), f.content);
    }
    std::string out = f.output == Output::limitedFile ? readFile(stdoutPath) : r.out;
    if (f.status == 0) {
        EXPECT_EQ(out, f.printed);
    } else {
        EXPECT_TRUE(out == f.printed.substr(0, out.size())) << "printed other lines";
        if (f.output == Output::limitedFile) {
            EXPECT_EQ(out.size(), static_cast<std::size_t>(f.limits.fsize));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
