// The syncs of the commands that write the working database or compact it,
// counted as this process makes them: every fsync and fdatasync call, of a
// file or a folder, SQLite's and the program's own, is counted on its way to
// the system (common/SyncCount.h). A write costs its journal and no
// more: the same few syncs whatever the project's size.
#include "app/ProjectFiles.h"
#include "app/WindowRegistry.h"
#include "common/Hooks.h"
#include "common/SyncCount.h"
#include "common/TestEnv.h"
#include "core/MakeDatabase.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "input/InputScreen.h"
#include "input/InputStart.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using testenv::Syncs;
using testenv::SyncsOf;

// A project in the current folder, grown by a table of another tool by
// `grownBy` bytes, with about 1 MB of free pages for a compaction.
void WriteProject(qint64 grownBy)
{
    int16_t mode = 0;
    MakeDatabase(mode);
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    db->AppendRows(QStringLiteral("基本データ"), {QStringLiteral("工事名"), QStringLiteral("Unit"), QStringLiteral("Case")},
                   {{rt::Variant::Text(QStringLiteral("同期の数")), rt::Variant::Text(QStringLiteral("True")), rt::Variant::Integer(1)}});
    std::vector<std::vector<rt::Variant>> rows;
    for (int i = 1; i <= 50; ++i)
        rows.push_back({rt::Variant::Integer(int16_t(i)), rt::Variant::Double(i), rt::Variant::Integer(int16_t(i))});
    db->AppendRows(QStringLiteral("節点座標1"), {QStringLiteral("No_"), QStringLiteral("X"), QStringLiteral("順")}, rows);
    db->Execute(QStringLiteral("CREATE TABLE \"another tool's\" (x TEXT)"));
    db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO \"another tool's\" SELECT hex(randomblob(500)) FROM n")
                    .arg(grownBy / 1000));
    db->Execute(QStringLiteral("CREATE TABLE junk (x TEXT)"));
    db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                               "INSERT INTO junk SELECT hex(randomblob(500)) FROM n"));
    db->Execute(QStringLiteral("DROP TABLE junk"));
    db->Close();
}

InputScreen* Screen() { return qobject_cast<InputScreen*>(Program().CurrentInputForm.data()); }

}  // namespace

// 保管 (its compaction and its archive), the compaction of the report's
// close, 呼出 and an input screen's キャンセル, each on a fresh copy of a
// project of about 1 MB and of one of about 7 MB: each makes as many syncs
// of the project's files and folders on the larger project as on the
// smaller, and the cancel, which writes one table back into the working
// file, syncs that file and its journal, four times in all. The settings'
// syncs (the results flag a command stores, where it stores it) are counted
// apart: they depend on the flag as the command finds it, not on the size.
// The cancel, which puts back the results flag and stores where the screen
// stood, writes the settings file once, as one stored value does.
TEST(WriteSyncs, AreAsManyWhateverTheProjectsSize)
{
    RegisterProgramWindows();
    const testenv::HookFor<std::function<void()>> menu(SetShowMainMenuHandler, [] {});
    Program().WarnOnCancel = false;
    const char* const commands[] = {"保管", "compaction", "呼出", "キャンセル"};
    std::map<std::string, std::vector<Syncs>> counted;
    for (const qint64 grownBy : {qint64(0), qint64(6'000'000)}) {
        const QString dir = testenv::MakeDir(QStringLiteral("grown%1").arg(grownBy));
        const testenv::InFolder in(dir);
        WriteProject(grownBy);
        ASSERT_TRUE(QFile::rename(kWorkingDatabase, QStringLiteral("pristine.mdb")));
        const QString archive = dir + QStringLiteral("/project.lzh");
        ASSERT_EQ(lzh::AddMember(archive, QStringLiteral("pristine.mdb")), lzh::Status::Ok);
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(command) + ", " + std::to_string(QFileInfo(QStringLiteral("pristine.mdb")).size()) + " bytes");
            QFile::remove(kWorkingDatabase);
            ASSERT_TRUE(QFile::copy(QStringLiteral("pristine.mdb"), kWorkingDatabase));
            ui::ScriptedServices& script = testenv::ResetScript();
            const std::string name = command;
            Syncs syncs;
            if (name == "保管") {
                script.saveFiles.push_back(dir + QStringLiteral("/saved.lzh"));
                syncs = SyncsOf(SaveProject);
            } else if (name == "compaction") {
                syncs = SyncsOf(CompactWorkingDatabase);
            } else if (name == "呼出") {
                script.openFiles.push_back(archive);
                syncs = SyncsOf(OpenProject);
            } else {
                // Current results and no stored place: the cancel has a flag
                // to put back and a place to store.
                resultsflag::StoreCurrent();
                reg::DeleteSetting(QStringLiteral("Input"), QStringLiteral("InputLeft"));
                reg::DeleteSetting(QStringLiteral("Input"), QStringLiteral("InputTop"));
                ASSERT_TRUE(reg::Sync());
                Program().ScreenCode = ScreenNodeCoordinates;
                ASSERT_TRUE(StartInputForm());
                Screen()->ScreenDatabase->Execute(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" = 1"));
                syncs = SyncsOf([] { Screen()->CancelInput(); });
                EXPECT_EQ(Program().CurrentInputForm.data(), nullptr);
            }
            EXPECT_EQ(script.messages, QStringList{});
            std::printf("%s, %lld bytes: %d syncs, %d of them the settings'\n", command,
                        static_cast<long long>(QFileInfo(QStringLiteral("pristine.mdb")).size()), syncs.all, syncs.settings);
            counted[name].push_back(syncs);
        }
    }
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const std::vector<Syncs>& syncs = counted[command];
        ASSERT_EQ(syncs.size(), 2u);
        EXPECT_EQ(syncs[0].Project(), syncs[1].Project());
    }
    for (const Syncs& cancel : counted["キャンセル"]) EXPECT_LE(cancel.Project(), 4);
    const int oneWrite =
        SyncsOf([] { reg::SaveSetting(QStringLiteral("WriteSyncs"), QStringLiteral("Once"), QStringLiteral("1")); }).settings;
    ASSERT_GT(oneWrite, 0);
    for (const Syncs& cancel : counted["キャンセル"])
        EXPECT_EQ(cancel.settings, oneWrite) << "the settings file is written once";
}
