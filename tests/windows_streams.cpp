// The platform's streams in a Windows program, run under Wine with a file
// size limit of 1 KiB, a stand-in for a full disk (under_size_limit.sh):
// - a text stream whose write stops between the CR and the LF of a line
//   end, the rest written again once there is room: the file holds the
//   text with each LF as CR LF, and no byte twice;
// - a file opened again to append, as zvpack opens a database file it
//   closed to make room: the bytes, line feeds among them, go after those
//   it holds, as they are.
// Exits 0 when all holds, and says what does not otherwise.
#include "files.h"
#include "outstream.h"

#include <cstdio>
#include <io.h>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

std::string contents(const char* name)
{
    std::string s;
    if (std::FILE* f = std::fopen(name, "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;)
            s.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    return s;
}

// Writes bytes from at on; how many the system took.
std::size_t writeFrom(int fd, const std::string& bytes, std::size_t at = 0)
{
    return zv::writeAll(fd, reinterpret_cast<const unsigned char*>(bytes.data()) + at, bytes.size() - at);
}

void textCutInsideALineEnd()
{
    // 300 lines of abc: 1500 bytes as CR LF lines. The limit falls after
    // the CR of line 205: 1024 = 204 * 5 + 4.
    std::string text, expected;
    for (int i = 0; i < 300; ++i) {
        text += "abc\n";
        expected += "abc\r\n";
    }
    ::_unlink("text.out");
    unsigned mode = 0;
    int fd = zv::textOutput(zv::createNew("text.out", mode));
    std::size_t taken = writeFrom(fd, text);
    check(taken < text.size(), "a write past the limit fails");
    std::string first = contents("text.out");
    check(first == expected.substr(0, 1024), "the file holds the text up to the limit");
    check(taken == 204 * 4 + 3, "the write takes the text up to the LF of line 205");
    // Room again: the file emptied, and written from its start.
    check(::_chsize(fd, 0) == 0 && ::_lseek(fd, 0, SEEK_SET) == 0, "the file emptied");
    check(writeFrom(fd, text, taken) == text.size() - taken, "the write of the rest after room is made");
    check(first + contents("text.out") == expected, "the two writes make the text");
    check(zv::closeFd(fd), "close");
}

void appendAfterReopening()
{
    ::_unlink("append.out");
    unsigned mode = 0;
    int fd = zv::createNew("append.out", mode);
    check(writeFrom(fd, "ab\ncd\r\n") == 7, "write");
    check(zv::closeFd(fd), "close");
    fd = zv::openAppend("append.out");
    check(writeFrom(fd, "ef\n\x1a") == 4, "write after reopening");
    check(zv::closeFd(fd), "close after appending");
    check(contents("append.out") == "ab\ncd\r\nef\n\x1a", "the bytes appended after those there");
}

}  // namespace

int main()
{
    textCutInsideALineEnd();
    appendAfterReopening();
    return failures == 0 ? 0 : 1;
}
