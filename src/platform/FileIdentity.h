// What a file or folder is, whatever name reaches it: the device that holds
// it and its inode there. A link, a bind mount or a rename changes the name,
// not this; two names are one file exactly when they give one identity.
#pragma once

#include <QString>

#include <optional>

struct stat;

namespace files {

struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;

    bool operator==(const FileIdentity&) const = default;
    // "<device>:<inode>", both in decimal.
    QString Text() const;
};

// The file `path` names, links followed; none when it cannot be reached.
std::optional<FileIdentity> IdentityOf(const QString& path);
// The file open as `fd`; none when the system cannot say.
std::optional<FileIdentity> IdentityOf(int fd);
// The file a stat call described.
FileIdentity IdentityOf(const struct stat& st);

}  // namespace files
