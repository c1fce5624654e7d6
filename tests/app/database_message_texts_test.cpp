// The messages the user reads when the project database cannot be written
// (its user may not write it, a write another program left unfinished beside
// it included) or another program holds it beyond the wait,
// each checked whole against its text as written here: what each says cannot
// be done, and what the user may do. None advises [クリア], which would erase
// the project and meet the same cause.
#include "ProjectCommands.h"
#include "app/Main.h"
#include "app/MainMenuCommands.h"
#include "app/ProjectFiles.h"
#include "app/frmMainmenu.h"
#include "common/NodeScreen.h"
#include "common/AnotherProgram.h"
#include "common/FileModes.h"
#include "common/Hooks.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "input/ListScreen.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

using testenv::AnotherProgram;

namespace {

using apptest::Command;
enum class Cause {
    ReadOnly,
    ReadOnlyWithJournal,   // read-only, beside the journal of another program's write cut short (hot)
    Held,
};

struct Case {
    const char* name;
    Command command;
    Cause cause;
    QString text;   // the message, whole
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DatabaseMessageText : public ::testing::TestWithParam<Case> {};

// The command in a project with results, its database made read-only or held
// exclusively by another program just before it: the one message it shows
// (after the question of クリア and of the start's restore) reads as written.
TEST_P(DatabaseMessageText, ReadsAsWritten)
{
    const Case& c = GetParam();
    Program().WarnOnCancel = false;
    const QString archive = testenv::ArchiveOfAnotherReportProject();
    const testenv::InFolder in(testenv::MakeDir(QStringLiteral("w")));
    testenv::WriteReportProject({});
    ui::ScriptedServices& script = testenv::ResetScript();
    // A question beyond those expected is answered [いいえ], so that the start
    // ends rather than wait again and again.
    script.onMessage = [&script](const QString&) {
        if (script.answers.empty()) script.answers.push_back(ui::Answer::No);
    };

    ListScreen* screen = nullptr;
    if (c.command == Command::StartRestore) {
        // A crash left an input screen's copy, and edits in the project.
        ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
        rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 2"));
    } else if (c.command != Command::Start) {
        ASSERT_TRUE(Main());
    }
    if (c.command == Command::Cancel) {
        screen = testenv::OpenNodeScreenWithANodeAdded();
        ASSERT_NE(screen, nullptr);
    }
    script.messages.clear();

    std::optional<testenv::ReadOnlyFile> readOnly;
    std::unique_ptr<AnotherProgram> holder;
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(150));
    if (c.cause == Cause::ReadOnlyWithJournal) {
        AnotherProgram writer(kWorkingDatabase, AnotherProgram::Hold::Spilled);
        ASSERT_TRUE(writer.Holding());
        writer.Kill();
        ASSERT_TRUE(QFile::exists(kWorkingDatabase + QStringLiteral("-journal")));
    }
    if (c.cause != Cause::Held) {
        readOnly.emplace(kWorkingDatabase);
        ASSERT_TRUE(readOnly->Made());
    } else {
        holder = std::make_unique<AnotherProgram>(kWorkingDatabase, AnotherProgram::Hold::Exclusive);
        ASSERT_TRUE(holder->Holding());
    }
    apptest::RunCommand(c.command, screen, archive);
    script.onMessage = nullptr;

    QStringList messages = script.messages;
    if (c.command == Command::Clear || c.command == Command::StartRestore) {
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.takeFirst().startsWith(QStringLiteral("message=question|")));
    }
    EXPECT_EQ(messages, QStringList{QStringLiteral("message=exclamation|") + c.text});
    if (holder) holder->LetGo();
}

const Case kCases[] = {
    // The project database its user may not write.
    {"ReadOnlyAnalyse", Command::Analyse, Cause::ReadOnly,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、計算を実行できません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"ReadOnlyOpenScreen", Command::OpenScreen, Cause::ReadOnly,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、入力画面を開けません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"ReadOnlyOpen", Command::Open, Cause::ReadOnly,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、工事データを読み込めません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"ReadOnlyClear", Command::Clear, Cause::ReadOnly,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、クリアできません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"ReadOnlyCancel", Command::Cancel, Cause::ReadOnly,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、編集前のデータに戻せません。\r\n"
                    "入力した内容はこの画面に残っています。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"ReadOnlyStartRestore", Command::StartRestore, Cause::ReadOnly,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、編集前のデータに戻せません。\r\n"
                    "次回の起動時にもう一度確認します。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    // Another program holds the project database beyond the wait.
    // The same, beside the journal of a write another program left
    // unfinished: the engine must put that write back before the file can be
    // read, which it may not do.
    {"ReadOnlyWithJournalStart", Command::Start, Cause::ReadOnlyWithJournal,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、開くことができません。\r\n"
                    "Zelkova.mdb には書き込みの途中で終わった変更が残っていて、それを元に戻すまでは読み込めません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから[はい]を選択すると、もう一度開きます。\r\n"
                    "[いいえ]を選択するとプログラムを終了します。")},
    {"ReadOnlyWithJournalReport", Command::Report, Cause::ReadOnlyWithJournal,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、プレビューを作成できません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"ReadOnlyWithJournalFramePreview", Command::FramePreview, Cause::ReadOnlyWithJournal,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、プレビューを作成できません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"ReadOnlyWithJournalMenuRefresh", Command::MenuRefresh, Cause::ReadOnlyWithJournal,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、メインメニューの表示を更新できません。\r\n"
                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")},
    {"HeldAnalyse", Command::Analyse, Cause::Held,
     QStringLiteral("計算中にエラーが発生したので計算を終了します\r\n"
                    "工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、計算を実行できません。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
    {"HeldOpenScreen", Command::OpenScreen, Cause::Held,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、入力画面を開けません。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
    {"HeldOpen", Command::Open, Cause::Held,
     QStringLiteral("工事データを読み込めませんでした。\r\n"
                    "工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しています。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
    {"HeldClear", Command::Clear, Cause::Held,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、クリアできません。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
    {"HeldCancel", Command::Cancel, Cause::Held,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、編集前のデータに戻せません。\r\n"
                    "入力した内容はこの画面に残っています。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
    {"HeldStartRestore", Command::StartRestore, Cause::Held,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、開くことができません。\r\n"
                    "そのプログラムでデータベースを閉じてから[はい]を選択すると、もう一度開きます。\r\n"
                    "[いいえ]を選択するとプログラムを終了します。")},
    {"HeldSave", Command::Save, Cause::Held,
     QStringLiteral("工事データを保存できませんでした。\r\n"
                    "工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しています。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
    {"HeldReport", Command::Report, Cause::Held,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、プレビューを作成できません。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
    {"HeldMenuRefresh", Command::MenuRefresh, Cause::Held,
     QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、メインメニューの表示を更新できません。\r\n"
                    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。")},
};

std::string NameOf(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Commands, DatabaseMessageText, ::testing::ValuesIn(kCases), NameOf);

}  // namespace
