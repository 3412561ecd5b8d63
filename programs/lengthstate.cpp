// The builder's per-length states, the ring of open database files, the
// temporary files they are written to, and the end of a failed run.
#include "lengthstate.h"

#include "files.h"
#include "outstream.h"
#include "signals.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zv {

namespace {

void nameTemporary(PackRun& run, int len, int attempt)
{
    TemporaryName& name = run.temporaryNames[len - 1];
    if (attempt == 0)
        std::snprintf(name.data(), name.size(), "zvpack-%d-%d.tmp", processId(), len);
    else
        std::snprintf(name.data(), name.size(), "zvpack-%d-%d-%d.tmp", processId(), len, attempt);
}

// Creates the temporary file of len. A name already taken (left by a run
// that was killed, of a process with the same id) is passed over for
// another. Returns the descriptor, or -1.
int createTemporary(PackRun& run, int len)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        nameTemporary(run, len, attempt);
        int fd = createNew(run.temporaryNames[len - 1].data(), run.newFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Relinks the ring in order of use, the most recent at the head.
void orderByUse(PackRun& run)
{
    std::array<EncodeState*, maxWordLength> byUse;
    std::size_t k = 0;
    EncodeState* s = run.encodeStateCacheHead;
    do {
        // Insertion: the ring is mostly in order already.
        std::size_t i = k++;
        for (; i > 0 && byUse[i - 1]->lastUse < s->lastUse; --i)
            byUse[i] = byUse[i - 1];
        byUse[i] = s;
        s = s->next;
    } while (s != run.encodeStateCacheHead);
    for (std::size_t i = 0; i < k; ++i) {
        byUse[i]->next = byUse[(i + 1) % k];
        byUse[i]->prev = byUse[(i + k - 1) % k];
    }
    run.encodeStateCacheHead = byUse[0];
}

// Closes the least recently used file. Its frame and pending count stay.
void evict(PackRun& run)
{
    orderByUse(run);
    EncodeState* victim = run.encodeStateCacheHead->prev;
    if (victim == run.encodeStateCacheHead)
        run.encodeStateCacheHead = nullptr;
    else
        unlinkFromRing(victim);
    victim->next = victim->prev = nullptr;
    bool closed = closeFd(victim->fd);
    victim->fd = -1;
    if (!closed)
        writeFailed(run);
}

// Opens the file of len, closing the least recently used files while the
// system refuses.
int openFile(PackRun& run, EncodeState* s, int len)
{
    int fd;
    while ((fd = s->created ? openAppend(run.temporaryNames[len - 1].data()) : createTemporary(run, len)) < 0) {
        if (!run.encodeStateCacheHead)
            fail(run, "Couldn't open \"%s\"\n", fileName(len).data());
        evict(run);
    }
    return fd;
}

}  // namespace

void openall(PackRun& run)
{
    for (int len = 1; len <= maxWordLength; ++len) {
        zvdb_writer*& w = run.writers[len - 1];
        zvdb_writer_free(w);
        if (zvdb_writer_new(&w, len) != ZVDB_OK)
            fail(run, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
        run.encodeStateCache[len - 1] = EncodeState{nullptr, nullptr, -1, false, w, 0};
    }
    run.encodeStateCacheHead = nullptr;
    run.encodeStateUses = 0;
}

EncodeState* openState(PackRun& run, EncodeState* s, int len)
{
    if (s->created) {
        s->fd = openFile(run, s, len);
    } else {
        // A folder in the way can never be replaced: say so now, as an
        // open of words.N would.
        FileName name = fileName(len);
        if (isFolder(name.data()))
            fail(run, "Couldn't open \"%s\"\n", name.data());
        holdEndingSignals();
        s->fd = openFile(run, s, len);
        run.temporaryExists[len - 1] = 1;
        releaseEndingSignals();
        s->created = true;
    }
    s->lastUse = ++run.encodeStateUses;
    insertAtHead(run, s);
    return s;
}

void writeFailed(PackRun& run)
{
    fail(run, "Error writing output file\n");
}

void output(PackRun& run, int len)
{
    EncodeState* esp = encache(run, len);
    std::size_t used = 0;
    const unsigned char* bytes = zvdb_writer_bytes(esp->writer, &used);
    if (writeAll(esp->fd, bytes, used) != used)
        writeFailed(run);
    zvdb_writer_clear(esp->writer);
}

void closeall(PackRun& run)
{
    // The closing bytes, and what every writer still holds.
    for (int len = 1; len <= maxWordLength; ++len) {
        EncodeState& s = run.encodeStateCache[len - 1];
        if (!s.created)
            continue;
        zvdb_writer_finish(s.writer);
        std::size_t used = 0;
        zvdb_writer_bytes(s.writer, &used);
        if (used)
            output(run, len);
    }
    while (run.encodeStateCacheHead)
        evict(run);
}

void freeWriters(PackRun& run)
{
    for (zvdb_writer*& w : run.writers) {
        zvdb_writer_free(w);
        w = nullptr;
    }
}

void removeTemporaryFiles(PackRun& run)
{
    for (int len = 1; len <= maxWordLength; ++len) {
        // A file must be closed before it can be removed on some systems.
        EncodeState& s = run.encodeStateCache[len - 1];
        if (s.fd >= 0)
            closeFd(s.fd);
        if (run.temporaryExists[len - 1] && removeFile(run.temporaryNames[len - 1].data()))
            run.temporaryExists[len - 1] = 0;
    }
}

void fail(PackRun& run, const char* message, const char* name)
{
    // The folder is as it was before the message is seen.
    holdEndingSignals();
    removeTemporaryFiles(run);
    std::fprintf(stderr, message, name);
    std::exit(EXIT_FAILURE);
}

}  // namespace zv
