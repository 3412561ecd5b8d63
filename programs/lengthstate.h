// zvpack's per-length states and the cache of open database files.
//
// One state per word length keeps that length's writer (libzvdb's, with
// its frame, pending count and the bytes coded and not yet written) for
// the whole run and, while its file is open, its descriptor. A length's
// bytes go to its file only when a writer holds databaseBufferSize of
// them, and at the end, so that a low limit on open files costs an open
// per buffer, not per entry. Open files
// stand in a ring; each use of a state stamps it with the count of uses so
// far, and only when the system refuses an open is the ring put in order
// of use, its least recently used file closed and the open tried again. A
// length's file is created (or emptied) the first time it is opened in a
// run and appended to every later time, so a file closed to make room
// continues exactly where it stopped.
//
// Each file is written under a temporary name of the run's own in the
// current folder, "zvpack-PID-N.tmp" for the length N, created new so
// that nothing that stood under that name is opened. Only when the whole
// list is written and every file closed do the temporary files take the
// place of words.N (commit.h); a run that fails or is stopped by a signal
// removes them, and leaves the folder as it was.
//
// All of a run's state is one PackRun, which every function here is given.
#ifndef ZV_LENGTHSTATE_H
#define ZV_LENGTHSTATE_H

#include "format.h"
#include "zvdb.h"

#include <array>
#include <csignal>
#include <cstdint>

namespace zv {

inline constexpr std::size_t databaseBufferSize = 1 << 15;

struct EncodeState {
    EncodeState* next = nullptr;    // towards less recent use; null out of the ring
    EncodeState* prev = nullptr;    // towards more recent use; null out of the ring
    int fd = -1;                    // the open file's descriptor; -1 while it is closed
    bool created = false;           // the temporary file exists: later opens append
    zvdb_writer* writer = nullptr;  // the frame, the pending count and the bytes
    std::uint64_t lastUse = 0;      // encodeStateUses at its latest open or encache
};

using TemporaryName = std::array<char, 64>;

// One zvpack run: the list it reads, and for each length its state, its
// writer and its temporary file.
struct PackRun {
    // The list's bytes as read, a block at a time.
    std::array<unsigned char, 1 << 16> listBlock;
    std::array<EncodeState, maxWordLength> encodeStateCache;
    // Each length's writer, for zvdb_writers_add.
    std::array<zvdb_writer*, maxWordLength> writers{};
    // The ring's head. The ring is in order of use, most recent first, only
    // right after an open was refused; in between, states keep the place
    // they had and lastUse tells their order.
    EncodeState* encodeStateCacheHead = nullptr;
    std::uint64_t encodeStateUses = 0;
    // The temporary file of each length, by name, and whether it exists.
    // A signal handler reads both: a name changes, and a file is created
    // or renamed, only while the ending signals are held back.
    std::array<TemporaryName, maxWordLength> temporaryNames{};
    volatile std::sig_atomic_t temporaryExists[maxWordLength] = {};
    // The mode a new file gets in the folder (the umask's), which the
    // temporary files get once they are whole (createNew).
    unsigned newFileMode = 0666;
};

// Makes a writer for every length, each state reset and the ring empty.
// No database file is opened before its length's first entry.
void openall(PackRun& run);

// Takes s out of the ring, and puts it in at the head.
inline void unlinkFromRing(EncodeState* s)
{
    s->prev->next = s->next;
    s->next->prev = s->prev;
}

inline void insertAtHead(PackRun& run, EncodeState* s)
{
    if (!run.encodeStateCacheHead) {
        s->next = s->prev = s;
    } else {
        s->next = run.encodeStateCacheHead;
        s->prev = run.encodeStateCacheHead->prev;
        s->prev->next = s;
        s->next->prev = s;
    }
    run.encodeStateCacheHead = s;
}

// Opens the file of s, a state out of the ring, closing the least recently
// used files while the system refuses, and puts s at the head.
EncodeState* openState(PackRun& run, EncodeState* s, int len);

// The state for len (1 to 40), its file open and its use the latest.
// Ends the run when the file cannot be opened even with no other open.
inline EncodeState* encache(PackRun& run, int len)
{
    EncodeState* s = &run.encodeStateCache[len - 1];
    if (s->fd < 0)
        return openState(run, s, len);
    s->lastUse = ++run.encodeStateUses;
    return s;
}

// Writes the bytes the writer of len holds to its file, opening it if need
// be, and empties the writer.
void output(PackRun& run, int len);

// Writes the closing bytes and what every writer still holds, and closes
// every file; after the last entry.
void closeall(PackRun& run);

// Frees the writers, once the run is over.
void freeWriters(PackRun& run);

// The name of the temporary file of len, or null when it has none.
inline const char* temporaryFile(const PackRun& run, int len)
{
    return run.temporaryExists[len - 1] ? run.temporaryNames[len - 1].data() : nullptr;
}

// Closes the open database files and removes the temporary ones. Makes
// only async-signal-safe calls, for the handler of the ending signals.
void removeTemporaryFiles(PackRun& run);

// Ends the run with status 1 after removing the temporary files and
// writing message, with name for its %s.
[[noreturn]] void fail(PackRun& run, const char* message, const char* name = nullptr);

// Ends the run with "Error writing output file".
[[noreturn]] void writeFailed(PackRun& run);

}  // namespace zv

#endif
