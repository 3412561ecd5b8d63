// Test support: run the programs the way a user does, in a folder of their
// own, under real limits, and look at the files and streams they leave.
#ifndef ZV_TEST_SUPPORT_H
#define ZV_TEST_SUPPORT_H

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zvtest {

namespace fs = std::filesystem;

// The programs under test: the built ones, or those in $ZV_BIN_DIR
// (zvpack or zvpack.exe, and so on), run through $ZV_EMULATOR when it is
// set (wine64 for Windows programs, qemu-aarch64 for arm64 ones); the
// other programs a test runs are run as they are.
std::string zvpack();
std::string zvunpack();
std::string zvfind();

// The program is one of those under test (by its name: a copy of one
// elsewhere too): only those run through $ZV_EMULATOR and have their text
// checked as Windows text; a system tool a test starts beside them (unzip,
// sh, python3, strace) runs as it is.
bool underTest(const std::string& program);

// The programs under test are Windows programs. Their standard output and
// error stream must end every line in CR LF; run() hands them over with
// LF line ends.
bool windowsPrograms();

// Leaves the running test out when the programs under test are Windows
// programs, for what it needs that Windows lacks.
#define ZV_SKIP_ON_WINDOWS(lacks)        \
    if (zvtest::windowsPrograms())      \
    GTEST_SKIP() << "Windows has no " << lacks

// The message for a folder given where an input file belongs: Linux opens
// it and fails to read it; Windows opens no folder as a file.
std::string folderInputMessage(const std::string& name);

struct Limits {
    long nofile = -1;  // RLIMIT_NOFILE, when not -1
    long fsize = -1;   // RLIMIT_FSIZE, when not -1
};

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;  // standard output (empty when sent to a file)
    std::string err;  // the error stream
};

// Runs program with args in dir, standard input from /dev/null; standard
// output goes to stdoutPath when it is given. Every signal has its default
// action in the program, and it is killed after a minute.
Result run(const std::string& program, const std::vector<std::string>& args,
           const fs::path& dir, Limits limits = {}, const std::string& stdoutPath = "");

// As run, with setup called in the child once the standard streams are
// in place and before every other descriptor is closed, so that it can put
// its own on 0, 1 or 2, or close them.
Result runWith(const std::string& program, const std::vector<std::string>& args,
               const fs::path& dir, Limits limits, const std::string& stdoutPath,
               const std::function<void()>& setup);

// Starts program as run does, without waiting for it.
int start(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
          const std::function<void()>& setup);

// Waits for the process pid: its exit status, or 128 + the signal.
int finish(int pid);

// What a folder holds: each name with the bytes of a file, "<folder>" for
// a folder, "-> TARGET" for a symbolic link, "<other>" for anything else.
std::map<std::string, std::string> snapshot(const fs::path& dir);

// A fresh folder, removed with everything in it at the end of its scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// In runWith's setup: the program runs as the user nobody (65534) where
// the test runs as root, so that permission bits hold for it as for any
// user; as the test's own user otherwise.
void asPlainUser();

// Where the test runs as root: gives dir and everything in it to the user
// asPlainUser runs as.
void giveToPlainUser(const fs::path& dir);

// A copy of program in bin that the user asPlainUser runs as may run,
// wherever the build is (program itself when the test is not root's).
std::string forPlainUser(const TempDir& bin, const std::string& program);

// As runWith, the program run as asPlainUser makes it, with dir and its
// files given to that user (giveToPlainUser), and the program copied where
// it may run it (forPlainUser); setup (which may be null) runs first.
Result runAsPlainUser(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& dir, Limits limits, const std::function<void()>& setup);

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& bytes);

// A string of the given byte values.
std::string bytes(std::initializer_list<int> values);

// Every words.N in dir, by N.
std::map<int, std::string> databaseFiles(const fs::path& dir);

// Packs list in a fresh folder of dir's and returns the files it wrote;
// fails the test when zvpack reports anything but long entries.
std::map<int, std::string> packList(const std::string& list, const fs::path& dir,
                                    Limits limits = {});

// A folder after a successful run: what it held before, with the files
// zvpack packs from list in place of the old ones.
std::map<std::string, std::string> afterSuccess(std::map<std::string, std::string> before,
                                                const std::string& list);

// An independent statement of what the round trip keeps of a line of
// ISO 8859-1: accents taken off, other characters dropped, modifiers
// after the last letter gone (zvref::fold, fold_reference.h, which the
// fuzz targets use too). Returns the number of letters, and the entry as
// it reads back in text.
int foldEntry(const std::string& line, std::string& text);

// A Debian word list converted to ISO 8859-1, or "" when it is missing.
std::string debianList(const std::string& name);

}  // namespace zvtest

#endif
