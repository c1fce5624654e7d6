// The load names and combinations window (item 13) beside another program
// that holds the project database beyond the wait: leaving it without saving
// cannot put the data back then, so the window stays as it was, its edits
// with it; once the other program let go, 中止 puts the data back.
#include "app/Main.h"
#include "app/MainMenuCommands.h"
#include "app/frmMainmenu.h"
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "loads/LoadCombinationWindow.h"
#include "platform/Database.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using testenv::AnotherProgram;
using Hold = testenv::AnotherProgram::Hold;

namespace {

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

}  // namespace

// The close box, 中止, then the close box again, each beside an exclusive
// hold that outlasts the wait: each says that another program uses the database and that the edits
// are still in the window, which stays open and in charge with the
// combination it was given, takes a further edit, and keeps its copy; the
// project file is left as it was. Once the other program let go, 中止 puts
// the project back as it was before the window opened, with its results
// current as they were, and the copy goes.
TEST(LoadCombinationsBesideAnotherProgram, AHoldThatOutlastsTheWaitKeepsTheWindowAndItsEdits)
{
    testenv::WriteReportProject({.cases = 2});
    ui::ScriptedServices& script = testenv::ResetScript();
    Program().WarnOnCancel = false;
    ASSERT_TRUE(Main());
    ASSERT_TRUE(resultsflag::Current());
    const QString project = testenv::DatabasePagesHash(kWorkingDatabase);
    RunMenuCommand(ScreenDesignLoadCombinations);
    auto* w = dynamic_cast<frm01荷重組合せ*>(Program().CurrentInputForm.data());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QFile::exists(kBackupDatabase));
    w->cmdAssemNew->click();
    w->Text荷重組合せ名->setText(QStringLiteral("常時"));
    w->Cmd組合せ登録->click();
    ASSERT_EQ(Lines(w->List荷重組合せ).size(), 1);
    ASSERT_TRUE(Lines(w->List荷重組合せ).first().contains(QStringLiteral("常時")));
    const QString copy = testenv::FileHash(kBackupDatabase);

    const QString inUse = QStringLiteral(
        "message=exclamation|工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、"
        "編集前のデータに戻せません。\r\n"
        "入力した内容はこの画面に残っています。\r\n"
        "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。");
    {
        const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(200));
        AnotherProgram holder(kWorkingDatabase, Hold::Exclusive);
        ASSERT_TRUE(holder.Holding());
        const QString edited = testenv::FileHash(kWorkingDatabase);
        const std::function<void()> closeBox = [w] { w->close(); };
        const std::function<void()> cancel = [w] { w->Cmd中止->click(); };
        int round = 0;
        // The close box again after 中止: a window left half closed would
        // take it without a word.
        for (const auto& [name, leave] : {std::pair{"the close box", closeBox}, std::pair{"中止", cancel},
                                          std::pair{"the close box after 中止", closeBox}}) {
            SCOPED_TRACE(name);
            const QStringList shown = Lines(w->List荷重組合せ);
            script.messages.clear();
            leave();
            EXPECT_EQ(script.messages, QStringList{inUse});
            EXPECT_FALSE(script.busy);
            ASSERT_TRUE(w->IsLoaded());
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->isEnabled());
            EXPECT_EQ(Program().CurrentInputForm.data(), w);
            EXPECT_FALSE(Program().InputEnding);
            EXPECT_FALSE(MainMenuLoaded());
            EXPECT_EQ(Lines(w->List荷重組合せ), shown);
            EXPECT_EQ(testenv::FileHash(kBackupDatabase), copy);
            EXPECT_EQ(testenv::FileHash(kWorkingDatabase), edited);
            EXPECT_EQ(testenv::SettingOnDisk(QStringLiteral("AnalyzeFinish")), QStringLiteral("False"));
            // The window goes on taking edits.
            w->cmdAssemNew->click();
            w->Text荷重組合せ名->setText(QStringLiteral("組%1").arg(++round));
            w->Cmd組合せ登録->click();
            EXPECT_EQ(Lines(w->List荷重組合せ).size(), shown.size() + 1);
        }
        holder.LetGo();
    }

    script.messages.clear();
    w->Cmd中止->click();
    EXPECT_EQ(script.messages, QStringList{});
    EXPECT_TRUE(Program().CurrentInputForm.isNull());
    EXPECT_TRUE(MainMenuLoaded());
    EXPECT_FALSE(QFile::exists(kBackupDatabase));
    EXPECT_EQ(testenv::DatabasePagesHash(kWorkingDatabase), project);
    EXPECT_TRUE(resultsflag::Current());
}
