// The record of the model that the results carry: a digest that follows the
// model and not where the database engine keeps its rows, and a record table
// that, missing or not the program's own, holds no record and refuses no
// project.
#include "analysis/AnalysisState.h"
#include "analysis/AnalysisTables.h"
#include "analysis/LoadVectors.h"
#include "analysis/SolveFrame.h"
#include "common/BuildingProject.h"
#include "common/TestEnv.h"
#include "core/MakeDatabase.h"
#include "database/ModelRecord.h"
#include "database/WorkingFiles.h"

#include "CrashingVfs.h"
#include "RawSqlite.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>


namespace {

// A small frame with every model table filled, analysed, in the current folder.
void WriteProject()
{
    testenv::BuildingSetup setup;
    setup.columnsX = 3;
    setup.columnsY = 2;
    setup.levels = 2;
    setup.everyTable = true;
    ASSERT_TRUE(testenv::WriteAnalysedBuilding(setup));
}

std::optional<QString> Digest()
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    std::optional<QString> digest = modelrecord::DigestOfModel(*db);
    db->Close();
    return digest;
}

void Sql(const QString& sql) { rawdb::File(kWorkingDatabase, true).Exec(sql); }

// The rows of `table` stored again in the opposite order.
QString StoredBackwards(const QString& table)
{
    const QString t = rawdb::File::Quote(table);
    return QStringLiteral("CREATE TABLE backwards AS SELECT * FROM %1 ORDER BY rowid DESC; DELETE FROM %1; "
                          "INSERT INTO %1 SELECT * FROM backwards; DROP TABLE backwards;")
        .arg(t);
}

std::optional<QString> Record()
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    std::optional<QString> record = modelrecord::StoredRecord(*db);
    db->Close();
    return record;
}

}  // namespace

// Rows stored in another order, or the file compacted, keep the digest
// wherever the numbers and places of a table tell its rows apart, as the
// input screens keep them: the analysis then reads one model whatever the
// order. Where a number or a place is used twice, or a table has neither,
// the stored order decides which row the analysis takes, and it counts.
TEST(ModelRecord, TheDigestFollowsTheModelNotWhereItsRowsAreStored)
{
    const struct {
        const char* what;
        QString prepare;   // run first, on the analysed project
        QString change;    // then this, between the two digests
        bool same;
    } cases[] = {
        {"compacted", {}, QStringLiteral("VACUUM"), true},
        {"nodes, sections, restraints and loads stored backwards",
         {},
         StoredBackwards(QStringLiteral("節点座標1")) + StoredBackwards(QStringLiteral("材料定数1")) +
             StoredBackwards(QStringLiteral("節点拘束配置")) + StoredBackwards(QStringLiteral("荷重配置")),
         true},
        {"two restraint placements in one place, stored backwards",
         QStringLiteral("INSERT INTO \"節点拘束配置\" SELECT 2, 1, \"fld_06\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 FROM \"節点拘束配置\""),
         StoredBackwards(QStringLiteral("節点拘束配置")), false},
        {"two sections of one number, stored backwards",
         QStringLiteral("INSERT INTO \"材料定数1\" SELECT \"No_\", \"E\", \"ν\", \"γ\", \"A\" * 2, \"Ixx\", \"Iyy\", \"Izz\", 3 "
                        "FROM \"材料定数1\" WHERE \"No_\" = 1"),
         StoredBackwards(QStringLiteral("材料定数1")), false},
        {"a place that is not a whole number, stored backwards",
         QStringLiteral("UPDATE \"節点座標1\" SET \"順\" = 1.5 WHERE \"No_\" = 2"), StoredBackwards(QStringLiteral("節点座標1")),
         false},
        {"two rows of basic data, stored backwards",
         QStringLiteral("INSERT INTO \"基本データ\" SELECT \"工事名\", \"設計者\", \"Note\", \"Unit\", 1, \"E\", \"γ\" FROM \"基本データ\""),
         StoredBackwards(QStringLiteral("基本データ")), false},
    };
    WriteProject();
    const QByteArray analysed = testenv::ReadFile(kWorkingDatabase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
        if (!c.prepare.isEmpty()) Sql(c.prepare);
        const std::optional<QString> before = Digest();
        ASSERT_TRUE(before);
        Sql(c.change);
        EXPECT_EQ(Digest() == before, c.same);
    }
}

// A record table that is missing, not the program's own, or holds other than
// one record gives no record: the results are not current, and the project
// opens as ever. The analysis makes such a table anew; the upgrade pass adds
// a missing one and leaves a record alone.
TEST(ModelRecord, ARecordTableMissingOrNotOursHoldsNoRecord)
{
    WriteProject();
    const QByteArray analysed = testenv::ReadFile(kWorkingDatabase);
    ASSERT_TRUE(Record());
    EXPECT_EQ(Record(), Digest());
    EXPECT_TRUE(modelrecord::ResultsFitTheModel());

    const struct {
        const char* what;
        QString sql;
        bool record;   // a record is there, of another model
    } damages[] = {
        {"missing", QStringLiteral("DROP TABLE \"Analyze計算モデル\""), false},
        {"another field",
         QStringLiteral("DROP TABLE \"Analyze計算モデル\"; CREATE TABLE \"Analyze計算モデル\" (\"Sum\" TEXT); "
                        "INSERT INTO \"Analyze計算モデル\" VALUES ('x')"),
         false},
        {"two records", QStringLiteral("INSERT INTO \"Analyze計算モデル\" SELECT * FROM \"Analyze計算モデル\""), false},
        {"no record", QStringLiteral("DELETE FROM \"Analyze計算モデル\""), false},
        {"an empty record", QStringLiteral("UPDATE \"Analyze計算モデル\" SET \"Digest\" = ''"), false},
        {"a record of another model", QStringLiteral("UPDATE \"Analyze計算モデル\" SET \"Digest\" = upper(\"Digest\")"), true},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
        Sql(d.sql);
        EXPECT_EQ(Record().has_value(), d.record);
        EXPECT_FALSE(modelrecord::ResultsFitTheModel());
        // The next analysis records its model again.
        {
            AnalysisState run;
            ReadCaseCountForAnalysis(run);
            LoadStructureModel(run);
            BuildLoadVectors(run);
            SolveFrame(run);
        }
        EXPECT_EQ(Record(), Digest());
        EXPECT_TRUE(modelrecord::ResultsFitTheModel());
    }

    // The upgrade pass adds a missing table, and keeps a record there is.
    ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
    int16_t upgrade = 1;
    MakeDatabase(upgrade);
    EXPECT_TRUE(modelrecord::ResultsFitTheModel());
    Sql(QStringLiteral("DROP TABLE \"Analyze計算モデル\""));
    MakeDatabase(upgrade);
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Columns(modelrecord::RecordTable().name),
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("Digest"), QStringLiteral("TEXT")}}));
    EXPECT_FALSE(Record());

    // No file, or a file that is no database: no current results.
    ASSERT_TRUE(QFile::remove(kWorkingDatabase));
    EXPECT_FALSE(modelrecord::ResultsFitTheModel());
    ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, QByteArray(4096, 'x')));
    EXPECT_FALSE(modelrecord::ResultsFitTheModel());
}

// The analysis killed at every write to the database while it writes its
// results: the next start finds the results before it with a record that
// does not fit the changed model, or every result of the run with the record
// of the model it read, never a record that fits results of another model.
TEST(ModelRecord, AnAnalysisKilledAtAnyWriteLeavesNoRecordThatDoesNotFitItsResults)
{
    WriteProject();
    rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = \"X\" + 0.5 WHERE \"No_\" = 2"));
    const QByteArray start = testenv::ReadFile(kWorkingDatabase);
    auto analyse = [] {
        AnalysisState run;
        ReadCaseCountForAnalysis(run);
        LoadStructureModel(run);
        BuildLoadVectors(run);
        SolveFrame(run);
    };
    auto results = [] {
        std::map<QString, QString> dump = rawdb::File(kWorkingDatabase).Dump();
        dump.erase(modelrecord::RecordTable().name);
        return dump;
    };
    const auto before = results();
    analyse();
    const auto finished = results();
    ASSERT_NE(before, finished);
    ASSERT_TRUE(modelrecord::ResultsFitTheModel());

    int deaths = 0;
    for (int writes = 0; writes < 2000; ++writes) {
        for (const QString& f : QDir().entryList(QDir::Files)) QFile::remove(f);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, start));
        const bool died = crashvfs::DiesInChild(writes, analyse);
        // What the next start finds, after a journal is played back.
        rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("SELECT count(*) FROM \"基本データ\""));
        const bool fits = modelrecord::ResultsFitTheModel();
        const auto now = results();
        EXPECT_TRUE(now == before || now == finished) << "died at write " << writes;
        EXPECT_EQ(fits, now == finished) << "died at write " << writes;
        if (!died) break;
        ++deaths;
    }
    EXPECT_GT(deaths, 3);
}
