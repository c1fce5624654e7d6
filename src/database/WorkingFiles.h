// The working files, relative names in the working folder, and the ways a
// working database is replaced without ever leaving half a file.
#pragma once

#include "platform/FolderLock.h"

#include <QString>

#include <optional>

struct sqlite3;

inline const QString kWorkingDatabase = QStringLiteral("Zelkova.mdb");
inline const QString kBackupDatabase = QStringLiteral("ZelkovaMT.mdb");
inline const QString kCompactDatabase = QStringLiteral("Zelkova2.mdb");

// The report's and the views' own files, each written whole through the safe
// writer: the display contents, the view records, and the shown document
// kept while a print with a start page number runs. A symbolic link of one
// of these names is replaced, never written through, and the records are
// never read through one: what it points to lies outside the program's work.
inline const QString kPreviewInfoFile = QStringLiteral("pif");
inline const QString kViewParameterFile = QStringLiteral("vpf");
inline const QString kPrintDocumentFile = QStringLiteral("DocFile");

// Beginnings of the names of temporary files made in the working folder: an
// archive's database being opened, a new database being built, the copy of
// the working database a save archives.
inline const QString kOpeningPrefix = QStringLiteral("ZelkovaOpen-");
inline const QString kBuildingPrefix = QStringLiteral("ZelkovaNew-");
inline const QString kSavingPrefix = QStringLiteral("ZelkovaSave-");

// A name "<prefix>XXXXXXXX.~zelkova-tmp" (eight random hexadecimal digits,
// and the mark of the program's temporary files) that no file of the
// working folder has.
QString UnusedTemporaryName(const QString& prefix);

// True when `path` is a sound database of ours (its structure checks out)
// that holds every table of the model input: a project.
bool IsProjectDatabase(const QString& path);
// True when the file `path` begins as a Microsoft Access database does, of
// the Jet or the ACE engine: a format the program cannot read.
bool IsAccessDatabase(const QString& path);

// Removes the temporary files that a program ended by a crash left in the
// working folder, by their exact names: the databases being opened, built or
// saved
// (with the database engine's side files and the safe writer's temporary
// files of their names), the compacted database unless another copy of the
// program is compacting now, the document of a print, the safe writer's
// temporary files of the files above, and of an input screen's backup being
// written ("ZelkovaMT.mdb" with the mark, as files::TemporaryNameOf names
// it). Every temporary name carries the mark files::kTemporaryTag; other
// files, whatever their names, stay. A working folder that cannot be listed
// is left as it is.
void RemoveLeftoverTemporaries();

// Held by a compaction for as long as it uses "Zelkova2.mdb": the lock on
// the working folder.
class CompactionLock : public files::FolderLock {
public:
    explicit CompactionLock(int waitMs = 0) : FolderLock(QStringLiteral("."), waitMs) {}
};

// Puts the complete database file `source` in place of "Zelkova.mdb" in one
// rename, once it is synced to disk. A journal of the old file goes first:
// played back into the new file it would damage it. With `keepPermissions`
// the new file gets the old one's permissions. False when anything fails:
// "Zelkova.mdb" then is as it was, and `source` is still there.
bool ReplaceWorkingDatabase(const QString& source, bool keepPermissions);

// What became of a copy of the working database.
enum class CopyOutcome {
    Copied,
    InUse,     // another program held the file until the wait limit
    Failed,    // no database to copy, or the copy could not be written
};

// Writes `target` (a name no file has) as a copy of "Zelkova.mdb", page for
// page, read in one transaction of the file, through the database engine's
// locks:
// what another program has committed, never a write it has under way. While
// another program holds the file so that it cannot be read, the copy is
// tried again in one dao::HeldFileWait (its limit, its handler between
// tries), as every statement waits for a held file. The copy is not synced:
// whoever puts it in place syncs it (files::ReplaceWith does). Anything but
// Copied leaves no `target`.
CopyOutcome CopyWorkingDatabase(const QString& target);

// A copy of "Zelkova.mdb" made as CopyWorkingDatabase makes one, with the
// connection it was read through kept open, so that the copy may then take
// the file's place when nothing else has been committed to it since.
class WorkingDatabaseCopy {
public:
    enum class Form {
        Pages,      // page for page
        Compacted,  // rebuilt without the space the file holds free
    };
    enum class WhenHeld {
        Wait,    // tries again in one dao::HeldFileWait
        GiveUp,  // at once: the outcome is InUse
    };
    WorkingDatabaseCopy(const QString& target, Form form, WhenHeld whenHeld);
    // Closes the connection; the copy stays for its owner to remove.
    ~WorkingDatabaseCopy();
    WorkingDatabaseCopy(const WorkingDatabaseCopy&) = delete;
    WorkingDatabaseCopy& operator=(const WorkingDatabaseCopy&) = delete;

    CopyOutcome Outcome() const { return outcome_; }
    // Puts the copy in place of "Zelkova.mdb" (ReplaceWorkingDatabase, with
    // the file's permissions), but only under an exclusive hold of the file
    // taken without waiting, when no other connection has committed to it
    // since the copy was read, and when no try of the copy found the file
    // held (the program that held it may have it open still): work of
    // another program would otherwise go on in a file no longer the
    // project's, or be lost. The connection is closed then. False, and the
    // file and the copy as they were, otherwise.
    bool TakeTheFilesPlace();

private:
    void Close();

    QString target_;
    sqlite3* db_ = nullptr;
    std::optional<qint64> readVersion_;
    CopyOutcome outcome_ = CopyOutcome::Failed;
    bool metHeldFile_ = false;
};
