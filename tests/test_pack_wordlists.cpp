// zvpack on real word lists: Debian's, converted to ISO 8859-1.
#include "support.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zvtest;

namespace {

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
        std::string entry = line.substr(21, line.size() - 22), text;
        EXPECT_GT(foldEntry(entry, text), 40) << line;
    }
    EXPECT_FALSE(databaseFiles(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Debian, PackWordList, testing::Values("american-english", "french", "ngerman"));

}  // namespace
