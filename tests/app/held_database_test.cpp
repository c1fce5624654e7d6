// The program's commands beside another program that holds the project
// database: the start, and the main menu's reports. A file another program
// holds is in use: the program waits for it, then says so, and never takes
// it for a damaged file.
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "common/MainMenuMarks.h"
#include "common/Probe.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "app/Main.h"
#include "app/MainMenuCommands.h"
#include "app/frmMainmenu.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "report/ReportDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

#include <chrono>

using testenv::AnotherProgram;
using Hold = testenv::AnotherProgram::Hold;
using testenv::Matching;
using testenv::RunProbe;

namespace {

// As the probe prints it: CR LF as "\\n".
const QString kStartInUse = QStringLiteral(
    "message=exclamation|工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、開くことができません。\\n"
    "そのプログラムでデータベースを閉じてから[はい]を選択すると、もう一度開きます。\\n"
    "[いいえ]を選択するとプログラムを終了します。");

}  // namespace

// The start beside another program that holds the file so that it cannot be
// read: it says the file is in use and offers to try again; trying again
// waits again, and [いいえ] ends the program. The file is neither replaced
// nor put aside, and no other offer is made.
TEST(HeldDatabaseAtStart, AHeldFileIsInUseAndTriedAgain)
{
    for (const Hold hold : {Hold::Exclusive, Hold::Spilled}) {
        SCOPED_TRACE(AnotherProgram::NameOf(hold));
        const QString dir = testenv::MakeDir(QStringLiteral("start%1").arg(int(hold)));
        testenv::WriteReportProject({}, dir);
        const QString db = dir + QStringLiteral("/Zelkova.mdb");
        QStringList out;
        {
            AnotherProgram other(db, hold);
            ASSERT_TRUE(other.Holding());
            out = RunProbe(dir, {QStringLiteral("wait-limit:150"), QStringLiteral("answer:yes"),
                                 QStringLiteral("answer:no"), QStringLiteral("dump")});
            // Killed, it leaves a write under way to its journal.
            other.Kill();
        }
        EXPECT_EQ(Matching(out, QStringLiteral("message=")), (QStringList{kStartInUse, kStartInUse}));
        EXPECT_EQ(out.last(), QStringLiteral("ended"));
        EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("Zelkova-*.mdb")}, QDir::Files).isEmpty());
        // Once the other program is gone, the project is there as it was.
        out = RunProbe(dir, {QStringLiteral("dump")});
        EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
        EXPECT_EQ(testenv::Value(out, QStringLiteral("project")), QStringLiteral("試験構造"));
    }
}

// The probe's check of the results beside an exclusive hold: it prints the
// message the results report shows then, as an error, and goes on with the
// next command; once the other program let go, the results are current.
TEST(HeldDatabaseAtTheProbe, TheResultsCheckSaysTheFileIsInUseAndGoesOn)
{
    const QString dir = testenv::MakeDir(QStringLiteral("probe"));
    testenv::WriteReportProject({}, dir);
    testenv::ProbeSession copy(dir, {QStringLiteral("wait-limit:150")});
    ASSERT_FALSE(copy.Ended());
    QStringList out;
    {
        AnotherProgram other(dir + QStringLiteral("/Zelkova.mdb"), Hold::Exclusive);
        ASSERT_TRUE(other.Holding());
        out = copy.Run(QStringLiteral("results"));
        EXPECT_EQ(out, QStringList{QStringLiteral("error=") +
                                   QString(report::DatabaseInUseMessage()).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))});
        EXPECT_EQ(testenv::Value(copy.Run(QStringLiteral("dump")), QStringLiteral("project")), QStringLiteral("試験構造"));
        EXPECT_FALSE(copy.Ended());
    }
    EXPECT_EQ(copy.Run(QStringLiteral("results")), QStringList{QStringLiteral("results=current")});
}

// The main menu on a project with current results, the wait for a held file
// short; BusyAtMessage records whether an hourglass showed, the program's or
// the main menu's, when the last message was shown.
class HeldDatabaseAtTheMainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::WriteReportProject({});
        script = &testenv::ResetScript();
        ASSERT_TRUE(Main());
        script->messages.clear();
        script->onMessage = [this](const QString&) {
            busyAtMessage = script->busy || MainMenuForm().cursor().shape() == Qt::WaitCursor;
        };
    }
    void TearDown() override { script->onMessage = nullptr; }

    ui::ScriptedServices* script = nullptr;
    bool busyAtMessage = false;
    testenv::HookFor<std::chrono::milliseconds> shortWait{dao::SetHeldFileWaitLimit, std::chrono::milliseconds(150)};
};

// The main menu's reports beside an exclusive hold: the report's in-use
// message, not that there are no current results or no project, nor that
// the preview could not open; no hourglass is left over the main menu while
// it shows, and the menu stays usable.
TEST_F(HeldDatabaseAtTheMainMenu, TheReportsSayTheFileIsInUse)
{
    const QString inUse = QStringLiteral("message=exclamation|") + report::DatabaseInUseMessage();
    for (const int16_t code : {ScreenResultsPreview, ScreenFramePreview}) {
        SCOPED_TRACE(code);
        AnotherProgram other(kWorkingDatabase, Hold::Exclusive);
        ASSERT_TRUE(other.Holding());
        script->messages.clear();
        busyAtMessage = true;
        RunMenuCommand(code);
        EXPECT_EQ(script->messages, QStringList{inUse});
        EXPECT_FALSE(busyAtMessage);
        EXPECT_TRUE(MainMenuForm().isEnabled());
        EXPECT_NE(MainMenuForm().cursor().shape(), Qt::WaitCursor);
    }
}

// The main menu read again (as a screen or the report closing brings it
// back) beside an exclusive hold: the file holds the project the menu showed,
// which the menu shows again, its items marked and its results current as
// they were; the message says that another program uses the database, not
// that it is damaged nor the input screens' advice to clear it. Once the
// other program let go, the menu reads the file again.
TEST_F(HeldDatabaseAtTheMainMenu, TheMenuReadAgainKeepsTheProjectItShowed)
{
    const auto marks = testenv::MainMenuMarks;
    const QList<bool> shown = marks();
    ASSERT_TRUE(shown.contains(true));
    ASSERT_TRUE(resultsflag::Current());
    {
        AnotherProgram other(kWorkingDatabase, Hold::Exclusive);
        ASSERT_TRUE(other.Holding());
        // A menu loaded anew, as after the report, knows nothing itself.
        MainMenuForm().lblConstructionName->clear();
        for (int i = 0; i < MainMenuForm().lstInputMenu->count(); ++i)
            MainMenuForm().lstInputMenu->item(i)->setCheckState(Qt::Unchecked);
        busyAtMessage = true;
        RefreshMainMenu();
        EXPECT_EQ(script->messages,
                  QStringList{QStringLiteral("message=exclamation|") +
                              DatabaseInUseMessage(QStringLiteral("メインメニューの表示を更新できません"))});
        EXPECT_FALSE(busyAtMessage);
        EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("試験構造"));
        EXPECT_EQ(marks(), shown);
        EXPECT_TRUE(resultsflag::Current());
    }
    script->messages.clear();
    RefreshMainMenu();
    EXPECT_TRUE(script->messages.isEmpty());
    EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("試験構造"));
    EXPECT_EQ(marks(), shown);
}

// An input screen beside an exclusive hold does not open and says that
// another program uses the database, never advising a clear, which the hold
// would refuse too; the menu stays, without the hourglass, and no copy is left.
TEST_F(HeldDatabaseAtTheMainMenu, AnInputScreenSaysTheDatabaseIsInUse)
{
    AnotherProgram other(kWorkingDatabase, Hold::Exclusive);
    ASSERT_TRUE(other.Holding());
    busyAtMessage = true;
    RunMenuCommand(10201);
    EXPECT_EQ(script->messages, QStringList{QStringLiteral("message=exclamation|") +
                                            DatabaseInUseMessage(QStringLiteral("入力画面を開けません"))});
    EXPECT_FALSE(QFileInfo::exists(kBackupDatabase));
    EXPECT_FALSE(busyAtMessage);
    EXPECT_TRUE(MainMenuForm().isVisible());
}
