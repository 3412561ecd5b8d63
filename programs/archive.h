// zvpack --zip: the end of a run that writes the database as one archive
// (zvdb(5)) rather than as files in a folder, all or nothing.
//
// The run writes each length's file under its temporary name as a
// folder's run does, in the archive's folder, with each file's CRC-32
// computed as its bytes are written. At the end the archive is written
// under a temporary name of its own, each file streamed into it behind
// its local header, a block at a time (constant memory whatever the list),
// then the central directory; it is synced, and renamed over the archive:
// that rename is the commit point, from just before which the ending
// signals are held back for good. A failure or a signal before it leaves
// the old archive as it was and removes every temporary file.
#ifndef ZV_ARCHIVE_H
#define ZV_ARCHIVE_H

#include "lengthstate.h"

namespace zv {

// After closeall: writes the archive of the run's files and puts it in
// place of name (a name in the current folder; shown is the archive as
// the user named it, for messages). True once it stands there and the
// temporary files are gone, the ending signals held back; false when the
// run failed.
[[nodiscard]] bool putArchiveInPlace(PackRun& run, const char* name, const char* shown);

}  // namespace zv

#endif
