#include "platform/PrintLeftovers.h"

#include "platform/FileIdentity.h"
#include "platform/SafeFile.h"

#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace files {

namespace {

const QString kPrintFilePrefix = QStringLiteral("ZelkovaPrint-");

// A leftover of the temporary folder, removed unless a process holds it.
struct Leftover {
    std::string name;
    FileIdentity identity;
    bool held = false;
};

bool IsFile(const struct stat& st, const Leftover& leftover)
{
    return S_ISREG(st.st_mode) && IdentityOf(st) == leftover.identity;
}

// Marks the leftovers that a process holds open: one of its open files is
// that very file. Where the processes cannot be listed, every leftover counts
// as held.
void MarkHeld(std::vector<Leftover>& leftovers)
{
    DIR* processes = ::opendir("/proc");
    if (!processes) {
        for (Leftover& l : leftovers) l.held = true;
        return;
    }
    while (const dirent* process = ::readdir(processes)) {
        const char* pid = process->d_name;
        if (!*pid || std::strspn(pid, "0123456789") != std::strlen(pid)) continue;
        // A process of another user, or one that has just ended, is not listed.
        const int fdFolder =
            ::openat(::dirfd(processes), (std::string(pid) + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdFolder < 0) continue;
        DIR* fds = ::fdopendir(fdFolder);
        if (!fds) {
            ::close(fdFolder);
            continue;
        }
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            struct stat st {};
            // Followed, the entry is the open file itself.
            if (::fstatat(fdFolder, fd->d_name, &st, 0) != 0) continue;
            for (Leftover& l : leftovers)
                if (IsFile(st, l)) l.held = true;
        }
        ::closedir(fds);
        if (std::all_of(leftovers.begin(), leftovers.end(), [](const Leftover& l) { return l.held; })) break;
    }
    ::closedir(processes);
}

}  // namespace

bool IsPrintFileLeftoverName(const QString& name)
{
    const QString printFile = name.left(ScratchNameLength(kPrintFilePrefix));
    return IsScratchName(printFile, kPrintFilePrefix) &&
           (name.size() == printFile.size() || IsTemporaryNameOf(name, printFile));
}

void RemoveLeftoverPrintFiles()
{
    // The folder as the environment names it, in bytes: a name that is not
    // text is opened as it is, never read as another.
    const QByteArray tmp = qgetenv("TMPDIR");
    const int folder = ::open(tmp.isEmpty() ? "/tmp" : tmp.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    std::vector<Leftover> leftovers;
    while (const dirent* entry = ::readdir(entries)) {
        // The names sought are ASCII; a name with any other byte is not one.
        const QByteArray name(entry->d_name);
        if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) ||
            !IsPrintFileLeftoverName(QString::fromLatin1(name)))
            continue;
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            leftovers.push_back({entry->d_name, IdentityOf(st)});
    }
    if (!leftovers.empty()) MarkHeld(leftovers);
    for (const Leftover& l : leftovers) {
        // Only the very file that was looked at, should the name have changed hands since.
        struct stat st {};
        if (!l.held && ::fstatat(folder, l.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsFile(st, l))
            ::unlinkat(folder, l.name.c_str(), 0);
    }
    ::closedir(entries);
}

}  // namespace files
