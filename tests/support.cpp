// Test support: running the programs, temporary folders, files.
#include "support.h"

#include "fold_reference.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvtest {

namespace {

// The plain name wins whenever it exists; the .exe name is taken only when it alone is there, and
// when neither exists the plain path comes back, for the later exec to fail on. Without ZV_BIN_DIR
// the path given in built is used as it stands.
std::string program(const char* name, const char* built)
{
    const char* dir = std::getenv("ZV_BIN_DIR");
    if (!dir)
        return built;
    fs::path path = fs::path(dir) / name;
    fs::path exe = fs::path(dir) / (std::string(name) + ".exe");
    return (!fs::exists(path) && fs::exists(exe) ? exe : path).string();
}

// Text from a Windows program, whose lines must all end in CR LF, with the
// line ends made LF, so that the tests compare it as text from Linux.
std::string fromWindowsText(const std::string& text, const char* stream)
{
    std::string lines;
    bool reported = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair is dropped; its LF is added on the next turn, where the CR
        // before it keeps it from counting as bare.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        // A bare CR or LF stays in the text, and only the first is reported: "a\r\nb\n" becomes
        // "a\nb\n" with one failure, at byte 4.
        bool bare = text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
        if (bare && !reported)
            ADD_FAILURE() << stream << ": a line end other than CR LF at byte " << i;
        reported = reported || bare;
        lines.push_back(text[i]);
    }
    return lines;
}

}  // namespace

std::string zvpack() { return program("zvpack", ZVPACK_PATH); }
std::string zvunpack() { return program("zvunpack", ZVUNPACK_PATH); }
std::string zvfind() { return program("zvfind", ZVFIND_PATH); }

bool underTest(const std::string& program)
{
    std::string name = fs::path(program).stem().string();
    return name == "zvpack" || name == "zvunpack" || name == "zvfind";
}

bool windowsPrograms()
{
    // Worked out once and kept, so a change of ZV_BIN_DIR after the first call does not alter the
    // answer.
    static const bool windows = zvpack().ends_with(".exe");
    return windows;
}

std::string folderInputMessage(const std::string& name)
{
    if (windowsPrograms())
        return "Couldn't open \"" + name + "\" for input\n";
    return "Error reading \"" + name + "\"\n";
}

namespace {

// The emulator ($ZV_EMULATOR) for program, where it is one of the
// programs under test, or null: whatever else a test runs (a shell,
// strace, unzip) is the host's own.
const char* emulatorFor(const std::string& program)
{
    return underTest(program) ? std::getenv("ZV_EMULATOR") : nullptr;
}

// In the child: the standard streams, the folder, the limits, and default
// actions for the signals the test harness may have changed.
[[noreturn]] void exec(const std::string& program, const std::vector<std::string>& args,
                       const fs::path& dir, Limits limits, const std::function<void()>& setup)
{
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                    SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setup)
        setup();
    // Nothing but the standard streams is open in the program.
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    if (limits.nofile >= 0) {
        // A sanitized build's leak check needs descriptors of its own
        // at exit, which a full table denies it.
        std::string asan = "detect_leaks=0";
        if (const char* o = std::getenv("ASAN_OPTIONS"))
            asan = std::string(o) + ":" + asan;
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        rlimit r{static_cast<rlim_t>(limits.nofile), static_cast<rlim_t>(limits.nofile)};
        setrlimit(RLIMIT_NOFILE, &r);
    }
    if (limits.fsize >= 0) {
        rlimit r{static_cast<rlim_t>(limits.fsize), static_cast<rlim_t>(limits.fsize)};
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // A program that hangs is ended, and shows as killed by SIGALRM.
    alarm(60);
    std::vector<char*> argv;
    const char* emulator = emulatorFor(program);
    if (emulator)
        argv.push_back(const_cast<char*>(emulator));
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (emulator)
        execvp(emulator, argv.data());
    else
        execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

int start(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
          const std::function<void()>& setup)
{
    pid_t pid = fork();
    // The child never returns from exec, so only the parent reaches the return. The child keeps
    // the test's standard streams unless setup replaces them.
    if (pid == 0)
        exec(program, args, dir, {}, setup);
    return pid;
}

int finish(int pid)
{
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A program ended by a signal has no exit status; SIGXFSZ, which is 25 on x86 Linux, gives
    // 153.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

namespace {

Result runOnce(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
               Limits limits, const std::string& stdoutPath, const std::function<void()>& setup)
{
    // Output is collected in files, not pipes: the parent reads only after the program has ended,
    // and a full pipe would block the program before that. A limit on file size therefore holds
    // for these streams too.
    char outName[] = "/tmp/zvtest-out-XXXXXX";
    char errName[] = "/tmp/zvtest-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0)
        ADD_FAILURE() << "mkstemp failed";
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        if (!stdoutPath.empty()) {
            // Opened in the child before chdir, so a relative stdoutPath starts from the test's
            // folder. The temporary output file then stays empty, and so does r.out.
            int fd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0)
                _exit(126);
            dup2(fd, 1);
        } else {
            dup2(outFd, 1);
        }
        dup2(errFd, 2);
        exec(program, args, dir, limits, setup);
    }
    Result r;
    r.status = finish(pid);
    r.out = readFile(outName);
    r.err = readFile(errName);
    close(outFd);
    close(errFd);
    unlink(outName);
    unlink(errName);
    return r;
}

// Wine now and then cannot start a program at all: the address where it
// maps the shared user data is taken already, and it ends with status 1,
// saying so on the error stream when its debug channel "virtual" may
// report errors (.ci/windows lets it). The program never ran.
bool emulatorDidNotStart(const Result& r)
{
    return std::getenv("ZV_EMULATOR") && r.status == 1 &&
           r.err.find("wine: failed to map the shared user data") != std::string::npos;
}

}  // namespace

Result runWith(const std::string& program, const std::vector<std::string>& args,
               const fs::path& dir, Limits limits, const std::string& stdoutPath,
               const std::function<void()>& setup)
{
    Result r = runOnce(program, args, dir, limits, stdoutPath, setup);
    for (int again = 0; again < 5 && emulatorDidNotStart(r); ++again)
        r = runOnce(program, args, dir, limits, stdoutPath, setup);
    if (windowsPrograms() && underTest(program)) {
        r.out = fromWindowsText(r.out, "standard output");
        r.err = fromWindowsText(r.err, "error stream");
    }
    return r;
}

void asPlainUser()
{
    // The groups go first and the user last: once setuid has given up root, the process may no
    // longer change its groups. Carrying on as root would make permission tests meaningless, so a
    // failure ends the child with 125.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(125);
}

void giveToPlainUser(const fs::path& dir)
{
    if (geteuid() != 0)
        return;
    bool given = chown(dir.c_str(), 65534, 65534) == 0;
    // lchown changes a symbolic link itself, not its target, which may lie outside dir. After one
    // failure the remaining entries are left alone.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        given = given && lchown(entry.path().c_str(), 65534, 65534) == 0;
    if (!given)
        ADD_FAILURE() << "chown failed";
}

std::string forPlainUser(const TempDir& bin, const std::string& program)
{
    if (geteuid() != 0)
        return program;
    fs::path copy = bin / fs::path(program).filename().string();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    // mkdtemp makes the folder with mode 0700, which would keep the plain user from reaching the
    // copy; this makes it 0755.
    fs::permissions(bin.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
}

Result runAsPlainUser(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& dir, Limits limits, const std::function<void()>& setup)
{
    // Declared here so that the copied program lasts until runWith has waited for it.
    TempDir bin;
    giveToPlainUser(dir);
    // The caller's setup still has the test's rights, as the change of user comes after it.
    return runWith(forPlainUser(bin, program), args, dir, limits, "", [&] {
        if (setup)
            setup();
        asPlainUser();
    });
}

Result run(const std::string& program, const std::vector<std::string>& args,
           const fs::path& dir, Limits limits, const std::string& stdoutPath)
{
    return runWith(program, args, dir, limits, stdoutPath, nullptr);
}

TempDir::TempDir()
{
    char name[] = "/tmp/zvtest-XXXXXX";
    if (!mkdtemp(name))
        ADD_FAILURE() << "mkdtemp failed";
    path_ = name;
}

namespace {

// Gives the owner every bit on dir and each folder below it, so that the
// owner can list and empty them: a test may leave a folder of mode 0300,
// which no user but root can list.
void openToOwner(const fs::path& dir)
{
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.is_directory(ec) && !e.is_symlink(ec))
            openToOwner(e.path());
}

}  // namespace

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (ec) {
        openToOwner(path_);
        ec.clear();
        fs::remove_all(path_, ec);
    }
    if (ec)
        ADD_FAILURE() << "cannot remove " << path_ << ": " << ec.message();
}

std::string readFile(const fs::path& path)
{
    // A file that cannot be opened gives "", just as an empty one does. Binary mode keeps every
    // byte as it is.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

std::map<int, std::string> databaseFiles(const fs::path& dir)
{
    std::map<int, std::string> files;
    for (int n = 1; n <= 40; ++n) {
        fs::path p = dir / ("words." + std::to_string(n));
        // A missing number gets no key, so an empty file and an absent one remain distinct.
        if (fs::exists(p))
            files[n] = readFile(p);
    }
    return files;
}

std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> held;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // Links are tested first, because is_directory and is_regular_file follow them and would
        // report the target.
        if (e.is_symlink())
            held[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            held[name] = "<folder>";
        else if (e.is_regular_file())
            held[name] = readFile(e.path());
        else
            held[name] = "<other>";
    }
    return held;
}

std::map<int, std::string> packList(const std::string& list, const fs::path& dir, Limits limits)
{
    fs::path work = dir / "pack";
    fs::create_directories(work);
    // The list lies beside the work folder, not in it, so that it does not mix with the files
    // zvpack writes.
    writeFile(dir / "list", list);
    Result r = run(zvpack(), {(dir / "list").string()}, work, limits);
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);)
        EXPECT_EQ(line.rfind("Skipping long entry", 0), 0u) << line;
    return databaseFiles(work);
}

std::map<std::string, std::string> afterSuccess(std::map<std::string, std::string> before,
                                                const std::string& list)
{
    TempDir good;
    // Only the numbers packed from list are replaced: with words.3 and words.5 before and a list
    // that yields words.3 alone, the old words.5 stays.
    for (const auto& [n, content] : packList(list, good.path()))
        before["words." + std::to_string(n)] = content;
    return before;
}

int foldEntry(const std::string& line, std::string& text)
{
    zvref::Folded folded = zvref::fold(line);
    text = folded.text;
    return folded.letters;
}

std::string debianList(const std::string& name)
{
    fs::path source = fs::path("/usr/share/dict") / name;
    if (!fs::exists(source))
        return "";
    TempDir tmp;
    fs::path converted = tmp / "list";
    // With -c, iconv leaves out characters that ISO 8859-1 lacks. The paths stand in single quotes
    // for the shell, so name must not contain one.
    std::string command = "iconv -f UTF-8 -t ISO-8859-1 -c '" + source.string() + "' > '" +
                          converted.string() + "'";
    // A nonzero status alone is not taken as failure, since iconv may return one merely for
    // characters it left out. If it wrote nothing, readFile gives "", which callers treat as a
    // missing list.
    if (std::system(command.c_str()) != 0 && !fs::exists(converted))
        return "";
    return readFile(converted);
}

}  // namespace zvtest
