#include "platform/FolderLock.h"

#include "platform/FileIdentity.h"

#include <QFile>

#include <cerrno>
#include <optional>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

namespace {

// The signal that ends a wait for the lock: its handler does nothing, and
// without SA_RESTART the waiting call returns with EINTR.
constexpr int kWakeSignal = SIGALRM;

void IgnoreWake(int) {}

bool InstallWakeHandler()
{
    struct sigaction action {};
    action.sa_handler = IgnoreWake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    return ::sigaction(kWakeSignal, &action, nullptr) == 0;
}

timespec Now()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

long long MillisecondsBetween(const timespec& from, const timespec& to)
{
    return (to.tv_sec - from.tv_sec) * 1000LL + (to.tv_nsec - from.tv_nsec) / 1000000;
}

// Waits in the system for the lock on `fd`, up to `waitMs`: a timer of this
// thread interrupts the wait at the limit, and every 10 ms after it, should
// the first signal come before the wait began. False at the limit or on an
// error, with errno EWOULDBLOCK when the lock was held all along.
bool WaitForLock(int fd, int waitMs)
{
    static const bool handled = InstallWakeHandler();
    if (!handled) return false;
    sigset_t wake, before;
    sigemptyset(&wake);
    sigaddset(&wake, kWakeSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &before);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = kWakeSignal;
    event._sigev_un._tid = ::gettid();
    timer_t timer{};
    bool taken = false;
    int error = EWOULDBLOCK;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
        itimerspec limit{};
        limit.it_value.tv_sec = waitMs / 1000;
        limit.it_value.tv_nsec = static_cast<long>(waitMs % 1000) * 1000000L;
        limit.it_interval.tv_nsec = 10 * 1000000L;
        const timespec start = Now();
        if (::timer_settime(timer, 0, &limit, nullptr) == 0) {
            for (;;) {
                if (::flock(fd, LOCK_EX) == 0) {
                    taken = true;
                    break;
                }
                if (errno != EINTR) {
                    error = errno;
                    break;
                }
                if (MillisecondsBetween(start, Now()) >= waitMs) break;
            }
        } else {
            error = errno;
        }
        ::timer_delete(timer);
    } else {
        error = errno;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return taken;
}

}  // namespace

FolderLock::FolderLock(const QString& folder, int waitMs)
{
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    heldElsewhere_ = errno == EWOULDBLOCK;
    if (heldElsewhere_ && waitMs > 0 && WaitForLock(fd_, waitMs)) {
        heldElsewhere_ = false;
        return;
    }
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the file
}

namespace {

// The range every claim locks: the folder's first byte.
struct flock ClaimRange(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

// Whether another open of the folder holds a claim on it: a lock that would
// keep out a writer's. None when the system cannot tell.
std::optional<bool> ClaimedElsewhere(int fd)
{
    struct flock probe = ClaimRange(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return std::nullopt;
    return probe.l_type != F_UNLCK;
}

// The working folder, as the claim opens it.
const QString kWorkingFolder = QStringLiteral(".");

// Claims the working folder, open as `fd`.
FolderClaim::Outcome Claim(int fd)
{
    std::optional<bool> elsewhere = ClaimedElsewhere(fd);
    if (!elsewhere) return FolderClaim::Outcome::NoLocks;
    if (*elsewhere) return FolderClaim::Outcome::HeldElsewhere;
    // Two copies that both found the folder free must not both claim it: the
    // one that holds the folder's lock first decides, the other looks again
    // after it. A compaction holds that lock only in a copy that claimed the
    // folder, which the look above saw; a wait that still ends without the
    // lock goes on without, as where there is no such lock at all.
    const FolderLock turn(kWorkingFolder, 5000);
    elsewhere = ClaimedElsewhere(fd);
    if (!elsewhere) return FolderClaim::Outcome::NoLocks;
    if (*elsewhere) return FolderClaim::Outcome::HeldElsewhere;
    struct flock claim = ClaimRange(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &claim) == 0) return FolderClaim::Outcome::Claimed;
    // Taken by another copy between the look and the lock only without the
    // turn; otherwise the file system keeps no such locks.
    return errno == EAGAIN || errno == EACCES ? FolderClaim::Outcome::HeldElsewhere : FolderClaim::Outcome::NoLocks;
}

}  // namespace

FolderClaim::FolderClaim(Outcome& outcome)
{
    outcome = Outcome::NoLocks;
    // A folder that can be written but not read does not open: it stays
    // unclaimed, as on a file system without locks.
    const int fd = ::open(QFile::encodeName(kWorkingFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    outcome = Claim(fd);
    if (outcome == Outcome::Claimed) fd_ = fd;
    else ::close(fd);
}

FolderClaim::~FolderClaim()
{
    if (fd_ >= 0) ::close(fd_);  // the claim goes with the open
}

bool FolderClaim::Covers() const
{
    const std::optional<FileIdentity> held = IdentityOf(fd_);
    return held && held == IdentityOf(kWorkingFolder);
}

bool SameFolder(const QString& a, const QString& b)
{
    const std::optional<FileIdentity> first = IdentityOf(a);
    return first && first == IdentityOf(b);
}

}  // namespace files
