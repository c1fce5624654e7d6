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
// is killed. The claim is a shared lock on the folder's first byte that no
// other kind of lock of the program meets; copies that claim at once decide
// under the FolderLock of the folder.
class FolderClaim {
public:
    enum class Outcome {
        Claimed,        // this copy holds the folder now
        HeldElsewhere,  // another running copy holds it
        NoLocks,        // the file system gives no such lock: nothing is held
    };

    // Claims `folder`; `outcome` tells how it went. Holding nothing unless
    // Claimed.
    FolderClaim(const QString& folder, Outcome& outcome);
    ~FolderClaim();
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

    // The claim is held, and on `folder`.
    bool Covers(const QString& folder) const;

private:
    int fd_ = -1;
};

}  // namespace files
