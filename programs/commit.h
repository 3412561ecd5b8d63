// Putting the new files of a run in place of the old ones: the end of a
// zvpack run, all or nothing.
//
// Each new file is first synced to the disk, so that a crash of the
// system after the run cannot leave a words.N that is empty or short.
// Then the run takes the folder's lock, which another run in the same
// folder holds while it puts its own files in place, so that two runs
// at once leave the files of one list or the other, never a mix (in a
// folder that may be written but not read, the lock of a file in it;
// where there is neither, the run fails before the commit point). The
// first rename is the commit point: from just before it on, the ending
// signals are held back for good, and a signal that comes then does not
// end the run, which puts every file in place and ends with status 0. A
// signal that comes before it ends the run with the folder as it was.
//
// Each new file swaps names with its old words.N in one step (where the
// system has such a swap), so that the old file, now under the temporary
// name, is removed only after the last swap: the names change in a few
// microseconds each, where a rename over an old file would wait for that
// file's blocks to be freed. A words.N that does not exist yet, and a
// file system without the swap, get a plain rename. Then the folder is
// synced, the lock released, and the old files removed; one that cannot
// be removed is named, with the temporary name it now has, and the run
// still ends with status 0.
//
// A failure on the way (what stands under words.N may not be replaced, a
// file cannot be synced) swaps back the files already swapped and takes
// back those renamed to a new name, and ends the run with status 1, the
// folder as it was. Where that fails too (a second fault, or a file
// renamed over an old one on a file system without the swap, which
// cannot be taken back), the run ends with status 1 leaving every file:
// its message says which lengths are new and under which names the old
// files, and the new ones not in place, now stand.
#ifndef ZV_COMMIT_H
#define ZV_COMMIT_H

#include "lengthstate.h"

namespace zv {

// After closeall: puts the temporary file of each length that has one in
// the place of its words.N. True once every one stands there, the ending
// signals held back; false when the run failed.
[[nodiscard]] bool putInPlace(LengthFiles& files);

}  // namespace zv

#endif
