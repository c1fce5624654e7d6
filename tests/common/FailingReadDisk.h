// A disk with a bad spot, for the tests of what a read error leaves behind:
// a file system of the test's own (served through FUSE by a thread of this
// process) that holds one file, read-only, whose reads fail with an
// input/output error from a chosen offset on, as the kernel reports a
// sector it cannot read. The file is opened, sized and read through the
// ordinary system calls, so the program meets the error where it reads.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace testenv {

class FailingReadDisk {
public:
    // Mounts the file system on the folder `dir` (made when missing), holding
    // the file `name` with `contents`; a read of any byte from `failAt` on
    // fails (one that starts before it gives the bytes up to it). Mounting
    // needs root: Mounted() is false, with the reason in Why(), where it
    // cannot be done.
    FailingReadDisk(const QString& dir, const QString& name, QByteArray contents, qint64 failAt);
    ~FailingReadDisk();
    FailingReadDisk(const FailingReadDisk&) = delete;
    FailingReadDisk& operator=(const FailingReadDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString Why() const { return why_; }
    // The file's path.
    QString FilePath() const { return path_; }
    // How many reads failed so far, so that a test knows the error was met.
    int FailedReads() const { return failedReads_.load(); }

private:
    void Serve();
    // Answers one request; false when the connection is gone.
    bool Answer(const char* request, size_t size);
    bool Reply(uint64_t unique, int error, const void* payload = nullptr, size_t size = 0);

    QByteArray at_;
    QString path_;
    QByteArray name_;
    QByteArray contents_;
    qint64 failAt_;
    int device_ = -1;
    int stopPipe_[2] = {-1, -1};
    bool mounted_ = false;
    QString why_;
    std::atomic<int> failedReads_{0};
    std::thread server_;
};

}  // namespace testenv
