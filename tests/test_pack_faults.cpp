// zvpack when the system fails it: a write or a close that fails, a folder
// where nothing can be created. Every failure ends with its message and
// status 1, and the database that was in the folder stays as it was.
#include "support.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

std::string manyEntries(int n)
{
    std::string list;
    for (int i = 0; i < n; ++i)
        list += std::string(1, static_cast<char>('a' + i % 26)) + static_cast<char>('a' + i / 26 % 26) +
                "xyzwv\n";
    return list;
}

struct FsizeCase {
    const char* name;
    std::string list;
    long fsize;
};

void PrintTo(const FsizeCase& c, std::ostream* os) { *os << c.name; }

const FsizeCase fsizeCases[] = {
    // Fills the write buffer many times: the failure shows at a write.
    {"at_a_write", manyEntries(200000), 1000},
    // Every byte fits the buffer: only the close can see the failure.
    {"at_the_close", manyEntries(300), 100},
};

class PackFsize : public testing::TestWithParam<FsizeCase> {};

TEST_P(PackFsize, FailedWriteIsReportedAndTheOldFileStays)
{
    ZV_SKIP_ON_WINDOWS("RLIMIT_FSIZE, a limit on the size of the files a program writes");
    const FsizeCase& c = GetParam();
    TempDir full, limited;
    std::map<int, std::string> expected = packList(c.list, full.path());
    ASSERT_GT(expected[7].size(), static_cast<std::size_t>(c.fsize));
    writeFile(limited / "list", c.list);
    writeFile(limited / "words.7", "old seven");
    std::map<std::string, std::string> before = snapshot(limited.path());
    Result r = run(zvpack(), {"list"}, limited.path(), {.fsize = c.fsize});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error writing output file\n");
    EXPECT_EQ(snapshot(limited.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, PackFsize, testing::ValuesIn(fsizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackFaults, FolderWhereNoFileCanBeCreated)
{
    ZV_SKIP_ON_WINDOWS("/proc, a folder where not even root can create a file");
    TempDir dir;
    writeFile(dir / "list", "hello\nab\n");
    // Root may write anywhere the permission bits forbid; nobody creates
    // files in /proc.
    Result r = run(zvpack(), {(dir / "list").string()}, "/proc");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open \"words.5\"\n");
}

}  // namespace
