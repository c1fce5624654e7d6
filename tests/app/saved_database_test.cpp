// What 保管 puts into an archive: only a project database that checks sound,
// read through the engine's locks, compacted where the file itself could not
// be; and what 呼出 and クリア leave of the working file's journal mode.
#include "app/Main.h"
#include "app/ProjectFiles.h"
#include "app/WindowRegistry.h"
#include "app/frmMainmenu.h"
#include "common/AnotherProgram.h"
#include "common/FileModes.h"
#include "common/FullDisk.h"
#include "common/Hooks.h"
#include "common/NewProject.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/MakeDatabase.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "database/RawSqlite.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "database/WorkingFilesHooks.h"
#include "input/InputStart.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"
#include "report/PreviewEntry.h"
#include "report/frmPreview.h"
#include "app/MainMenuCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>

using rt::Variant;
using rawdb::ReadOne;
using testenv::FilesIn;

namespace {

using testenv::AddFreePages;

// A project in the current folder: its name and `nodes` nodes, and, where
// asked, free pages.
void WriteProject(const QString& name, int nodes, bool freePages)
{
    testenv::WriteNamedProject(name, nodes);
    if (freePages) AddFreePages();
}

// The database an archive holds, extracted beside the working folder.
QString Extracted(const QString& archive)
{
    const QString path = archive + QStringLiteral(".mdb");
    QFile::remove(path);
    EXPECT_EQ(lzh::ExtractMember(archive, path), lzh::Status::Ok);
    return path;
}

// 保管 to `archive` in this process, as the main menu's button runs it; the
// messages it showed.
QStringList Save(const QString& archive)
{
    ui::ScriptedServices& script = testenv::ResetScript();
    script.saveFiles.push_back(archive);
    SaveProject();
    EXPECT_FALSE(script.busy) << "the hourglass is left";
    return script.messages;
}

const QString kSaveDamaged = QStringLiteral(
    "message=exclamation|工事データを保存できませんでした。\r\n"
    "現在の工事データのデータベース（Zelkova.mdb）の一部が破損しています。\r\n"
    "保存先のファイルは書き換えていません。");

// Another tool's table whose column that tool computes by a function of its
// own, which the program's engine lacks: the file is sound, but the engine
// cannot rebuild it.
void AddTableOfAnotherToolsFunction(const QString& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const auto twice = [](sqlite3_context* context, int, sqlite3_value** values) {
        sqlite3_result_int64(context, 2 * sqlite3_value_int64(values[0]));
    };
    ASSERT_EQ(sqlite3_create_function(db, "another_tools_twice", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, twice,
                                      nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE \"another tool's\" (x INTEGER, y INTEGER AS (another_tools_twice(x)) STORED); "
                           "INSERT INTO \"another tool's\" (x) VALUES (1), (2), (3)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Another tool's table with an index of its own, which that tool then
// redefined over another column without building it anew (as a tool that
// writes the schema itself may): the index holds the entries of the column it
// was built on. No page is damaged; only a check of every index against its
// table finds that the index no longer matches.
void AddIndexThatNoLongerMatchesItsTable(const QString& path)
{
    rawdb::File db(path, true);
    db.Exec(QStringLiteral("CREATE TABLE \"another tool's\" (a INTEGER, b INTEGER); "
                           "CREATE INDEX \"another tool's index\" ON \"another tool's\" (a); "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                           "INSERT INTO \"another tool's\" SELECT i, 1000 - i FROM n"));
    db.Exec(QStringLiteral("PRAGMA writable_schema = ON; "
                           "UPDATE sqlite_master SET sql = 'CREATE INDEX \"another tool''s index\" ON \"another tool''s\" (b)' "
                           "WHERE name = 'another tool''s index'; "
                           "PRAGMA writable_schema = OFF"));
}

// The size of the file the engine rebuilds the database `path` into, without
// its free pages, as the compaction does.
qint64 RebuiltSize(const QString& path)
{
    const QString rebuilt = path + QStringLiteral(".rebuilt");
    rawdb::File(path).Exec(QStringLiteral("VACUUM INTO '%1'").arg(rebuilt));
    const qint64 size = QFileInfo(rebuilt).size();
    QFile::remove(rebuilt);
    return size;
}

}  // namespace

// A disk that fills half way through the last page of the compaction's
// rebuild, which is never synced, so that its last writes meet the full disk
// only as its commit ends: the compactions of 保管 and of the report's close
// fail without a word, never writing a short rebuild into the project, which
// stays as it was, sound with every row it held, and 保管 archives a
// compacted copy of it. Once a rebuild is made the disk has room again, for
// the write-back.
TEST(SavedDatabase, ARebuildTheDiskCannotHoldWholeIsNeverWrittenBack)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "保管" : "the report's close");
        const QString dir = testenv::MakeDir(save ? QStringLiteral("save") : QStringLiteral("close"));
        const testenv::InFolder in(dir);
        // Nodes enough for the last pages of the rebuild to hold rows.
        WriteProject(QStringLiteral("満杯の工事"), 300, true);
        const auto contents = rawdb::File(kWorkingDatabase).Dump();
        const QString project = testenv::FileHash(kWorkingDatabase);
        const qint64 pageSize = ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA page_size")).toLongLong();
        const QString archive = dir + QStringLiteral("-P.lzh");
        // A rebuild that ends on a block's end has its last block written
        // as it fills, not held to the commit: the case would show nothing.
        const qint64 rebuiltSize = RebuiltSize(kWorkingDatabase);
        ASSERT_NE(rebuiltSize % (64 * 1024), 0) << "the rebuild ends on a 64 KiB block: grow the project";
        QStringList messages;
        {
            std::optional<testenv::FileSizeLimit> full;
            full.emplace(rebuiltSize - pageSize / 2);
            const testenv::HookFor<std::function<void()>> rebuilt(SetAtCompactionRebuilt, [&] { full.reset(); });
            if (save) messages = Save(archive);
            else CompactWorkingDatabase();
        }
        EXPECT_EQ(messages, QStringList{});
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), contents);
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), project) << "the file is not as it was";
        EXPECT_EQ(FilesIn(), QStringList{kWorkingDatabase});
        if (save) {
            const QString extracted = Extracted(archive);
            ASSERT_TRUE(QFileInfo(extracted).isFile());
            EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));
            EXPECT_EQ(rawdb::File(extracted).Dump(), contents);
        }
    }
}

// A project file with a damaged page: 保管 says the project database is
// damaged, writes no archive (one of that name stays byte for byte as it
// was), and leaves nothing in either folder; the project file is as it was.
// With free pages the compaction is tried first, and fails on the damage;
// without, the file itself is checked.
TEST(SavedDatabase, ADamagedProjectIsNotArchived)
{
    for (const bool freePages : {false, true}) {
        SCOPED_TRACE(freePages ? "with free pages" : "without free pages");
        const QString dir = testenv::MakeDir(freePages ? QStringLiteral("free") : QStringLiteral("full"));
        const testenv::InFolder in(dir);
        WriteProject(QStringLiteral("壊れた工事"), 60, freePages);
        const QString arch = testenv::MakeDir(dir + QStringLiteral("-arch"));
        const QString archive = arch + QStringLiteral("/same.lzh");
        ASSERT_EQ(Save(archive), QStringList{});
        const QByteArray saved = testenv::ReadFile(archive);
        const QString settings = reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass"));
        if (freePages) AddFreePages();   // the save compacted the file
        ASSERT_TRUE(rawdb::DamagePageOf(kWorkingDatabase, QStringLiteral("節点座標1")));
        const QString project = testenv::FileHash(kWorkingDatabase);

        EXPECT_EQ(Save(archive), QStringList{kSaveDamaged});
        EXPECT_EQ(Save(arch + QStringLiteral("/new.lzh")), QStringList{kSaveDamaged});
        EXPECT_EQ(testenv::ReadFile(archive), saved);
        EXPECT_EQ(FilesIn(arch), QStringList{QStringLiteral("same.lzh")});
        EXPECT_EQ(FilesIn(), QStringList{kWorkingDatabase});
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), project);
        EXPECT_EQ(reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass")), settings);
    }
}

// A working file its user may not write: the compactions of 保管 and of the
// report's close are skipped without a word, the file stays as it was, and
// 保管 archives a compacted copy, sound, holding every table and row.
TEST(SavedDatabase, AFileItsUserMayNotWriteIsArchivedCompactedAndLeftAsItWas)
{
    testenv::ReportProjectSetup setup;
    setup.name = QStringLiteral("読み取り専用の工事");
    testenv::WriteReportProject(setup);
    const QString archive = testenv::MakeDir(QStringLiteral("arch")) + QStringLiteral("/P.lzh");
    RegisterProgramWindows();
    ui::ScriptedServices& script = testenv::ResetScript();
    ASSERT_TRUE(Main());
    RunMenuCommand(ScreenFramePreview);
    ASSERT_NE(CurrentPreviewWindow(), nullptr);
    script.messages.clear();
    AddFreePages();
    const auto contents = rawdb::File(kWorkingDatabase).Dump();
    const qint64 pages = ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA page_count")).toLongLong();
    ASSERT_GT(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA freelist_count")).toInt(), 50);
    const QString project = testenv::FileHash(kWorkingDatabase);
    {
        const testenv::ReadOnlyFile readOnly(kWorkingDatabase);
        ASSERT_TRUE(readOnly.Made());
        CurrentPreviewWindow()->cmdClose_Click();
        EXPECT_EQ(script.messages, QStringList{});
        EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("読み取り専用の工事"));
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), project);

        EXPECT_EQ(Save(archive), QStringList{});
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), project);
    }
    // The view the report's close keeps, and nothing else.
    EXPECT_EQ(FilesIn(), (QStringList{kWorkingDatabase, kViewParameterFile}));
    const QString extracted = Extracted(archive);
    EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));
    EXPECT_LT(ReadOne(extracted, QStringLiteral("PRAGMA page_count")).toLongLong(), pages / 2);
    EXPECT_EQ(rawdb::File(extracted).Dump(), contents);
}

// A sound project with a table the engine cannot rebuild (its column is
// computed by a function of another tool), and free pages: the compaction
// cannot take place, so 保管 archives the database as it is, sound.
TEST(SavedDatabase, ASoundFileTheEngineCannotRebuildIsArchivedAsItIs)
{
    WriteProject(QStringLiteral("他のツールの表がある工事"), 30, true);
    AddTableOfAnotherToolsFunction(kWorkingDatabase);
    const QString freePages = ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA freelist_count"));
    ASSERT_NE(freePages, QStringLiteral("0"));
    const QString project = testenv::FileHash(kWorkingDatabase);
    const QString archive = testenv::MakeDir(QStringLiteral("arch")) + QStringLiteral("/P.lzh");
    EXPECT_EQ(Save(archive), QStringList{});
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), project);
    const QString extracted = Extracted(archive);
    EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA freelist_count")), freePages);
    EXPECT_EQ(testenv::DatabasePagesHash(extracted), testenv::DatabasePagesHash(kWorkingDatabase));
}

// The file itself, read for 保管's archive or an input screen's backup, is
// read while the copy's read transaction holds it: another program's large
// write begun just then stays in its memory, never reaching the file, and
// the copy is the project as committed, sound.
TEST(SavedDatabase, TheFileIsReadWhileTheCopysTransactionHoldsIt)
{
    WriteProject(QStringLiteral("読み込み中の工事"), 30, false);
    const auto committed = rawdb::File(kWorkingDatabase).Dump();
    testenv::AnotherProgram other(kWorkingDatabase, testenv::AnotherProgram::Hold::Idle);
    ASSERT_TRUE(other.Holding());
    // The other program's write begins as the file is about to be read, and
    // is given up only once the command next meets the file held (an input
    // screen's load) or has ended.
    QStringList writes;
    const testenv::HookFor<std::function<void()>> atRead(SetAtCommittedRead, [&] { writes << other.Spill(); });
    const testenv::HookFor<dao::HeldFileHandler> held(dao::SetHeldFileHandler, [&](bool isHeld) {
        if (isHeld) other.Exec(QStringLiteral("ROLLBACK"));
    });

    const QString archive = testenv::MakeDir(QStringLiteral("arch")) + QStringLiteral("/P.lzh");
    EXPECT_EQ(Save(archive), QStringList{});
    other.Exec(QStringLiteral("ROLLBACK"));
    const QString extracted = Extracted(archive);
    EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(rawdb::File(extracted).Dump(), committed);

    RegisterProgramWindows();
    const testenv::HookFor<std::function<void()>> menu(SetShowMainMenuHandler, [] {});
    testenv::ResetScript();
    Program().ScreenCode = ScreenNodeCoordinates;
    ASSERT_TRUE(StartInputForm());
    other.Exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(ReadOne(kBackupDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(rawdb::File(kBackupDatabase).Dump(), committed);
    EXPECT_EQ(writes, QStringList(2, QStringLiteral("error 0 the write stayed in memory")));
}

// 呼出 of an archive whose database another tool left in WAL mode, and クリア
// of a working file in WAL mode whose pages are larger than a new
// database's: each writes its database in, and the working file keeps its
// journal mode and page size: 呼出 does not turn the project into WAL mode,
// and クリア's new database is given the file's page size.
TEST(SavedDatabase, OpenAndClearKeepTheWorkingFilesJournalMode)
{
    const QString other = testenv::MakeDir(QStringLiteral("other"));
    {
        const testenv::InFolder in(other);
        WriteProject(QStringLiteral("WALの工事"), 12, false);
        rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    const QString archive = testenv::WorkDir() + QStringLiteral("/wal.lzh");
    ASSERT_EQ(lzh::AddMember(archive, other + QStringLiteral("/Zelkova.mdb")), lzh::Status::Ok);

    WriteProject(QStringLiteral("元の工事"), 5, false);
    RegisterProgramWindows();
    ui::ScriptedServices& script = testenv::ResetScript();
    ASSERT_TRUE(Main());
    script.openFiles.push_back(archive);
    OpenProject();
    EXPECT_EQ(script.messages, QStringList{});
    EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("WALの工事"));
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));

    {
        rawdb::File db(kWorkingDatabase, true);
        db.Exec(QStringLiteral("PRAGMA page_size = 16384"));
        db.Exec(QStringLiteral("VACUUM"));
        db.Exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    ASSERT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA page_size")), QStringLiteral("16384"));
    script.messages.clear();
    script.answers.push_back(ui::Answer::Yes);
    MainMenuForm().cmdClear_Click();
    ASSERT_EQ(script.messages.size(), 1) << script.messages.join('\n').toStdString();   // the question alone
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("SELECT count(*) FROM \"基本データ\"")), QStringLiteral("0"));
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA page_size")), QStringLiteral("16384"));
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("SELECT count(*) FROM \"節点座標1\"")), QStringLiteral("0"));
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The project's archive of that name stays byte for byte, and the message
// says the project database is damaged; the project file is as it was, and
// the name of the last archive too.
TEST(SavedDatabase, AnIndexThatNoLongerMatchesItsTableIsNotArchived)
{
    testenv::WriteNamedProject(QStringLiteral("索引の壊れた工事"), 20);
    const QString arch = testenv::MakeDir(QStringLiteral("arch"));
    const QString archive = arch + QStringLiteral("/same.lzh");
    ASSERT_EQ(Save(archive), QStringList{});
    const QString saved = testenv::FileHash(archive);
    const QString settings = reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass"));

    AddIndexThatNoLongerMatchesItsTable(kWorkingDatabase);
    ASSERT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
    ASSERT_NE(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    ASSERT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));
    const QString project = testenv::FileHash(kWorkingDatabase);

    EXPECT_EQ(Save(archive), QStringList{kSaveDamaged});
    EXPECT_EQ(testenv::FileHash(archive), saved);
    EXPECT_EQ(Save(arch + QStringLiteral("/new.lzh")), QStringList{kSaveDamaged});
    EXPECT_EQ(testenv::FilesIn(arch), QStringList{QStringLiteral("same.lzh")});
    EXPECT_EQ(testenv::FilesIn(), QStringList{kWorkingDatabase});
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), project);
    EXPECT_EQ(reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass")), settings);
}
