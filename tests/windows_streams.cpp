// The platform's streams in a Windows program, run under Wine with a file
// size limit of 1 KiB, a stand-in for a full disk (under_size_limit.sh):
// - a text stream whose write stops between the CR and the LF of a line
//   end, flushed again once there is room: the file holds the text with
//   each LF as CR LF, and no byte twice;
// - a file opened again to append, as zvpack opens a database file it
//   closed to make room: the bytes, line feeds among them, go after those
//   it holds, as they are.
// Exits 0 when all holds, and says what does not otherwise.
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

template <std::size_t Size>
void putAll(zv::OutStream<Size>& s, const std::string& bytes)
{
    for (char c : bytes)
        check(zv::put(s, static_cast<unsigned char>(c)), "put");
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
    zv::OutStream<4096> s;
    ::_unlink("text.out");
    unsigned mode = 0;
    s.fd = zv::textOutput(zv::createNew("text.out", mode));
    putAll(s, text);
    check(!zv::flush(s), "a write past the limit fails");
    std::string first = contents("text.out");
    check(first == expected.substr(0, 1024), "the file holds the text up to the limit");
    check(s.used == text.size() - (204 * 4 + 3), "the stream keeps the text from the LF of line 205");
    // Room again: the file emptied, and written from its start.
    check(::_chsize(s.fd, 0) == 0 && ::_lseek(s.fd, 0, SEEK_SET) == 0, "the file emptied");
    check(zv::flush(s), "the flush after room is made");
    check(first + contents("text.out") == expected, "the two writes make the text");
    check(zv::close(s), "close");
}

void appendAfterReopening()
{
    zv::OutStream<64> s;
    ::_unlink("append.out");
    unsigned mode = 0;
    s.fd = zv::createNew("append.out", mode);
    putAll(s, "ab\ncd\r\n");
    check(zv::close(s), "close");
    s.fd = zv::openAppend("append.out");
    putAll(s, "ef\n\x1a");
    check(zv::close(s), "close after appending");
    check(contents("append.out") == "ab\ncd\r\nef\n\x1a", "the bytes appended after those there");
}

}  // namespace

int main()
{
    textCutInsideALineEnd();
    appendAfterReopening();
    return failures == 0 ? 0 : 1;
}
