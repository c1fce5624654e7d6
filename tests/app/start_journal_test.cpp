// The start beside the journal of a write another program left unfinished in
// the project database (killed midway, its journal hot). A project file that
// may not be written cannot be read until the engine puts that write back:
// the start says so and moves nothing, whatever the answer. A project file
// the engine cannot read and that the user lets set aside goes aside with its
// side files, so that the file kept still holds the whole project; where one
// cannot be moved, nothing is.
#include "app/Main.h"
#include "common/AnotherProgram.h"
#include "common/FileModes.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sys/stat.h>

using rawdb::ReadOne;
using testenv::AnotherProgram;

namespace {

const QString kJournal = kWorkingDatabase + QStringLiteral("-journal");

const QString kReadOnlyWithJournal = QStringLiteral(
    "message=exclamation|工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、開くことができません。\r\n"
    "Zelkova.mdb には書き込みの途中で終わった変更が残っていて、それを元に戻すまでは読み込めません。\r\n"
    "作業フォルダの Zelkova.mdb を書き込めるようにしてから[はい]を選択すると、もう一度開きます。\r\n"
    "[いいえ]を選択するとプログラムを終了します。");

// Every file of the working folder with its bytes.
std::map<QString, QString> FolderContents()
{
    std::map<QString, QString> files;
    for (const QString& name : testenv::FilesIn()) files[name] = testenv::FileHash(name);
    return files;
}

// The project, then another program's write into it killed midway: its
// pages in the file, its journal beside it. What the project's tables hold
// before the write.
std::map<QString, QString> ProjectWithAnUnfinishedWrite()
{
    testenv::WriteReportProject({});
    const std::map<QString, QString> tables = rawdb::File(kWorkingDatabase).Dump();
    AnotherProgram writer(kWorkingDatabase, AnotherProgram::Hold::Spilled);
    EXPECT_TRUE(writer.Holding());
    writer.Kill();
    EXPECT_TRUE(QFile::exists(kJournal));
    return tables;
}

}  // namespace

// A project file its user may not write beside a hot journal: the start
// names the cause and what to do. [はい] while the file is still read-only
// asks again, [いいえ] ends the program; nothing in the folder is moved,
// removed, made or changed. Once the file may be written, [はい] opens the
// project: the engine puts the unfinished write back, and the project holds
// what it held before it.
TEST(StartBesideAJournal, AReadOnlyFileIsNamedAndNothingIsMoved)
{
    const std::map<QString, QString> tables = ProjectWithAnUnfinishedWrite();
    std::optional<testenv::ReadOnlyFile> readOnly(std::in_place, kWorkingDatabase);
    ASSERT_TRUE(readOnly->Made());
    const std::map<QString, QString> before = FolderContents();

    ui::ScriptedServices& script = testenv::ResetScript();
    script.answers = {ui::Answer::Yes, ui::Answer::No};
    EXPECT_FALSE(Main());
    EXPECT_EQ(script.messages, (QStringList{kReadOnlyWithJournal, kReadOnlyWithJournal}));
    EXPECT_EQ(FolderContents(), before);

    script.messages.clear();
    script.answers = {ui::Answer::Yes};
    script.onMessage = [&readOnly](const QString&) { readOnly.reset(); };
    EXPECT_TRUE(Main());
    script.onMessage = nullptr;
    EXPECT_EQ(script.messages, QStringList{kReadOnlyWithJournal});
    EXPECT_FALSE(QFile::exists(kJournal));
    EXPECT_TRUE(QDir().entryList({QStringLiteral("Zelkova-*")}, QDir::Files).isEmpty());
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), tables);
}

// A project file the engine cannot read because it may not read the journal
// beside it (another user's, mode 000 here): [はい] sets the file aside under
// a new name, its journal under that name with it, and makes a new project.
// The file kept, its journal made readable again, holds the whole project as
// it was before the unfinished write.
TEST(StartBesideAJournal, AnUnreadableFileIsSetAsideWithItsJournal)
{
    const std::map<QString, QString> tables = ProjectWithAnUnfinishedWrite();
    const QString file = testenv::FileHash(kWorkingDatabase), journal = testenv::FileHash(kJournal);
    ASSERT_EQ(::chmod(QFile::encodeName(kJournal).constData(), 0), 0);
    QString aside;
    {
        const testenv::FileModesHold modes;
        ASSERT_TRUE(modes.Holds());
        ui::ScriptedServices& script = testenv::ResetScript();
        script.answers = {ui::Answer::Yes};
        EXPECT_TRUE(Main());
        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_TRUE(script.messages[0].startsWith(
            QStringLiteral("message=exclamation|工事データのデータベース（Zelkova.mdb）を開くことができません。")));
        const QStringList kept = QDir().entryList({QStringLiteral("Zelkova-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
        aside = kept[0];
        EXPECT_EQ(kept[1], aside + QStringLiteral("-journal"));
        EXPECT_TRUE(script.messages[0].contains(QStringLiteral("「%1」").arg(aside)));
    }
    EXPECT_EQ(testenv::FileHash(aside), file);
    EXPECT_EQ(testenv::FileHash(aside + QStringLiteral("-journal")), journal);
    EXPECT_FALSE(QFile::exists(kJournal));
    EXPECT_EQ(ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    ASSERT_EQ(::chmod(QFile::encodeName(aside + QStringLiteral("-journal")).constData(), 0644), 0);
    EXPECT_EQ(ReadOne(aside, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(rawdb::File(aside).Dump(), tables);
}

// The same file in a folder where its journal cannot be given a new name (a
// folder its user may not write): nothing is moved, removed or made, and the
// message names the file that could not be moved.
TEST(StartBesideAJournal, AFileWhoseJournalCannotBeMovedStaysWithIt)
{
    ProjectWithAnUnfinishedWrite();
    ASSERT_EQ(::chmod(QFile::encodeName(kJournal).constData(), 0), 0);
    const std::map<QString, QString> before = FolderContents();
    ASSERT_EQ(::chmod(".", 0555), 0);
    {
        const testenv::FileModesHold modes;
        ASSERT_TRUE(modes.Holds());
        ui::ScriptedServices& script = testenv::ResetScript();
        script.answers = {ui::Answer::Yes};
        EXPECT_FALSE(Main());
        ASSERT_EQ(script.messages.size(), 2);
        const QString aside = script.messages[0].section(QStringLiteral("「"), 1).section(QStringLiteral("」"), 0, 0);
        EXPECT_TRUE(aside.startsWith(QStringLiteral("Zelkova-"))) << aside.toStdString();
        EXPECT_EQ(script.messages[1],
                  QStringLiteral("message=exclamation|工事データのデータベース（Zelkova.mdb）を「%1」という名前で残せないため、"
                                 "新しいデータベースを作成できません。\r\n"
                                 "Zelkova.mdb-journal の名前を変えられませんでした。\r\n"
                                 "作業フォルダの書き込みの権限を確認してから、もう一度起動して下さい。")
                      .arg(aside));
    }
    ASSERT_EQ(::chmod(".", 0755), 0);
    EXPECT_EQ(FolderContents(), before);
}
