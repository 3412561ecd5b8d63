// A zvpack run driven in one process, through pack() as main calls it: its
// status returned, not an exit, and the folder as a run of the program
// leaves it; a failed run, then a good one in the same process.
#include "support.h"

#include "files.h"
#include "pack.h"

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace zvtest;

namespace {

// The current folder is dir while one lives.
struct InFolder {
    fs::path before = fs::current_path();
    explicit InFolder(const fs::path& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before); }
};

zv::PackStatus packIn(const fs::path& dir, zv::PackRun& run, bool spellOut, std::string& err)
{
    InFolder in(dir);
    int fd = zv::openInput("list");
    EXPECT_GE(fd, 0);
    zv::PackOptions options;
    options.list = "list";
    options.spellOut = spellOut;
    testing::internal::CaptureStderr();
    zv::PackStatus status = zv::pack(run, options, fd);
    err = testing::internal::GetCapturedStderr();
    return status;
}

TEST(PackRun, InOneProcessAsTheProgramRuns)
{
    const std::string list = "Stra\xdf" "e\napple\n" + std::string(41, 'x') + "\nJean-Paul\n";
    TempDir program, failing;
    for (const fs::path& dir : {program.path(), failing.path()})
        writeFile(dir / "list", list);
    Result r = run(zvpack(), {"--spell-out", "list"}, program.path());
    ASSERT_EQ(r.status, 0) << r.err;

    auto state = std::make_unique<zv::PackRun>();
    // A folder in the way of words.5: the run fails, the folder as it was.
    fs::create_directory(failing / "words.5");
    auto before = snapshot(failing.path());
    std::string err;
    EXPECT_EQ(packIn(failing.path(), *state, true, err), zv::PackStatus::failed);
    EXPECT_EQ(err, "Couldn't open \"words.5\"\n");
    EXPECT_EQ(snapshot(failing.path()), before);

    // The same state, once the way is clear, packs as the program does.
    fs::remove(failing / "words.5");
    EXPECT_EQ(packIn(failing.path(), *state, true, err), zv::PackStatus::packed);
    EXPECT_EQ(err, r.err);
    EXPECT_EQ(snapshot(failing.path()), snapshot(program.path()));
}

}  // namespace
