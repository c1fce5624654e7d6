/*
 * Reduces what stat or fstat reports on a path or an open descriptor to its device and inode,
 * giving none when the call fails.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace files {

FileIdentity IdentityOf(const struct stat& st)
{
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

QString FileIdentity::Text() const { return QStringLiteral("%1:%2").arg(device).arg(inode); }

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link gives the identity of its target.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

std::optional<FileIdentity> IdentityOf(int fd)
{
    struct stat st {};
    // A negative descriptor gives none without calling fstat.
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

}  // namespace files
