// An input screen's キャンセル pressed again after one that another program's
// hold refused: the second writes back only the tables the screen wrote, as
// the first would have, so that what the other program committed meanwhile in
// a table of its own stays.
#include "app/Main.h"
#include "app/MainMenuCommands.h"
#include "app/frmMainmenu.h"
#include "common/NodeScreen.h"
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "input/ListScreen.h"
#include "platform/Database.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using testenv::AnotherProgram;
using Hold = testenv::AnotherProgram::Hold;

namespace {

// The rows of the node table, as stored.
std::vector<QStringList> Nodes() { return rawdb::File(kWorkingDatabase).Rows(QStringLiteral("節点座標1")); }

}  // namespace

// The node screen with a node added; another program begins a write of its
// own table, so that the cancel waits and gives up: the screen stays. The
// other program commits that write, and another one after it. The cancel
// pressed again puts the screen's table back as it was before the screen
// opened, and leaves the other program's table with both its rows.
TEST(CancelAgainBesideAnotherProgram, WritesBackOnlyTheScreensTables)
{
    testenv::WriteReportProject({});
    ui::ScriptedServices& script = testenv::ResetScript();
    Program().WarnOnCancel = false;
    ASSERT_TRUE(Main());
    const std::vector<QStringList> nodes = Nodes();
    ListScreen* screen = testenv::OpenNodeScreenWithANodeAdded();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(Nodes(), nodes);

    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(200));
    int waits = 0;
    const testenv::HookFor<dao::HeldFileHandler> held(dao::SetHeldFileHandler, [&](bool isHeld) {
        if (isHeld) ++waits;
    });
    AnotherProgram other(kWorkingDatabase, Hold::Writing);
    ASSERT_TRUE(other.Holding());
    script.messages.clear();
    screen->cmdCancel_Click();
    ASSERT_GT(waits, 0) << "the cancel did not meet the other program's write";
    ASSERT_EQ(script.messages,
              QStringList{QStringLiteral(
                  "message=exclamation|工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、"
                  "編集前のデータに戻せません。\r\n"
                  "入力した内容はこの画面に残っています。\r\n"
                  "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")});
    ASSERT_TRUE(screen->IsLoaded());

    ASSERT_TRUE(other.Commit());
    ASSERT_EQ(other.WriteRow(QStringLiteral("committed meanwhile")), QStringLiteral("ok"));
    ASSERT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase), QStringLiteral("written under way,committed meanwhile"));

    script.messages.clear();
    waits = 0;
    screen->cmdCancel_Click();
    EXPECT_EQ(script.messages, QStringList{});
    EXPECT_EQ(waits, 0);
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_TRUE(MainMenuLoaded());
    EXPECT_FALSE(QFile::exists(kBackupDatabase));
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase), QStringLiteral("written under way,committed meanwhile"));
    EXPECT_EQ(rawdb::ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    // What the other program writes next lands in the project's file.
    EXPECT_EQ(other.WriteRow(QStringLiteral("written after")), QStringLiteral("ok"));
    EXPECT_EQ(testenv::AnotherProgramsRows(kWorkingDatabase),
              QStringLiteral("written under way,committed meanwhile,written after"));
    other.LetGo();
}
