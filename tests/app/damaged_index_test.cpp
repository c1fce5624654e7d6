// 保管 of a project database whose every page is sound but one of whose
// indexes no longer matches its table: the database is damaged, and is not
// archived.
#include "app/ProjectFiles.h"
#include "common/NewProject.h"
#include "common/TestEnv.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/Settings.h"

#include <QFile>
#include <gtest/gtest.h>

using rawdb::ReadOne;

namespace {

// 保管 to `archive`, as the main menu's button runs it; the messages it showed.
QStringList Save(const QString& archive)
{
    ui::ScriptedServices& script = testenv::ResetScript();
    script.saveFiles.push_back(archive);
    SaveProject();
    EXPECT_FALSE(script.busy) << "the hourglass is left";
    return script.messages;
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

}  // namespace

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

    const QString damaged = QStringLiteral(
        "message=exclamation|工事データを保存できませんでした。\r\n"
        "現在の工事データのデータベース（Zelkova.mdb）の一部が破損しています。\r\n"
        "保存先のファイルは書き換えていません。");
    EXPECT_EQ(Save(archive), QStringList{damaged});
    EXPECT_EQ(testenv::FileHash(archive), saved);
    EXPECT_EQ(Save(arch + QStringLiteral("/new.lzh")), QStringList{damaged});
    EXPECT_EQ(testenv::FilesIn(arch), QStringList{QStringLiteral("same.lzh")});
    EXPECT_EQ(testenv::FilesIn(), QStringList{kWorkingDatabase});
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), project);
    EXPECT_EQ(reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass")), settings);
}
