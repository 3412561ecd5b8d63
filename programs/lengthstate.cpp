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

void nameTemporary(LengthFiles& files, int len, int attempt)
{
    TemporaryName& name = files.temporaryNames[len - 1];
    if (attempt == 0)
        std::snprintf(name.data(), name.size(), "zvpack-%d-%d.tmp", processId(), len);
    else
        std::snprintf(name.data(), name.size(), "zvpack-%d-%d-%d.tmp", processId(), len, attempt);
}

// Creates the temporary file of len. A name already taken (left by a run
// that was killed, of a process with the same id) is passed over for
// another. Returns the descriptor, or -1.
int createTemporary(LengthFiles& files, int len)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        nameTemporary(files, len, attempt);
        int fd = createNew(files.temporaryNames[len - 1].data(), files.newFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Relinks the ring in order of use, the most recent at the head.
void orderByUse(LengthFiles& files)
{
    std::array<EncodeState*, maxWordLength> byUse;
    std::size_t k = 0;
    EncodeState* s = files.encodeStateCacheHead;
    do {
        // Insertion: the ring is mostly in order already.
        std::size_t i = k++;
        for (; i > 0 && byUse[i - 1]->lastUse < s->lastUse; --i)
            byUse[i] = byUse[i - 1];
        byUse[i] = s;
        s = s->next;
    } while (s != files.encodeStateCacheHead);
    for (std::size_t i = 0; i < k; ++i) {
        byUse[i]->next = byUse[(i + 1) % k];
        byUse[i]->prev = byUse[(i + k - 1) % k];
    }
    files.encodeStateCacheHead = byUse[0];
}

// Closes the least recently used file. Its frame and pending count stay.
// False when the run failed.
bool evict(LengthFiles& files)
{
    orderByUse(files);
    EncodeState* victim = files.encodeStateCacheHead->prev;
    if (victim == files.encodeStateCacheHead)
        files.encodeStateCacheHead = nullptr;
    else
        unlinkFromRing(victim);
    victim->next = victim->prev = nullptr;
    bool closed = closeFd(victim->fd);
    victim->fd = -1;
    return closed || writeFailed(files);
}

// Opens the file of len, closing the least recently used files while the
// system refuses. -1 when the run failed.
int openFile(LengthFiles& files, EncodeState* s, int len)
{
    int fd;
    while ((fd = s->created ? openAppend(files.temporaryNames[len - 1].data()) : createTemporary(files, len)) < 0) {
        if (!files.encodeStateCacheHead) {
            (void)fail(files, "Couldn't open \"%s\"\n", fileName(len).data());
            return -1;
        }
        if (!evict(files))
            return -1;
    }
    return fd;
}

}  // namespace

bool openall(PackRun& run)
{
    for (int len = 1; len <= maxWordLength; ++len) {
        zvdb_writer*& w = run.writers[len - 1];
        zvdb_writer_free(w);
        if (zvdb_writer_new(&w, len) != ZVDB_OK)
            return fail(run.files, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
        run.files.encodeStateCache[len - 1] = EncodeState{};
        run.files.written[len - 1] = 0;
        run.files.crc[len - 1] = 0;
    }
    run.files.encodeStateCacheHead = nullptr;
    run.files.encodeStateUses = 0;
    return true;
}

EncodeState* openState(LengthFiles& files, EncodeState* s, int len)
{
    if (s->created) {
        s->fd = openFile(files, s, len);
    } else {
        // A folder in the way can never be replaced: say so now, as an
        // open of words.N would.
        FileName name = fileName(len);
        if (!files.zip && isFolder(name.data())) {
            (void)fail(files, "Couldn't open \"%s\"\n", name.data());
            return nullptr;
        }
        holdEndingSignals();
        s->fd = openFile(files, s, len);
        if (s->fd < 0)
            return nullptr;  // failed: the signals stay held
        files.temporaryExists[len - 1] = 1;
        releaseEndingSignals();
        s->created = true;
    }
    if (s->fd < 0)
        return nullptr;
    s->lastUse = ++files.encodeStateUses;
    insertAtHead(files, s);
    return s;
}

bool writeFailed(LengthFiles& files)
{
    return fail(files, "Error writing output file\n");
}

bool output(PackRun& run, int len)
{
    EncodeState* esp = encache(run.files, len);
    if (!esp)
        return false;
    zvdb_writer* writer = run.writers[len - 1];
    std::size_t used = 0;
    const unsigned char* bytes = zvdb_writer_bytes(writer, &used);
    if (writeAll(esp->fd, bytes, used) != used)
        return writeFailed(run.files);
    if (run.files.zip) {
        run.files.written[len - 1] += used;
        run.files.crc[len - 1] = zvdb_crc32(run.files.crc[len - 1], bytes, used);
    }
    zvdb_writer_clear(writer);
    return true;
}

bool closeall(PackRun& run)
{
    // The closing bytes, and what every writer still holds.
    for (int len = 1; len <= maxWordLength; ++len) {
        if (!run.files.encodeStateCache[len - 1].created)
            continue;
        zvdb_writer_finish(run.writers[len - 1]);
        std::size_t used = 0;
        zvdb_writer_bytes(run.writers[len - 1], &used);
        if (used && !output(run, len))
            return false;
    }
    while (run.files.encodeStateCacheHead)
        if (!evict(run.files))
            return false;
    return true;
}

void freeWriters(PackRun& run)
{
    for (zvdb_writer*& w : run.writers) {
        zvdb_writer_free(w);
        w = nullptr;
    }
}

void removeTemporaryFiles(LengthFiles& files)
{
    for (int len = 1; len <= maxWordLength; ++len) {
        // A file must be closed before it can be removed on some systems.
        EncodeState& s = files.encodeStateCache[len - 1];
        if (s.fd >= 0) {
            closeFd(s.fd);
            s.fd = -1;
        }
        if (files.temporaryExists[len - 1] && removeFile(files.temporaryNames[len - 1].data()))
            files.temporaryExists[len - 1] = 0;
    }
    if (files.archiveFd >= 0) {
        closeFd(files.archiveFd);
        files.archiveFd = -1;
    }
    if (files.archiveExists && removeFile(files.archiveName.data()))
        files.archiveExists = 0;
}

bool fail(LengthFiles& files, const char* message, const char* name)
{
    // The folder is as it was before the message is seen.
    holdEndingSignals();
    removeTemporaryFiles(files);
    std::fprintf(stderr, message, name);
    return false;
}

}  // namespace zv
