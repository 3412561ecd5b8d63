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
// A run's state is a PackRun: the writers apart from the files
// (LengthFiles) they go to. A failure is returned, never an exit.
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
    std::uint64_t lastUse = 0;      // encodeStateUses at its latest open or encache
};

using TemporaryName = std::array<char, 64>;

// The database files of a run: for each length its state and its
// temporary file, and the ring of open files.
struct LengthFiles {
    std::array<EncodeState, maxWordLength> encodeStateCache;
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
    // For an archive (zvpack --zip, archive.h): no words.N is put in the
    // folder; each length's bytes written so far and their CRC-32; the
    // archive's temporary file, which the signal handler removes too.
    bool zip = false;
    std::array<unsigned long long, maxWordLength> written{};
    std::array<unsigned long, maxWordLength> crc{};
    TemporaryName archiveName{};
    volatile std::sig_atomic_t archiveExists = 0;
    int archiveFd = -1;
};

// One zvpack run: the list's bytes as read, each length's writer (its
// frame, pending count and the bytes coded and not yet written), and the
// files they go to.
struct PackRun {
    std::array<unsigned char, 1 << 16> listBlock;
    std::array<zvdb_writer*, maxWordLength> writers{};
    LengthFiles files;
};

// Makes a writer for every length, each state reset and the ring empty.
// No database file is opened before its length's first entry. False,
// the run failed (fail), when memory runs out.
[[nodiscard]] bool openall(PackRun& run);

// Takes s out of the ring; its neighbours close up.
inline void unlinkFromRing(EncodeState* s)
{
    s->prev->next = s->next;
    s->next->prev = s->prev;
}

// Puts s, a state out of the ring, in at the head, before the old head.
inline void insertAtHead(LengthFiles& files, EncodeState* s)
{
    if (!files.encodeStateCacheHead) {
        s->next = s->prev = s;
    } else {
        s->next = files.encodeStateCacheHead;
        s->prev = files.encodeStateCacheHead->prev;
        s->prev->next = s;
        s->next->prev = s;
    }
    files.encodeStateCacheHead = s;
}

// Opens the file of s, a state out of the ring, closing the least recently
// used files while the system refuses, and puts s at the head; null when
// the run failed.
EncodeState* openState(LengthFiles& files, EncodeState* s, int len);

// The state for len (1 to 40), its file open and its use the latest. Null,
// the run failed, when the file cannot be opened even with no other open.
inline EncodeState* encache(LengthFiles& files, int len)
{
    EncodeState* s = &files.encodeStateCache[len - 1];
    if (s->fd < 0)
        return openState(files, s, len);
    s->lastUse = ++files.encodeStateUses;
    return s;
}

// Writes the bytes the writer of len holds to its file, opening it if need
// be, and empties the writer. False when the run failed.
[[nodiscard]] bool output(PackRun& run, int len);

// Writes the closing bytes and what every writer still holds, and closes
// every file; after the last entry. False when the run failed.
[[nodiscard]] bool closeall(PackRun& run);

// Frees the writers, once the run is over.
void freeWriters(PackRun& run);

// The name of the temporary file of len, or null when it has none.
inline const char* temporaryFile(const LengthFiles& files, int len)
{
    return files.temporaryExists[len - 1] ? files.temporaryNames[len - 1].data() : nullptr;
}

// Closes the open database files and removes the temporary ones. Makes
// only async-signal-safe calls, for the handler of the ending signals.
void removeTemporaryFiles(LengthFiles& files);

// The run fails: removes the temporary files and writes message, with name
// for its %s. Returns false, for the caller to return, up to pack, which
// ends with status 1. The ending signals stay held back from here on, so
// that a signal that comes now does not change how the run ends.
[[nodiscard]] bool fail(LengthFiles& files, const char* message, const char* name = nullptr);

// fail with "Error writing output file".
[[nodiscard]] bool writeFailed(LengthFiles& files);

}  // namespace zv

#endif
