// A file the user may not write, for tests that run as root too: root's
// capabilities override the file modes, so while a FileModesHold lives the
// calling thread drops them from its effective set (they stay permitted and
// come back as it ends) and a file of mode 0444 refuses it as it refuses any
// other user. The program opens and writes its files on this thread.
#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testenv {

class FileModesHold {
public:
    FileModesHold()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, before_) != 0) return;
        __user_cap_data_struct after[2] = {before_[0], before_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            after[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = ::syscall(SYS_capset, &header_, after) == 0;
    }
    ~FileModesHold()
    {
        if (dropped_) ::syscall(SYS_capset, &header_, before_);
    }
    FileModesHold(const FileModesHold&) = delete;
    FileModesHold& operator=(const FileModesHold&) = delete;

    // True once the modes hold for this thread (the capabilities could be
    // dropped, or the thread had none to drop).
    bool Holds() const { return dropped_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct before_[2]{};
    bool dropped_ = false;
};

// The file `path` made one its user may read but not write (0444) for as long
// as the object lives, its mode put back after.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(QFile::encodeName(path))
    {
        struct stat st {};
        if (::stat(path_.constData(), &st) == 0) {
            mode_ = st.st_mode & 07777;
            made_ = ::chmod(path_.constData(), 0444) == 0;
        }
    }
    ~ReadOnlyFile()
    {
        if (made_) ::chmod(path_.constData(), mode_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Made() const { return made_ && modes_.Holds(); }

private:
    QByteArray path_;
    mode_t mode_ = 0644;
    bool made_ = false;
    FileModesHold modes_;
};

}  // namespace testenv
