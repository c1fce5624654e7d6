#include "database/WorkingFiles.h"

#include "database/Schema.h"
#include "platform/Database.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <optional>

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
            IsOwnTemporaryName(name, kSavingPrefix) || IsWorkFileTemporaryName(name))
            QFile::remove(name);

    // A compaction ended by a crash; one that runs now holds its lock.
    if (const CompactionLock lock; lock.Held())
        for (const QString& ending : QStringList{QString()} + kSideFileEndings) QFile::remove(kCompactDatabase + ending);

    // A print lives no longer than the program that runs it.
    if (QFileInfo(kPrintDocumentFile).isFile()) QFile::remove(kPrintDocumentFile);
}

bool ReplaceWorkingDatabase(const QString& source, bool keepPermissions)
{
    const QString journal = kWorkingDatabase + QStringLiteral("-journal");
    return files::ReplaceWith(source, kWorkingDatabase, keepPermissions,
                              [&journal] { return !QFileInfo(journal).exists() || QFile::remove(journal); });
}

namespace {

void RemoveWithSideFiles(const QString& path)
{
    for (const QString& ending : QStringList{QString()} + kSideFileEndings) QFile::remove(path + ending);
}

// One try at copying the database of `source` into the new file `target`,
// page by page, in one read transaction of the source: the engine's answer.
int CopyOnce(sqlite3* source, const QString& target)
{
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // A file no one else knows yet: it needs no journal, and no sync of its
    // own; whoever puts it in place syncs it then.
    if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    if (sqlite3_close(copy) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_ERROR;
    return rc;
}

// One try at rebuilding the database of `source` into the new file
// `target` without its free space, in one read transaction of the source:
// the engine's answer.
int CompactOnce(sqlite3* source, const QString& target)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &st, nullptr);
    const QByteArray name = QFile::encodeName(target);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(source);
    sqlite3_finalize(st);
    return rc;
}

// The connection's count of the commits other connections made to its file
// (it moves on with each); none when it cannot be read.
std::optional<qint64> DataVersion(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    std::optional<qint64> version;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}

}  // namespace

WorkingDatabaseCopy::WorkingDatabaseCopy(const QString& target, Form form, WhenHeld whenHeld) : target_(target)
{
    if (!QFileInfo(kWorkingDatabase).isFile()) return;
    // Read and write, so that a journal a crashed writer left is rolled back
    // before the copy reads the file.
    if (sqlite3_open_v2(QFile::encodeName(kWorkingDatabase).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        Close();
        return;
    }
    // The engine never waits here: the loop does, between whole tries, as
    // every statement waits for a held file.
    sqlite3_busy_timeout(db_, 0);
    std::optional<dao::HeldFileWait> wait;
    for (;;) {
        // Read before the copy: a commit between the two only makes the copy
        // look older than it is. Without it the copy never takes the place.
        readVersion_ = DataVersion(db_);
        const int rc = (form == Form::Pages ? CopyOnce(db_, target) : CompactOnce(db_, target)) & 0xFF;
        if (rc == SQLITE_OK) {
            outcome_ = CopyOutcome::Copied;
            break;
        }
        RemoveWithSideFiles(target);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        metHeldFile_ = true;
        if (whenHeld == WhenHeld::GiveUp) {
            outcome_ = CopyOutcome::InUse;
            break;
        }
        if (!wait) wait.emplace();
        if (!wait->Continue()) {
            outcome_ = CopyOutcome::InUse;
            break;
        }
    }
    wait.reset();
    if (outcome_ == CopyOutcome::Copied && !QFileInfo(target).isFile()) outcome_ = CopyOutcome::Failed;
    if (outcome_ != CopyOutcome::Copied) {
        RemoveWithSideFiles(target);
        Close();
    }
}

WorkingDatabaseCopy::~WorkingDatabaseCopy()
{
    Close();
}

void WorkingDatabaseCopy::Close()
{
    // Ends a transaction still open: its lock goes with it.
    sqlite3_close(db_);
    db_ = nullptr;
}

bool WorkingDatabaseCopy::TakeTheFilesPlace()
{
    const bool placed = outcome_ == CopyOutcome::Copied && !metHeldFile_ && db_ && readVersion_ &&
                        QFileInfo(target_).size() > 0 &&
                        sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                        DataVersion(db_) == readVersion_ && ReplaceWorkingDatabase(target_, true);
    Close();
    return placed;
}

CopyOutcome CopyWorkingDatabase(const QString& target)
{
    return WorkingDatabaseCopy(target, WorkingDatabaseCopy::Form::Pages, WorkingDatabaseCopy::WhenHeld::Wait)
        .Outcome();
}
