/*
 * Serves a one-file, read-only file system to the kernel directly over /dev/fuse. The constructor
 * opens the device, mounts it with mount(2) and starts a thread running Serve. Serve waits on the
 * device and a stop pipe, reads one request at a time and hands it to Answer, which sends each
 * reply through Reply. The test thread reads failedReads_ while the server thread counts it, hence
 * the atomic. The destructor signals the stop pipe and joins the thread, then unmounts and closes
 * the descriptors.
 */
#include "common/FailingReadDisk.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace testenv {

namespace {

constexpr uint64_t kFileNode = 2;  // the one file; the root folder is FUSE_ROOT_ID

// Larger than any request the kernel sends: it refuses to hand one to a
// buffer smaller than the largest write it may make.
constexpr size_t kRequestBuffer = (size_t{1} << 20) + 4096;

}  // namespace

FailingReadDisk::FailingReadDisk(const QString& dir, const QString& name, QByteArray contents, qint64 failAt)
    : at_(QFile::encodeName(QDir(dir).absolutePath())),
      path_(QDir(dir).absolutePath() + QLatin1Char('/') + name),
      name_(QFile::encodeName(name)),
      contents_(std::move(contents)),
      failAt_(failAt)
{
    QDir().mkpath(dir);
    device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        why_ = QStringLiteral("cannot open /dev/fuse (%1); it needs root").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // rootmode=40000 is the octal type bits of a directory, so the kernel takes the mount root as
    // a folder; the mount belongs to the current user and group.
    const QByteArray options = QByteArrayLiteral("fd=") + QByteArray::number(device_) +
                               QByteArrayLiteral(",rootmode=40000,user_id=") + QByteArray::number(::getuid()) +
                               QByteArrayLiteral(",group_id=") + QByteArray::number(::getgid());
    if (::mount("zelkova-test", at_.constData(), "fuse", MS_NOSUID | MS_NODEV | MS_RDONLY, options.constData()) != 0) {
        why_ = QStringLiteral("cannot mount a FUSE file system on %1 (%2); it needs root")
                   .arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
    // The thread starts only after a successful mount, so every early return above leaves no
    // thread to join.
    server_ = std::thread([this] { Serve(); });
}

FailingReadDisk::~FailingReadDisk()
{
    if (server_.joinable()) {
        const char stop = 1;
        // One byte on the stop pipe wakes Serve's poll; the write is retried when a signal
        // interrupts it.
        while (::write(stopPipe_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        server_.join();
    }
    // A plain FUSE file system asks nothing of its server to be unmounted;
    // closing the device then ends any request still pending.
    if (mounted_) ::umount2(at_.constData(), MNT_DETACH);
    for (const int fd : {device_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) ::close(fd);
}

void FailingReadDisk::Serve()
{
    std::vector<char> request(kRequestBuffer);
    for (;;) {
        // No timeout: only a request, the stop byte or a device error wakes the thread.
        pollfd ready[2] = {{device_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready[1].revents != 0 || (ready[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
        const ssize_t n = ::read(device_, request.data(), request.size());
        if (n < 0) {
            // ENOENT: the request was withdrawn before it was read.
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT) continue;
            return;
        }
        // A read shorter than a header, or a reply the kernel no longer accepts, ends the loop.
        if (static_cast<size_t>(n) < sizeof(fuse_in_header) || !Answer(request.data(), static_cast<size_t>(n))) return;
    }
}

bool FailingReadDisk::Reply(uint64_t unique, int error, const void* payload, size_t size)
{
    fuse_out_header out{};
    // On error only the 16-byte header goes out and len counts just it; on success len adds the
    // payload.
    out.len = static_cast<uint32_t>(sizeof out + (error == 0 ? size : 0));
    out.error = error;
    out.unique = unique;
    iovec parts[2] = {{&out, sizeof out}, {const_cast<void*>(payload), error == 0 ? size : 0}};
    const ssize_t n = ::writev(device_, parts, payload && error == 0 ? 2 : 1);
    // ENOENT: the kernel no longer waits for this answer (an interrupted call).
    return n >= 0 || errno == ENOENT;
}

bool FailingReadDisk::Answer(const char* request, size_t size)
{
    fuse_in_header in{};
    // The header is copied out; arg and argSize then cover the opcode's own arguments that follow
    // it.
    std::memcpy(&in, request, sizeof in);
    const char* arg = request + sizeof in;
    const size_t argSize = size - sizeof in;

    const auto attr = [this](uint64_t node) {
        fuse_attr a{};
        a.ino = node;
        a.uid = ::getuid();
        a.gid = ::getgid();
        a.blksize = 4096;
        if (node == kFileNode) {
            a.mode = S_IFREG | 0444;
            a.nlink = 1;
            a.size = static_cast<uint64_t>(contents_.size());
            // Blocks are counted in 512-byte units, rounded up: 1000 bytes give (1000 + 511) / 512
            // = 2.
            a.blocks = (a.size + 511) / 512;
        } else {
            // Every node but the file, the root included, is reported as a read-only folder.
            a.mode = S_IFDIR | 0555;
            a.nlink = 2;
        }
        return a;
    };

    switch (in.opcode) {
    case FUSE_INIT: {
        fuse_init_in init{};
        // Copying at most argSize bytes leaves any unsent tail of the init struct zero.
        std::memcpy(&init, arg, std::min(argSize, sizeof init));
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        // The minor version is the lower of the kernel's and this header's, so both sides speak
        // one the other knows.
        out.minor = std::min<uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
        out.max_readahead = init.max_readahead;
        out.max_background = 16;
        out.congestion_threshold = 12;
        out.max_write = 4096;
        out.time_gran = 1;
        return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_LOOKUP: {
        const QByteArray name(arg, static_cast<qsizetype>(strnlen(arg, argSize)));
        // Only the one name, looked up in the root folder, exists; the name is cut at its NUL
        // within argSize.
        if (in.nodeid != FUSE_ROOT_ID || name != name_) return Reply(in.unique, -ENOENT);
        fuse_entry_out out{};
        out.nodeid = kFileNode;
        out.generation = 1;
        out.attr = attr(kFileNode);
        return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_GETATTR: {
        fuse_attr_out out{};
        out.attr = attr(in.nodeid);
        return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_OPEN:
    case FUSE_OPENDIR: {
        // Every read of the file reaches this server, none is served from
        // the page cache, so that the error comes at the read that asks for
        // the bad spot.
        fuse_open_out out{};
        // The node id doubles as the file handle; direct I/O is asked for the file only.
        out.fh = in.nodeid;
        if (in.opcode == FUSE_OPEN) out.open_flags = FOPEN_DIRECT_IO;
        return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_READ: {
        fuse_read_in read{};
        std::memcpy(&read, arg, std::min(argSize, sizeof read));
        if (in.nodeid != kFileNode) return Reply(in.unique, -EISDIR);
        const qint64 from = static_cast<qint64>(read.offset);
        // With 100 bytes of contents and failAt 50, a read from 0 of 4096 bytes gets to =
        // min(4096, 50, 100) = 50 and returns 50 bytes; the next read, from 50, fails with EIO and
        // counts one failure.
        if (from >= failAt_) {
            ++failedReads_;
            return Reply(in.unique, -EIO);
        }
        const qint64 to = std::min({from + static_cast<qint64>(read.size), failAt_, qint64{contents_.size()}});
        // Past the end the length is zero: from 150 with failAt 200 gives to = 100, a payload at
        // contents + 100 and length 0, an end of file.
        return Reply(in.unique, 0, contents_.constData() + std::min(from, to), static_cast<size_t>(std::max<qint64>(0, to - from)));
    }
    case FUSE_READDIR:
        return Reply(in.unique, 0);  // an empty listing
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
    case FUSE_FLUSH:
        return Reply(in.unique, 0);
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return true;  // no answer is expected
    default:
        return Reply(in.unique, -ENOSYS);
    }
}

}  // namespace testenv
