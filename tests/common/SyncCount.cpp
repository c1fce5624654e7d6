/*
 * Defines fsync and fdatasync in this program so that the process's calls reach these first. Each
 * call is counted and then passed on to the next definition, found with dlsym(RTLD_NEXT). A sync
 * also counts as the settings' when its descriptor's path starts with the settings folder that
 * SyncsSoFar last recorded.
 */
#include "common/SyncCount.h"

#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <atomic>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

std::atomic<int> g_syncs{0};
std::atomic<int> g_settingsSyncs{0};
// The settings folder of the test under way, as the system names it.
QByteArray g_settingsFolder;

using SyncCall = int (*)(int);

SyncCall RealCall(const char* name) { return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name)); }

void Count(int fd)
{
    ++g_syncs;
    char path[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    // readlink adds no terminator, so n is the length. Until SyncsSoFar records a folder, no sync
    // counts as the settings'.
    if (!g_settingsFolder.isEmpty() && n > 0 && QByteArrayView(path, n).startsWith(g_settingsFolder)) ++g_settingsSyncs;
}

}  // namespace

extern "C" int fsync(int fd)
{
    // Looked up once, on the first call.
    static const SyncCall real = RealCall("fsync");
    Count(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const SyncCall real = RealCall("fdatasync");
    Count(fd);
    return real(fd);
}

namespace testenv {

Syncs SyncsSoFar()
{
    // The canonical path, symbolic links resolved, matches what /proc/self/fd links show.
    g_settingsFolder = QFile::encodeName(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).canonicalPath());
    return {g_syncs, g_settingsSyncs};
}

Syncs SyncsOf(const std::function<void()>& command)
{
    // Flushing first keeps earlier pending settings writes out of the command's count. Flushing
    // after counts the settings it stored.
    reg::Sync();
    const Syncs before = SyncsSoFar();
    command();
    reg::Sync();
    return {g_syncs - before.all, g_settingsSyncs - before.settings};
}

}  // namespace testenv
