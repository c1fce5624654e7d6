// The record of the tables written to one database file: what each statement
// a connection of the database layer compiles may write.
#include "common/TestEnv.h"
#include "platform/Database.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace {

// One scenario: its statements run in turn, then the record is compared with the tables it should
// list.
struct Case {
    const char* what;
    std::vector<const char*> statements;
    std::optional<QStringList> recorded;   // none: the record cannot tell
};

}  // namespace

TEST(WriteRecord, NamesTheTablesWhoseRowsAStatementMayWrite)
{
    // Reads and query_only settings record nothing. Row writes name their table once, as it was
    // created, even when quoted as "B", and a write that matches no row still names it. Schema
    // changes and file settings leave the record unable to tell.
    const Case cases[] = {
        {"reads", {"SELECT * FROM a", "PRAGMA table_info(a)", "PRAGMA schema_version", "PRAGMA query_only = 1",
                   "PRAGMA query_only = 0"}, QStringList{}},
        {"rows of two tables", {"INSERT INTO a VALUES (1)", "UPDATE b SET y = 2", "DELETE FROM a", "DELETE FROM \"B\""},
         QStringList{"a", "b"}},
        {"a delete of every row", {"DELETE FROM b"}, QStringList{"b"}},
        {"a write that changes no row", {"UPDATE a SET x = 3 WHERE 0"}, QStringList{"a"}},
        {"a table made", {"CREATE TABLE c (z)"}, std::nullopt},
        {"a table dropped", {"DROP TABLE b"}, std::nullopt},
        {"a column added", {"ALTER TABLE a ADD COLUMN w"}, std::nullopt},
        {"an index made", {"CREATE INDEX i ON a (x)"}, std::nullopt},
        {"a setting of the file", {"PRAGMA user_version = 7"}, std::nullopt},
    };
    const QString path = testenv::WorkDir() + QStringLiteral("/record.db");
    const QString other = testenv::WorkDir() + QStringLiteral("/other.db");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QFile::remove(other);
        dao::DatabasePtr db = dao::Database::Create(path);
        db->Execute(QStringLiteral("CREATE TABLE a (x)"));
        db->Execute(QStringLiteral("CREATE TABLE b (y)"));
        // Writes to another file are not the record's.
        dao::DatabasePtr elsewhere = dao::Database::Create(other);
        elsewhere->Execute(QStringLiteral("CREATE TABLE a (x)"));
        // Recording starts after the other file's table exists and is tied to path, so the insert
        // and CREATE TABLE on other.db must leave the record unchanged.
        dao::RecordWrites(path);
        elsewhere->Execute(QStringLiteral("INSERT INTO a VALUES (1)"));
        elsewhere->Execute(QStringLiteral("CREATE TABLE d (q)"));
        // A connection opened after the record began, and one before.
        dao::DatabasePtr later = dao::Database::Open(path);
        // Statements alternate between db, opened before recording began, and later, opened after;
        // both connections feed the same record.
        for (size_t i = 0; i < c.statements.size(); ++i)
            (i % 2 ? *later : *db).Execute(QString::fromUtf8(c.statements[i]));
        EXPECT_EQ(dao::RecordedWrites(), c.recorded);
        // Once stopped, the record reads as nullopt, the same as a record that cannot tell.
        dao::StopRecordingWrites();
        EXPECT_EQ(dao::RecordedWrites(), std::nullopt);
        later->Close();
        elsewhere->Close();
        db->Close();
    }
}
