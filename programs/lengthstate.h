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
// place of words.N, one after another; a run that fails or is stopped by
// a signal removes them, and leaves the folder as it was.
#ifndef ZV_LENGTHSTATE_H
#define ZV_LENGTHSTATE_H

#include "format.h"
#include "zvdb.h"

#include <array>
#include <cstdint>

namespace zv {

inline constexpr std::size_t databaseBufferSize = 1 << 15;

// An open database file.
struct DatabaseFile {
    int fd = -1;
};

struct EncodeState {
    EncodeState* next;    // towards less recent use; null out of the ring
    EncodeState* prev;    // towards more recent use; null out of the ring
    DatabaseFile* fp;     // null while the file is closed
    bool created;         // the temporary file exists: later opens append
    zvdb_writer* writer;  // the frame, the pending count and the bytes
    std::uint64_t lastUse;  // encodeStateUses at its latest open or encache
};

extern std::array<EncodeState, maxWordLength> encodeStateCache;
// Each length's writer, for zvdb_writers_add.
extern std::array<zvdb_writer*, maxWordLength> encodeWriters;
// The ring's head. The ring is in order of use, most recent first, only
// right after an open was refused; in between, states keep the place they
// had and lastUse tells their order.
extern EncodeState* encodeStateCacheHead;
extern std::uint64_t encodeStateUses;

// Resets every state, makes the writers and empties the ring; once, before
// the first entry.
void openall();

// Takes s out of the ring, and puts it in at the head.
inline void unlinkFromRing(EncodeState* s)
{
    s->prev->next = s->next;
    s->next->prev = s->prev;
}

inline void insertAtHead(EncodeState* s)
{
    if (!encodeStateCacheHead) {
        s->next = s->prev = s;
    } else {
        s->next = encodeStateCacheHead;
        s->prev = encodeStateCacheHead->prev;
        s->prev->next = s;
        s->next->prev = s;
    }
    encodeStateCacheHead = s;
}

// Opens the file of s, a state out of the ring, closing the least recently
// used files while the system refuses, and puts s at the head.
EncodeState* openState(EncodeState* s, int len);

// The state for len (1 to 40), its file open and its use the latest.
// Ends the run when the file cannot be opened even with no other open.
inline EncodeState* encache(int len)
{
    EncodeState* s = &encodeStateCache[len - 1];
    if (!s->fp)
        return openState(s, len);
    s->lastUse = ++encodeStateUses;
    return s;
}

[[noreturn]] void writeFailed();

// Writes the bytes the writer of len holds to its file, opening it if need
// be, and empties the writer.
void output(int len);

// After an entry of len letters was coded: its file is created at the
// first, and its bytes are written once the writer holds a buffer full.
inline void entryWritten(int len)
{
    EncodeState& s = encodeStateCache[len - 1];
    s.lastUse = ++encodeStateUses;
    std::size_t used = 0;
    zvdb_writer_bytes(s.writer, &used);
    if (!s.created || used >= databaseBufferSize)
        output(len);
}

// Writes the closing bytes, closes every file, and puts each temporary
// file in the place of its words.N; after the last entry.
void closeall();

// Frees the writers, once the run is over.
void freeWriters();

// Closes the open database files and removes the temporary ones. Makes
// only async-signal-safe calls, for the handler of the ending signals.
void removeTemporaryFiles();

// Ends the run with status 1 after removing the temporary files and
// writing message, with name for its %s.
[[noreturn]] void fail(const char* message, const char* name = nullptr);

}  // namespace zv

#endif
