// The six commands that write the whole working database or compact it
// (保管, the report's close, 呼出, クリア, an input screen's キャンセル, the
// start's restore of a backup a crash left), each beside another program that
// holds the file in each way SQLite allows: whatever the command does, the
// file stays sound, what the other program committed stays where the command
// keeps the project, and what it writes next lands in the project's file.
#include "app/Main.h"
#include "app/MainMenuCommands.h"
#include "app/ProjectFiles.h"
#include "app/WindowRegistry.h"
#include "app/frmMainmenu.h"
#include "common/NodeScreen.h"
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "common/MainMenuMarks.h"
#include "common/NewProject.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/MakeDatabase.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "database/RawSqlite.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "database/WorkingFilesHooks.h"
#include "input/InputScreen.h"
#include "input/InputStart.h"
#include "input/ListScreen.h"
#include "platform/Database.h"
#include "platform/FileIdentity.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"
#include "report/PreviewEntry.h"
#include "report/frmPreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

using rt::Variant;
using testenv::AnotherProgram;
using Hold = testenv::AnotherProgram::Hold;

namespace {

enum class Command { Save, ReportClose, Open, Clear, Cancel, StartRestore };

const char* NameOf(Command command)
{
    switch (command) {
    case Command::Save: return "保管";
    case Command::ReportClose: return "the report's close";
    case Command::Open: return "呼出";
    case Command::Clear: return "クリア";
    case Command::Cancel: return "キャンセル";
    case Command::StartRestore: return "the start's restore";
    }
    return "";
}

// The commands that keep the project and compact it, as against those that
// write another database into its place.
bool Compacts(Command command) { return command == Command::Save || command == Command::ReportClose; }
// The commands that keep what another program committed to tables the
// program's own did not touch: the compactions, and the cancel, which writes
// back only the tables its screen wrote.
bool KeepsOthersWork(Command command) { return Compacts(command) || command == Command::Cancel; }

using rawdb::ReadOne;

QString ProjectName(const QString& path) { return ReadOne(path, QStringLiteral("SELECT \"工事名\" FROM \"基本データ\"")); }
QString NodeCount(const QString& path) { return ReadOne(path, QStringLiteral("SELECT count(*) FROM \"節点座標1\"")); }

// A project in the current folder: its name, `nodes` nodes, and about 400 KB
// of free pages, which a compaction gives back.
void WriteProject(const QString& name, int nodes)
{
    testenv::WriteNamedProject(name, nodes);
    testenv::AddFreePages();
}

// The files left in the folder beside the project's: temporary files, a
// backup that should be gone, a journal of the program's own (the other
// program, in TRUNCATE or PERSIST mode, keeps one of its own, not counted
// then).
QStringList Leftovers(bool journalIsTheOthers)
{
    QStringList left;
    for (const QString& name : testenv::FilesIn())
        if (name != kWorkingDatabase && !(journalIsTheOthers && name == kWorkingDatabase + QStringLiteral("-journal")))
            left << name;
    return left;
}

class BesideAnotherProgram : public ::testing::TestWithParam<Command> {
protected:
    void SetUp() override
    {
        Program().WarnOnCancel = false;
        RegisterProgramWindows();
        // The archive 呼出 opens: another project.
        const QString other = testenv::MakeDir(QStringLiteral("other"));
        {
            const testenv::InFolder in(other);
            WriteProject(QStringLiteral("呼出した工事"), 7);
        }
        archive_ = testenv::WorkDir() + QStringLiteral("/opened.lzh");
        ASSERT_EQ(lzh::AddMember(archive_, other + QStringLiteral("/Zelkova.mdb")), lzh::Status::Ok);
    }

    // Runs the command in a fresh folder beside another program that holds
    // the file so, with its connection in `journalMode`, and checks the
    // outcome.
    void Run(Hold hold, const QString& journalMode = QString())
    {
        const Command command = GetParam();
        SCOPED_TRACE(QStringLiteral("%1, %2, journal mode %3")
                         .arg(QString::fromUtf8(NameOf(command)), QString::fromUtf8(AnotherProgram::NameOf(hold)),
                              journalMode.isEmpty() ? QStringLiteral("default") : journalMode)
                         .toStdString());
        const QString dir = testenv::MakeDir(QStringLiteral("w%1").arg(++runs_));
        const testenv::InFolder in(dir);
        WriteProject(QStringLiteral("元の工事"), 5);
        const std::optional<files::FileIdentity> file = files::IdentityOf(kWorkingDatabase);
        ui::ScriptedServices& script = testenv::ResetScript();
        const QString saved = dir + QStringLiteral("/../saved%1.lzh").arg(runs_);

        // What each command needs before the other program begins.
        if (command == Command::Cancel) {
            Program().ScreenCode = ScreenNodeCoordinates;
            ASSERT_TRUE(StartInputForm());
            qobject_cast<InputScreen*>(Program().CurrentInputForm.data())
                ->ScreenDatabase->Execute(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 2"));
        }
        if (command == Command::StartRestore) {
            ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
            auto db = dao::Database::Open(kWorkingDatabase);
            db->Execute(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 2"));
            db->Close();
        }

        AnotherProgram other(kWorkingDatabase, hold, journalMode);
        ASSERT_TRUE(other.Holding());
        const bool holdsTransaction = hold == Hold::Reading || hold == Hold::Writing || hold == Hold::Spilled ||
                                      hold == Hold::Exclusive;
        int waits = 0;
        const testenv::HookFor<dao::HeldFileHandler> held(dao::SetHeldFileHandler, [&](bool isHeld) {
            // The command met the held file: the other program ends what it
            // holds, committing its write.
            if (isHeld && ++waits == 1) {
                EXPECT_TRUE(other.Commit());
            }
        });

        switch (command) {
        case Command::Save:
            script.saveFiles.push_back(saved);
            SaveProject();
            break;
        case Command::ReportClose: CompactWorkingDatabase(); break;
        case Command::Open:
            script.openFiles.push_back(archive_);
            OpenProject();
            break;
        case Command::Clear:
            script.answers.push_back(ui::Answer::Yes);
            MainMenuForm().cmdClear_Click();
            break;
        case Command::Cancel: qobject_cast<InputScreen*>(Program().CurrentInputForm.data())->CancelInput(); break;
        case Command::StartRestore:
            script.answers.push_back(ui::Answer::Yes);
            ASSERT_TRUE(Main());
            break;
        }
        // A housekeeping compaction never waits; a command that needs the
        // file waits for a hold that keeps it out, never for one that lets it
        // go on.
        const bool keptOut = hold == Hold::Spilled || hold == Hold::Exclusive ||
                             (!Compacts(command) && (hold == Hold::Reading || hold == Hold::Writing));
        EXPECT_EQ(waits > 0, keptOut && command != Command::ReportClose);
        const bool committedInTheWait = waits > 0;
        if (holdsTransaction && !committedInTheWait) {
            EXPECT_TRUE(other.Commit());
        }
        EXPECT_FALSE(script.busy) << "the hourglass is left";
        QStringList messages = script.messages;
        if (command == Command::Clear || command == Command::StartRestore) messages.removeFirst();   // the question
        EXPECT_EQ(messages, QStringList{});

        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(files::IdentityOf(kWorkingDatabase), file) << "another file took the project's name";
        // What the command made of the project, and what stayed of the other
        // program's commits.
        const QString committedRows = hold == Hold::Writing ? QStringLiteral("written under way")
                                      : hold == Hold::Wal   ? QStringLiteral("committed in the wal")
                                                            : QString();
        switch (command) {
        case Command::Save:
        case Command::ReportClose:
            EXPECT_EQ(ProjectName(kWorkingDatabase), QStringLiteral("元の工事"));
            EXPECT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase), committedRows);
            if (hold == Hold::Spilled) {
                EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("SELECT count(*) FROM \"another program's bulk\"")),
                          QStringLiteral("3000"));
            }
            break;
        case Command::Open: EXPECT_EQ(ProjectName(kWorkingDatabase), QStringLiteral("呼出した工事")); break;
        case Command::Clear: EXPECT_EQ(ProjectName(kWorkingDatabase), QStringLiteral("<none>")); break;
        case Command::Cancel:
            EXPECT_EQ(NodeCount(kWorkingDatabase), QStringLiteral("5"));
            EXPECT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase), committedRows);
            break;
        case Command::StartRestore: EXPECT_EQ(NodeCount(kWorkingDatabase), QStringLiteral("5")); break;
        }
        // The compaction where nothing kept it out; the archive of the save
        // holds the project as committed when it was read.
        if (Compacts(command) && (hold == Hold::Idle || hold == Hold::Wal)) {
            EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));
        }
        if (command == Command::Save) {
            const QString extracted = dir + QStringLiteral("/../extracted%1.mdb").arg(runs_);
            ASSERT_EQ(lzh::ExtractMember(saved, extracted), lzh::Status::Ok);
            EXPECT_EQ(ReadOne(extracted, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            EXPECT_TRUE(IsProjectDatabase(extracted));
            EXPECT_EQ(ProjectName(extracted), QStringLiteral("元の工事"));
            // A write not yet committed as the copy was read is not in it;
            // one committed into the -wal is, though the file lacks it.
            EXPECT_EQ(testenv::AnotherProgramsRows(extracted), hold == Hold::Writing ? QString() : committedRows);
            // Every table as committed then, what the other program
            // committed in the wait (its large write) among them.
            std::map<QString, QString> committed = rawdb::File(kWorkingDatabase).Dump();
            if (hold == Hold::Writing) committed.erase(QStringLiteral("another program's rows"));
            EXPECT_EQ(rawdb::File(extracted).Dump(), committed);
        }

        // The other program's next write lands in the project's file.
        EXPECT_EQ(other.WriteRow(QStringLiteral("written after")), QStringLiteral("ok"));
        const QString after = KeepsOthersWork(command) && !committedRows.isEmpty()
                                  ? committedRows + QStringLiteral(",written after")
                                  : QStringLiteral("written after");
        EXPECT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase), after);
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        other.LetGo();
        EXPECT_EQ(Leftovers(journalMode == QLatin1String("TRUNCATE") || journalMode == QLatin1String("PERSIST")),
                  QStringList{});
    }

    QString archive_;
    int runs_ = 0;
    testenv::HookFor<std::function<void()>> menu_{SetShowMainMenuHandler, [] {}};
};

}  // namespace

// Each way another program may hold the file: idle, reading, writing, a write
// spilled into the file, exclusively, and with the file in WAL mode and
// frames in its -wal.
TEST_P(BesideAnotherProgram, EachHold)
{
    for (const Hold hold : AnotherProgram::kHolds) Run(hold);
}

// The other program's connection in each rollback journal mode, idle and
// writing.
TEST_P(BesideAnotherProgram, EachJournalModeOfTheOther)
{
    for (const char* mode : {"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "OFF"})
        for (const Hold hold : {Hold::Idle, Hold::Writing}) Run(hold, QString::fromLatin1(mode));
}

namespace {

std::string TestNameOf(const ::testing::TestParamInfo<Command>& info)
{
    const char* const names[] = {"Save", "ReportClose", "Open", "Clear", "Cancel", "StartRestore"};
    return names[int(info.param)];
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Commands, BesideAnotherProgram,
                         ::testing::Values(Command::Save, Command::ReportClose, Command::Open, Command::Clear,
                                           Command::Cancel, Command::StartRestore),
                         TestNameOf);

// The compactions of 保管 and of the report's close, beside another program
// that writes a row once the rebuild is made, before it is written back: the
// compaction holds the file alone from the rebuild to the write-back's
// commit, so the write is refused, never let through to be overwritten by
// the older rebuild. No row the other program committed is lost, the file
// stays sound and compacted, the save's archive holds what the file holds,
// and the other program's next write lands in the file.
TEST(CompactionBesideAnotherProgram, AWriteBetweenTheRebuildAndItsWriteBackIsNeverLost)
{
    RegisterProgramWindows();
    const testenv::HookFor<std::function<void()>> menu(SetShowMainMenuHandler, [] {});
    for (const Command command : {Command::Save, Command::ReportClose}) {
        SCOPED_TRACE(NameOf(command));
        const QString dir = testenv::MakeDir(command == Command::Save ? QStringLiteral("save") : QStringLiteral("close"));
        const testenv::InFolder in(dir);
        WriteProject(QStringLiteral("元の工事"), 5);
        AnotherProgram other(kWorkingDatabase, Hold::Idle);
        ASSERT_TRUE(other.Holding());
        QString written;
        const testenv::HookFor<std::function<void()>> rebuilt(
            SetAtCompactionRebuilt, [&] { written = other.WriteRow(QStringLiteral("written during the compaction")); });
        ui::ScriptedServices& script = testenv::ResetScript();
        const QString archive = dir + QStringLiteral("/../saved.lzh");
        if (command == Command::Save) {
            script.saveFiles.push_back(archive);
            SaveProject();
        } else {
            CompactWorkingDatabase();
        }
        ASSERT_FALSE(written.isEmpty()) << "the compaction made no rebuild";
        const bool committed = written == QLatin1String("ok");
        // A refused write leaves the other program's transaction open.
        if (!committed) other.Exec(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(script.messages, QStringList{});

        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));
        EXPECT_EQ(ProjectName(kWorkingDatabase), QStringLiteral("元の工事"));
        EXPECT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase),
                  committed ? QStringLiteral("written during the compaction") : QString())
            << "the other program's write answered " << written.toStdString();
        if (command == Command::Save) {
            const QString extracted = dir + QStringLiteral("/../extracted.mdb");
            ASSERT_EQ(lzh::ExtractMember(archive, extracted), lzh::Status::Ok);
            EXPECT_EQ(rawdb::File(extracted).Dump(), rawdb::File(kWorkingDatabase).Dump());
        }

        EXPECT_EQ(other.WriteRow(QStringLiteral("written after")), QStringLiteral("ok"));
        EXPECT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase),
                  committed ? QStringLiteral("written during the compaction,written after") : QStringLiteral("written after"));
        other.LetGo();
        EXPECT_EQ(Leftovers(false), QStringList{});
    }
}

// The report closed while another program holds the file exclusively: its
// compaction, housekeeping, gives up at once and without a message; the main
// menu that comes back waits for the file as every read does, then shows the
// project it showed, its items marked and its results current, and says the
// database is in use. The file stays byte for byte as it was, and once the
// other program let go the menu's commands go on with that project.
TEST(ReportCloseBesideAnotherProgram, KeepsTheProjectTheMenuAndTheResults)
{
    testenv::WriteReportProject({});
    ui::ScriptedServices& script = testenv::ResetScript();
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(200));
    ASSERT_TRUE(Main());
    const auto marks = testenv::MainMenuMarks;
    const QList<bool> shown = marks();
    ASSERT_TRUE(shown.contains(true));
    ASSERT_TRUE(resultsflag::Current());
    RunMenuCommand(ScreenFramePreview);
    ASSERT_NE(CurrentPreviewWindow(), nullptr);
    script.messages.clear();

    int waits = 0;
    const testenv::HookFor<dao::HeldFileHandler> held(dao::SetHeldFileHandler, [&](bool isHeld) {
        if (!isHeld) ++waits;
    });
    {
        AnotherProgram other(kWorkingDatabase, Hold::Exclusive);
        ASSERT_TRUE(other.Holding());
        const QString bytes = testenv::FileHash(kWorkingDatabase);
        CurrentPreviewWindow()->cmdClose_Click();
        EXPECT_EQ(waits, 1) << "only the menu's read waits for the file";
        EXPECT_EQ(script.messages, QStringList{QStringLiteral("message=exclamation|") +
                                               DatabaseInUseMessage(QStringLiteral("メインメニューの表示を更新できません"))});
        EXPECT_TRUE(MainMenuForm().isVisible());
        EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("試験構造"));
        EXPECT_EQ(marks(), shown);
        EXPECT_TRUE(resultsflag::Current());
        other.LetGo();
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), bytes);
    }
    script.messages.clear();
    RunMenuCommand(ScreenFramePreview);
    EXPECT_EQ(script.messages, QStringList{});
    ASSERT_NE(CurrentPreviewWindow(), nullptr);
    CurrentPreviewWindow()->cmdClose_Click();
    EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("試験構造"));
}

// クリア beside a hold that outlasts the wait: it says the database is in
// use, and the project, its display contents, its archive's name and its
// analysis flag stay.
TEST(ClearBesideAnotherProgram, AHoldThatOutlastsTheWaitChangesNothing)
{
    testenv::WriteReportProject({});
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName"), QStringLiteral("試験構造.lzh"));
    ui::ScriptedServices& script = testenv::ResetScript();
    ASSERT_TRUE(Main());
    ASSERT_TRUE(resultsflag::Current());
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(200));
    AnotherProgram other(kWorkingDatabase, Hold::Exclusive);
    ASSERT_TRUE(other.Holding());
    const QString bytes = testenv::FileHash(kWorkingDatabase);
    ASSERT_TRUE(testenv::WriteFile(kPreviewInfoFile, "the display contents of the project"));
    script.messages.clear();
    script.answers.push_back(ui::Answer::Yes);
    MainMenuForm().cmdClear_Click();
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[1], QStringLiteral("message=exclamation|") + DatabaseInUseMessage(QStringLiteral("クリアできません")));
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), bytes);
    EXPECT_EQ(testenv::ReadFile(kPreviewInfoFile), "the display contents of the project");
    EXPECT_EQ(reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName")), QStringLiteral("試験構造.lzh"));
    EXPECT_TRUE(resultsflag::Current());
    EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("試験構造"));
    EXPECT_TRUE(MainMenuForm().isEnabled());
    other.LetGo();
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), bytes);
}

namespace {

const QString kExclamation = QStringLiteral("message=exclamation|");

// The question of the start where a crash left an input screen's copy.
const QString kCrashQuestion = QStringLiteral(
    "message=question|前回、入力画面の編集中にプログラムが終了しました。\r\n編集前のデータに戻しますか？\r\n"
    "[いいえ]を選択すると、編集途中のデータをそのまま使います。");

}  // namespace

// 呼出 beside a hold that outlasts the wait: it says the database is in use;
// the project, its results as current as they were, its view file and the
// name of its archive stay, and nothing of the archive is left behind.
TEST(OpenBesideAnotherProgram, AHoldThatOutlastsTheWaitChangesNothing)
{
    const QString other = testenv::MakeDir(QStringLiteral("other"));
    {
        const testenv::InFolder in(other);
        WriteProject(QStringLiteral("呼出した工事"), 7);
    }
    const QString archive = testenv::WorkDir() + QStringLiteral("/opened.lzh");
    ASSERT_EQ(lzh::AddMember(archive, other + QStringLiteral("/Zelkova.mdb")), lzh::Status::Ok);
    const testenv::InFolder in(testenv::MakeDir(QStringLiteral("w")));
    testenv::WriteReportProject({});
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName"), QStringLiteral("試験構造.lzh"));
    ASSERT_TRUE(testenv::WriteFile(kViewParameterFile, "the view of the project"));
    ui::ScriptedServices& script = testenv::ResetScript();
    ASSERT_TRUE(Main());
    ASSERT_TRUE(resultsflag::Current());
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(200));
    AnotherProgram holder(kWorkingDatabase, Hold::Exclusive);
    ASSERT_TRUE(holder.Holding());
    const QString bytes = testenv::FileHash(kWorkingDatabase);
    script.messages.clear();
    script.openFiles.push_back(archive);
    OpenProject();
    EXPECT_EQ(script.messages, QStringList{kExclamation + QStringLiteral(
                                   "工事データを読み込めませんでした。\r\n"
                                   "工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しています。\r\n"
                                   "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")});
    EXPECT_TRUE(resultsflag::Current());
    EXPECT_EQ(reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName")), QStringLiteral("試験構造.lzh"));
    EXPECT_EQ(testenv::ReadFile(kViewParameterFile), "the view of the project");
    EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("試験構造"));
    EXPECT_TRUE(MainMenuForm().isEnabled());
    EXPECT_FALSE(script.busy);
    EXPECT_EQ(testenv::FilesIn(), (QStringList{kWorkingDatabase, kViewParameterFile}));
    holder.LetGo();
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), bytes);
}

// An input screen's キャンセル beside a hold that outlasts the wait changes
// nothing: the screen stays open with its edits and its copy, and the message
// says that another program uses the database and that the edits are still
// on the screen. Once the other program let go, キャンセル puts the project
// back (and its results as current as they were), or 登録 keeps the edits:
// either way the copy goes with the screen, and the next start asks nothing.
TEST(CancelBesideAnotherProgram, AHoldThatOutlastsTheWaitKeepsTheScreen)
{
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "then 登録" : "then キャンセル again");
        const testenv::InFolder in(testenv::MakeDir(registered ? QStringLiteral("register") : QStringLiteral("cancel")));
        testenv::WriteReportProject({});
        ui::ScriptedServices& script = testenv::ResetScript();
        Program().WarnOnCancel = false;
        ASSERT_TRUE(Main());
        ASSERT_TRUE(resultsflag::Current());
        const QString project = testenv::DatabasePagesHash(kWorkingDatabase);
        ListScreen* screen = testenv::OpenNodeScreenWithANodeAdded();
        ASSERT_NE(screen, nullptr);
        const QString edited = testenv::DatabasePagesHash(kWorkingDatabase);
        ASSERT_NE(edited, project);
        const int rowsShown = screen->DBGrid->model()->rowCount();
        const QString numberShown = screen->Box(QStringLiteral("txtNo"))->text();
        {
            const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(200));
            AnotherProgram holder(kWorkingDatabase, Hold::Exclusive);
            ASSERT_TRUE(holder.Holding());
            script.messages.clear();
            screen->cmdCancel_Click();
            EXPECT_EQ(script.messages, QStringList{kExclamation + DatabaseInUseMessage(QStringLiteral(
                                                                      "編集前のデータに戻せません。\r\n入力した内容はこの画面に残っています"))});
            EXPECT_FALSE(script.busy);
            EXPECT_TRUE(screen->IsLoaded());
            EXPECT_TRUE(screen->isVisible());
            EXPECT_TRUE(screen->isEnabled());
            EXPECT_EQ(Program().CurrentInputForm.data(), screen);
            EXPECT_EQ(screen->DBGrid->model()->rowCount(), rowsShown);
            EXPECT_EQ(screen->Box(QStringLiteral("txtNo"))->text(), numberShown);
            EXPECT_FALSE(MainMenuLoaded());
            EXPECT_TRUE(QFile::exists(kBackupDatabase));
            EXPECT_EQ(testenv::SettingOnDisk(QStringLiteral("AnalyzeFinish")), QStringLiteral("False"));
        }
        EXPECT_EQ(testenv::DatabasePagesHash(kWorkingDatabase), edited);

        script.messages.clear();
        if (registered) screen->Cmd登録_Click();
        else screen->cmdCancel_Click();
        EXPECT_EQ(script.messages, QStringList{});
        EXPECT_FALSE(screen->IsLoaded());
        EXPECT_TRUE(MainMenuLoaded());
        EXPECT_FALSE(QFile::exists(kBackupDatabase));
        EXPECT_EQ(testenv::DatabasePagesHash(kWorkingDatabase), registered ? edited : project);
        EXPECT_EQ(resultsflag::Current(), !registered);

        script.messages.clear();
        ASSERT_TRUE(Main());
        EXPECT_EQ(script.messages, QStringList{});
        EXPECT_EQ(testenv::DatabasePagesHash(kWorkingDatabase), registered ? edited : project);
    }
}

// The start's restore of the copy a crash left, beside a hold that outlasts
// the wait: it says that the database is in use and offers to try again;
// [いいえ] ends the program with nothing written and the copy kept, and the
// next start puts it back once the other program let go.
TEST(StartRestoreBesideAnotherProgram, AHoldThatOutlastsTheWaitKeepsTheCopy)
{
    WriteProject(QStringLiteral("元の工事"), 5);
    ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
    rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 2"));
    const QString edited = testenv::FileHash(kWorkingDatabase);
    const QString copy = testenv::FileHash(kBackupDatabase);
    ui::ScriptedServices& script = testenv::ResetScript();
    // A question beyond those expected is answered [いいえ], so that the
    // start ends rather than wait again and again.
    script.onMessage = [&script](const QString&) {
        if (script.answers.empty()) script.answers.push_back(ui::Answer::No);
    };
    {
        const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(200));
        AnotherProgram holder(kWorkingDatabase, Hold::Exclusive);
        ASSERT_TRUE(holder.Holding());
        script.answers = {ui::Answer::Yes, ui::Answer::No};
        EXPECT_FALSE(Main());
        EXPECT_EQ(script.messages,
                  (QStringList{kCrashQuestion,
                               kExclamation + QStringLiteral(
                                   "工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、開くことができません。\r\n"
                                   "そのプログラムでデータベースを閉じてから[はい]を選択すると、もう一度開きます。\r\n"
                                   "[いいえ]を選択するとプログラムを終了します。")}));
        EXPECT_EQ(testenv::FileHash(kBackupDatabase), copy);
    }
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), edited);

    script.messages.clear();
    script.answers = {ui::Answer::Yes};
    ASSERT_TRUE(Main());
    EXPECT_EQ(script.messages, QStringList{kCrashQuestion});
    EXPECT_EQ(NodeCount(kWorkingDatabase), QStringLiteral("5"));
    EXPECT_FALSE(QFile::exists(kBackupDatabase));
}
