// A lock on a folder that every copy of the program working in it sees, held
// by one of them at a time. The system lets go of it when its holder ends,
// even when it is killed, so a crash never leaves it taken.
#pragma once

#include <QString>

namespace files {

class FolderLock {
public:
    // Takes the lock on `folder`, waiting up to `waitMs` while another copy
    // holds it. The wait is the system's: the lock passes to this copy as
    // soon as the holder lets go of it.
    explicit FolderLock(const QString& folder, int waitMs = 0);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // This process holds the lock.
    bool Held() const { return fd_ >= 0; }
    // Another copy of the program holds it. On a file system without such
    // locks neither is true.
    bool HeldElsewhere() const { return heldElsewhere_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

// True when `a` and `b` are one folder, by whatever paths they are reached.
// Two locks of one process on one folder would wait for each other.
bool SameFolder(const QString& a, const QString& b);

}  // namespace files

namespace files {

// A copy of the program's claim on its working folder for its whole run: one
// copy works in a folder at a time, by whatever path each reaches it (a
// link, a bind mount). The system lets go of the claim when the copy ends or
// is killed. The folder is the process's own working folder, opened as ".",
// so that the claim never depends on how the folder's name reads.
//
// The claim is an open-file lock (fcntl F_OFD_SETLK) on the folder's first
// byte, not a FolderLock: settings writes and a compaction take the folder's
// FolderLock (flock) for moments while the copy that claimed it runs, and two
// flocks of one process on one folder keep each other out, so a claim of
// that kind would stop the copy's own compaction. Linux keeps the two kinds
// of lock apart. An open-file lock belongs to the open folder, not to the
// process, so no close of another open of the folder (a FolderLock's) lets
// go of it. It is a shared (read) lock because a folder opens only for
// reading and the system gives a write lock only on a file open for
// writing; another copy's claim shows as a read lock that keeps out a write
// lock. Shared locks do not keep each other out, so copies that claim at
// once decide under the FolderLock of the folder.
class FolderClaim {
public:
    enum class Outcome {
        Claimed,        // this copy holds the folder now
        HeldElsewhere,  // another running copy holds it
        NoLocks,        // the file system gives no such lock, or the folder
                        // cannot be opened (one that can be written but not
                        // read): nothing is held
    };

    // Claims the working folder; `outcome` tells how it went. Holding
    // nothing unless Claimed.
    explicit FolderClaim(Outcome& outcome);
    ~FolderClaim();
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

    // The claim is held, and on the working folder as it is now.
    bool Covers() const;

private:
    int fd_ = -1;
};

}  // namespace files
