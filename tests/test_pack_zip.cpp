// zvpack --zip: the database as one archive, run as a user runs it. Its
// entries are the files a folder's run writes, which unzip gives back and
// zvunpack reads; its bytes are the library's in-memory writer's; a full
// disk, a bad name or a folder in the way leave the old archive. (Signals
// and injected faults at each step: test_pack_commit.cpp.)
#include "list_writers.h"
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

using namespace zvtest;

namespace {

// The archive the library writes of list in memory: the list reader into
// writers, then zvdb_zip_write.
std::string libraryArchive(const std::string& list)
{
    ListWriters writers(list);
    std::string out(zvdb_zip_size(writers.writers()), '\0');
    std::size_t size = 0;
    EXPECT_EQ(zvdb_zip_write(writers.writers(), reinterpret_cast<unsigned char*>(out.data()), out.size(), &size),
              ZVDB_OK);
    return out;
}

// The lists: the sample, and every Debian list installed.
std::vector<fs::path> lists()
{
    std::vector<fs::path> found = {fs::path(ZV_SOURCE_DIR) / "data" / "sample.txt"};
    std::error_code e;
    for (const auto& entry : fs::directory_iterator("/usr/share/dict", e))
        if (entry.is_regular_file() && !entry.is_symlink() && entry.path().filename().string().find('.') == std::string::npos)
            found.push_back(entry.path());
    return found;
}

// zvpack --zip of each list, unzipped, gives the folder's run's files; the
// archive passes unzip -t and holds the library's bytes.
TEST(PackZip, UnzipGivesTheFilesOfAFoldersRun)
{
    for (const fs::path& path : lists()) {
        SCOPED_TRACE(path.string());
        std::string list = readFile(path);
        TempDir dir, folder;
        writeFile(dir / "list", list);
        Result r = run(zvpack(), {"--zip=db.zip", "list"}, dir.path());
        Result f = run(zvpack(), {(dir / "list").string()}, folder.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, f.err) << "the messages of a folder's run";
        EXPECT_TRUE(readFile(dir / "db.zip") == libraryArchive(list));
        std::map<int, std::string> files = databaseFiles(folder.path());
        if (files.empty())
            continue;  // a list of no letters (Cyrillic): an empty archive, which unzip refuses to test
        EXPECT_EQ(run("/usr/bin/unzip", {"-tq", "db.zip"}, dir.path()).status, 0);
        Result u = run("/usr/bin/unzip", {"-q", "-d", "x", "db.zip"}, dir.path());
        ASSERT_EQ(u.status, 0) << u.err;
        EXPECT_TRUE(databaseFiles(dir / "x") == files);
        EXPECT_EQ(snapshot(dir / "x").size(), files.size()) << "nothing but words.N";
        if (path.filename() == "sample.txt")
            for (const auto& [n, content] : files) {
                std::string name = "words." + std::to_string(n);
                EXPECT_EQ(run(zvunpack(), {"x/" + name}, dir.path()).out,
                          run(zvunpack(), {name}, folder.path()).out);
            }
        EXPECT_EQ(snapshot(dir.path()).size(), 3u) << "list, db.zip and x: no temporary file";
    }
}

// The command line: --zip FILE and --zip=FILE, with --spell-out in either
// order, from the standard input; into another folder; what is refused.
TEST(PackZip, CommandLine)
{
    TempDir dir, spelt;
    const std::string list = "Stra\xdf" "e\napple\n";
    writeFile(dir / "list", list);
    writeFile(spelt / "list", list);
    ASSERT_EQ(run(zvpack(), {"--spell-out", "list"}, spelt.path()).status, 0);
    fs::create_directory(dir / "sub");
    auto fromList = [&] {
        int fd = ::open((dir / "list").c_str(), O_RDONLY);
        ::dup2(fd, 0);
        ::close(fd);
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--spell-out", "--zip", "sub/a.zip", "list"},
          {"--zip=sub/a.zip", "--spell-out", "list"},
          {"--spell-out", "--zip=sub/a.zip", "-"}}) {
        Result r = runWith(zvpack(), args, dir.path(), {}, "", fromList);
        EXPECT_EQ(r.status, 0) << r.err;
        Result u = run("/usr/bin/unzip", {"-qo", "-d", "x", "sub/a.zip"}, dir.path());
        EXPECT_EQ(u.status, 0) << u.err;
        EXPECT_TRUE(databaseFiles(dir / "x") == databaseFiles(spelt.path())) << args[1];
        fs::remove_all(dir / "x");
    }
    EXPECT_EQ(snapshot(dir / "sub").size(), 1u) << "a.zip alone";
    EXPECT_TRUE(databaseFiles(dir.path()).empty());

    const std::string usage = "ZORVIK for DOS database builder v1.01\nUsage: ZVPACK <iso_8859_1_input_file>\n";
    auto before = snapshot(dir.path());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--zip", "list"}, {"--zip=", "list"}, {"list", "--zip=a.zip"}}) {
        Result r = run(zvpack(), args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, usage) << args[0];
    }
    fs::create_directory(dir / "folder.zip");
    for (const char* archive : {"nosuch/a.zip", "sub/", "folder.zip"}) {
        Result r = run(zvpack(), {std::string("--zip=") + archive, "list"}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Couldn't open \"" + std::string(archive) + "\"\n");
    }
    before["folder.zip"] = "<folder>";
    EXPECT_EQ(snapshot(dir.path()), before);
}

// A full disk (a file size limit) at a length's file or at the archive:
// the old archive stays, and no temporary file.
TEST(PackZip, FullDiskLeavesTheOldArchive)
{
    ZV_SKIP_ON_WINDOWS("RLIMIT_FSIZE, a limit on the size of the files a program writes");
    // A real list but its long entries, so that the error stream, under
    // the same limit, holds the one message.
    std::string list;
    std::istringstream lines(debianList("american-english"));
    for (std::string line; std::getline(lines, line);)
        if (zvdb_letters(line.data(), line.size()) <= ZVDB_MAX_LENGTH)
            list += line + "\n";
    if (list.empty())
        GTEST_SKIP() << "/usr/share/dict/american-english is not installed";
    std::string archive = libraryArchive(list);
    TempDir folder;
    std::size_t largest = 0;
    for (const auto& [n, content] : packList(list, folder.path()))
        largest = std::max(largest, content.size());
    ASSERT_LT(largest + 1, archive.size());
    for (long fsize : {static_cast<long>(largest / 2), static_cast<long>(largest + 1),
                       static_cast<long>(archive.size() - 1)}) {
        TempDir dir;
        writeFile(dir / "list", list);
        writeFile(dir / "db.zip", "the old archive");
        auto before = snapshot(dir.path());
        Result r = run(zvpack(), {"--zip=db.zip", "list"}, dir.path(), {.fsize = fsize});
        EXPECT_EQ(r.status, 1) << fsize;
        EXPECT_EQ(r.err, "Error writing output file\n");
        EXPECT_EQ(snapshot(dir.path()), before) << fsize;
    }
}

}  // namespace
