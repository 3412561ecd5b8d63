// The builder's per-length states, the ring of open database files, the
// temporary files they are written to, and the end of a run.
#include "lengthstate.h"

#include "commit.h"
#include "files.h"
#include "outstream.h"
#include "signals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace zv {

std::array<EncodeState, maxWordLength> encodeStateCache;
std::array<zvdb_writer*, maxWordLength> encodeWriters;
EncodeState* encodeStateCacheHead;
std::uint64_t encodeStateUses;

namespace {

// The stream of each length lives here; a state points at its own while
// the file is open.
std::array<DatabaseFile, maxWordLength> streams;

// The temporary file of each length, by name, and whether it exists. A
// signal handler reads both: a name changes, and a file is created or
// renamed, only while the ending signals are held back.
using TemporaryName = std::array<char, 64>;
std::array<TemporaryName, maxWordLength> temporaryNames;
volatile std::sig_atomic_t temporaryExists[maxWordLength];

void nameTemporary(int len, int attempt)
{
    TemporaryName& name = temporaryNames[len - 1];
    if (attempt == 0)
        std::snprintf(name.data(), name.size(), "zvpack-%d-%d.tmp", processId(), len);
    else
        std::snprintf(name.data(), name.size(), "zvpack-%d-%d-%d.tmp", processId(), len, attempt);
}

// Creates the temporary file of len. A name already taken (left by a run
// that was killed, of a process with the same id) is passed over for
// another. Returns the descriptor, or -1.
int createTemporary(int len)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        nameTemporary(len, attempt);
        int fd = createNew(temporaryNames[len - 1].data());
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Relinks the ring in order of use, the most recent at the head.
void orderByUse()
{
    std::array<EncodeState*, maxWordLength> byUse;
    std::size_t k = 0;
    EncodeState* s = encodeStateCacheHead;
    do {
        // Insertion: the ring is mostly in order already.
        std::size_t i = k++;
        for (; i > 0 && byUse[i - 1]->lastUse < s->lastUse; --i)
            byUse[i] = byUse[i - 1];
        byUse[i] = s;
        s = s->next;
    } while (s != encodeStateCacheHead);
    for (std::size_t i = 0; i < k; ++i) {
        byUse[i]->next = byUse[(i + 1) % k];
        byUse[i]->prev = byUse[(i + k - 1) % k];
    }
    encodeStateCacheHead = byUse[0];
}

// Closes the least recently used file. Its frame and pending count stay.
void evict()
{
    orderByUse();
    EncodeState* victim = encodeStateCacheHead->prev;
    if (victim == encodeStateCacheHead)
        encodeStateCacheHead = nullptr;
    else
        unlinkFromRing(victim);
    DatabaseFile* fp = victim->fp;
    victim->next = victim->prev = nullptr;
    victim->fp = nullptr;
    bool closed = closeFd(fp->fd);
    fp->fd = -1;
    if (!closed)
        writeFailed();
}

// Opens the file of len, closing the least recently used files while the
// system refuses.
int openFile(EncodeState* s, int len)
{
    int fd;
    while ((fd = s->created ? openAppend(temporaryNames[len - 1].data()) : createTemporary(len)) < 0) {
        if (!encodeStateCacheHead)
            fail("Couldn't open \"%s\"\n", fileName(len).data());
        evict();
    }
    return fd;
}

}  // namespace

void openall()
{
    for (int len = 1; len <= maxWordLength; ++len) {
        zvdb_writer*& w = encodeWriters[len - 1];
        zvdb_writer_free(w);
        if (zvdb_writer_new(&w, len) != ZVDB_OK)
            fail("%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
        encodeStateCache[len - 1] = EncodeState{nullptr, nullptr, nullptr, false, w, 0};
    }
    encodeStateCacheHead = nullptr;
    encodeStateUses = 0;
}

EncodeState* openState(EncodeState* s, int len)
{
    DatabaseFile* fp = &streams[len - 1];
    if (s->created) {
        fp->fd = openFile(s, len);
    } else {
        // A folder in the way can never be replaced: say so now, as an
        // open of words.N would.
        FileName name = fileName(len);
        if (isFolder(name.data()))
            fail("Couldn't open \"%s\"\n", name.data());
        holdEndingSignals();
        fp->fd = openFile(s, len);
        temporaryExists[len - 1] = 1;
        releaseEndingSignals();
        s->created = true;
    }
    s->fp = fp;
    s->lastUse = ++encodeStateUses;
    insertAtHead(s);
    return s;
}

void writeFailed()
{
    fail("Error writing output file\n");
}

void output(int len)
{
    EncodeState* esp = encache(len);
    std::size_t used = 0;
    const unsigned char* bytes = zvdb_writer_bytes(esp->writer, &used);
    if (writeAll(esp->fp->fd, bytes, used) != used)
        writeFailed();
    zvdb_writer_empty(esp->writer);
}

void closeall()
{
    // The closing bytes, and what every writer still holds.
    for (int len = 1; len <= maxWordLength; ++len) {
        EncodeState& s = encodeStateCache[len - 1];
        if (!s.created)
            continue;
        zvdb_writer_finish(s.writer);
        std::size_t used = 0;
        zvdb_writer_bytes(s.writer, &used);
        if (used)
            output(len);
    }
    while (encodeStateCacheHead)
        evict();

    // Every file is whole: they take the place of the old ones.
    std::array<const char*, maxWordLength> made{};
    for (int len = 1; len <= maxWordLength; ++len)
        if (temporaryExists[len - 1])
            made[len - 1] = temporaryNames[len - 1].data();
    putInPlace(made);
    for (auto& exists : temporaryExists)
        exists = 0;
}

void removeTemporaryFiles()
{
    for (int len = 1; len <= maxWordLength; ++len) {
        // A file must be closed before it can be removed on some systems.
        if (streams[len - 1].fd >= 0)
            closeFd(streams[len - 1].fd);
        if (temporaryExists[len - 1] && removeFile(temporaryNames[len - 1].data()))
            temporaryExists[len - 1] = 0;
    }
}

void fail(const char* message, const char* name)
{
    // The folder is as it was before the message is seen.
    holdEndingSignals();
    removeTemporaryFiles();
    std::fprintf(stderr, message, name);
    std::exit(EXIT_FAILURE);
}

}  // namespace zv

namespace zv {

void freeWriters()
{
    for (zvdb_writer*& w : encodeWriters) {
        zvdb_writer_free(w);
        w = nullptr;
    }
}

}  // namespace zv
