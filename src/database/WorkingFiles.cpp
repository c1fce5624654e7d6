#include "database/WorkingFiles.h"
#include "database/WorkingFilesHooks.h"

#include "database/Schema.h"
#include "platform/BlockVfs.h"
#include "platform/Database.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

QString UnusedTemporaryName(const QString& prefix)
{
    QString name;
    do {
        name = files::ScratchName(prefix);
    } while (QFileInfo(name).exists() || QFileInfo(name).isSymLink());
    return name;
}

bool IsProjectDatabase(const QString& path)
{
    try {
        dao::DatabasePtr db = dao::Database::Open(path);
        bool sound = false;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db->Handle(), "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            sound = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
        try {
            for (const QString& table : schema::InputTableNames())
                if (sound) db->OpenRecordset(table)->Close();
        } catch (const rt::Error&) {
            sound = false;
        }
        db->Close();
        return sound;
    } catch (const rt::Error&) {
        return false;
    }
}

bool IsAccessDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The first page's type, then the name of the engine's format.
    const QByteArray start = file.read(19);
    return start == QByteArrayView("\x00\x01\x00\x00Standard Jet DB", 19) ||
           start == QByteArrayView("\x00\x01\x00\x00Standard ACE DB", 19);
}

namespace {

// The endings the database engine gives the side files of a database.
const QStringList kSideFileEndings{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// True when `name` is one the program gives a temporary file of its own:
// "<prefix><8 hex digits>.~zelkova-tmp" (UnusedTemporaryName), alone, as a
// side file of that database, or as the safe writer's temporary file beside
// it. The whole name is matched: one with anything more, be it only a final
// newline, is not the program's.
bool IsOwnTemporaryName(const QString& name, const QString& prefix)
{
    const QString base = name.left(files::ScratchNameLength(prefix));
    if (!files::IsScratchName(base, prefix)) return false;
    const QString ending = name.mid(base.size());
    return ending.isEmpty() || kSideFileEndings.contains(ending) || files::IsTemporaryNameOf(name, base);
}

// True when `name` is the safe writer's temporary file beside one of the
// report's and the views' own files, or beside an input screen's backup.
bool IsWorkFileTemporaryName(const QString& name)
{
    return files::IsTemporaryNameOf(name, kPreviewInfoFile) || files::IsTemporaryNameOf(name, kViewParameterFile) ||
           files::IsTemporaryNameOf(name, kPrintDocumentFile) || files::IsTemporaryNameOf(name, kBackupDatabase);
}

// True when `name` is exactly one of the analysis's scratch files.
bool IsAnalysisScratchName(const QString& name)
{
    return std::find(std::begin(kAnalysisScratchFiles), std::end(kAnalysisScratchFiles), name) !=
           std::end(kAnalysisScratchFiles);
}

}  // namespace

void RemoveLeftoverTemporaries()
{
    // The working folder itself, never by its name decoded and encoded again.
    const QDir folder(QStringLiteral("."));
    // One that cannot be listed (written but not read) cannot be claimed
    // either: another copy may be working there, so nothing goes.
    if (!folder.isReadable()) return;
    const QDir::Filters kinds = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString& name : folder.entryList(kinds))
        if (IsOwnTemporaryName(name, kOpeningPrefix) || IsOwnTemporaryName(name, kBuildingPrefix) ||
            IsOwnTemporaryName(name, kSavingPrefix) || IsWorkFileTemporaryName(name) || IsAnalysisScratchName(name))
            QFile::remove(name);

    for (const QString& ending : QStringList{QString()} + kSideFileEndings) QFile::remove(kCompactDatabase + ending);
    // The side files an input screen's backup was given (a cancel that met a
    // held file in WAL mode makes them) outlive it where it is gone; one that
    // is there is offered back next, and keeps its own, which may hold its
    // last commit.
    if (!QFileInfo(kBackupDatabase).isFile())
        for (const QString& ending : kSideFileEndings) QFile::remove(kBackupDatabase + ending);

    // A print lives no longer than the program that runs it.
    if (QFileInfo(kPrintDocumentFile).isFile()) QFile::remove(kPrintDocumentFile);
}

bool RemoveDatabaseFile(const QString& path)
{
    const QFileInfo file(path);
    if ((file.exists() || file.isSymLink()) && !QFile::remove(path)) return false;
    for (const QString& ending : kSideFileEndings) QFile::remove(path + ending);
    return true;
}

bool IsDatabaseNameFree(const QString& name)
{
    for (const QString& ending : QStringList{QString()} + kSideFileEndings) {
        const QFileInfo file(name + ending);
        if (file.exists() || file.isSymLink()) return false;
    }
    return true;
}

bool SetWorkingDatabaseAside(const QString& aside, QString* stuck)
{
    const auto path = [](const QString& name) { return QFile::encodeName(name); };
    QStringList sides;
    for (const QString& ending : kSideFileEndings) {
        const QFileInfo side(kWorkingDatabase + ending);
        if (side.exists() || side.isSymLink()) sides << ending;
    }
    QStringList linked;
    const auto fail = [&](const QString& name) {
        for (const QString& made : linked) QFile::remove(made);
        *stuck = name;
        return false;
    };
    for (const QString& ending : sides) {
        if (::link(path(kWorkingDatabase + ending).constData(), path(aside + ending).constData()) != 0)
            return fail(kWorkingDatabase + ending);
        linked << aside + ending;
    }
    // The file itself is moved, be it a link to a file that is gone.
    if (std::rename(path(kWorkingDatabase).constData(), path(aside).constData()) != 0) return fail(kWorkingDatabase);
    for (const QString& ending : sides)
        if (::unlink(path(kWorkingDatabase + ending).constData()) != 0 && errno != ENOENT) {
            *stuck = kWorkingDatabase + ending;
            return false;
        }
    return true;
}

namespace {

void RemoveWithSideFiles(const QString& path)
{
    for (const QString& ending : QStringList{QString()} + kSideFileEndings) QFile::remove(path + ending);
}

bool IsHeld(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs `step` on a file another program may hold, and again while it finds
// the file held, in one dao::HeldFileWait. The engine's answer of its last
// try.
int TriedWhileHeld(const std::function<int()>& step)
{
    std::optional<dao::HeldFileWait> wait;
    for (;;) {
        const int rc = step();
        if (!IsHeld(rc)) return rc;
        if (!wait) wait.emplace();
        if (!wait->Continue()) return rc;
    }
}

// A connection to the database file `path` that has read nothing yet and
// never waits by itself: the callers wait between tries, as every statement
// waits for a held file. Read and write, so that a journal a crashed writer
// left is rolled back before anything is read. The engine's own temporary
// data (a sort, a statement's journal) stays in memory, so that nothing is
// written outside the working folder. Through the file layer `vfs` where one
// is named, SQLite's default layer where none is. Null when the file cannot
// be opened.
sqlite3* OpenConnection(const QString& path, int flags = SQLITE_OPEN_READWRITE, const char* vfs = nullptr)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, vfs) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 0);
    return db;
}

// The page cache of a connection that writes the working file whole (the
// backup interface's write, the compaction's, the cancel's write-back). In
// the rollback journal's modes a page changed stays in the cache until the
// commit; pages beyond the cache are spilled into the file early, each spill
// syncing the journal twice more, so that with the engine's default of 2 MB
// the syncs of a write grow with the file. 64 MiB holds every page of a
// whole project many times over (the largest model the program takes,
// analysed, is under 2 MB; one grown by another tool's tables to 55 MB still
// fits), so such a write syncs the same few times whatever its size; and it
// bounds what a write takes from memory: the cache grows only with the pages
// a write changes (the source's pages pass through a cache of a few), and a
// larger file spills once every 64 MiB. The pages stay cached after the
// commit and go with the connection, all at once: a small cache that let
// changed pages grow past it would free each page as the commit cleans it,
// and the shrinking heap would cost a system call for nearly every page.
constexpr const char* kWriteCache = "PRAGMA cache_size = -65536";

// The engine's answer to giving `db` the page cache of a write.
int GiveWriteCache(sqlite3* db) { return sqlite3_exec(db, kWriteCache, nullptr, nullptr, nullptr); }

// The first column of the first row of `sql`, as an integer, and the
// engine's answer.
int QueryInteger(sqlite3* db, const char* sql, qint64* value)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            *value = sqlite3_column_int64(st, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_ERROR;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// Whether the file of `db` is in WAL mode, as the engine reads it; the
// engine's answer.
int ReadWalMode(sqlite3* db, bool* wal)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    if (rc == SQLITE_OK) *wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return rc;
}

// Copies every page of the database of `from` into that of `into`, in one
// transaction of `into` and one read transaction of `from`, `into` with the
// page cache of a write where `writeCache` asks; while another program holds
// either so that the copy cannot go on, tried again in one
// dao::HeldFileWait. The engine's answer: SQLITE_DONE once the copy is
// committed; otherwise `into` is as it was.
int CopyPages(sqlite3* into, sqlite3* from, bool writeCache = false)
{
    std::optional<dao::HeldFileWait> wait;
    int rc = SQLITE_OK;
    // The cache is set on the file's schema, which must be read first.
    while (writeCache && IsHeld(rc = GiveWriteCache(into))) {
        if (!wait) wait.emplace();
        if (!wait->Continue()) return rc;
    }
    if (rc != SQLITE_OK) return rc;
    // Each page of the source is read once: a few suffice to hold it, so that
    // the memory of the write is that of the pages it changes.
    if (writeCache) sqlite3_exec(from, "PRAGMA cache_size = 64", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (!backup) return sqlite3_errcode(into);
    for (;;) {
        // A try the held file stopped goes on where it stopped; one whose
        // source another program changed meanwhile begins again.
        rc = sqlite3_backup_step(backup, -1);
        if (!IsHeld(rc)) break;
        if (!wait) wait.emplace();
        if (!wait->Continue()) break;
    }
    wait.reset();
    // Rolls back a write into `into` that was not completed.
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE && finished != SQLITE_OK ? finished : rc;
}

// The file layer a rebuilt copy is written through: SQLite's default, or the
// layer that writes it in large blocks (dao::BlockVfsName; the connection
// that rebuilds must then take URIs, SQLITE_OPEN_URI).
enum class RebuildLayer { Default, Blocks };

// Rebuilds the database of `from` into the new file `target` without its
// free space, in one read transaction of `from`, with the page size the
// connection asks for, through the file layer `layer`; tried again while
// another program holds `from`, in one dao::HeldFileWait. The engine's
// answer.
int CopyCompacted(sqlite3* from, const QString& target, RebuildLayer layer = RebuildLayer::Default)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(from, "VACUUM INTO ?1", -1, &st, nullptr);
    const QByteArray name = layer == RebuildLayer::Blocks ? dao::BlockVfsUri(target) : QFile::encodeName(target);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    std::optional<dao::HeldFileWait> wait;
    while (rc == SQLITE_OK) {
        rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(from);
        if (!IsHeld(rc)) break;
        sqlite3_reset(st);
        RemoveWithSideFiles(target);
        if (!wait) wait.emplace();
        if (!wait->Continue()) break;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

WorkingFileOutcome OutcomeOf(int rc)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE) return WorkingFileOutcome::Done;
    if ((rc & 0xFF) == SQLITE_READONLY) return WorkingFileOutcome::ReadOnly;
    return IsHeld(rc) ? WorkingFileOutcome::InUse : WorkingFileOutcome::Failed;
}

// Removes the database engine's side files of `path` (a file that no
// connection of the program has open), so that a copy about to take
// that name is not read with what they hold of the file before it. False
// where one stays.
bool RemoveSideFilesOf(const QString& path)
{
    for (const QString& ending : kSideFileEndings) {
        const QString side = path + ending;
        if ((QFileInfo(side).exists() || QFileInfo(side).isSymLink()) && !QFile::remove(side)) return false;
    }
    return true;
}

// Puts `source` in place of a working file that is missing, or that the
// engine cannot read as a database, in one rename once it is synced. Side
// files of the old name go first: the engine would read them into the new
// file. The old file's permissions stay.
bool ReplaceWholeWorkingFile(const QString& source)
{
    return files::ReplaceWith(source, kWorkingDatabase, true, [] { return RemoveSideFilesOf(kWorkingDatabase); });
}

// The database `source` as WriteIntoWorkingDatabase writes it: in the
// rollback journal's mode, so that the working file keeps its own (the
// engine marks a file it writes in WAL mode as such); a commit that lies in
// its -wal is read into it first, and the journal of a write another
// program left unfinished in it is rolled back by its first read. While
// another program holds it, tried again in one dao::HeldFileWait. Null when
// it cannot be opened so, the engine's answer then in `failure`. Through the
// file layer `vfs` where one is named.
sqlite3* OpenSource(const QString& source, int* failure, const char* vfs = nullptr)
{
    sqlite3* db = OpenConnection(source, SQLITE_OPEN_READWRITE, vfs);
    *failure = SQLITE_CANTOPEN;
    if (!db) return nullptr;
    *failure = TriedWhileHeld([db] {
        bool wal = false;
        int rc = ReadWalMode(db, &wal);
        if (rc == SQLITE_OK && wal) rc = sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        return rc;
    });
    if (*failure != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::function<void()>& AtCommittedRead()
{
    static std::function<void()> step;
    return step;
}

// Begins a read transaction of `db` and makes its first read, so that it
// holds the file: from here to its end no other program's write can reach
// the file, and a journal a crashed writer left is rolled back. While
// another program holds the file so that it cannot be read, tried again in
// one dao::HeldFileWait. The engine's answer; on anything but SQLITE_OK no
// transaction is left open.
int BeginRead(sqlite3* db)
{
    return TriedWhileHeld([db] {
        const int rc = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    });
}

void EndRead(sqlite3* db) { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }

// Opens the database file `path` and reads it once, in a read transaction
// begun and ended: the engine rolls back the journal of a write another
// program left unfinished there. Tried once where the file is held, or
// again in one dao::HeldFileWait where `wait` asks. The engine's answer;
// SQLITE_CANTOPEN where the file cannot be opened.
int ReadOnce(const QString& path, bool wait)
{
    sqlite3* db = OpenConnection(path);
    if (!db) return SQLITE_CANTOPEN;
    const int rc = wait ? BeginRead(db) : sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_exec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

// Within a read transaction of `db`: the engine's own handle of its file
// where that file holds every commit (the rollback journal's modes), else
// null (WAL mode, whose commits may lie in the -wal). Another handle of the
// file would, once closed, let go of the engine's locks on it: the program
// makes none. The engine's answer.
int CommittedFileOf(sqlite3* db, sqlite3_file** file)
{
    *file = nullptr;
    bool walMode = false;
    int rc = ReadWalMode(db, &walMode);
    if (rc == SQLITE_OK && !walMode) rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, file);
    if (*file && !(*file)->pMethods) *file = nullptr;
    return rc;
}

// Within the read transaction that holds it, reads the whole file through
// the engine's handle `file` in large blocks, each given to `take` (false
// from it stops the read). The engine's answer.
int ReadWholeFile(sqlite3_file* file, const std::function<bool(const char*, int)>& take)
{
    if (const std::function<void()>& step = AtCommittedRead()) step();
    sqlite3_int64 size = 0;
    int rc = file->pMethods->xFileSize(file, &size);
    std::vector<char> block(rc == SQLITE_OK ? size_t(std::min<sqlite3_int64>(size, 256 * 1024)) : 0);
    for (sqlite3_int64 at = 0; rc == SQLITE_OK && at < size;) {
        const int n = int(std::min<sqlite3_int64>(sqlite3_int64(block.size()), size - at));
        rc = file->pMethods->xRead(file, block.data(), n, at);
        if (rc == SQLITE_OK && !take(block.data(), n)) rc = SQLITE_IOERR;
        at += n;
    }
    return rc;
}

// Writes the database of `working` as it stands committed into `target`,
// whole, through the safe writer (synced, in place of a file of that name,
// a link of that name replaced). In the rollback journal's mode the file
// itself holds every commit: it is read in large blocks through the
// engine's own handle of it, within one read transaction, whose lock keeps
// every writer out. A file in WAL mode, whose commits may lie in its -wal,
// is copied page by page through the engine. A file another program holds
// so that it cannot be read is waited for in one dao::HeldFileWait. The
// engine's answer.
int CopyCommittedFile(sqlite3* working, const QString& target)
{
    int rc = BeginRead(working);
    sqlite3_file* file = nullptr;
    if (rc == SQLITE_OK) rc = CommittedFileOf(working, &file);
    if (rc != SQLITE_OK || !file) {
        EndRead(working);
        if (rc != SQLITE_OK) return rc;
        // Page by page into a new file, which then takes the target's place.
        const QString pages = files::TemporaryNameOf(target);
        sqlite3* copy = OpenConnection(pages, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy) return SQLITE_CANTOPEN;
        // A file no one else knows yet: it needs no journal, and is synced
        // once, as it takes the target's place.
        rc = sqlite3_exec(copy, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = CopyPages(copy, working);
        if (sqlite3_close(copy) != SQLITE_OK && rc == SQLITE_DONE) rc = SQLITE_ERROR;
        if (rc == SQLITE_DONE)
            rc = files::ReplaceWith(pages, target, false, [&target] { return RemoveSideFilesOf(target); }) ? SQLITE_OK
                                                                                                          : SQLITE_IOERR;
        if (rc != SQLITE_OK) RemoveWithSideFiles(pages);
        return rc;
    }
    files::SafeFile out(target, files::Link::Replace);
    rc = out.Open() ? ReadWholeFile(file, [&out](const char* data, int n) { return out.Write(data, size_t(n)); })
                    : SQLITE_CANTOPEN;
    EndRead(working);
    if (rc == SQLITE_OK && (!RemoveSideFilesOf(target) || !out.Commit())) rc = SQLITE_IOERR;
    return rc;
}

// Whether the database `schema` of `db` checks sound by the engine's
// integrity check, read in the transaction in force; the engine's answer.
// Where `table` is named, that table and its indexes alone are checked.
int CheckIntegrity(sqlite3* db, bool* sound, const char* schema = "main", const QString& table = QString())
{
    sqlite3_stmt* st = nullptr;
    QByteArray sql = QByteArray("PRAGMA \"") + schema + "\".integrity_check";
    if (!table.isEmpty()) sql += "(" + dao::QuoteIdent(table).toUtf8() + ")";
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            *sound = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// A database in memory, of this connection alone: the copy a save archives
// where the file itself cannot be (a file in WAL mode, or one to compact).
// It is never synced, and a kill leaves nothing of it. Its rebuild, too,
// stays in memory.
sqlite3* OpenMemoryCopy()
{
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK
        || sqlite3_deserialize(db, "main", nullptr, 0, 0, SQLITE_DESERIALIZE_RESIZEABLE | SQLITE_DESERIALIZE_FREEONCLOSE)
               != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// A copy of a file in WAL mode is marked so (the file format's write and
// read versions, 2), which a database in memory cannot be read in: the copy
// in memory `db` is given again with the mark of the rollback journal's
// modes (1), as the program keeps every project. The engine's answer.
int MarkRollbackMode(sqlite3* db)
{
    sqlite3_int64 size = 0;
    const unsigned char* data = sqlite3_serialize(db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!data || size < 20) return SQLITE_CORRUPT;
    if (data[18] != 2 && data[19] != 2) return SQLITE_OK;
    unsigned char* marked = sqlite3_serialize(db, "main", &size, 0);
    if (!marked) return SQLITE_NOMEM;
    marked[18] = marked[19] = 1;
    return sqlite3_deserialize(db, "main", marked, size, size,
                               SQLITE_DESERIALIZE_RESIZEABLE | SQLITE_DESERIALIZE_FREEONCLOSE);
}

// Begins a read transaction of `db` (BeginRead) and checks its database with
// the engine's integrity check in it; the transaction stays open, so that
// what is read next is what was checked, until EndRead. The engine's
// answer, SQLITE_CORRUPT where the database is not sound; on anything but
// SQLITE_OK no transaction is left open.
int BeginCheckedRead(sqlite3* db)
{
    int rc = BeginRead(db);
    bool sound = false;
    if (rc == SQLITE_OK) rc = CheckIntegrity(db, &sound);
    if (rc == SQLITE_OK && !sound) rc = SQLITE_CORRUPT;
    if (rc != SQLITE_OK) EndRead(db);
    return rc;
}

// What a copy to be written in that could not be checked sound comes to, as
// the engine tells it: damaged or not a database, damaged; held by another
// program, in use; not read for a cause of the system (a read error, its
// permissions, a journal it may not roll back), unreadable; anything else,
// failed.
WorkingFileOutcome SourceOutcomeOf(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return WorkingFileOutcome::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return WorkingFileOutcome::CopyUnreadable;
    default: return IsHeld(rc) ? WorkingFileOutcome::CopyInUse : WorkingFileOutcome::Failed;
    }
}

ArchiveRead ArchiveReadOf(int rc)
{
    const int primary = rc & 0xFF;
    if (rc == SQLITE_OK || rc == SQLITE_DONE) return ArchiveRead::Done;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return ArchiveRead::Damaged;
    return IsHeld(rc) ? ArchiveRead::InUse : ArchiveRead::Failed;
}

// The database of `working` as it stands committed, copied page by page in
// one read transaction into a database in memory, compacted there where
// `compact` asks, checked, and its bytes put into `bytes`.
ArchiveRead ReadThroughMemoryCopy(sqlite3* working, bool compact, QByteArray* bytes)
{
    sqlite3* copy = OpenMemoryCopy();
    if (!copy) return ArchiveRead::Failed;
    int rc = CopyPages(copy, working);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc == SQLITE_OK) rc = MarkRollbackMode(copy);
    // A file the engine cannot rebuild (another tool's table whose column is
    // computed by a function of that tool's own) is archived as it is, where
    // it checks sound.
    if (rc == SQLITE_OK && compact) sqlite3_exec(copy, "VACUUM", nullptr, nullptr, nullptr);
    bool sound = false;
    if (rc == SQLITE_OK) rc = CheckIntegrity(copy, &sound);
    if (rc == SQLITE_OK && !sound) rc = SQLITE_CORRUPT;
    sqlite3_int64 size = 0;
    const unsigned char* data = rc == SQLITE_OK ? sqlite3_serialize(copy, "main", &size, SQLITE_SERIALIZE_NOCOPY) : nullptr;
    if (rc == SQLITE_OK && (!data || size <= 0)) rc = SQLITE_NOMEM;
    if (rc == SQLITE_OK) *bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    sqlite3_close(copy);
    return ArchiveReadOf(rc);
}

}  // namespace

CopyCheck CheckInputCopy(const QString& path)
{
    if (!QFileInfo(path).isFile()) return CopyCheck::Unreadable;
    sqlite3* db = OpenConnection(path);
    if (!db) return CopyCheck::Unreadable;
    const int rc = BeginCheckedRead(db);
    bool project = rc == SQLITE_OK;
    if (project) {
        for (const QString& table : schema::InputTableNames()) {
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = ("SELECT * FROM main." + dao::QuoteIdent(table) + " LIMIT 0").toUtf8();
            project = project && sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
            sqlite3_finalize(st);
        }
        EndRead(db);
    }
    sqlite3_close(db);
    if (rc == SQLITE_OK) return project ? CopyCheck::Project : CopyCheck::NoProject;
    switch (SourceOutcomeOf(rc)) {
    case WorkingFileOutcome::Damaged: return CopyCheck::Damaged;
    case WorkingFileOutcome::CopyInUse: return CopyCheck::Held;
    default: return CopyCheck::Unreadable;
    }
}

std::function<void()> SetAtCommittedRead(std::function<void()> step)
{
    return std::exchange(AtCommittedRead(), std::move(step));
}

WorkingFileOutcome CopyWorkingDatabase(const QString& target)
{
    if (!QFileInfo(kWorkingDatabase).isFile()) return WorkingFileOutcome::Failed;
    sqlite3* working = OpenConnection(kWorkingDatabase);
    if (!working) return WorkingFileOutcome::Failed;
    const int rc = CopyCommittedFile(working, target);
    sqlite3_close(working);
    return OutcomeOf(rc);
}

ArchiveRead ReadWorkingDatabaseForArchive(CopyForm form, QByteArray* bytes)
{
    if (!QFileInfo(kWorkingDatabase).isFile()) return ArchiveRead::Failed;
    sqlite3* working = OpenConnection(kWorkingDatabase);
    if (!working) return ArchiveRead::Failed;
    ArchiveRead outcome = ArchiveRead::Failed;
    int rc = SQLITE_OK;
    sqlite3_file* file = nullptr;
    if (form == CopyForm::Pages) {
        rc = BeginRead(working);
        if (rc == SQLITE_OK) rc = CommittedFileOf(working, &file);
        if (rc != SQLITE_OK || !file) EndRead(working);
    }
    if (rc != SQLITE_OK) {
        outcome = ArchiveReadOf(rc);
    } else if (!file) {
        outcome = ReadThroughMemoryCopy(working, form == CopyForm::Compacted, bytes);
    } else {
        // The file itself, checked and read in the one transaction that
        // holds it: exactly what is checked goes into the archive.
        bool sound = false;
        rc = CheckIntegrity(working, &sound);
        if (rc == SQLITE_OK && !sound) rc = SQLITE_CORRUPT;
        QByteArray read;
        sqlite3_int64 size = 0;
        if (rc == SQLITE_OK && file->pMethods->xFileSize(file, &size) == SQLITE_OK) read.reserve(qsizetype(size));
        if (rc == SQLITE_OK)
            rc = ReadWholeFile(file, [&read](const char* data, int n) {
                read.append(data, n);
                return true;
            });
        EndRead(working);
        outcome = ArchiveReadOf(rc);
        if (outcome == ArchiveRead::Done) *bytes = std::move(read);
    }
    sqlite3_close(working);
    return outcome;
}

WorkingFileOutcome WriteIntoWorkingDatabase(const QString& source, SourceCheck check)
{
    const bool checked = check == SourceCheck::Integrity;
    int failure = SQLITE_OK;
    sqlite3* from = OpenSource(source, &failure);
    if (!from) return checked ? SourceOutcomeOf(failure) : WorkingFileOutcome::Failed;
    // The source is checked in the read transaction that then copies it.
    if (checked && (failure = BeginCheckedRead(from)) != SQLITE_OK) {
        sqlite3_close(from);
        return SourceOutcomeOf(failure);
    }
    // A link to nothing counts as missing.
    if (!QFileInfo(kWorkingDatabase).exists()) {
        sqlite3_close(from);
        return ReplaceWholeWorkingFile(source) ? WorkingFileOutcome::Done : WorkingFileOutcome::Failed;
    }
    sqlite3* working = OpenConnection(kWorkingDatabase);
    if (!working) {
        sqlite3_close(from);
        return WorkingFileOutcome::Failed;
    }
    int rc = CopyPages(working, from, true);
    if (checked) EndRead(from);
    QString resized;
    qint64 workingPageSize = 0, sourcePageSize = 0;
    // A file in WAL mode takes pages of its own size only: the source is
    // given that size first.
    if ((rc & 0xFF) == SQLITE_READONLY && QueryInteger(working, "PRAGMA page_size", &workingPageSize) == SQLITE_OK
        && QueryInteger(from, "PRAGMA page_size", &sourcePageSize) == SQLITE_OK && workingPageSize != sourcePageSize) {
        resized = UnusedTemporaryName(kBuildingPrefix);
        // The resized copy is thrown away once written in: the rebuild
        // takes the source's syncing, which is none.
        rc = sqlite3_exec(from,
                          QByteArray("PRAGMA synchronous = OFF; PRAGMA page_size = " + QByteArray::number(workingPageSize))
                              .constData(),
                          nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = CopyCompacted(from, resized);
        if (sqlite3* copy = rc == SQLITE_OK ? OpenConnection(resized) : nullptr) {
            // The rebuilt copy is what is written: it is checked, in the
            // read that copies it.
            if (checked && (failure = BeginCheckedRead(copy)) != SQLITE_OK) {
                rc = failure;
            } else {
                rc = CopyPages(working, copy, true);
                if (checked) EndRead(copy);
            }
            sqlite3_close(copy);
        }
    }
    sqlite3_close(working);
    sqlite3_close(from);
    if (!resized.isEmpty()) RemoveWithSideFiles(resized);
    if (failure != SQLITE_OK) return SourceOutcomeOf(failure);
    const int primary = rc & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return ReplaceWholeWorkingFile(source) ? WorkingFileOutcome::Done : WorkingFileOutcome::Failed;
    const WorkingFileOutcome outcome = OutcomeOf(rc);
    if (outcome == WorkingFileOutcome::Done) RemoveWithSideFiles(source);
    return outcome;
}

namespace {

// The columns of `table` in the schema `schema` of `db`, in their order:
// "name type hidden" (hidden is 0 for a column rows are written to, 2 or 3
// for a generated one).
QStringList ColumnsOf(dao::Database& db, const QString& schema, const QString& table)
{
    sqlite3_stmt* st = nullptr;
    QStringList columns;
    const QByteArray sql = "SELECT name || char(9) || type || char(9) || hidden FROM pragma_table_xinfo(?1, ?2) ORDER BY cid";
    if (sqlite3_prepare_v2(db.Handle(), sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8(), in = schema.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, in.constData(), int(in.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return columns;
}

// The outcome a failure of the database layer stands for.
WorkingFileOutcome OutcomeOfError(const rt::Error& e)
{
    switch (e.number()) {
    case rt::ErrDatabaseInUse: return WorkingFileOutcome::InUse;
    case rt::ErrDatabaseReadOnly: return WorkingFileOutcome::ReadOnly;
    default: return WorkingFileOutcome::Failed;
    }
}

}  // namespace

WorkingFileOutcome WriteTablesIntoWorkingDatabase(const QString& source, const QStringList& tables)
{
    if (!QFileInfo(source).isFile()) return WorkingFileOutcome::Failed;
    // The copy is the program's own: where another program's write into it
    // was cut short, the engine rolls that write back at the copy's first
    // read, which the read-only attachment below could not do.
    if (const int settled = ReadOnce(source, true); settled != SQLITE_OK) return SourceOutcomeOf(settled);
    WorkingFileOutcome outcome = WorkingFileOutcome::Failed;
    try {
        dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
        db->Execute(QString::fromLatin1(kWriteCache));
        // Attached read-only: the transaction writes the working file alone,
        // so that its commit goes through that file's journal, with no
        // super-journal across the two files.
        const QString copy = QStringLiteral("file:%1?mode=ro")
                                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(source, QByteArrayLiteral("/"))));
        try {
            db->Execute(QStringLiteral("ATTACH DATABASE ? AS \"copy\""), {rt::Variant::Text(copy)});
        } catch (const rt::Error&) {
            // A copy the engine cannot read as a database gives nothing
            // back, in part or whole; the engine's answer tells why.
            const int why = sqlite3_extended_errcode(db->Handle());
            db->Close();
            return SourceOutcomeOf(why);
        }
        try {
            // Both files are taken at the transaction's start: the working
            // file to be written, the copy to be read.
            dao::WriteTransaction write(*db);
            bool same = true;
            for (const QString& table : tables) {
                const QStringList columns = ColumnsOf(*db, QStringLiteral("main"), table);
                same = !columns.isEmpty() && columns == ColumnsOf(*db, QStringLiteral("copy"), table);
                if (!same) break;
                // Checked in the transaction that reads it from the copy, so
                // that what is checked is what is written back: the table and
                // its indexes alone, so that a copy damaged elsewhere still
                // gives these back.
                bool sound = false;
                const int checked = CheckIntegrity(db->Handle(), &sound, "copy", table);
                if (checked != SQLITE_OK || !sound) {
                    outcome = SourceOutcomeOf(checked == SQLITE_OK ? SQLITE_CORRUPT : checked);
                    same = false;
                    break;
                }
                const QString key = db->RowKey(table);
                QStringList names{dao::QuoteIdent(key)};
                for (const QString& column : columns)
                    if (column.section(QLatin1Char('\t'), 2) == QLatin1String("0"))
                        names << dao::QuoteIdent(column.section(QLatin1Char('\t'), 0, 0));
                const QString quoted = dao::QuoteIdent(table);
                db->Execute(QStringLiteral("DELETE FROM main.") + quoted);
                db->Execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM \"copy\".%1 ORDER BY %3")
                                .arg(quoted, names.join(QStringLiteral(", ")), dao::QuoteIdent(key)));
            }
            if (same) {
                write.Commit();
                outcome = WorkingFileOutcome::Done;
            }
        } catch (const rt::Error& e) {
            outcome = OutcomeOfError(e);
            // The wait was for either file: the message names the copy where
            // it is the one held now.
            if (outcome == WorkingFileOutcome::InUse && IsHeld(ReadOnce(source, false)))
                outcome = WorkingFileOutcome::CopyInUse;
        }
        db->Execute(QStringLiteral("DETACH DATABASE \"copy\""));
        db->Close();
    } catch (const rt::Error& e) {
        if (outcome == WorkingFileOutcome::Failed) outcome = OutcomeOfError(e);
    }
    if (outcome == WorkingFileOutcome::Done) RemoveWithSideFiles(source);
    return outcome;
}

namespace {

std::function<void()>& AtCompactionRebuilt()
{
    static std::function<void()> step;
    return step;
}

// Compacts the database of `working`, which has free pages: rebuilt without
// them into a new file of the program's own temporary name in the working
// folder, and that written back into the working file page by page, in one
// transaction of it. The working file is held exclusively from before the
// rebuild to the write-back's commit, so that what is written back is the
// file as it stood, and nothing another program commits can come between;
// where another program holds the file at the start, nothing is done. The
// rebuild is read once and removed: it is never synced, and it does not sit
// in memory beside the pages of the write. `working` is a connection of the
// file layer that reads and writes in large blocks (dao::BlockVfsName), and
// takes URIs: the rebuild is written and read back through that layer too.
// A page at a time, each a system call of its own, the rebuild's trip
// through its file and the write-back's journal would cost more than the
// rebuild; the layer makes every write before each sync, so that a kill
// leaves the journal and the file as a power cut may leave them with the
// default layer, which the journal's rollback is made for. The engine's
// answer.
int CompactThroughRebuild(sqlite3* working)
{
    // The exclusive locking mode keeps the lock the empty transaction takes
    // until the write-back's commit lets it go.
    int rc = sqlite3_exec(working, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(working, "ROLLBACK; PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
        return rc;
    }
    // The rebuild takes the connection's syncing, which for a file thrown
    // away is none; the write-back syncs as the connection did before.
    qint64 synchronous = 0;
    const QString rebuilt = UnusedTemporaryName(kBuildingPrefix);
    rc = QueryInteger(working, "PRAGMA synchronous", &synchronous);
    if (rc == SQLITE_OK) rc = sqlite3_exec(working, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = CopyCompacted(working, rebuilt, RebuildLayer::Blocks);
    const QByteArray syncing = "PRAGMA synchronous = " + QByteArray::number(synchronous);
    if (rc == SQLITE_OK) rc = sqlite3_exec(working, syncing.constData(), nullptr, nullptr, nullptr);
    // Set while the file is still held: a statement that reads it after the
    // locking mode is normal again would let go of the file at its end.
    if (rc == SQLITE_OK) rc = GiveWriteCache(working);
    sqlite3_exec(working, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
    // The file is still held here: the normal locking mode lets go of it
    // only as the next statement that reads it ends, the write-back.
    if (rc == SQLITE_OK)
        if (const std::function<void()>& step = AtCompactionRebuilt()) step();
    if (rc == SQLITE_OK) {
        if (sqlite3* copy = OpenSource(rebuilt, &rc, dao::BlockVfsName())) {
            sqlite3_exec(copy, "PRAGMA cache_size = 64", nullptr, nullptr, nullptr);
            rc = CopyPages(working, copy);
            sqlite3_close(copy);
        }
    }
    RemoveWithSideFiles(rebuilt);
    return rc;
}

}  // namespace

std::function<void()> SetAtCompactionRebuilt(std::function<void()> step)
{
    return std::exchange(AtCompactionRebuilt(), std::move(step));
}

WorkingFileOutcome CompactWorkingDatabaseInPlace()
{
    if (!QFileInfo(kWorkingDatabase).isFile()) return WorkingFileOutcome::Failed;
    sqlite3* working = OpenConnection(kWorkingDatabase);
    if (!working) return WorkingFileOutcome::Failed;
    qint64 freePages = 0;
    bool walMode = false;
    int rc = QueryInteger(working, "PRAGMA freelist_count", &freePages);
    if (rc == SQLITE_OK && freePages > 0) rc = ReadWalMode(working, &walMode);
    // In WAL mode every program that has the file open holds it shared, so
    // it cannot be held alone; there the engine compacts it in place, beside
    // the others, its rebuilt copy in memory, and the pages it writes go to
    // the -wal as they come, unsynced until the commit, with the engine's
    // default cache.
    if (rc == SQLITE_OK && freePages > 0 && walMode) rc = sqlite3_exec(working, "VACUUM", nullptr, nullptr, nullptr);
    // Closing lets go of the file whatever became of the compaction.
    sqlite3_close(working);
    // Otherwise through the layer of large blocks. It has no shared memory,
    // so that the engine reads a file another program turned to WAL mode
    // meanwhile only while it holds the file alone, as the compaction does.
    if (rc == SQLITE_OK && freePages > 0 && !walMode) {
        working = OpenConnection(kWorkingDatabase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, dao::BlockVfsName());
        rc = working ? CompactThroughRebuild(working) : SQLITE_CANTOPEN;
        sqlite3_close(working);
    }
    return OutcomeOf(rc);
}
