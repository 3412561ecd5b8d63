// The end of a zvpack run is all or nothing, and its status says which.
// Every new file is synced, then the folder locked; the first rename is
// the commit point. A signal before it ends the run by that signal with
// the folder as it was; a signal after it does not end the run, which puts
// every file in place and ends with status 0. Two runs in one folder put
// their files in place one after the other.
//
// strace stops the run at each moment: it sends a signal as the run
// enters a system call, or holds the call back, and lists the calls made.
#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <thread>

using namespace zvtest;

namespace {

// strace, where it is installed and may trace a program here; "" if not.
std::string strace()
{
    static const std::string found = [] {
        const char* path = std::getenv("PATH");
        std::istringstream dirs(path ? path : "/usr/bin:/bin");
        for (std::string dir; std::getline(dirs, dir, ':');) {
            fs::path p = fs::path(dir) / "strace";
            if (!dir.empty() && fs::exists(p)) {
                TempDir tmp;
                if (run(p.string(), {"-o", "/dev/null", "/bin/true"}, tmp.path()).status == 0)
                    return p.string();
            }
        }
        return std::string();
    }();
    return found;
}

#define ZV_NEED_STRACE()                                              \
    ZV_SKIP_ON_WINDOWS("ptrace, for strace");                         \
    if (std::getenv("ZV_EMULATOR"))                                   \
        GTEST_SKIP() << "strace would trace the emulator's calls";    \
    if (strace().empty()) {                                           \
        GTEST_SKIP() << "strace is not installed, or may not trace";  \
    }

// In the child, before strace starts: a sanitized build's leak check
// cannot run under ptrace, and no core file from a signal whose default
// dumps one.
void underStrace()
{
    std::string asan = "detect_leaks=0";
    if (const char* o = std::getenv("ASAN_OPTIONS"))
        asan = std::string(o) + ":" + asan;
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// Runs zvpack list (or with packArgs) in dir under strace with the given
// options.
Result traced(const std::vector<std::string>& options, const fs::path& dir,
              const std::string& list = "list", const std::vector<std::string>& packArgs = {})
{
    std::vector<std::string> args = {"-o", "/dev/null"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(zvpack());
    args.insert(args.end(), packArgs.begin(), packArgs.end());
    args.push_back(list);
    return runWith(strace(), args, dir, {}, "", underStrace);
}

// Some entries of each length from 1 to 5, the letters from first on.
std::string fiveLengths(char first)
{
    std::string list;
    for (int i = 0; i < 4; ++i)
        for (int n = 1; n <= 5; ++n) {
            for (int k = 0; k < n; ++k)
                list += static_cast<char>(first + (i + k) % 10);
            list += '\n';
        }
    return list;
}

// A folder of tmp's holding list, and old files of the lengths given.
fs::path folderWith(const TempDir& tmp, const std::string& list, std::initializer_list<int> old)
{
    fs::path dir = tmp / "db";
    fs::create_directory(dir);
    writeFile(dir / "list", list);
    writeFile(dir / "notes.txt", "the user's own");
    for (int n : old)
        writeFile(dir / ("words." + std::to_string(n)), "old " + std::to_string(n));
    return dir;
}

std::map<std::string, std::string> withoutTemporaryFiles(std::map<std::string, std::string> files)
{
    std::erase_if(files, [](const auto& f) { return f.first.starts_with("zvpack-"); });
    return files;
}

struct SignalCase {
    const char* name;
    int sig;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

const SignalCase endingSignals[] = {
    {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT}, {"SIGTERM", SIGTERM},
    {"SIGPIPE", SIGPIPE}, {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
    {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU}, {"SIGPOLL", SIGPOLL},
};

// zvpack --zip: the same guarantees for an archive. The folder holds the
// list, an old archive and a file of the user's; the run is all or
// nothing: the old archive, or the new one and no temporary file.
fs::path folderWithArchive(const TempDir& tmp, const std::string& list)
{
    fs::path dir = folderWith(tmp, list, {});
    writeFile(dir / "db.zip", "the old archive");
    return dir;
}

// The folder once a run succeeded: the archive a run in a fresh folder
// writes, where the old one stood.
std::map<std::string, std::string> afterZip(std::map<std::string, std::string> before, const std::string& list)
{
    TempDir good;
    writeFile(good / "list", list);
    Result r = run(zvpack(), {"--zip=db.zip", "list"}, good.path());
    EXPECT_EQ(r.status, 0) << r.err;
    before["db.zip"] = readFile(good / "db.zip");
    return before;
}

// A moment of the end of a run: the system call that the signal comes
// with, and whether the run is committed by then. With an old file under
// every name, each length is one swap; with --zip, the archive is one.
struct Moment {
    const char* name;
    const char* call;
    int when;
    bool committed;
    bool zip = false;
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

const Moment moments[] = {
    {"before_the_commit_point", "flock", 1, false},
    {"at_the_first_rename", "/^rename", 1, true},
    {"at_the_middle_rename", "/^rename", 3, true},
    {"at_the_last_rename", "/^rename", 5, true},
    {"zip_before_the_commit_point", "flock", 1, false, true},
    {"zip_at_the_archive_sync", "fdatasync", 1, false, true},
    {"zip_at_the_swap", "/^rename", 1, true, true},
    {"zip_at_the_folder_sync", "fsync", 1, true, true},
};

class PackCommit : public testing::TestWithParam<std::tuple<SignalCase, Moment>> {};

TEST_P(PackCommit, FolderIsWhollyOldOrWhollyNewAndTheStatusSaysWhich)
{
    ZV_NEED_STRACE();
    const auto& [signal, moment] = GetParam();
    TempDir tmp;
    std::string list = fiveLengths('a');
    fs::path dir = moment.zip ? folderWithArchive(tmp, list) : folderWith(tmp, list, {1, 2, 3, 4, 5});
    std::map<std::string, std::string> before = snapshot(dir);
    Result r = traced({"-e", std::string("inject=") + moment.call + ":signal=" + std::to_string(signal.sig) +
                                 ":when=" + std::to_string(moment.when)},
                      dir, "list", moment.zip ? std::vector<std::string>{"--zip=db.zip"} : std::vector<std::string>{});
    EXPECT_EQ(r.err, "");
    if (moment.committed) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(snapshot(dir), moment.zip ? afterZip(before, list) : afterSuccess(before, list));
    } else {
        EXPECT_EQ(r.status, 128 + signal.sig);
        EXPECT_EQ(snapshot(dir), before);
    }
}

INSTANTIATE_TEST_SUITE_P(SignalsAndMoments, PackCommit,
                         testing::Combine(testing::ValuesIn(endingSignals), testing::ValuesIn(moments)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A failure on the way ends the run with status 1, the folder as it was:
// files already put in place are put back. The folder has old files of
// lengths 2 and 4, so that both swapped files and renamed ones go back.
struct FaultCase {
    const char* name;
    const char* inject;
    const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase faultCases[] = {
    {"a_file_cannot_be_synced", "inject=fdatasync:error=EIO:when=3", "Error writing output file\n"},
    {"the_folder_cannot_be_synced", "inject=fsync:error=EIO", "Error writing output file\n"},
    {"the_last_swap_is_refused", "inject=renameat2:error=EPERM:when=5", "Couldn't open \"words.5\"\n"},
};

class PackCommitFault : public testing::TestWithParam<FaultCase> {};

TEST_P(PackCommitFault, LeavesTheFolderAsItWas)
{
    ZV_NEED_STRACE();
    TempDir tmp;
    fs::path dir = folderWith(tmp, fiveLengths('a'), {2, 4});
    std::map<std::string, std::string> before = snapshot(dir);
    Result r = traced({"-e", GetParam().inject}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, GetParam().message);
    EXPECT_EQ(snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, PackCommitFault, testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The old files cannot be removed once the last swap is made: the new
// database is whole and in place, so the run ends with status 0, and says
// which old files are left and under which names, where they stand.
TEST(PackCommit, OldFilesThatCannotBeRemovedAreNamed)
{
    ZV_NEED_STRACE();
    TempDir tmp, fresh;
    fs::path dir = folderWith(tmp, fiveLengths('a'), {2, 4, 5});
    Result r = traced({"-e", "inject=unlink,unlinkat:error=EIO"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<int, std::string> want = packList(fiveLengths('a'), fresh.path());
    EXPECT_EQ(databaseFiles(dir), want);
    std::istringstream lines(r.err);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "The new files are in place, but old ones could not be removed:");
    std::set<std::string> left;
    for (int n : {2, 4, 5}) {
        ASSERT_TRUE(std::getline(lines, line)) << r.err;
        std::string head = "  the old words." + std::to_string(n) + " is \"";
        ASSERT_TRUE(line.starts_with(head) && line.ends_with("\"")) << line;
        std::string name = line.substr(head.size(), line.size() - head.size() - 1);
        EXPECT_EQ(readFile(dir / name), "old " + std::to_string(n)) << name;
        left.insert(name);
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
    std::set<std::string> temporary;
    for (const auto& [name, content] : snapshot(dir))
        if (name.starts_with("zvpack-"))
            temporary.insert(name);
    EXPECT_EQ(temporary, left) << "no other file is left";
}

// A second fault: the swaps back fail too. The run leaves every file, the
// old ones of the lengths put in place under temporary names, and says
// which lengths are new and where each old file, and each new file not in
// place, stands.
struct SecondFaultCase {
    const char* name;
    std::vector<std::string> options;  // strace's
    std::initializer_list<int> old;
    std::set<int> placed;  // the lengths that are new at the end
};

void PrintTo(const SecondFaultCase& c, std::ostream* os) { *os << c.name; }

const SecondFaultCase secondFaultCases[] = {
    {"the_fourth_swap_and_those_back", {"-e", "inject=renameat2:error=EIO:when=4+"}, {1, 2, 3, 4, 5}, {1, 2, 3}},
    // words.1 and words.3 were renamed to names that stood free, and go
    // back; words.2 was swapped, and cannot.
    {"a_swap_and_a_rename_back", {"-e", "inject=renameat2:error=EIO:when=4+"}, {2, 4}, {2}},
    {"the_folder_sync_and_every_swap_back",
     {"-e", "inject=fsync:error=EIO", "-e", "inject=renameat2:error=EIO:when=6+"}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
};

class PackCommitSecondFault : public testing::TestWithParam<SecondFaultCase> {};

TEST_P(PackCommitSecondFault, LeavesEveryFileAndSaysWhereTheyAre)
{
    ZV_NEED_STRACE();
    const SecondFaultCase& c = GetParam();
    TempDir tmp;
    std::string list = fiveLengths('a');
    fs::path dir = folderWith(tmp, list, c.old);
    std::map<std::string, std::string> before = snapshot(dir);
    std::map<std::string, std::string> made = afterSuccess({}, list);
    Result r = traced(c.options, dir);
    EXPECT_EQ(r.status, 1);

    std::map<std::string, std::string> after = snapshot(dir);
    auto nameOf = [&](const std::string& content) {
        for (const auto& [name, bytes] : after)
            if (name.starts_with("zvpack-") && bytes == content)
                return name;
        return std::string("(none)");
    };
    std::string message = "Couldn't put the new files in place, nor take them back:\n";
    std::map<std::string, std::string> expected = withoutTemporaryFiles(before);
    for (int n = 1; n <= 5; ++n) {
        std::string words = "words." + std::to_string(n), old = "old " + std::to_string(n);
        bool hadOld = before.count(words);
        if (c.placed.count(n)) {
            expected[words] = made.at(words);
            message += "  " + words + (hadOld ? " new; the old one is \"" + nameOf(old) + "\"\n"
                                              : " new; there was no old one\n");
        } else {
            message += "  " + words + " as it was; the new one is \"" + nameOf(made.at(words)) + "\"\n";
        }
    }
    EXPECT_EQ(r.err, message);
    EXPECT_EQ(withoutTemporaryFiles(after), expected);
    EXPECT_EQ(after.size(), expected.size() + 5) << "every file, new and old, is kept";
}

INSTANTIATE_TEST_SUITE_P(Faults, PackCommitSecondFault, testing::ValuesIn(secondFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A kill that cannot be caught, amid the renames, leaves some lengths
// new; their old files and the other lengths' new files stand under
// temporary names. A run with the same list puts the whole database in
// place, and leaves the dead run's files alone: then they may go.
TEST(PackCommit, RunAgainAfterAKillAmidTheRenames)
{
    ZV_NEED_STRACE();
    TempDir tmp;
    std::string list = fiveLengths('a');
    fs::path dir = folderWith(tmp, list, {1, 2, 3, 4, 5});
    std::map<std::string, std::string> before = snapshot(dir);
    Result killed = traced({"-e", "inject=/^rename:signal=SIGKILL:when=3"}, dir);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    std::map<std::string, std::string> left = snapshot(dir);
    EXPECT_EQ(left.size(), before.size() + 5) << "five files under temporary names";
    EXPECT_NE(withoutTemporaryFiles(left), before);

    Result again = run(zvpack(), {"list"}, dir);
    EXPECT_EQ(again.status, 0);
    std::map<std::string, std::string> after = snapshot(dir);
    for (const auto& [name, content] : left) {
        if (name.starts_with("zvpack-")) {
            EXPECT_EQ(after[name], content) << name << " of the dead run";
        }
    }
    EXPECT_EQ(withoutTemporaryFiles(after), afterSuccess(before, list));
}

// The second run waits for the first one's lock; held back 0.2 s before
// each rename, the first would otherwise see the second's files put in
// place between two of its own. Also in a folder the user may write but
// not read (mode 0300), where the lock is a file in it.
class PackCommitTwoRuns : public testing::TestWithParam<bool> {};

TEST_P(PackCommitTwoRuns, PutTheirFilesInPlaceOneAfterTheOther)
{
    ZV_NEED_STRACE();
    bool unreadable = GetParam();
    TempDir tmp, bin;
    std::string first = fiveLengths('a'), second = fiveLengths('k');
    fs::path dir = folderWith(tmp, first, {1, 2, 3, 4, 5});
    writeFile(dir / "second", second);
    std::map<std::string, std::string> before = snapshot(dir);
    std::string firstWords1 = afterSuccess({}, first).at("words.1");
    std::string tracer = strace(), program = zvpack();
    std::function<void()> user = nullptr;
    if (unreadable) {
        giveToPlainUser(tmp.path());
        fs::permissions(dir, fs::perms::owner_write | fs::perms::owner_exec);
        tracer = forPlainUser(bin, tracer);
        program = forPlainUser(bin, program);
        user = asPlainUser;
    }

    int slow = start(tracer, {"-o", "/dev/null", "-e", "inject=/^rename:delay_enter=200000", program, "list"},
                     dir, [&] {
                         underStrace();
                         if (user)
                             user();
                     });
    // The first run is amid its renames once its words.1 is in place.
    for (int tries = 0; tries < 1000 && readFile(dir / "words.1") != firstWords1; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(readFile(dir / "words.1"), firstWords1);
    Result fast = runWith(program, {"second"}, dir, {}, "", user);
    EXPECT_EQ(fast.status, 0);
    EXPECT_EQ(finish(slow), 0);
    if (unreadable)
        fs::permissions(dir, fs::perms::owner_all);  // for the test's own user to list it
    EXPECT_EQ(snapshot(dir), afterSuccess(before, second));
}

INSTANTIATE_TEST_SUITE_P(Folders, PackCommitTwoRuns, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "in_a_folder_that_cannot_be_read" : "in_a_folder");
});

// In a folder the user may write but not read (mode 0300), "." cannot be
// opened: the run locks a file in the folder, syncs the file system that
// file is on, and removes the file. strace's list is on the error stream.
TEST(PackCommit, AFolderThatCannotBeReadIsLockedByAFileAndSynced)
{
    ZV_NEED_STRACE();
    TempDir tmp, bin;
    std::string list = fiveLengths('a');
    fs::path dir = folderWith(tmp, list, {3, 5});
    std::map<std::string, std::string> before = snapshot(dir);
    giveToPlainUser(tmp.path());
    fs::permissions(dir, fs::perms::owner_write | fs::perms::owner_exec);
    Result r = runWith(forPlainUser(bin, strace()),
                       {"-e", "trace=flock,fsync,syncfs,unlink", forPlainUser(bin, zvpack()), "list"}, dir, {}, "",
                       [] {
                           underStrace();
                           asPlainUser();
                       });
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> calls;
    std::istringstream trace(r.err);
    // Not the end of the process, nor a note such as "[ Process PID=...
    // runs in 32 bit mode. ]".
    for (std::string line; std::getline(trace, line);)
        if (!line.starts_with("+++") && !line.starts_with("["))
            calls.push_back(line.substr(0, line.find(')') + 1));
    ASSERT_EQ(calls.size(), 5u) << r.err;
    EXPECT_TRUE(calls[0].starts_with("flock(")) << calls[0];
    std::string fd = calls[0].substr(6, calls[0].find(',') - 6);
    EXPECT_EQ(calls[1], "syncfs(" + fd + ")");
    EXPECT_EQ(calls[2], "unlink(\"zvpack.lock\")");
    EXPECT_TRUE(calls[3].starts_with("unlink(\"zvpack-")) << calls[3];
    EXPECT_TRUE(calls[4].starts_with("unlink(\"zvpack-")) << calls[4];
    fs::permissions(dir, fs::perms::owner_all);  // for the test's own user to list it
    EXPECT_EQ(snapshot(dir), afterSuccess(before, list)) << "the lock file is gone";
}

// Each new file is synced before the folder is locked and the first
// rename made; the folder is synced after the last, and only then are
// the old files removed. Old files of lengths 3 and 5 are swapped out;
// the other lengths, with no old file, are renamed.
TEST(PackCommit, SyncsInOrder)
{
    ZV_NEED_STRACE();
    TempDir tmp;
    fs::path dir = folderWith(tmp, fiveLengths('a'), {3, 5});
    fs::path trace = tmp / "trace";
    std::vector<std::string> args = {"-o", trace.string(), "-e",
                                     "trace=fdatasync,fsync,flock,/^rename,/^unlink", zvpack(), "list"};
    Result r = runWith(strace(), args, dir, {}, "", underStrace);
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> calls;
    std::string lockedFd, syncedFd;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("+++"))
            continue;  // the end of the process
        std::string call = line.substr(0, line.find('('));
        std::string fd = line.substr(call.size() + 1, line.find_first_of(",)") - call.size() - 1);
        if (call.starts_with("rename"))
            call = line.find("RENAME_EXCHANGE") != std::string::npos ? "swap" : "rename";
        else if (call.starts_with("unlink"))
            call = "unlink";
        if (call == "flock")
            lockedFd = fd;
        if (call == "fsync")
            syncedFd = fd;
        calls.push_back(call);
    }
    const std::vector<std::string> expected = {
        "fdatasync", "fdatasync", "fdatasync", "fdatasync", "fdatasync", "flock",
        "swap", "rename",  // words.1
        "swap", "rename",  // words.2
        "swap",            // words.3
        "swap", "rename",  // words.4
        "swap",            // words.5
        "fsync", "unlink", "unlink",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(syncedFd, lockedFd) << "the folder that is locked is synced";
}

// A failure on the way: status 1, the message of a folder's run, and the
// old archive as it was.
const FaultCase archiveFaults[] = {
    {"the_archive_cannot_be_synced", "inject=fdatasync:error=EIO", "Error writing output file\n"},
    {"the_folder_cannot_be_synced", "inject=fsync:error=EIO", "Error writing output file\n"},
    {"the_swap_fails", "inject=/^rename:error=EIO", "Error writing output file\n"},
    {"the_swap_is_refused", "inject=/^rename:error=EPERM", "Couldn't open \"db.zip\"\n"},
    {"the_archive_cannot_be_created", "", "Couldn't open \"db.zip\"\n"},
};

// The number of the open that creates the archive's temporary file, among
// the opens of a run in a folder like dir, under strace as the fault's.
std::string archiveCreation(const std::string& list)
{
    TempDir tmp;
    fs::path dir = folderWithArchive(tmp, list);
    Result r = traced({"-e", "trace=openat", "-o", "opens"}, dir, "list", {"--zip=db.zip"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream opens(readFile(dir / "opens"));
    int n = 0;
    for (std::string line; std::getline(opens, line);)
        if (line.starts_with("openat(") && (++n, line.find(".zip.tmp\", O_WRONLY") != std::string::npos))
            return std::to_string(n);
    ADD_FAILURE() << "no open of the archive's temporary file";
    return "1";
}

class PackZipFault : public testing::TestWithParam<FaultCase> {};

TEST_P(PackZipFault, LeavesTheOldArchive)
{
    ZV_NEED_STRACE();
    TempDir tmp;
    fs::path dir = folderWithArchive(tmp, fiveLengths('a'));
    std::map<std::string, std::string> before = snapshot(dir);
    std::string inject = *GetParam().inject ? GetParam().inject
                                            : "inject=openat:error=ENOSPC:when=" + archiveCreation(fiveLengths('a'));
    Result r = traced({"-e", inject}, dir, "list", {"--zip", "db.zip"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, GetParam().message);
    EXPECT_EQ(snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, PackZipFault, testing::ValuesIn(archiveFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
