// A working database its user may not write (mode 0444 here; another
// user's file and a read-only mount read the same to the program): every
// command that must write it says so, in Japanese, and changes nothing: the
// file, the analysis flag, the display contents, the view, the archive's
// name, and an input screen's copy where one is kept.
#include "ProjectCommands.h"
#include "app/Main.h"
#include "app/MainMenuCommands.h"
#include "app/ProjectFiles.h"
#include "app/frmMainmenu.h"
#include "common/NodeScreen.h"
#include "common/FileModes.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "input/ListScreen.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

using apptest::Command;

struct Case {
    const char* name;
    Command command;
    QString cannot;   // what the message says cannot be done
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

QString Setting(const QString& section, const QString& key)
{
    return reg::GetSetting(section, key, QStringLiteral("<absent>"));
}

class ReadOnlyDatabase : public ::testing::TestWithParam<Case> {};

TEST_P(ReadOnlyDatabase, TheCommandSaysSoAndChangesNothing)
{
    const Case& c = GetParam();
    Program().WarnOnCancel = false;
    // The archive 呼出 would open.
    const QString archive = testenv::ArchiveOfAnotherReportProject();
    const testenv::InFolder in(testenv::MakeDir(QStringLiteral("w")));
    testenv::WriteReportProject({});
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName"), QStringLiteral("試験構造.lzh"));
    ASSERT_TRUE(testenv::WriteFile(kPreviewInfoFile, "the display contents"));
    ASSERT_TRUE(testenv::WriteFile(kViewParameterFile, "the view"));
    ui::ScriptedServices& script = testenv::ResetScript();

    ListScreen* screen = nullptr;
    if (c.command == Command::StartRestore) {
        // A crash left an input screen's copy, and edits in the project.
        ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
        rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 2"));
        reg::SaveSetting(QStringLiteral("Public"), QStringLiteral("AnalyzeFinish"), QStringLiteral("False"));
    } else {
        ASSERT_TRUE(Main());
    }
    if (c.command == Command::Cancel) {
        screen = testenv::OpenNodeScreenWithANodeAdded();
        ASSERT_NE(screen, nullptr);
    }
    const QStringList files = testenv::FilesIn();
    const QString flag = Setting(QStringLiteral("Public"), QStringLiteral("AnalyzeFinish"));
    const std::optional<QString> copy =
        QFile::exists(kBackupDatabase) ? std::optional<QString>(testenv::FileHash(kBackupDatabase)) : std::nullopt;
    script.messages.clear();

    const testenv::ReadOnlyFile readOnly(kWorkingDatabase);
    ASSERT_TRUE(readOnly.Made());
    const QString bytes = testenv::FileHash(kWorkingDatabase);
    ASSERT_TRUE(apptest::RunCommand(c.command, screen, archive));

    QStringList messages = script.messages;
    if (c.command == Command::Clear || c.command == Command::StartRestore) messages.removeFirst();   // the question
    EXPECT_EQ(messages, QStringList{QStringLiteral("message=exclamation|") + DatabaseReadOnlyMessage(c.cannot)});
    EXPECT_FALSE(script.busy);
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), bytes);
    EXPECT_EQ(Setting(QStringLiteral("Public"), QStringLiteral("AnalyzeFinish")), flag);
    EXPECT_EQ(Setting(QStringLiteral("Mainmenu"), QStringLiteral("DataName")), QStringLiteral("試験構造.lzh"));
    EXPECT_EQ(testenv::ReadFile(kPreviewInfoFile), "the display contents");
    EXPECT_EQ(testenv::ReadFile(kViewParameterFile), "the view");
    // No copy is taken; one that is kept stays as it was.
    EXPECT_EQ(testenv::FilesIn(), files);
    if (copy) {
        EXPECT_EQ(testenv::FileHash(kBackupDatabase), *copy);
    }
    // The screen of a refused cancel stays open with its edits; elsewhere
    // the main menu is in charge.
    if (screen) {
        EXPECT_TRUE(screen->IsLoaded());
        EXPECT_EQ(Program().CurrentInputForm.data(), screen);
    } else {
        EXPECT_TRUE(Program().CurrentInputForm.isNull());
        EXPECT_TRUE(MainMenuLoaded());
        EXPECT_TRUE(MainMenuForm().isEnabled());
        EXPECT_EQ(MainMenuForm().lblConstructionName->text(), QStringLiteral("試験構造"));
    }
}

const Case kCases[] = {
    {"Analyse", Command::Analyse, QStringLiteral("計算を実行できません")},
    {"OpenScreen", Command::OpenScreen, QStringLiteral("入力画面を開けません")},
    {"Open", Command::Open, QStringLiteral("工事データを読み込めません")},
    {"Clear", Command::Clear, QStringLiteral("クリアできません")},
    {"Cancel", Command::Cancel, QStringLiteral("編集前のデータに戻せません。\r\n入力した内容はこの画面に残っています")},
    {"StartRestore", Command::StartRestore,
     QStringLiteral("編集前のデータに戻せません。\r\n次回の起動時にもう一度確認します")},
};

std::string NameOf(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Commands, ReadOnlyDatabase, ::testing::ValuesIn(kCases), NameOf);

}  // namespace
