// zvfind: asks a word database what a word game asks, through libzvdb's
// word set (zvdb_words_*).
//
//   zvfind PATTERN [FOLDER]            the entries that fit PATTERN
//   zvfind --letters LETTERS [FOLDER]  anagrams, a ? a blank
//   zvfind --rack LETTERS [FOLDER]     entries made from some of the letters
//   zvfind --is WORD [FOLDER]          status 0 when WORD is an entry
//   zvfind --count [FOLDER]            the entries of each length, then all
//
// FOLDER is the current folder by default, or a database archive (a zip
// of the words.N files). The entries print one a line, as
// zvunpack prints them. Exit status as grep's: 0 found, 1 none, 2 a usage
// error or a file that cannot be read, with a message.
#include "files.h"
#include "options.h"
#include "outstream.h"
#include "signals.h"
#include "zvdb.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int found = 0, none = 1, trouble = 2;

[[noreturn]] void usage()
{
    std::fputs(zv::findText.usage, stderr);
    std::exit(trouble);
}

[[noreturn]] void failWith(const std::string& message)
{
    std::fprintf(stderr, "zvfind: %s\n", message.c_str());
    std::exit(trouble);
}

// The standard output as a text stream, each entry put with its line end,
// written a buffer at a time; a failed write is kept, and ends the run.
struct Output {
    static constexpr std::size_t capacity = 1 << 15;
    int fd = -1;
    unsigned char buf[capacity];
    std::size_t used = 0;
    bool failed = false;

    bool flush()
    {
        if (!failed && used > 0 && zv::writeAll(fd, buf, used) != used)
            failed = true;
        used = 0;
        return !failed;
    }

    void line(const char* text, std::size_t size)
    {
        // An entry's text is at most a few thousand bytes: the buffer
        // holds any.
        if (used + size + 1 > capacity && !flush())
            return;
        std::memcpy(buf + used, text, size);
        buf[used + size] = '\n';
        used += size + 1;
    }
};

int printEntry(void* context, const char* text, size_t size)
{
    auto* out = static_cast<Output*>(context);
    out->line(text, size);
    return !out->failed;
}

// What was wrong with the archive at path, as ": " and the library's
// detail (the set's open gives none).
std::string archiveDetail(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    std::string bytes;
    char block[1 << 15];
    for (std::size_t k; f && (k = std::fread(block, 1, sizeof block, f)) > 0;)
        bytes.append(block, k);
    if (f)
        std::fclose(f);
    const unsigned char* data[ZVDB_MAX_LENGTH];
    std::size_t sizes[ZVDB_MAX_LENGTH];
    const char* detail = "";
    zvdb_zip_read(bytes.data(), bytes.size(), data, sizes, &detail);
    return *detail ? std::string(": ") + detail : std::string();
}

// The set of the database in folder (or archive); ends the run for a folder that is
// not there or a file that cannot be read, naming it.
zvdb_words* openSet(const char* folder)
{
    std::string name = *folder ? folder : ".";
    struct stat st;
    if (::stat(name.c_str(), &st) != 0)
        failWith(name + ": " + std::strerror(errno));
    // A file is a database archive, or not a database at all.
    zvdb_words* words = nullptr;
    zvdb_status status = zvdb_words_open(&words, folder);
    if (status == ZVDB_OK)
        return words;
    if (status == ZVDB_BAD_FILE)
        failWith(name + ": " + zvdb_status_text(status) + archiveDetail(name.c_str()));
    if (status != ZVDB_READ_ERROR)
        failWith(zvdb_status_text(status));
    // The set does not say which file it could not read: the first that
    // cannot be opened, or else read, is the one.
    int e = errno;
    std::string dir = *folder ? std::string(folder) + "/" : std::string();
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        std::string path = dir + "words." + std::to_string(n);
        zvdb_reader* reader = nullptr;
        if (zvdb_reader_open(&reader, path.c_str()) == ZVDB_READ_ERROR && errno != ENOENT)
            failWith(path + ": " + std::strerror(errno));
        zvdb_reader_free(reader);
    }
    failWith(name + ": " + std::strerror(e));
}

// Whether pattern is one a set matches: 1 to 40 squares, each a letter
// (A to Z) or '?'.
bool goodPattern(const char* pattern)
{
    std::size_t n = std::strlen(pattern);
    if (n < 1 || n > ZVDB_MAX_LENGTH)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = pattern[i];
        if (c != '?' && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z'))
            return false;
    }
    return true;
}

enum class Question { pattern, letters, rack, is, count };

}  // namespace

// On Windows the arguments come as UTF-8 from the wide command line
// (wmain, below), so that a word is asked as typed.
static int zvfind(int argc, char** argv)
{
    zv::openStandardStreams();
    zv::ignoreFileSizeSignal();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        zv::printHelp(zv::findText, trouble);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        zv::printVersion(zv::findText, trouble);

    // The question, its argument (none for --count) and the folder.
    Question question = Question::pattern;
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "--letters") == 0)
        question = Question::letters, ++at;
    else if (at < argc && std::strcmp(argv[at], "--rack") == 0)
        question = Question::rack, ++at;
    else if (at < argc && std::strcmp(argv[at], "--is") == 0)
        question = Question::is, ++at;
    else if (at < argc && std::strcmp(argv[at], "--count") == 0)
        question = Question::count, ++at;
    else if (at < argc && std::strcmp(argv[at], "--") == 0)
        ++at;
    else if (at < argc && argv[at][0] == '-' && argv[at][1] != '\0') {
        std::fprintf(stderr, "zvfind: unknown option %s\n", argv[at]);
        usage();
    }
    const char* argument = nullptr;
    if (question != Question::count) {
        if (at == argc)
            usage();
        argument = argv[at++];
    }
    if (argc - at > 1)
        usage();
    const char* folder = at < argc ? argv[at] : "";
    if (question == Question::pattern && !goodPattern(argument))
        failWith(std::string("a pattern is 1 to 40 squares, each a letter (A to Z) or ?: ") + argument);

    zvdb_words* words = openSet(folder);
    static Output out;
    out.fd = zv::textOutput(STDOUT_FILENO);
    std::size_t count = 0;
    switch (question) {
    case Question::pattern:
        count = zvdb_words_match(words, argument, printEntry, &out);
        break;
    case Question::letters:
    case Question::rack: {
        // A '?' is a blank; the set leaves out every other character that
        // is not a letter.
        int blanks = 0;
        for (const char* p = argument; *p; ++p)
            blanks += *p == '?';
        count = zvdb_words_anagrams(words, argument, blanks, question == Question::letters, printEntry, &out);
        break;
    }
    case Question::is:
        count = static_cast<std::size_t>(zvdb_words_contains(words, argument, std::strlen(argument), ZVDB_ANY_CASE));
        break;
    case Question::count:
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
            if (std::size_t k = zvdb_words_count(words, n)) {
                std::string line = std::to_string(n) + " " + std::to_string(k);
                out.line(line.data(), line.size());
            }
        count = zvdb_words_count(words, 0);
        {
            std::string line = "all " + std::to_string(count);
            out.line(line.data(), line.size());
        }
        break;
    }
    zvdb_words_free(words);
    if (!out.flush()) {
        std::fputs("zvfind: error writing standard output\n", stderr);
        return trouble;
    }
    return count ? found : none;
}

#if defined(_WIN32)
// Windows gives main its arguments in the ANSI code page, which has no room
// for most letters and turns a typographic apostrophe into a byte the fold
// drops: zvfind takes the wide ones and reads them as UTF-8, as an entry of
// a list is read.
int wmain(int argc, wchar_t** wargv)
{
    return zvfind(argc, zv::utf8Arguments(argc, wargv));
}
#else
int main(int argc, char** argv)
{
    return zvfind(argc, argv);
}
#endif
