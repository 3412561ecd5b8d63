// The builder's per-length states, the ring of open database files, and
// the end of a run.
#include "lengthstate.h"

#include <cstdio>
#include <cstdlib>

namespace zv {

std::array<EncodeState, maxWordLength> encodeStateCache;
EncodeState* encodeStateCacheHead;

namespace {

// The stream of each length lives here; a state points at its own while
// the file is open.
std::array<DatabaseStream, maxWordLength> streams;

// Closes the least recently used file. Its frame and pending count stay.
void evict()
{
    EncodeState* victim = encodeStateCacheHead->prev;
    if (victim == encodeStateCacheHead)
        encodeStateCacheHead = nullptr;
    else
        unlink(victim);
    DatabaseStream* fp = victim->fp;
    victim->next = victim->prev = nullptr;
    victim->fp = nullptr;
    if (!close(*fp))
        writeFailed();
}

}  // namespace

void openall()
{
    for (EncodeState& s : encodeStateCache)
        s = EncodeState{nullptr, nullptr, nullptr, false, {}, 0};
    encodeStateCacheHead = nullptr;
}

EncodeState* openState(EncodeState* s, int len)
{
    FileName name = fileName(len);
    bool append = s->created;
    s->created = true;
    int fd;
    while ((fd = openOutput(name.data(), append)) < 0) {
        if (!encodeStateCacheHead)
            fail("Couldn't open \"%s\"\n", name.data());
        evict();
    }
    DatabaseStream* fp = &streams[len - 1];
    fp->fd = fd;
    fp->used = 0;
    s->fp = fp;
    insertAtHead(s);
    return s;
}

void writeFailed()
{
    fail("Error writing output file\n");
}

void closeall()
{
    for (int len = 1; len <= maxWordLength; ++len) {
        EncodeState& s = encodeStateCache[len - 1];
        int offset = closingOffset(s.offset, len);
        if (s.created && offset >= 0) {
            EncodeState* esp = encache(len);
            output(esp->fp, static_cast<char>(esp->frame[0]), offset);
            esp->offset = 0;
        }
    }
    while (encodeStateCacheHead)
        evict();
}

void fail(const char* message, const char* name)
{
    std::fprintf(stderr, message, name);
    // What was handed over so far reaches the files, as it would if the
    // streams were closed at exit; further failures change nothing now.
    for (EncodeState& s : encodeStateCache)
        if (s.fp)
            flush(*s.fp);
    std::exit(EXIT_FAILURE);
}

}  // namespace zv
