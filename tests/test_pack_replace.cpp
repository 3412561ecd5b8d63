// zvpack's files take the place of the old ones only when a run succeeds.
// Until then they are written under temporary names, zvpack-PID-N.tmp;
// a run that fails or is stopped by a signal removes them and leaves the
// folder as it was. Whatever stands under a name words.N (a link, a FIFO,
// the list being read) is replaced, never opened or followed.
#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iomanip>
#include <regex>
#include <sstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zvtest;

namespace {

// Entries of many lengths, over 120 KB: more than one read block.
std::string mixedList(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        int n = 1 + (i * 7) % 13;
        for (int k = 0; k < n; ++k)
            list += static_cast<char>('a' + (i / (k + 1) + 3 * k) % 26);
        list += i % 50 == 0 ? " Zoe\n" : "\n";
    }
    return list;
}

// Every length of mixedList's entries (1 to 13 letters, and 4 to 16 with
// " Zoe"): a run has made the temporary file of each by its 151st line,
// and makes no other.
constexpr std::size_t mixedLengths = 16;

const std::map<std::string, std::string> oldDatabase = {
    {"words.3", "old three"}, {"words.5", "old five"}, {"words.40", "old forty"},
    {"notes.txt", "the user's own"},
};

void seed(const fs::path& dir, const std::map<std::string, std::string>& files)
{
    for (const auto& [name, content] : files)
        writeFile(dir / name, content);
}

// A folder of tmp's, named db, holding the old database.
fs::path folderWithOldDatabase(const TempDir& tmp)
{
    fs::path dir = tmp / "db";
    fs::create_directory(dir);
    seed(dir, oldDatabase);
    return dir;
}

// A zvpack run whose list comes through a pipe that the test feeds.
class StalledRun {
public:
    explicit StalledRun(const fs::path& dir, const std::function<void()>& setup = nullptr)
        : dir_(dir)
    {
        signal(SIGPIPE, SIG_IGN);  // for writes to the pipe of a run that has ended
        int p[2];
        if (pipe(p) != 0)
            ADD_FAILURE() << "pipe failed";
        errPath_ = (dir.parent_path() / (dir.filename().string() + ".err")).string();
        std::string errPath = errPath_;
        pid_ = start(zvpack(), {"/dev/stdin"}, dir, [p, errPath, setup] {
            dup2(p[0], 0);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            dup2(err, 2);
            if (setup)
                setup();
        });
        close(p[0]);
        feed_ = p[1];
    }
    ~StalledRun()
    {
        if (feed_ >= 0)
            close(feed_);
        if (pid_ > 0)
            finish(pid_);
        unlink(errPath_.c_str());
    }

    int pid() const { return pid_; }

    void feed(const std::string& bytes)
    {
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t k = write(feed_, bytes.data() + done, bytes.size() - done);
            if (k <= 0)
                return;
            done += static_cast<std::size_t>(k);
        }
    }

    // Waits until the temporary files of count lengths are there; fails
    // the test if a words.N is created or changed meanwhile.
    void awaitTemporaryFiles(std::size_t count, const std::map<std::string, std::string>& before)
    {
        const std::regex temporary("zvpack-" + std::to_string(pid_) + "-([0-9]+)\\.tmp");
        for (int tries = 0; tries < 2000; ++tries) {
            std::size_t seen = 0;
            for (const auto& [name, content] : snapshot(dir_)) {
                if (std::regex_match(name, temporary))
                    ++seen;
                else if (!before.count(name) || before.at(name) != content)
                    ADD_FAILURE() << name << " was written while the run was under way";
            }
            if (seen >= count)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no temporary files appeared";
    }

    // Closes the list and waits for the run: its status, or 128 + signal.
    int end()
    {
        close(feed_);
        feed_ = -1;
        int status = finish(pid_);
        pid_ = -1;
        return status;
    }

    std::string err() const { return readFile(errPath_); }

private:
    fs::path dir_;
    std::string errPath_;
    int pid_ = -1;
    int feed_ = -1;
};

struct SignalCase {
    const char* name;
    int sig;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// Every signal that can be caught and whose default ends a program.
const SignalCase signalCases[] = {
    {"interrupt", SIGINT},   {"terminate", SIGTERM},         {"hang_up", SIGHUP},
    {"quit", SIGQUIT},       {"broken_pipe", SIGPIPE},       {"user_1", SIGUSR1},
    {"user_2", SIGUSR2},     {"alarm", SIGALRM},             {"virtual_alarm", SIGVTALRM},
    {"profiling", SIGPROF},  {"cpu_time_limit", SIGXCPU},    {"poll", SIGPOLL},
};

class PackSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(PackSignal, EndsByTheSignalAndLeavesTheFolderAsItWas)
{
    ZV_SKIP_ON_WINDOWS("signals sent by kill(2) to a program");
    TempDir tmp;
    fs::path dir = folderWithOldDatabase(tmp);
    std::map<std::string, std::string> before = snapshot(dir);
    // No core file from a signal whose default dumps one.
    StalledRun run(dir, [] {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    run.feed(mixedList(20000));
    run.awaitTemporaryFiles(mixedLengths, before);
    kill(run.pid(), GetParam().sig);
    EXPECT_EQ(run.end(), 128 + GetParam().sig);
    EXPECT_EQ(run.err(), "");
    EXPECT_EQ(snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, PackSignal, testing::ValuesIn(signalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackSignals, SignalIgnoredAtTheStartStaysIgnored)
{
    ZV_SKIP_ON_WINDOWS("signals sent by kill(2) to a program");
    TempDir tmp;
    fs::path dir = folderWithOldDatabase(tmp);
    std::map<std::string, std::string> before = snapshot(dir);
    std::string list = mixedList(20000);
    StalledRun run(dir, [] { signal(SIGHUP, SIG_IGN); });
    run.feed(list.substr(0, list.size() / 2));
    run.awaitTemporaryFiles(mixedLengths, before);
    kill(run.pid(), SIGHUP);
    run.feed(list.substr(list.size() / 2));
    EXPECT_EQ(run.end(), 0);
    EXPECT_EQ(snapshot(dir), afterSuccess(before, list));
}

// A message into a pipe that nobody reads (`zvpack list 2>&1 | head -1`)
// ends the run by SIGPIPE, with the temporary files removed first.
TEST(PackSignals, BrokenPipeOnTheMessages)
{
    ZV_SKIP_ON_WINDOWS("SIGPIPE, the signal of a write to a pipe nobody reads");
    TempDir dir;
    std::string list = mixedList(20000) + std::string(50, 'x') + "\n" + mixedList(100);
    writeFile(dir / "list", list);
    seed(dir.path(), oldDatabase);
    std::map<std::string, std::string> before = snapshot(dir.path());
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    Result r = runWith(zvpack(), {"list"}, dir.path(), {}, "", [p] { dup2(p[1], 2); });
    close(p[1]);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The folder is removed while the run is under way: the files cannot be
// put in place at the end, and the run says so.
TEST(PackFaults, FolderRemovedBeforeTheFilesArePutInPlace)
{
    ZV_SKIP_ON_WINDOWS("a way to remove a folder whose files a program holds open");
    TempDir tmp;
    fs::path dir = tmp / "db";
    fs::create_directory(dir);
    std::string list = mixedList(20000);
    // Every file the run makes is there before the folder goes.
    ASSERT_EQ(afterSuccess({}, list).size(), mixedLengths);
    StalledRun run(dir);
    run.feed(list.substr(0, list.size() / 2));
    run.awaitTemporaryFiles(mixedLengths, {});
    fs::remove_all(dir);
    run.feed(list.substr(list.size() / 2));
    EXPECT_EQ(run.end(), 1);
    EXPECT_EQ(run.err(), "Error writing output file\n");
}

// A folder made under a database file's name while the run is under way
// is found as the files are put in place: those put in place before it
// are taken back, and the folder is as it was.
TEST(PackFaults, FolderMadeUnderADatabaseFileNameDuringTheRun)
{
    ZV_SKIP_ON_WINDOWS("a list that stalls in a pipe");
    TempDir tmp;
    fs::path dir = folderWithOldDatabase(tmp);
    std::string list = mixedList(20000);
    std::map<std::string, std::string> before = snapshot(dir);
    StalledRun run(dir);
    run.feed(list.substr(0, list.size() / 2));
    run.awaitTemporaryFiles(mixedLengths, before);
    fs::create_directory(dir / "words.7");
    before["words.7"] = "<folder>";
    run.feed(list.substr(list.size() / 2));
    EXPECT_EQ(run.end(), 1);
    EXPECT_EQ(run.err(), "Couldn't open \"words.7\"\n");
    EXPECT_EQ(snapshot(dir), before);
}

// The temporary files of another run (one under way, or one killed) are
// never touched: a run removes and replaces only files of its own.
TEST(PackSignals, TemporaryFilesOfAnotherRunAreLeftAlone)
{
    ZV_SKIP_ON_WINDOWS("a list that stalls in a pipe");
    TempDir tmp;
    fs::path dir = folderWithOldDatabase(tmp);
    seed(dir, {{"zvpack-1-5.tmp", "of a killed run"}, {"zvpack-1-7-1.tmp", "of a killed run"}});
    std::string stalledList = mixedList(20000);
    std::map<std::string, std::string> before = snapshot(dir);
    StalledRun stalled(dir);
    stalled.feed(stalledList.substr(0, stalledList.size() / 2));
    stalled.awaitTemporaryFiles(mixedLengths, before);
    // The stalled run may still be making files and writing what it was
    // fed: its files are told by name and left out here; they are checked
    // when it ends.
    const std::string stalledPrefix = "zvpack-" + std::to_string(stalled.pid()) + "-";
    auto names = [&](std::map<std::string, std::string> files) {
        std::erase_if(files, [&](const auto& file) { return file.first.starts_with(stalledPrefix); });
        return files;
    };
    std::map<std::string, std::string> during = names(snapshot(dir));

    std::string list = "abc\nhello\nab\nabcdefg\n";
    writeFile(tmp / "list", list);
    Result r = run(zvpack(), {(tmp / "list").string()}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(names(snapshot(dir)), afterSuccess(during, list));

    stalled.feed(stalledList.substr(stalledList.size() / 2));
    EXPECT_EQ(stalled.end(), 0);
    EXPECT_EQ(snapshot(dir), afterSuccess(afterSuccess(before, list), stalledList));
}

// A folder cannot be replaced by a file: the run ends, and what was
// written for the entries before it is removed again.
TEST(PackFaults, FolderNamedAsADatabaseFile)
{
    TempDir dir;
    writeFile(dir / "list", "abc\nhello\nab\n");
    seed(dir.path(), oldDatabase);
    fs::remove(dir / "words.5");
    fs::create_directories(dir / "words.5" / "inside");
    std::map<std::string, std::string> before = snapshot(dir.path());
    Result r = run(zvpack(), {"list"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open \"words.5\"\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// In a sticky folder (as /tmp is) only its owner may replace a file of
// another user's: that words.N cannot be replaced, and the files put in
// place before it are taken back.
TEST(PackFaults, FileOfAnotherUserInAStickyFolder)
{
    ZV_SKIP_ON_WINDOWS("sticky folders and users to run a program as");
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run zvpack as another user";
    TempDir dir, bin;
    // Lengths 3 (over an old file) and 4 (a new name) come before 5: they
    // are put in place, then taken back.
    writeFile(dir / "list", "hello\nworld\nabc\nabcd\n");
    writeFile(dir / "words.5", "root's own");
    writeFile(dir / "words.3", "the other user's own");
    if (chown((dir / "words.3").c_str(), 65534, 65534) != 0)
        FAIL() << "chown failed";
    fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
    std::map<std::string, std::string> before = snapshot(dir.path());
    Result r = runWith(forPlainUser(bin, zvpack()), {"list"}, dir.path(), {}, "", asPlainUser);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open \"words.5\"\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The temporary files are the run's own to write, reopen and sync whatever
// the umask, and get in the end the mode a new file gets under it. A low
// limit on open files makes the run reopen them; the user is not root,
// for whom no permission bit counts.
struct UmaskCase {
    mode_t umask;
    long nofile;
};

void PrintTo(const UmaskCase& c, std::ostream* os) { *os << std::oct << c.umask << " " << std::dec << c.nofile; }

const UmaskCase umaskCases[] = {{0477, -1}, {0277, 8}, {0277, -1}, {0077, 8}, {0022, 8}, {0, -1}};

class PackUmask : public testing::TestWithParam<UmaskCase> {};

TEST_P(PackUmask, AnyUmaskWritesTheFilesWithTheModeItGives)
{
    ZV_SKIP_ON_WINDOWS("umask, a mask on the modes of new files");
    const UmaskCase& c = GetParam();
    // Each length's second entry waits in its writer until the end, which
    // opens its file again.
    std::string list;
    for (char c : {'a', 'b'})
        for (int n = 1; n <= 12; ++n)
            list += std::string(static_cast<std::size_t>(n), static_cast<char>(c + n)) + "\n";
    TempDir full, dir;
    std::map<int, std::string> expected = packList(list, full.path());
    writeFile(dir / "list", list);
    writeFile(dir / "words.3", "old three");
    Result r = runAsPlainUser(zvpack(), {"list"}, dir.path(), {.nofile = c.nofile}, [&] { umask(c.umask); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const auto& [n, bytes] : expected) {
        fs::path file = dir / ("words." + std::to_string(n));
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~c.umask) << "words." << n;
        // A mode without the owner's read bit (umask 0477) denies the
        // test's own user the bytes, as it denies any user but root: the
        // owner gives it back to read them.
        fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
    }
    EXPECT_EQ(databaseFiles(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, PackUmask, testing::ValuesIn(umaskCases), [](const auto& info) {
    std::ostringstream name;
    name << "umask_" << std::oct << std::setw(4) << std::setfill('0') << info.param.umask;
    if (info.param.nofile >= 0)
        name << "_nofile_" << std::dec << info.param.nofile;
    return name.str();
});

// What stands under a database file's name, and the list zvpack is given.
struct NameCase {
    const char* name;
    std::function<void(const fs::path& dir, const std::string& list)> make;
    const char* argument;
    const char* lacksOnWindows = nullptr;  // what the case needs that Windows lacks
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase nameCases[] = {
    {"list_is_a_database_file",
     [](const fs::path& dir, const std::string& list) { writeFile(dir / "words.5", list); }, "words.5"},
    {"list_has_a_hard_link_named_as_a_database_file",
     [](const fs::path& dir, const std::string& list) {
         writeFile(dir / "list", list);
         fs::create_hard_link(dir / "list", dir / "words.5");
     },
     "list"},
    {"list_through_a_link_between_two_database_names",
     [](const fs::path& dir, const std::string& list) {
         writeFile(dir / "words.5", list);
         fs::create_symlink("words.5", dir / "words.7");
     },
     "words.7"},
    {"fifo_named_as_a_database_file",
     [](const fs::path& dir, const std::string& list) {
         writeFile(dir / "list", list);
         mkfifo((dir / "words.5").c_str(), 0666);
     },
     "list", "FIFOs"},
};

class PackNames : public testing::TestWithParam<NameCase> {};

TEST_P(PackNames, AreReplacedByTheDatabaseOfTheWholeList)
{
    if (GetParam().lacksOnWindows) {
        ZV_SKIP_ON_WINDOWS(GetParam().lacksOnWindows);
    }
    TempDir dir;
    std::string list = mixedList(20000);
    GetParam().make(dir.path(), list);
    std::map<std::string, std::string> before = snapshot(dir.path());
    Result r = run(zvpack(), {GetParam().argument}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> expected = afterSuccess({}, list);
    // A list under a name no database file takes stays as it was.
    if (before.count("list"))
        expected["list"] = list;
    EXPECT_EQ(snapshot(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, PackNames, testing::ValuesIn(nameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackNames, LinksAreReplacedAndWhatTheyPointToIsNotWritten)
{
    TempDir dir, elsewhere;
    std::string list = "abc\nhello\nab\n";
    writeFile(dir / "list", list);
    writeFile(elsewhere / "precious", "precious bytes");
    fs::create_symlink(elsewhere / "precious", dir / "words.5");
    fs::create_symlink(elsewhere / "nothing", dir / "words.3");
    Result r = run(zvpack(), {"list"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(snapshot(dir.path()), afterSuccess({{"list", list}}, list));
    EXPECT_EQ(snapshot(elsewhere.path()), (std::map<std::string, std::string>{{"precious", "precious bytes"}}));
}

struct ClosedCase {
    const char* name;
    std::vector<int> closed;  // standard streams closed when zvpack starts
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

const ClosedCase closedCases[] = {
    {"error", {2}},
    {"output_and_error", {1, 2}},
    {"input_output_and_error", {0, 1, 2}},
};

class PackClosedStreams : public testing::TestWithParam<ClosedCase> {};

// No database file takes the place of a closed stream, so the message of
// a long entry goes nowhere and the database is whole.
TEST_P(PackClosedStreams, DatabaseIsWholeAndNothingElseIsWritten)
{
    ZV_SKIP_ON_WINDOWS("start with closed standard streams: Wine does not start a program so");
    TempDir dir;
    std::string list = mixedList(3000) + std::string(45, 'y') + "\n" + mixedList(300);
    writeFile(dir / "list", list);
    std::vector<int> closed = GetParam().closed;
    Result r = runWith(zvpack(), {"list"}, dir.path(), {}, "", [closed] {
        for (int fd : closed)
            close(fd);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(snapshot(dir.path()), afterSuccess({{"list", list}}, list));
}

INSTANTIATE_TEST_SUITE_P(Streams, PackClosedStreams, testing::ValuesIn(closedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no null device to open on a closed standard stream, the run goes
// on all the same, and its messages reach the error stream, which is open.
TEST(PackClosedStreams, WithoutANullDeviceTheMessagesStillReachTheErrorStream)
{
    ZV_SKIP_ON_WINDOWS("start with closed standard streams: Wine does not start a program so");
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to hide /dev/null in a mount namespace of the run's own";
    TempDir dir;
    std::string longEntry(45, 'y');
    std::string list = mixedList(300) + longEntry + "\n" + mixedList(30);
    writeFile(dir / "list", list);
    for (const std::vector<int>& closed : {std::vector<int>{0}, {1}, {0, 1}}) {
        SCOPED_TRACE("closed: " + std::to_string(closed.front()) + (closed.size() > 1 ? " and 1" : ""));
        // /dev/null is gone for the run alone, under an empty /dev.
        auto setup = [closed] {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("none", "/dev", "tmpfs", 0, nullptr) != 0)
                _exit(125);
            for (int fd : closed)
                close(fd);
        };
        Result r = runWith(zvpack(), {"list"}, dir.path(), {}, "", setup);
        if (r.status == 125)
            GTEST_SKIP() << "no mount namespace here";
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "Skipping long entry '" + longEntry + "'\n");
        EXPECT_EQ(snapshot(dir.path()), afterSuccess({{"list", list}}, list));
        r = runWith(zvpack(), {"missing"}, dir.path(), {}, "", setup);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Couldn't open \"missing\" for input\n");
    }
}

}  // namespace
