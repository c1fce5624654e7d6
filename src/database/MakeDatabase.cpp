#include "database/MakeDatabase.h"

#include "database/ResultsRecord.h"
#include "database/Schema.h"
#include "database/StoredResultsFlag.h"
#include "platform/Database.h"
#include "platform/Runtime.h"
#include "platform/Settings.h"
#include "database/WorkingFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The connection and recordset of a call; empty between calls.
dao::DatabasePtr MakeDbConnection;
dao::RecordsetPtr MakeDbRecordset;

void CloseRecordset(dao::RecordsetPtr& rs)
{
    if (rs) {
        rs->Close();
        rs.reset();
    }
}

void CloseDatabase(dao::DatabasePtr& db)
{
    if (db) {
        db->Close();
        db.reset();
    }
}

void AppendDefaultRows(const schema::DefaultRows& defaults)
{
    MakeDbRecordset = MakeDbConnection->OpenRecordset(defaults.table);
    for (const auto& row : defaults.rows) {
        MakeDbRecordset->AddNew();
        for (qsizetype f = 0; f < defaults.fields.size(); ++f) MakeDbRecordset->SetField(defaults.fields[f], row[f]);
        MakeDbRecordset->Update();
    }
    CloseRecordset(MakeDbRecordset);
}

// Adds the section-design tables the file lacks, and the default rows of a
// grade table made here or found empty, inside the caller's transaction. A
// table counts as missing only when the catalogue does not list it: one that
// is there but cannot be read is left alone, and the main menu reports the
// database as damaged.
void AddSectionDesignTables()
{
    bool steelNeedsRows = false;
    bool barNeedsRows = false;
    for (const QString& name : schema::SectionDesignTableNames()) {
        if (MakeDbConnection->NameInUse(name)) continue;
        MakeDbConnection->CreateTable(schema::Table(name));
        if (name == schema::kSteelGradeTable) steelNeedsRows = true;
        if (name == schema::kBarGradeTable) barNeedsRows = true;
    }
    if (steelNeedsRows || IsEmptyGradeTable(*MakeDbConnection, schema::SteelGradeRows()))
        AppendDefaultRows(schema::SteelGradeRows());
    if (barNeedsRows || IsEmptyGradeTable(*MakeDbConnection, schema::BarGradeRows()))
        AppendDefaultRows(schema::BarGradeRows());
}

// Adds the table of the results' record where the file has none, inside the
// caller's transaction. One that is there but not ours is left alone: it
// holds no record, and the next analysis makes it anew.
void AddResultsRecordTable()
{
    if (!MakeDbConnection->NameInUse(resultsrecord::RecordTable().name))
        MakeDbConnection->CreateTable(resultsrecord::RecordTable());
}

// The create pass builds the whole new database under a temporary name and
// writes it into the working file in one transaction: a pass that ends early
// leaves the old database.
void CreatePass()
{
    // The display contents of the project before go once the new project is
    // written; a folder in their place, which could not go, stops the pass
    // before anything changed.
    const QFileInfo previewInfo(kPreviewInfoFile);
    if (previewInfo.isDir() && !previewInfo.isSymLink())
        rt::Raise(rt::ErrFileIO, QStringLiteral("ファイル '%1' を削除できません。").arg(kPreviewInfoFile));
    CloseDatabase(MakeDbConnection);

    const QString building = UnusedTemporaryName(kBuildingPrefix);
    // The results of the project before are stale on disk before the file
    // changes; where it does not change after all, the flag is put back,
    // unless another copy of the program stored one since.
    resultsflag::Replaced flagBefore;
    if (resultsflag::StoreStaleAtOnce(&flagBefore) != reg::WriteResult::Written) resultsflag::StoreStale();
    try {
        MakeDbConnection = dao::Database::Create(building);
        // A file that fails half-way is thrown away whole, so it needs no
        // journal, nor a sync: it is written into the working file whole.
        MakeDbConnection->Execute(QStringLiteral("PRAGMA journal_mode = OFF"));
        MakeDbConnection->Execute(QStringLiteral("PRAGMA synchronous = OFF"));
        MakeDbConnection->BeginTrans();
        const auto& tables = schema::AllTables();
        for (int i = 0; i < schema::kBaseTableCount; ++i) MakeDbConnection->CreateTable(tables[i]);
        AddSectionDesignTables();
        AddResultsRecordTable();
        MakeDbConnection->CommitTrans();
        CloseDatabase(MakeDbConnection);
        switch (WriteIntoWorkingDatabase(building)) {
        case WorkingFileOutcome::Done: break;
        case WorkingFileOutcome::InUse: rt::Raise(rt::ErrDatabaseInUse, dao::InUseText(kWorkingDatabase));
        case WorkingFileOutcome::ReadOnly: rt::Raise(rt::ErrDatabaseReadOnly, dao::ReadOnlyText(kWorkingDatabase));
        case WorkingFileOutcome::Failed:
        case WorkingFileOutcome::Damaged:
        case WorkingFileOutcome::CopyInUse:
        case WorkingFileOutcome::CopyUnreadable:
            rt::Raise(rt::ErrFileIO, QStringLiteral("ファイル '%1' を書き換えられません。").arg(kWorkingDatabase));
        }
    } catch (...) {
        try { CloseDatabase(MakeDbConnection); } catch (...) { MakeDbConnection.reset(); }
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        resultsflag::PutBack(flagBefore);
        throw;
    }
    // The project before is gone, and with it its display contents and the
    // name of its archive.
    QFile::remove(kPreviewInfoFile);
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName"), QString());
    reg::DeleteSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName"));
}

// The upgrade pass alone changes the file in one transaction: all of it or
// nothing.
void UpgradePass()
{
    CloseDatabase(MakeDbConnection);
    MakeDbConnection = dao::Database::Open(kWorkingDatabase);
    MakeDbConnection->BeginTrans();
    AddSectionDesignTables();
    AddResultsRecordTable();
    MakeDbConnection->CommitTrans();
    CloseDatabase(MakeDbConnection);
}

}  // namespace

bool IsEmptyGradeTable(dao::Database& db, const schema::DefaultRows& defaults)
{
    try {
        dao::RecordsetPtr rs = db.OpenRecordset(defaults.table);
        const bool empty = rs->RecordCount() == 0;
        for (const QString& field : defaults.fields) rs->FieldIndex(field);
        rs->Close();
        return empty;
    } catch (const rt::Error&) {
        return false;
    }
}

void MakeDatabaseFile(int16_t& mode)
{
    try {
        if (mode == 1) UpgradePass();
        else CreatePass();
    } catch (...) {
        // Leave no connection behind on the file, so that the caller can
        // report the failure and the user can clear or replace the file.
        try { CloseRecordset(MakeDbRecordset); } catch (...) { MakeDbRecordset.reset(); }
        try { CloseDatabase(MakeDbConnection); } catch (...) { MakeDbConnection.reset(); }
        throw;
    }
}
