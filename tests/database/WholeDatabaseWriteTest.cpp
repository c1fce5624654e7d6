// A whole database written into the working file: what it holds, in the
// working file's own journal mode and page size; and an input screen's copy
// of a file in WAL mode, attached read-only to be written back.
#include "common/TestEnv.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A database of one table `table` holding the row `row`, set up by `setup`
// (a journal mode, a page size) once written.
void MakeDatabaseFile(const QString& path, const char* table, const char* row, const char* setup)
{
    dao::Database::Create(path)->Close();
    rawdb::File db(path, true);
    db.Exec(QStringLiteral("CREATE TABLE \"%1\" (x TEXT)").arg(QLatin1String(table)));
    db.Exec(QStringLiteral("INSERT INTO \"%1\" VALUES ('%2')").arg(QLatin1String(table), QLatin1String(row)));
    if (*setup) db.Exec(QString::fromLatin1(setup));
}

}  // namespace

// A source in WAL mode does not turn the working file into WAL mode; a
// working file in WAL mode, whose page size the engine cannot change there,
// takes a source of another page size, given its own first. Either way the
// file holds the source's tables, sound, in its own journal mode and page
// size, and the source is gone.
TEST(WholeDatabaseWrite, KeepsTheWorkingFilesJournalModeAndPageSize)
{
    const struct {
        const char* what;
        const char* sourceSetup;
        const char* workingSetup;
        const char* journalMode;
        const char* pageSize;
    } cases[] = {
        {"a source in WAL mode", "PRAGMA journal_mode = WAL", "", "delete", "4096"},
        {"a working file in WAL mode with larger pages", "",
         "PRAGMA page_size = 16384; VACUUM; PRAGMA journal_mode = WAL", "wal", "16384"},
        {"both in WAL mode, the source's pages larger", "PRAGMA page_size = 8192; VACUUM; PRAGMA journal_mode = WAL",
         "PRAGMA journal_mode = WAL", "wal", "4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testenv::InFolder in(testenv::MakeDir(QString::fromUtf8(c.what)));
        const QString source = QStringLiteral("source.db");
        MakeDatabaseFile(kWorkingDatabase, "before", "the project before", c.workingSetup);
        MakeDatabaseFile(source, "after", "the project written in", c.sourceSetup);
        const auto written = rawdb::File(source).Dump();

        EXPECT_EQ(WriteIntoWorkingDatabase(source), WorkingFileOutcome::Done);
        EXPECT_EQ(rawdb::ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA journal_mode")), QLatin1String(c.journalMode));
        EXPECT_EQ(rawdb::ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA page_size")), QLatin1String(c.pageSize));
        EXPECT_EQ(rawdb::ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), written);
        EXPECT_FALSE(QFile::exists(source));
    }
}

// An input screen's copy of a working file in WAL mode is written back table
// by table as any other: the tables the screen wrote go back, and another
// program's table written since stays.
TEST(WholeDatabaseWrite, ACopyOfAFileInWalModeIsWrittenBackTableByTable)
{
    const testenv::InFolder in(testenv::MakeDir(QStringLiteral("wal")));
    MakeDatabaseFile(kWorkingDatabase, "screen's", "as the screen opened", "PRAGMA journal_mode = WAL");
    rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("CREATE TABLE \"another program's\" (x TEXT)"));
    ASSERT_EQ(CopyWorkingDatabase(kBackupDatabase), WorkingFileOutcome::Done);
    {
        rawdb::File db(kWorkingDatabase, true);
        db.Exec(QStringLiteral("UPDATE \"screen's\" SET x = 'edited on the screen'"));
        db.Exec(QStringLiteral("INSERT INTO \"another program's\" VALUES ('written meanwhile')"));
    }
    EXPECT_EQ(WriteTablesIntoWorkingDatabase(kBackupDatabase, {QStringLiteral("screen's")}), WorkingFileOutcome::Done);
    EXPECT_EQ(rawdb::ReadOne(kWorkingDatabase, QStringLiteral("SELECT x FROM \"screen's\"")), QStringLiteral("as the screen opened"));
    EXPECT_EQ(rawdb::ReadOne(kWorkingDatabase, QStringLiteral("SELECT x FROM \"another program's\"")),
              QStringLiteral("written meanwhile"));
    EXPECT_EQ(rawdb::ReadOne(kWorkingDatabase, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(testenv::FilesIn(), QStringList{kWorkingDatabase});
}
