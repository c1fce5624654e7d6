// The copy an input screen takes of the project when it opens
// ("ZelkovaMT.mdb"), found damaged or unreadable: nothing of it goes into
// the project. The cancel keeps its screen and says so, 登録 then keeps the
// edits and removes the copy; the start names a crash's damaged copy and
// removes it, the project kept as the program left it. A copy another
// program holds, or left a write in unfinished, is not damaged: it is kept
// and named, and put back once free.
#include "app/Main.h"
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "app/MainMenuCommands.h"
#include "app/WindowRegistry.h"
#include "app/frmMainmenu.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "database/RawSqlite.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "input/InputScreen.h"
#include "input/ListScreen.h"
#include "loads/LoadCombinationWindow.h"
#include "platform/Database.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

using rawdb::ReadOne;
using testenv::AnotherProgram;
using Hold = testenv::AnotherProgram::Hold;

namespace {

// What the cancel says of a copy it cannot take, as the user reads it.
const QString kCancelRefused = QStringLiteral(
    "message=exclamation|入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）が破損しているか読み込めないため、"
    "編集前のデータに戻せません。\r\n"
    "入力した内容はこの画面に残っています。\r\n"
    "[登録]ボタンをクリックすると、入力した内容をそのまま使います。");

// What the start says of the copy a crash left that it cannot take.
const QString kStartRefused = QStringLiteral(
    "message=exclamation|前回、入力画面の編集中にプログラムが終了しました。\r\n"
    "入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）が破損しているか読み込めないため、"
    "編集前のデータに戻せません。\r\n"
    "工事データは、プログラムが終了したときの内容のままです。");

// What the start says of the copy a crash left that another program holds.
const QString kStartCopyHeld = QStringLiteral(
    "message=exclamation|前回、入力画面の編集中にプログラムが終了しました。\r\n"
    "入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）を他のプログラムが使用しているため、開くことができません。\r\n"
    "そのプログラムでコピーを閉じてから[はい]を選択すると、もう一度開きます。\r\n"
    "[いいえ]を選択するとプログラムを終了します。コピーは残し、次回の起動時にもう一度確認します。");

// The start's offer of a crash's sound copy.
const QString kStartOffer = QStringLiteral(
    "message=question|前回、入力画面の編集中にプログラムが終了しました。\r\n"
    "編集前のデータに戻しますか？\r\n"
    "[いいえ]を選択すると、編集途中のデータをそのまま使います。");

// What the cancel says of a copy another program holds.
const QString kCancelCopyHeld = QStringLiteral(
    "message=exclamation|入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）を他のプログラムが使用しているため、"
    "編集前のデータに戻せません。\r\n"
    "入力した内容はこの画面に残っています。\r\n"
    "そのプログラムでコピーを閉じてから、もう一度実行して下さい。");

// The ways a copy is spoilt.
enum class Spoilt {
    Page,           // one page of a table the screen wrote holds bytes that mean nothing, as a failing disk
                    // leaves it: the file still copies page by page, but fails the integrity check
    NotADatabase,   // bytes that are no database at all
    Index,          // an index of a table the screen wrote no longer matches it (a tool redefined it over
                    // another column without building it anew): no page is damaged, and only a check of
                    // each index against its table finds it
};

const char* NameOf(Spoilt how)
{
    switch (how) {
    case Spoilt::Page: return "a damaged page";
    case Spoilt::NotADatabase: return "no database";
    case Spoilt::Index: return "an index that no longer matches its table";
    }
    return "";
}

// Spoils the copy `path`, in the table `table` where a page or an index is
// spoilt.
void Spoil(const QString& path, Spoilt how, const QString& table)
{
    switch (how) {
    case Spoilt::Page: ASSERT_TRUE(rawdb::DamagePageOf(path, table)); break;
    case Spoilt::NotADatabase: ASSERT_TRUE(testenv::WriteFile(path, QByteArray(3 * 4096, '\x5a'))); break;
    case Spoilt::Index: {
        // Built over the table's first column, then said to be over a text
        // made of it, which no row's entry holds.
        const QString first = ReadOne(path, QStringLiteral("SELECT name FROM pragma_table_info('%1') LIMIT 1").arg(table));
        rawdb::File db(path, true);
        db.Exec(QStringLiteral("CREATE INDEX \"a tool's index\" ON \"%1\" (\"%2\")").arg(table, first));
        db.Exec(QStringLiteral("PRAGMA writable_schema = ON; "
                               "UPDATE sqlite_master SET sql = "
                               "'CREATE INDEX \"a tool''s index\" ON \"%1\" ((ifnull(\"%2\", '''') || '' redefined''))' "
                               "WHERE name = 'a tool''s index'; "
                               "PRAGMA writable_schema = OFF")
                    .arg(table, first));
        ASSERT_EQ(ReadOne(path, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
        break;
    }
    }
    ASSERT_NE(ReadOne(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The copy's files in the working folder: the copy and the engine's side
// files of its name.
QStringList CopyFiles()
{
    QStringList files;
    for (const QString& name : testenv::FilesIn())
        if (name.startsWith(kBackupDatabase)) files << name;
    return files;
}

// The working file as the engine reads it: its integrity check, and every
// table row for row.
struct Contents {
    QString check;
    std::map<QString, QString> tables;
    bool operator==(const Contents&) const = default;
};

Contents ContentsOfTheProject()
{
    Contents contents;
    contents.check = ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check"));
    if (contents.check == QStringLiteral("ok")) contents.tables = rawdb::File(kWorkingDatabase).Dump();
    return contents;
}

// An input screen, as a case of the cancel opens and leaves it.
struct Window {
    int16_t code;
    const char* table;                                // the table it writes as it opens or edits
    std::function<void(InputScreen*)> edit;           // an edit, on the screen or kept for 登録
    std::function<void(InputScreen*)> cancel;         // its cancel
    std::function<void(InputScreen*)> registerEdits;  // its 登録
    const char* registered;                           // a query that reads the edit back
    const char* value;                                // what it reads once the edit is registered
};

ListScreen* List(InputScreen* s) { return dynamic_cast<ListScreen*>(s); }
frm01荷重組合せ* Combinations(InputScreen* s) { return dynamic_cast<frm01荷重組合せ*>(s); }

const Window kNodeScreen{
    ScreenNodeCoordinates,
    "節点座標1",
    [](InputScreen* s) {
        List(s)->Box(QStringLiteral("txtNo"))->setText(QStringLiteral("9"));
        List(s)->Box(QStringLiteral("txtX"))->setText(QStringLiteral("4.5"));
        List(s)->cmd追加_Click();
    },
    [](InputScreen* s) { List(s)->cmdCancel_Click(); },
    [](InputScreen* s) { List(s)->Cmd登録_Click(); },
    "SELECT \"X\" FROM \"節点座標1\" WHERE \"No_\" = 9",
    "4.5",
};

const Window kNodeScreenClosed{
    kNodeScreen.code, kNodeScreen.table, kNodeScreen.edit, [](InputScreen* s) { s->close(); },
    kNodeScreen.registerEdits, kNodeScreen.registered, kNodeScreen.value,
};

// The load names and combinations: its load writes the rows of the cases;
// a combination entered is kept until 登録.
const Window kCombinations{
    ScreenDesignLoadCombinations,
    "VUP01荷重名称組合せ",
    [](InputScreen* s) {
        Combinations(s)->cmdAssemNew->click();
        Combinations(s)->Text荷重組合せ名->setText(QStringLiteral("常時"));
        Combinations(s)->Cmd組合せ登録->click();
    },
    [](InputScreen* s) { Combinations(s)->Cmd中止->click(); },
    [](InputScreen* s) { Combinations(s)->Cmd登録->click(); },
    "SELECT \"CaseName\" FROM \"VUP01荷重名称組合せ\" WHERE \"CaseNo\" = 101",
    "常時",
};

// Opens the screen of `window` from the main menu and makes its edit; null
// where it did not open.
InputScreen* OpenAndEdit(const Window& window)
{
    RunMenuCommand(window.code);
    auto* screen = qobject_cast<InputScreen*>(Program().CurrentInputForm.data());
    if (screen) window.edit(screen);
    return screen;
}

// The cancel of `screen` puts the project back as `project` without a word,
// the copy gone and the main menu in charge.
void ExpectTheCancelPutsBack(const Window& window, InputScreen* screen, const Contents& project)
{
    ui::ScriptedServices& script = testenv::Script();
    script.messages.clear();
    window.cancel(screen);
    EXPECT_EQ(script.messages, QStringList{});
    EXPECT_TRUE(MainMenuLoaded());
    EXPECT_EQ(ContentsOfTheProject(), project);
    EXPECT_EQ(CopyFiles(), QStringList{});
}

}  // namespace

// A screen whose copy is damaged in a table it wrote (a page, or an index
// that no longer matches it), or is no database at all: its cancel (the cancel button, the close box, the load combinations'
// 中止, and a project in WAL mode) writes nothing of it into the project.
// The screen stays open with its edits, and the message says that the copy
// is damaged or unreadable and that 登録 keeps the edits, never advising
// [クリア]. The project is as the edits left it, sound. 登録 then keeps the
// edits, marks the results stale and removes the copy with its side files,
// and the next start asks nothing.
TEST(DamagedCopy, TheCancelKeepsTheScreenAndRegisterKeepsTheEdits)
{
    const struct {
        const char* what;
        const Window& window;
        Spoilt spoilt;
        bool wal;
    } cases[] = {
        {"キャンセル, a damaged page", kNodeScreen, Spoilt::Page, false},
        {"the close box, a damaged page", kNodeScreenClosed, Spoilt::Page, false},
        {"キャンセル, a damaged page, WAL mode", kNodeScreen, Spoilt::Page, true},
        {"中止, a damaged page", kCombinations, Spoilt::Page, false},
        {"キャンセル, no database", kNodeScreen, Spoilt::NotADatabase, false},
        {"中止, no database, WAL mode", kCombinations, Spoilt::NotADatabase, true},
        {"キャンセル, an index that no longer matches its table", kNodeScreen, Spoilt::Index, false},
    };
    RegisterProgramWindows();
    Program().WarnOnCancel = false;
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testenv::InFolder in(testenv::MakeDir(QStringLiteral("cancel%1").arg(++run)));
        testenv::WriteReportProject({});
        if (c.wal) rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        ui::ScriptedServices& script = testenv::ResetScript();
        ASSERT_TRUE(Main());
        ASSERT_TRUE(resultsflag::Current());
        InputScreen* screen = OpenAndEdit(c.window);
        ASSERT_NE(screen, nullptr);
        const Contents edited = ContentsOfTheProject();
        ASSERT_EQ(edited.check, QStringLiteral("ok"));
        const QString editedFile = testenv::FileHash(kWorkingDatabase);
        Spoil(kBackupDatabase, c.spoilt, QString::fromUtf8(c.window.table));

        script.messages.clear();
        c.window.cancel(screen);
        EXPECT_EQ(script.messages, QStringList{kCancelRefused});
        EXPECT_FALSE(script.busy);
        EXPECT_TRUE(screen->IsLoaded());
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(Program().CurrentInputForm.data(), screen);
        EXPECT_FALSE(MainMenuLoaded());
        EXPECT_EQ(ContentsOfTheProject(), edited);
        if (!c.wal) {
            EXPECT_EQ(testenv::FileHash(kWorkingDatabase), editedFile);
        }
        EXPECT_TRUE(QFile::exists(kBackupDatabase));
        EXPECT_EQ(testenv::SettingOnDisk(QStringLiteral("AnalyzeFinish")), QStringLiteral("False"));

        script.messages.clear();
        c.window.registerEdits(screen);
        EXPECT_EQ(script.messages, QStringList{});
        EXPECT_FALSE(screen->IsLoaded());
        EXPECT_TRUE(MainMenuLoaded());
        EXPECT_EQ(CopyFiles(), QStringList{});
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(ReadOne(kWorkingDatabase, QString::fromUtf8(c.window.registered)), QString::fromUtf8(c.window.value));
        EXPECT_FALSE(resultsflag::Current());

        script.messages.clear();
        ASSERT_TRUE(Main());
        EXPECT_EQ(script.messages, QStringList{});
        EXPECT_EQ(ReadOne(kWorkingDatabase, QString::fromUtf8(c.window.registered)), QString::fromUtf8(c.window.value));
    }
}

// The copy a crash left, damaged in a table the screen wrote (a page, or an
// index that no longer matches it) or no database at all: the start names it
// in a message instead of offering it back, and
// removes it; the project keeps, byte for byte, what it held when the
// program stopped, its results stale. The next start says nothing.
TEST(DamagedCopy, TheStartNamesACrashsDamagedCopyAndRemovesIt)
{
    RegisterProgramWindows();
    int run = 0;
    for (const Spoilt spoilt : {Spoilt::Page, Spoilt::NotADatabase, Spoilt::Index}) {
        SCOPED_TRACE(NameOf(spoilt));
        const testenv::InFolder in(testenv::MakeDir(QStringLiteral("start%1").arg(++run)));
        testenv::WriteReportProject({});
        ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
        rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 2"));
        Spoil(kBackupDatabase, spoilt, QStringLiteral("節点座標1"));
        const QString edited = testenv::FileHash(kWorkingDatabase);

        ui::ScriptedServices& script = testenv::ResetScript();
        // A question would be answered [はい], to take the copy back.
        script.onMessage = [&script](const QString&) {
            if (script.answers.empty()) script.answers.push_back(ui::Answer::Yes);
        };
        ASSERT_TRUE(Main());
        EXPECT_EQ(script.messages, QStringList{kStartRefused});
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), edited);
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("SELECT count(*) FROM \"節点座標1\"")), QStringLiteral("2"));
        EXPECT_EQ(CopyFiles(), QStringList{});
        EXPECT_FALSE(resultsflag::Current());

        script.messages.clear();
        ASSERT_TRUE(Main());
        EXPECT_EQ(script.messages, QStringList{});
        script.onMessage = nullptr;
    }
}

// A side file beside the name of the copy, left by another program that had
// a database of that name open: its -wal in WAL mode, its journal of a
// write cut short (hot) in the rollback journal's mode, each holding the
// pages of a project with no nodes. Neither is read into the copy a screen
// takes: the cancel puts the project back as it was, every node in place,
// whether its copy is in WAL mode (a project in WAL mode) or not.
TEST(DamagedCopy, AnEarlierCopysSideFilesAreNotReadIntoANewOne)
{
    RegisterProgramWindows();
    Program().WarnOnCancel = false;
    for (const bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "a -wal, WAL mode" : "a journal, rollback journal's mode");
        const testenv::InFolder in(testenv::MakeDir(wal ? QStringLiteral("wal") : QStringLiteral("journal")));
        testenv::WriteReportProject({});
        if (wal) rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        testenv::ResetScript();
        ASSERT_TRUE(Main());
        const Contents project = ContentsOfTheProject();

        // The other program's database: the project without its nodes.
        const QString other =
            testenv::MakeDir(wal ? QStringLiteral("other-wal") : QStringLiteral("other-journal")) + QStringLiteral("/ZelkovaMT.mdb");
        ASSERT_TRUE(QFile::copy(kWorkingDatabase, other));
        {
            rawdb::File db(other, true);
            if (wal) {
                // The deletion committed in its -wal alone, which is kept as
                // it stood.
                db.Exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                                       "DELETE FROM \"節点座標1\""));
                ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), kBackupDatabase + QStringLiteral("-wal")));
            } else {
                // The deletion committed, then a write larger than the cache
                // begun over it, so that the engine has synced its journal
                // (the pages without nodes) to put pages in the file: the
                // journal kept as a kill would leave it.
                db.Exec(QStringLiteral("DELETE FROM \"節点座標1\"; PRAGMA cache_size = 1; BEGIN"));
                db.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                       "INSERT INTO \"節点座標1\" (\"No_\", \"X\") SELECT i + 1000, hex(randomblob(500)) FROM n"));
                ASSERT_TRUE(QFile::copy(other + QStringLiteral("-journal"), kBackupDatabase + QStringLiteral("-journal")));
                db.Exec(QStringLiteral("ROLLBACK"));
            }
        }

        InputScreen* screen = OpenAndEdit(kNodeScreen);
        ASSERT_NE(screen, nullptr);
        ExpectTheCancelPutsBack(kNodeScreen, screen, project);
    }
}

// A copy damaged only in a table the screen did not write: the cancel takes
// the screen's tables alone, which check sound, and puts the project back as
// it was before the screen, without a word.
TEST(DamagedCopy, ACopyDamagedOnlyInATableTheCancelDoesNotTakeIsPutBack)
{
    RegisterProgramWindows();
    Program().WarnOnCancel = false;
    testenv::WriteReportProject({});
    testenv::ResetScript();
    ASSERT_TRUE(Main());
    const Contents project = ContentsOfTheProject();
    InputScreen* screen = OpenAndEdit(kNodeScreen);
    ASSERT_NE(screen, nullptr);
    Spoil(kBackupDatabase, Spoilt::Page, QStringLiteral("材料定数1"));
    ExpectTheCancelPutsBack(kNodeScreen, screen, project);
    EXPECT_TRUE(resultsflag::Current());
}

namespace {

// A project whose input screen's copy a crash left: the copy holds the
// project as it was, the project the edits (nodes gone), its results stale.
// The number of nodes the copy holds.
QString LeaveACrashCopy()
{
    testenv::WriteReportProject({});
    EXPECT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
    rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 2"));
    resultsflag::StoreStale();
    return ReadOne(kBackupDatabase, QStringLiteral("SELECT count(*) FROM \"節点座標1\""));
}

}  // namespace

// The copy a crash left, held by another program (a transaction that keeps
// every reader out, or a write whose pages are already in the file): it is
// in use, not damaged. The start says so; [いいえ] ends the program with the
// copy and the project as they were. [はい] tries again: once the other
// program is gone (killed, its write left unfinished), the copy is offered,
// and [はい] puts the project back as it was before the edits.
TEST(CopyBesideAnotherProgram, TheStartKeepsAHeldCrashCopyAndPutsItBackOnceFree)
{
    RegisterProgramWindows();
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(150));
    int run = 0;
    for (const Hold hold : {Hold::Exclusive, Hold::Spilled}) {
        SCOPED_TRACE(AnotherProgram::NameOf(hold));
        const testenv::InFolder in(testenv::MakeDir(QStringLiteral("start%1").arg(++run)));
        const QString nodes = LeaveACrashCopy();
        const QString edited = testenv::FileHash(kWorkingDatabase);
        AnotherProgram other(kBackupDatabase, hold);
        ASSERT_TRUE(other.Holding());
        const QStringList files = testenv::FilesIn();
        const QString copy = testenv::FileHash(kBackupDatabase);

        ui::ScriptedServices& script = testenv::ResetScript();
        script.answers = {ui::Answer::No};
        EXPECT_FALSE(Main());
        EXPECT_EQ(script.messages, QStringList{kStartCopyHeld});
        EXPECT_EQ(testenv::FilesIn(), files);
        EXPECT_EQ(testenv::FileHash(kBackupDatabase), copy);
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), edited);

        script.messages.clear();
        script.answers = {ui::Answer::Yes, ui::Answer::Yes};
        script.onMessage = [&other](const QString& message) {
            if (message == kStartCopyHeld) other.Kill();
        };
        EXPECT_TRUE(Main());
        script.onMessage = nullptr;
        EXPECT_EQ(script.messages, (QStringList{kStartCopyHeld, kStartOffer}));
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("SELECT count(*) FROM \"節点座標1\"")), nodes);
        EXPECT_EQ(CopyFiles(), QStringList{});
    }
}

// A screen's copy that another program holds at the cancel (the cancel
// button, and the load combinations' 中止): the message names the copy, not
// the project; the screen stays open with its edits, the project as they
// left it. Once the other program is gone, killed in the middle of a write
// into the copy, the cancel puts the project back as it was before the
// screen: the engine rolls that write back, and the copy is sound.
TEST(CopyBesideAnotherProgram, TheCancelNamesAHeldCopyAndPutsItBackOnceFree)
{
    const struct {
        const char* what;
        const Window& window;
        Hold hold;
    } cases[] = {
        {"キャンセル, a transaction", kNodeScreen, Hold::Exclusive},
        {"キャンセル, a write in the file", kNodeScreen, Hold::Spilled},
        {"中止, a write in the file", kCombinations, Hold::Spilled},
    };
    RegisterProgramWindows();
    Program().WarnOnCancel = false;
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(150));
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testenv::InFolder in(testenv::MakeDir(QStringLiteral("cancel%1").arg(++run)));
        testenv::WriteReportProject({});
        ui::ScriptedServices& script = testenv::ResetScript();
        ASSERT_TRUE(Main());
        const Contents project = ContentsOfTheProject();
        InputScreen* screen = OpenAndEdit(c.window);
        ASSERT_NE(screen, nullptr);
        const Contents edited = ContentsOfTheProject();
        AnotherProgram other(kBackupDatabase, c.hold);
        ASSERT_TRUE(other.Holding());

        script.messages.clear();
        c.window.cancel(screen);
        EXPECT_EQ(script.messages, QStringList{kCancelCopyHeld});
        EXPECT_FALSE(script.busy);
        EXPECT_TRUE(screen->IsLoaded());
        EXPECT_EQ(Program().CurrentInputForm.data(), screen);
        EXPECT_EQ(ContentsOfTheProject(), edited);

        other.Kill();
        ExpectTheCancelPutsBack(c.window, screen, project);
        EXPECT_TRUE(resultsflag::Current());
    }
}
