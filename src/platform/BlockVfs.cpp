#include "platform/BlockVfs.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace dao {

namespace {

constexpr const char* kName = "zelkova-block";

// The default layer reads or writes at most 128 KiB less one byte in a call
// (pages are of 64 KiB at most): a block is the largest page.
constexpr int kBlock = 1 << 16;

// A file of the layer, over a file of the default layer.
struct BlockFile {
    sqlite3_file base;
    sqlite3_file* real;
    // Whether reads and writes go through the block: a database or its
    // rollback journal.
    bool inBlocks;
    // What the block holds: nothing, writes not yet made, or what a read
    // read ahead.
    enum class Holds { Nothing, Writes, Read } holds;
    char* block;
    sqlite3_int64 blockAt;
    int blockSize;
    // Where the last read ended: a read that begins there is the next in
    // order, and reads a block ahead.
    sqlite3_int64 readEnd;
    // The size of the file as the default layer last gave it, -1 when
    // unknown: kept while nothing is written and the lock is held.
    sqlite3_int64 knownSize;
    // SQLite's answer to a gathered write the system refused, reported by
    // every later call.
    int failure;
};

BlockFile* Of(sqlite3_file* file) { return reinterpret_cast<BlockFile*>(file); }
const sqlite3_io_methods* Real(BlockFile* f) { return f->real->pMethods; }

// The layer below: SQLite's default at the time of the call (another layer
// of a test's own may have been made the default since the first call).
sqlite3_vfs* Below() { return sqlite3_vfs_find(nullptr); }

// Makes the writes the block holds, as one; SQLite's answer, or the
// failure of an earlier one.
int Flush(BlockFile* f)
{
    if (f->holds != BlockFile::Holds::Writes) return f->failure;
    f->holds = BlockFile::Holds::Nothing;
    const int rc = Real(f)->xWrite(f->real, f->block, f->blockSize, f->blockAt);
    if (rc != SQLITE_OK) f->failure = rc;
    return f->failure;
}

// Forgets what was read ahead, and the size of the file.
void ForgetReads(BlockFile* f)
{
    if (f->holds == BlockFile::Holds::Read) f->holds = BlockFile::Holds::Nothing;
    f->knownSize = -1;
}

// The block, allocated at its first use; null where memory is short (reads
// and writes then go straight through).
char* Block(BlockFile* f)
{
    if (!f->block) f->block = static_cast<char*>(sqlite3_malloc(kBlock));
    return f->block;
}

int Close(sqlite3_file* file)
{
    BlockFile* f = Of(file);
    const int flushed = Flush(f);
    const int closed = Real(f)->xClose(f->real);
    sqlite3_free(f->real);
    sqlite3_free(f->block);
    f->real = nullptr;
    f->block = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 at)
{
    BlockFile* f = Of(file);
    if (const int rc = Flush(f)) return rc;
    if (!f->inBlocks) return Real(f)->xRead(f->real, out, amount, at);
    const bool next = at == f->readEnd;
    f->readEnd = at + amount;
    if (f->holds == BlockFile::Holds::Read && at >= f->blockAt && at + amount <= f->blockAt + f->blockSize) {
        std::memcpy(out, f->block + (at - f->blockAt), size_t(amount));
        return SQLITE_OK;
    }
    f->holds = BlockFile::Holds::Nothing;
    if (next && f->knownSize < 0 && Real(f)->xFileSize(f->real, &f->knownSize) != SQLITE_OK) f->knownSize = -1;
    // A block is read only where the file holds the whole read: one past its
    // end goes to the default layer, which says so.
    if (next && amount < kBlock && f->knownSize - at >= amount && Block(f)) {
        const int n = int(std::min<sqlite3_int64>(kBlock, f->knownSize - at));
        if (Real(f)->xRead(f->real, f->block, n, at) == SQLITE_OK) {
            f->holds = BlockFile::Holds::Read;
            f->blockAt = at;
            f->blockSize = n;
            std::memcpy(out, f->block, size_t(amount));
            return SQLITE_OK;
        }
    }
    return Real(f)->xRead(f->real, out, amount, at);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 at)
{
    BlockFile* f = Of(file);
    if (f->failure != SQLITE_OK) return f->failure;
    ForgetReads(f);
    if (f->inBlocks) {
        if (f->holds == BlockFile::Holds::Writes && at == f->blockAt + f->blockSize && amount <= kBlock - f->blockSize) {
            std::memcpy(f->block + f->blockSize, data, size_t(amount));
            f->blockSize += amount;
            return f->blockSize == kBlock ? Flush(f) : SQLITE_OK;
        }
        if (const int rc = Flush(f)) return rc;
        if (amount < kBlock && Block(f)) {
            std::memcpy(f->block, data, size_t(amount));
            f->holds = BlockFile::Holds::Writes;
            f->blockAt = at;
            f->blockSize = amount;
            return SQLITE_OK;
        }
    }
    return Real(f)->xWrite(f->real, data, amount, at);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    BlockFile* f = Of(file);
    if (const int rc = Flush(f)) return rc;
    ForgetReads(f);
    return Real(f)->xTruncate(f->real, size);
}

int Sync(sqlite3_file* file, int flags)
{
    BlockFile* f = Of(file);
    if (const int rc = Flush(f)) return rc;
    return Real(f)->xSync(f->real, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    BlockFile* f = Of(file);
    if (const int rc = Flush(f)) return rc;
    return Real(f)->xFileSize(f->real, size);
}

int Lock(sqlite3_file* file, int level)
{
    BlockFile* f = Of(file);
    return Real(f)->xLock(f->real, level);
}

// Once the lock is let go, another connection can read the file and change
// it: what was written is there first, and what was read goes.
int Unlock(sqlite3_file* file, int level)
{
    BlockFile* f = Of(file);
    const int flushed = Flush(f);
    ForgetReads(f);
    const int unlocked = Real(f)->xUnlock(f->real, level);
    return flushed != SQLITE_OK ? flushed : unlocked;
}

int CheckReservedLock(sqlite3_file* file, int* reserved)
{
    BlockFile* f = Of(file);
    return Real(f)->xCheckReservedLock(f->real, reserved);
}

// SQLite's commit asks for SQLITE_FCNTL_SYNC whether or not it syncs (with
// synchronous = OFF it does not): the writes are made before any file
// control, so that one the system refuses fails the commit.
int FileControl(sqlite3_file* file, int op, void* arg)
{
    BlockFile* f = Of(file);
    if (const int rc = Flush(f)) return rc;
    return Real(f)->xFileControl(f->real, op, arg);
}

int SectorSize(sqlite3_file* file)
{
    BlockFile* f = Of(file);
    return Real(f)->xSectorSize(f->real);
}

int DeviceCharacteristics(sqlite3_file* file)
{
    BlockFile* f = Of(file);
    return Real(f)->xDeviceCharacteristics(f->real);
}

// Version 1: no shared memory (no WAL mode), no memory-mapped reads.
const sqlite3_io_methods kMethods = {1,        Close,     Read,     Write,         Truncate,
                                     Sync,     FileSize,  Lock,     Unlock,        CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr,
                                     nullptr,  nullptr,   nullptr,  nullptr};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    BlockFile* f = Of(file);
    std::memset(f, 0, sizeof(BlockFile));
    sqlite3_vfs* below = Below();
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(below->szOsFile));
    if (!f->real) return SQLITE_NOMEM;
    std::memset(f->real, 0, size_t(below->szOsFile));
    const int rc = below->xOpen(below, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        // SQLite closes a file it could not open only where it has methods.
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        sqlite3_free(f->real);
        f->real = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    f->base.pMethods = &kMethods;
    f->inBlocks = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    f->readEnd = -1;
    f->knownSize = -1;
    return SQLITE_OK;
}

// The rest is the default layer's.
int Delete(sqlite3_vfs*, const char* name, int syncFolder) { return Below()->xDelete(Below(), name, syncFolder); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return Below()->xAccess(Below(), name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return Below()->xFullPathname(Below(), name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Below()->xDlOpen(Below(), name); }
void DlError(sqlite3_vfs*, int n, char* out) { Below()->xDlError(Below(), n, out); }
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) { return Below()->xDlSym(Below(), library, symbol); }
void DlClose(sqlite3_vfs*, void* library) { Below()->xDlClose(Below(), library); }
int Randomness(sqlite3_vfs*, int n, char* out) { return Below()->xRandomness(Below(), n, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Below()->xSleep(Below(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return Below()->xCurrentTime(Below(), now); }
int GetLastError(sqlite3_vfs*, int n, char* out)
{
    return Below()->xGetLastError ? Below()->xGetLastError(Below(), n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    sqlite3_vfs* below = Below();
    if (below->iVersion >= 2 && below->xCurrentTimeInt64) return below->xCurrentTimeInt64(below, now);
    double days = 0;
    const int rc = below->xCurrentTime(below, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}

sqlite3_vfs* Registered()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_initialize();
        sqlite3_vfs v{};
        v.iVersion = 2;
        v.szOsFile = int(sizeof(BlockFile));
        v.mxPathname = Below()->mxPathname;
        v.zName = kName;
        v.xOpen = Open;
        v.xDelete = Delete;
        v.xAccess = Access;
        v.xFullPathname = FullPathname;
        v.xDlOpen = DlOpen;
        v.xDlError = DlError;
        v.xDlSym = DlSym;
        v.xDlClose = DlClose;
        v.xRandomness = Randomness;
        v.xSleep = Sleep;
        v.xCurrentTime = CurrentTime;
        v.xGetLastError = GetLastError;
        v.xCurrentTimeInt64 = CurrentTimeInt64;
        return v;
    }();
    // SQLite keeps the pointer: the layer lives as long as the program.
    static const int registered = sqlite3_vfs_register(&vfs, 0);
    (void)registered;
    return &vfs;
}

}  // namespace

const char* BlockVfsName() { return Registered()->zName; }

QByteArray BlockVfsUri(const QString& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray uri("file:");
    for (const char c : QFile::encodeName(path)) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || (u && std::strchr("-._~/", u))) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 15];
        }
    }
    return uri + "?vfs=" + BlockVfsName();
}

}  // namespace dao
