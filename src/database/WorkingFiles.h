// The working files, relative names in the working folder, and the ways the
// working database is copied, written whole and compacted: only through the
// database engine, in its transactions, never by putting another file in its
// place while it may be open.
#pragma once

#include <QString>

inline const QString kWorkingDatabase = QStringLiteral("Zelkova.mdb");
inline const QString kBackupDatabase = QStringLiteral("ZelkovaMT.mdb");
// The compacted copy that versions before this one made beside the working
// database; a run ended by a crash may have left it.
inline const QString kCompactDatabase = QStringLiteral("Zelkova2.mdb");

// The report's and the views' own files, each written whole through the safe
// writer: the display contents, the view records, and the shown document
// kept while a print with a start page number runs. A symbolic link of one
// of these names is replaced, never written through, and the records are
// never read through one: what it points to lies outside the program's work.
inline const QString kPreviewInfoFile = QStringLiteral("pif");
inline const QString kViewParameterFile = QStringLiteral("vpf");
inline const QString kPrintDocumentFile = QStringLiteral("DocFile");

// The analysis's scratch files, random-access files private to one run and
// removed after it (a run that was killed leaves them): the band rows of
// stiffness and loads, reduced in place; the assembled rows kept for the
// reactions; each member's equivalent loads, then its end forces; each
// node's loads, then its displacements; and a block of zeros per node.
inline const QString kBandFile = QStringLiteral("sm");
inline const QString kAssembledBandFile = QStringLiteral("si");
inline const QString kMemberRecordFile = QStringLiteral("eq");
inline const QString kNodeRecordFile = QStringLiteral("ka");
inline const QString kNodeZeroFile = QStringLiteral("sk");
inline const QString kAnalysisScratchFiles[] = {kAssembledBandFile, kNodeRecordFile, kMemberRecordFile, kBandFile,
                                                kNodeZeroFile};

// Beginnings of the names of temporary files made in the working folder: an
// archive's database being opened, a new database being built (one being
// given the working database's page size, or the working database rebuilt
// by its compaction), and the copy of the working database that earlier
// versions' saves archived, which a run they ended by a crash may have left.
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
// What the check of an input screen's copy found: the engine tells a file
// another program holds, and one it cannot read for a cause of the system,
// from one it read and found damaged.
enum class CopyCheck {
    Project,     // sound, and it holds every table of the model input
    NoProject,   // sound, but without the model's tables: nothing to give back
    Held,        // another program held it until the wait limit
    Damaged,     // the integrity check fails, or the file is no database
    Unreadable,  // the engine could not read it (a read error, its permissions)
};

// Checks the input screen's copy `path`: whether the engine reads it, and
// its integrity check (not the quick one: an index that no longer matches
// its table fails it too) finds it sound, and whether it holds a project, in
// one read transaction. The journal of a write another program left
// unfinished is rolled back first, and a commit in its -wal is read with it.
// A file another program holds is waited for in one dao::HeldFileWait.
CopyCheck CheckInputCopy(const QString& path);
// True when the file `path` begins as a Microsoft Access database does, of
// the Jet or the ACE engine: a format the program cannot read.
bool IsAccessDatabase(const QString& path);

// Removes the temporary files that a program ended by a crash left in the
// working folder, by their exact names: the databases being opened, built or
// saved
// (with the database engine's side files and the safe writer's temporary
// files of their names), the compacted copy "Zelkova2.mdb", the document of
// a print, the safe writer's
// temporary files of the files above, and of an input screen's backup being
// written ("ZelkovaMT.mdb" with the mark, as files::TemporaryNameOf names
// it), the analysis's scratch files, and the database engine's side files
// of the backup where no backup is there to be offered back (one that is
// keeps its own, which may hold its last commit). Every temporary name
// carries the mark files::kTemporaryTag; other files, whatever their names,
// stay. A working folder that cannot be listed is left as it is.
void RemoveLeftoverTemporaries();

// Removes the database file `path` with the database engine's side files of
// its name (-journal, -wal, -shm), which would otherwise be read into a new
// file of that name. False where the file itself stays.
bool RemoveDatabaseFile(const QString& path);

// True where neither a file `name` nor one of the database engine's side
// files of that name (-journal, -wal, -shm) is there, a link to nothing
// included.
bool IsDatabaseNameFree(const QString& name);

// Moves "Zelkova.mdb" to the name `aside` with its database engine's side
// files (-journal, -wal, -shm) under that name, so that the file kept holds
// what they hold of it: a journal parted from its database would leave the
// database damaged. Each side file is linked under its new name first, then
// the database is renamed, then the old names of the side files go: at no
// moment is the database under either name without its side files. Only
// where nothing is running on the working database (the start). False where
// one could not be moved, `stuck` then naming it: everything is under its
// old name, or, where an old name of a side file could not be removed after
// the move, the database is whole under `aside` and nothing may take the
// old name.
bool SetWorkingDatabaseAside(const QString& aside, QString* stuck);

// What became of a step of a command on the working database.
enum class WorkingFileOutcome {
    Done,
    InUse,     // another program held the file until the wait limit (or at
               // once, for a step that does not wait)
    ReadOnly,  // the file may be read but not written (its permissions, a
               // read-only mount): a step that must write it changed nothing
    Failed,    // no database to read, or the step could not be completed
    Damaged,   // the copy to be written in fails the engine's integrity check,
               // or cannot be read as a database at all: nothing was written
    CopyInUse,       // another program held the copy to be written in until
                     // the wait limit: nothing was written
    CopyUnreadable,  // the copy to be written in could not be read for a
                     // cause of the system (a read error, its permissions):
                     // nothing was written
};

// Writes `target` as a copy of "Zelkova.mdb", read in one transaction of the
// file, through the database engine's locks: what another program has
// committed, never a write it has under way. While another program holds the
// file so that it cannot be read, the copy is tried again in one
// dao::HeldFileWait (its limit, its handler between tries), as every
// statement waits for a held file. The copy is written through the safe
// writer, synced, in place of a file of that name (a link of that name is
// replaced); the database engine's side files of that name go just before,
// so that nothing of an earlier file is read into the copy. Anything but
// Done leaves the file of that name as it was.
WorkingFileOutcome CopyWorkingDatabase(const QString& target);

// How the working database goes into an archive.
enum class CopyForm {
    Pages,      // as it is, page for page
    Compacted,  // rebuilt without the space the file holds free
};

// What reading the working database for an archive came to.
enum class ArchiveRead {
    Done,
    InUse,    // another program held the file until the wait limit
    Damaged,  // what would go into the archive fails the engine's integrity
              // check, or the engine finds the file damaged
    Failed,   // no database to read, or the read could not be completed
};

// Reads "Zelkova.mdb" whole into `bytes`, as it stands committed, in one read
// transaction of the file through the database engine's locks: what another
// program has committed (in WAL mode a commit in the -wal included), never
// a write it has under way; while another program holds the file so that it
// cannot be read, tried again in one dao::HeldFileWait. What is read is
// checked with the engine's integrity check, and only a sound database is
// given (`bytes` are set on Done alone). Pages: in the rollback journal's
// modes the file itself, checked and read through the engine's own handle
// of it in that transaction, without a copy; in WAL mode a copy made page by
// page in memory. Compacted: a copy in memory, rebuilt there without its
// free space, or as it is where the engine cannot rebuild it (another tool's
// table whose column is computed by a function of that tool's own). No file
// is written, and none is synced.
ArchiveRead ReadWorkingDatabaseForArchive(CopyForm form, QByteArray* bytes);

// How far a write into the working database trusts the database it writes.
enum class SourceCheck {
    Trusted,    // built or checked by the program just before
    Integrity,  // a copy kept while the program ran (an input screen's): it
                // is written only where the engine's integrity check finds
                // it sound, checked in the same read that copies it, so that
                // what is checked is what is written; otherwise Damaged
};

// Writes the whole database `source` (a file of the program's own, which
// this may change: its journal mode, its page size) into "Zelkova.mdb",
// page for page, through the database engine in one transaction of the
// working file, in whatever journal mode that file is in: another program
// that has the file open sees the new database there, and what it writes
// next lands in it. A kill at any moment leaves the old database or the new
// one, whole (the engine's journal rolls back a write cut short at the next
// open). While another program holds the file, the write is tried again in
// one dao::HeldFileWait; when the wait runs out, the file is as it was
// (InUse). A working file that is missing, or that the engine cannot read
// as a database at all, is replaced whole by `source` in one rename instead
// (no program can have it open as a database). On Done `source` is gone;
// otherwise it is as it was, and so is "Zelkova.mdb". With
// SourceCheck::Integrity the journal of a write another program left
// unfinished in `source` is rolled back first; a source that fails the
// check, or is no database, is Damaged; one another program holds past the
// wait, CopyInUse; one that cannot be read, CopyUnreadable; nothing is
// written then.
WorkingFileOutcome WriteIntoWorkingDatabase(const QString& source, SourceCheck check = SourceCheck::Trusted);

// Writes back into "Zelkova.mdb" the tables `tables` as the database `source`
// holds them (a copy of the working file taken before they were written, its
// rows with their row numbers, in their stored order), in one transaction of
// the working file through the database engine, and nothing else. `source`
// is only read (attached read-only, so that the commit is the working
// file's alone, through its own journal), once the engine has rolled back
// the journal of a write another program left unfinished in it. Waits for a
// held file as every statement does: InUse when the wait for "Zelkova.mdb"
// runs out, CopyInUse when the wait for `source` does. Damaged, with the
// file as it was, where `source` cannot be read as a database or a table to
// be written back (with its indexes) fails the engine's integrity check,
// made in the transaction that reads the tables from it; CopyUnreadable
// where the engine cannot read `source` for a cause of the system. Failed,
// with the file as it was, where a table is not in both files with the same
// columns, or anything else fails. On Done `source` is gone with its side
// files; otherwise it is as it was, but for that rollback.
WorkingFileOutcome WriteTablesIntoWorkingDatabase(const QString& source, const QStringList& tables);

// Compacts "Zelkova.mdb" in place, through the database engine, in one
// transaction of the file: what another program has committed stays, and it
// sees the compacted file. In the rollback journal's modes the file is held
// alone from the rebuild to the commit, and the rebuilt database goes
// through a scratch file of the working folder (never synced, removed), so
// that memory holds only the pages the write changes; in WAL mode the engine
// compacts it beside the programs that have it open (VACUUM, its rebuilt
// copy held in memory). A file without free pages is left as it is.
// Housekeeping: a file another program holds so that the compaction cannot
// complete at once is left as it is (InUse), without a wait.
WorkingFileOutcome CompactWorkingDatabaseInPlace();
