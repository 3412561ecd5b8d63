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
// of the words.N files). The entries print one a line, as zvunpack prints
// them. Exit status as grep's: 0 found, 1 none, 2 a usage
// error or a file that cannot be read, with a message.
//
// A question reads only the files it needs: a pattern, a word and whole
// anagrams the one length their letters make, a rack the lengths up to its
// size, the counts every file but no index. Like zvpack and zvunpack it
// needs the C library alone (tests/check_needs.sh): no C++ library call.
#include "files.h"
#include "options.h"
#include "outstream.h"
#include "signals.h"
#include "zvdb.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int found = 0, none = 1, trouble = 2;

[[noreturn]] void usage()
{
    std::fputs(zv::findText.usage, stderr);
    std::exit(trouble);
}

[[noreturn]] [[gnu::format(printf, 1, 2)]] void failWith(const char* format, ...)
{
    std::fputs("zvfind: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(trouble);
}

// The standard output as a text stream, each entry put with its line end,
// written a buffer at a time; a failed write is kept, and ends the run.
// One, zeroed before the program starts (no constructor runs).
struct Output {
    static constexpr std::size_t capacity = 1 << 15;
    int fd;
    unsigned char buf[capacity];
    std::size_t used;
    bool failed;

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
} out;

// The decimal digits of n at out (room for 20), terminated; printf's %zu
// is not every C library's (Windows' own has none).
const char* decimal(char (&out)[21], unsigned long long n)
{
    char* p = out + 20;
    *p = '\0';
    do
        *--p = static_cast<char>('0' + n % 10);
    while (n /= 10);
    return p;
}

int printEntry(void* context, const char* text, size_t size)
{
    auto* o = static_cast<Output*>(context);
    o->line(text, size);
    return !o->failed;
}

// The names of a folder's files: the folder, a separator where it needs
// one, and words.N, rewritten in place for each N.
struct Paths {
    const char* folder;  // as given, "." for the current folder
    char* path;
    std::size_t at;

    explicit Paths(const char* given) : folder(*given ? given : ".")
    {
        std::size_t size = std::strlen(given);
        path = static_cast<char*>(std::malloc(size + sizeof "/words.40"));
        if (!path)
            failWith("%s", std::strerror(ENOMEM));
        std::memcpy(path, given, size);
        at = size;
        if (size && given[size - 1] != '/' && given[size - 1] != '\\')
            path[at++] = '/';
    }
    bool isFolder() const
    {
        struct stat st;
        return ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
    }
    const char* of(int n)
    {
        std::snprintf(path + at, sizeof "words.40", "words.%d", n);
        return path;
    }
};

// Whether any words.N is there (an archive, which was read, holds one).
bool anyFile(Paths& paths)
{
    if (!paths.isFolder())
        return true;
    struct stat st;
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
        if (::stat(paths.of(n), &st) == 0)
            return true;
    return false;
}

// What was wrong with the archive at path, read whole once its open has
// failed (the set's open does not say): the library's static line, or "".
const char* archiveDetail(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    unsigned char* bytes = nullptr;
    std::size_t size = 0, capacity = 0;
    for (std::size_t k = 1; f && k > 0; size += k) {
        if (size == capacity) {
            capacity = capacity ? 2 * capacity : 1 << 16;
            auto* more = static_cast<unsigned char*>(std::realloc(bytes, capacity));
            if (!more)
                break;
            bytes = more;
        }
        k = std::fread(bytes + size, 1, capacity - size, f);
    }
    if (f)
        std::fclose(f);
    const unsigned char* data[ZVDB_MAX_LENGTH];
    std::size_t sizes[ZVDB_MAX_LENGTH];
    const char* detail = "";
    zvdb_zip_read(bytes, size, data, sizes, &detail);
    std::free(bytes);
    return detail;
}

// The set of the lengths asked in folder (or a database archive); ends the
// run, naming what it could not read, for a folder that is not there or a
// file that cannot be read.
zvdb_words* openSet(Paths& paths, const char* folder, unsigned long long lengths)
{
    zvdb_words* words = nullptr;
    zvdb_status status = zvdb_words_open_lengths(&words, folder, lengths);
    int e = errno;
    if (status == ZVDB_OK)
        return words;
    if (status == ZVDB_BAD_FILE) {
        const char* detail = archiveDetail(paths.folder);
        failWith("%s: %s%s%s", paths.folder, zvdb_status_text(status), *detail ? ": " : "", detail);
    }
    if (status != ZVDB_READ_ERROR)
        failWith("%s", zvdb_status_text(status));
    // A folder that is not there, or an archive that cannot be read.
    struct stat st;
    if (!paths.isFolder())
        failWith("%s: %s", paths.folder, std::strerror(e));
    // The set does not say which file it could not read: each length is
    // opened alone until one fails. A name the system cannot even look up
    // (a folder that may not be searched) is the folder's fault, not the
    // file's.
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        if (!(lengths & ZVDB_LENGTH_BIT(n)))
            continue;
        zvdb_words* one = nullptr;
        if (zvdb_words_open_lengths(&one, folder, ZVDB_LENGTH_BIT(n)) == ZVDB_OK) {
            zvdb_words_free(one);
            continue;
        }
        int why = errno;
        const char* path = paths.of(n);
        if (::stat(path, &st) != 0)
            failWith("%s: %s", paths.folder, std::strerror(why));
        if (why == EINVAL)
            failWith("%s: not a regular file", path);
        failWith("%s: %s", path, std::strerror(why));
    }
    failWith("%s: %s", paths.folder, std::strerror(e));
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

// The lengths of the entries that can answer: a word's length is the
// number of letters it folds to, and letters with blanks make one length
// (whole anagrams) or any up to their number (a rack).
unsigned long long lengthsOf(Question question, const char* argument, int blanks)
{
    if (question == Question::count)
        return ZVDB_ALL_LENGTHS;
    long long n = question == Question::pattern ? static_cast<long long>(std::strlen(argument))
                                                : zvdb_letters(argument, std::strlen(argument));
    if (question == Question::letters || question == Question::rack)
        n += blanks;
    if (question == Question::rack)
        return n < 1 ? 0 : n >= ZVDB_MAX_LENGTH ? ZVDB_ALL_LENGTHS : ZVDB_LENGTH_BIT(n + 1) - 1;
    return n >= 1 && n <= ZVDB_MAX_LENGTH ? ZVDB_LENGTH_BIT(n) : 0;
}

}  // namespace

// On Windows the arguments come as UTF-8 from the wide command line
// (wmain, below), so that a word is asked as typed.
static int zvfind(int argc, char** argv)
{
    zv::openStandardStreams();
    zv::ignoreFileSizeSignal();
    // --help and --version first are answered whatever follows them.
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0)
        zv::printHelp(zv::findText, trouble);
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0)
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
    const char* argument = "";
    if (question != Question::count) {
        if (at == argc)
            usage();
        argument = argv[at++];
    }
    if (argc - at > 1)
        usage();
    const char* folder = at < argc ? argv[at] : "";
    if (question == Question::pattern && !goodPattern(argument))
        failWith("a pattern is 1 to 40 squares, each a letter (A to Z) or ?: %s", argument);
    // A '?' of letters is a blank; the set leaves out every other character
    // that is not a letter.
    int blanks = 0;
    if (question == Question::letters || question == Question::rack) {
        std::size_t size = std::strlen(argument);
        if (size > ZVDB_MAX_LINE) {
            char digits[21];
            failWith("letters are at most %d bytes, not %s", ZVDB_MAX_LINE, decimal(digits, size));
        }
        for (const char* p = argument; *p; ++p)
            blanks += *p == '?';
    }

    Paths paths(folder);
    zvdb_words* words = openSet(paths, folder, lengthsOf(question, argument, blanks));
    out.fd = zv::textOutput(STDOUT_FILENO);
    std::size_t count = 0;
    switch (question) {
    case Question::pattern:
        count = zvdb_words_match(words, argument, printEntry, &out);
        break;
    case Question::letters:
    case Question::rack:
        count = zvdb_words_anagrams(words, argument, blanks, question == Question::letters, printEntry, &out);
        break;
    case Question::is:
        count = static_cast<std::size_t>(zvdb_words_contains(words, argument, std::strlen(argument), ZVDB_ANY_CASE));
        break;
    case Question::count: {
        if (zvdb_words_count(words, 0) == 0 && !anyFile(paths))
            failWith("%s: no database here", paths.folder);
        char line[48];
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
            if (std::size_t k = zvdb_words_count(words, n)) {
                char digits[21];
                int size = std::snprintf(line, sizeof line, "%d %s", n, decimal(digits, k));
                out.line(line, static_cast<std::size_t>(size));
            }
        count = zvdb_words_count(words, 0);
        char digits[21];
        out.line(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "all %s", decimal(digits, count))));
        break;
    }
    }
    zvdb_words_free(words);
    if (!out.flush())
        failWith("error writing standard output");
    // Nothing found, in a folder without a database at all: not the answer
    // "no entry fits", which it would look like.
    if (count == 0 && !anyFile(paths))
        failWith("%s: no database here", paths.folder);
    std::free(paths.path);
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
