// Writing back the tables an input screen wrote, from the copy taken before:
// those tables alone, each row with its row number, in stored order, in one
// transaction; nothing where the copy's table does not match.
#include "common/FileModes.h"
#include "common/TestEnv.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The working database: a table of nodes whose rows were stored out of
// their numbers' order, one whose column took the name rowid, and one the
// screen never touches.
void MakeWorkingDatabase()
{
    dao::Database::Create(kWorkingDatabase)->Close();
    rawdb::File db(kWorkingDatabase, true);
    db.Exec(QStringLiteral("CREATE TABLE \"節点座標1\" (\"No_\" SMALLINT, \"X\" REAL, \"順\" SMALLINT)"));
    db.Exec(QStringLiteral("INSERT INTO \"節点座標1\" (rowid, \"No_\", \"X\", \"順\") VALUES (7, 3, 1.5, 1), (2, 1, 2.5, 2), "
                           "(9, 2, '3.5', 3)"));
    db.Exec(QStringLiteral("CREATE TABLE \"taken\" (\"rowid\" INTEGER, \"v\" TEXT)"));
    db.Exec(QStringLiteral("INSERT INTO \"taken\" (oid, \"rowid\", \"v\") VALUES (5, 100, 'a'), (6, 200, 'b')"));
    db.Exec(QStringLiteral("CREATE TABLE \"untouched\" (\"w\" TEXT)"));
}

}  // namespace

TEST(WriteBack, PutsBackTheNamedTablesAloneWithTheirRowNumbers)
{
    const testenv::InFolder in(testenv::MakeDir(QStringLiteral("w")));
    MakeWorkingDatabase();
    ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
    const auto before = rawdb::File(kWorkingDatabase).Dump();
    {
        rawdb::File db(kWorkingDatabase, true);
        db.Exec(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" = 1"));
        db.Exec(QStringLiteral("INSERT INTO \"節点座標1\" VALUES (4, 9, 4)"));
        db.Exec(QStringLiteral("UPDATE \"taken\" SET \"v\" = 'changed', \"rowid\" = 1"));
        db.Exec(QStringLiteral("INSERT INTO \"untouched\" VALUES ('written by another program')"));
    }
    ASSERT_EQ(WriteTablesIntoWorkingDatabase(kBackupDatabase, {QStringLiteral("節点座標1"), QStringLiteral("taken")}),
              WorkingFileOutcome::Done);
    auto after = rawdb::File(kWorkingDatabase).Dump();
    EXPECT_EQ(after[QStringLiteral("節点座標1")], before.at(QStringLiteral("節点座標1")));
    EXPECT_EQ(after[QStringLiteral("taken")], before.at(QStringLiteral("taken")));
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Query(QStringLiteral("SELECT oid, \"v\" FROM \"taken\" ORDER BY oid")),
              (std::vector<QStringList>{{"num:5", "text:a"}, {"num:6", "text:b"}}));
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Query(QStringLiteral("SELECT rowid FROM \"節点座標1\" ORDER BY rowid")),
              (std::vector<QStringList>{{"num:2"}, {"num:7"}, {"num:9"}}));
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Query(QStringLiteral("SELECT typeof(\"X\") FROM \"節点座標1\" WHERE rowid = 9")),
              (std::vector<QStringList>{{"text:real"}}));
    EXPECT_EQ(after[QStringLiteral("untouched")], QStringLiteral("w TEXT, \ntext:written by another program\n"));
    EXPECT_FALSE(QFile::exists(kBackupDatabase));
    EXPECT_EQ(testenv::FilesIn(), QStringList{kWorkingDatabase});
}

// A table the copy holds otherwise (another column), or not at all, cannot be
// written back: nothing is, the file and the copy stay as they were.
TEST(WriteBack, ATableTheCopyHoldsOtherwiseWritesNothing)
{
    const struct {
        const char* what;
        const char* change;
        const char* table;
    } cases[] = {
        {"a column added since", "ALTER TABLE \"節点座標1\" ADD COLUMN \"Y\" REAL", "節点座標1"},
        {"a table made since", "CREATE TABLE \"new\" (x)", "new"},
        {"a table dropped since", "DROP TABLE \"untouched\"", "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testenv::InFolder in(testenv::MakeDir(QString::fromUtf8(c.what)));
        MakeWorkingDatabase();
        ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
        rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("DELETE FROM \"節点座標1\""));
        rawdb::File(kWorkingDatabase, true).Exec(QString::fromUtf8(c.change));
        const QString working = testenv::FileHash(kWorkingDatabase), copy = testenv::FileHash(kBackupDatabase);
        EXPECT_EQ(WriteTablesIntoWorkingDatabase(kBackupDatabase, {QStringLiteral("節点座標1"), QString::fromUtf8(c.table)}),
                  WorkingFileOutcome::Failed);
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), working);
        EXPECT_EQ(testenv::FileHash(kBackupDatabase), copy);
    }
}

// A working file its user may not write: each write into it says so and
// changes nothing, a statement as much as a whole database written in; the
// compaction too. Reading it goes on.
TEST(WorkingFileReadOnly, EveryWriteSaysSoAndChangesNothing)
{
    const testenv::InFolder in(testenv::MakeDir(QStringLiteral("w")));
    MakeWorkingDatabase();
    {
        rawdb::File db(kWorkingDatabase, true);
        db.Exec(QStringLiteral("CREATE TABLE junk (x TEXT)"));
        db.Exec(QStringLiteral("INSERT INTO junk VALUES (hex(randomblob(20000)))"));
        db.Exec(QStringLiteral("DROP TABLE junk"));
    }
    ASSERT_TRUE(QFile::copy(kWorkingDatabase, kBackupDatabase));
    const QString before = testenv::FileHash(kWorkingDatabase);
    const testenv::ReadOnlyFile readOnly(kWorkingDatabase);
    ASSERT_TRUE(readOnly.Made());

    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("節点座標1"))->RecordCount(), 3);
    try {
        db->Execute(QStringLiteral("DELETE FROM \"節点座標1\""));
        ADD_FAILURE() << "a file that may not be written was written";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.number(), rt::ErrDatabaseReadOnly) << e.description().toStdString();
        EXPECT_EQ(e.description(), QStringLiteral("データベース 'Zelkova.mdb' には書き込みが許可されていないため、書き込めません。"));
    }
    db->Close();
    EXPECT_EQ(WriteIntoWorkingDatabase(kBackupDatabase), WorkingFileOutcome::ReadOnly);
    EXPECT_EQ(WriteTablesIntoWorkingDatabase(kBackupDatabase, {QStringLiteral("節点座標1")}), WorkingFileOutcome::ReadOnly);
    EXPECT_EQ(CompactWorkingDatabaseInPlace(), WorkingFileOutcome::ReadOnly);
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), before);
    EXPECT_TRUE(QFile::exists(kBackupDatabase));
    EXPECT_EQ(testenv::FilesIn(), (QStringList{kWorkingDatabase, kBackupDatabase}));
}
