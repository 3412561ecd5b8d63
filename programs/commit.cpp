// Putting the new files of a run in place of the old ones.
#include "commit.h"

#include "files.h"
#include "signals.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zv {

namespace {

enum class Placed : unsigned char {
    no,        // not yet
    swapped,   // swapped with the old file, now under the temporary name
    created,   // renamed to a name that stood free
    replaced,  // renamed over the old file, which is gone
};

using Placings = std::array<Placed, maxWordLength>;
using Temporaries = std::array<const char*, maxWordLength>;

// Takes back what is placed, the last first: each words.N as it was, its
// new file under the temporary name again, for fail to remove. True when
// every one is back; those that are, are no longer placed.
bool takeBack(const Temporaries& temporary, Placings& placed)
{
    bool all = true;
    for (int len = maxWordLength; len >= 1; --len) {
        FileName name = fileName(len);
        Placed& p = placed[len - 1];
        if ((p == Placed::swapped && exchangeFiles(temporary[len - 1], name.data())) ||
            (p == Placed::created && replaceFile(name.data(), temporary[len - 1])))
            p = Placed::no;
        all = all && p == Placed::no;
    }
    return all;
}

// The commit could neither finish nor be taken back: some lengths are
// new, and the old files of some stand under temporary names. The run
// fails leaving every file, with a message that says which lengths are
// new and where each old file, and each new file not in place, is.
// Returns false.
bool stuck(const Temporaries& temporary, const Placings& placed)
{
    std::fputs("Couldn't put the new files in place, nor take them back:\n", stderr);
    for (int len = 1; len <= maxWordLength; ++len) {
        const char* t = temporary[len - 1];
        FileName name = fileName(len);
        switch (placed[len - 1]) {
        case Placed::no:
            if (t)
                std::fprintf(stderr, "  %s as it was; the new one is \"%s\"\n", name.data(), t);
            break;
        case Placed::swapped:
            std::fprintf(stderr, "  %s new; the old one is \"%s\"\n", name.data(), t);
            break;
        case Placed::created:
            std::fprintf(stderr, "  %s new; there was no old one\n", name.data());
            break;
        case Placed::replaced:
            std::fprintf(stderr, "  %s new; the old one is gone\n", name.data());
            break;
        }
    }
    return false;
}

// Takes back what is placed, the folder as it was, for the caller to fail
// as fail does: true. Where something cannot be taken back, the run fails
// as stuck says: false.
bool takeBackOrStop(const Temporaries& temporary, Placings& placed)
{
    return takeBack(temporary, placed) || stuck(temporary, placed);
}

// What stands under the name may not be replaced (a folder, a file of
// another user's in a sticky folder): as if words.N could not be opened.
// Anything else is a failed write.
bool failToPlace(LengthFiles& files, int e, const FileName& name)
{
    if (e == EISDIR || e == ENOTEMPTY || e == EEXIST || e == EACCES || e == EPERM || e == EBUSY)
        return fail(files, "Couldn't open \"%s\"\n", name.data());
    return writeFailed(files);
}

// The end of a commit that failed once what it did is taken back (or
// cannot be): the folder's lock released. Returns false.
bool failedToPlace(int folder, bool)
{
    unlockFolder(folder);
    return false;
}

}  // namespace

bool putInPlace(LengthFiles& files)
{
    Temporaries temporary;
    for (int len = 1; len <= maxWordLength; ++len)
        temporary[len - 1] = temporaryFile(files, len);

    // A signal may still end the run here, and removes every new file.
    for (const char* name : temporary)
        if (name)
            startSync(name);
    for (const char* name : temporary)
        if (name && !syncFile(name, files.newFileMode))
            return writeFailed(files);
    // A folder with neither a lock nor a sync would leave status 0 short
    // of its meaning, on the disk and not mixed with another run's.
    int folder = lockFolder();
    if (folder < 0)
        return writeFailed(files);

    // The commit point: no signal ends the run from here on.
    holdEndingSignals();
    Placings placed{};
    for (int len = 1; len <= maxWordLength; ++len) {
        const char* from = temporary[len - 1];
        if (!from)
            continue;
        FileName name = fileName(len);
        // A folder would swap as well as a file: never put one under a
        // temporary name.
        if (isFolder(name.data()))
            return failedToPlace(folder, takeBackOrStop(temporary, placed) && failToPlace(files, EISDIR, name));
        if (exchangeFiles(from, name.data())) {
            placed[len - 1] = Placed::swapped;
            continue;
        }
        int e = errno;
        if (e == ENOENT || e == EINVAL || e == ENOSYS) {
            if (replaceFile(from, name.data())) {
                placed[len - 1] = e == ENOENT ? Placed::created : Placed::replaced;
                continue;
            }
            e = errno;
        }
        return failedToPlace(folder, takeBackOrStop(temporary, placed) && failToPlace(files, e, name));
    }
    if (!syncFolder(folder))
        return failedToPlace(folder, takeBackOrStop(temporary, placed) && writeFailed(files));
    unlockFolder(folder);

    // The old files, under the temporary names now. One that cannot be
    // removed stays beside the database, which is whole: the run has done
    // what was asked, and says where each such file is.
    bool allRemoved = true;
    for (int len = 1; len <= maxWordLength; ++len) {
        if (placed[len - 1] != Placed::swapped || removeFile(temporary[len - 1]))
            continue;
        if (allRemoved)
            std::fputs("The new files are in place, but old ones could not be removed:\n", stderr);
        allRemoved = false;
        std::fprintf(stderr, "  the old %s is \"%s\"\n", fileName(len).data(), temporary[len - 1]);
    }
    for (auto& exists : files.temporaryExists)
        exists = 0;
    return true;
}

}  // namespace zv
