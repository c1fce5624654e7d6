// The record the results carry of the model and of the results themselves:
// digests that follow what the analysis and the report read, value for value
// as the file stores it, and not where the database engine keeps its rows;
// a record table that, missing or not the program's own, holds no record,
// refuses no project and is replaced by the next analysis.
#include "analysis/AnalysisFailure.h"
#include "analysis/AnalysisState.h"
#include "analysis/AnalysisTables.h"
#include "analysis/LoadVectors.h"
#include "analysis/SolveFrame.h"
#include "common/BuildingProject.h"
#include "common/TestEnv.h"
#include "core/MakeDatabase.h"
#include "database/ResultsRecord.h"
#include "database/Schema.h"
#include "database/WorkingFiles.h"

#include "CrashingVfs.h"
#include "RawSqlite.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A small frame with every model table filled, analysed, in the current folder.
void WriteProject(int levels = 2)
{
    testenv::BuildingSetup setup;
    setup.columnsX = 3;
    setup.columnsY = 2;
    setup.levels = levels;
    setup.everyTable = true;
    ASSERT_TRUE(testenv::WriteAnalysedBuilding(setup));
}

void Analyse()
{
    AnalysisState run;
    ReadCaseCountForAnalysis(run);
    LoadStructureModel(run);
    BuildLoadVectors(run);
    SolveFrame(run);
}

template <typename Read>
auto WithDatabase(Read read)
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    auto value = read(*db);
    db->Close();
    return value;
}

std::optional<QString> ModelDigest()
{
    return WithDatabase([](dao::Database& db) { return resultsrecord::DigestOfModel(db); });
}

std::optional<QString> ResultsDigest()
{
    return WithDatabase([](dao::Database& db) { return resultsrecord::DigestOfResults(db); });
}

std::optional<resultsrecord::Record> Record()
{
    return WithDatabase([](dao::Database& db) { return resultsrecord::ReadRecord(db); });
}

bool ResultsMatch()
{
    return WithDatabase([](dao::Database& db) {
        const dao::ReadTransaction reading(db);
        return resultsrecord::ResultsMatchModel(db);
    });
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

const QString kRecordTable = QStringLiteral("\"Analyze計算モデル\"");

}  // namespace

// Rows stored in another order, or the file compacted, keep the digest
// wherever the numbers and places of a table tell its rows apart, as the
// input screens keep them: the analysis then reads one model whatever the
// order. Where a number or a place is used twice, or a table has neither,
// the stored order decides which row the analysis takes, and it counts; so
// it does for the load placements, whose loads the analysis adds up in the
// order they are stored. A value stored as another kind than it was counts
// too, even where the program's database layer reads it as the same number:
// the analysis sorts its rows in SQL, where a text comes after every number
// and a blob after every text.
TEST(RecordDigest, TheDigestFollowsTheModelNotWhereItsRowsAreStored)
{
    const struct {
        const char* what;
        QString prepare;   // run first, on the analysed project
        QString change;    // then this, between the two digests
        bool same;
    } cases[] = {
        {"compacted", {}, QStringLiteral("VACUUM"), true},
        {"nodes, sections, restraints and load shapes stored backwards",
         {},
         StoredBackwards(QStringLiteral("節点座標1")) + StoredBackwards(QStringLiteral("材料定数1")) +
             StoredBackwards(QStringLiteral("節点拘束配置")) + StoredBackwards(QStringLiteral("荷重形状")),
         true},
        {"load placements stored backwards", {}, StoredBackwards(QStringLiteral("荷重配置")), false},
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
        {"a placement's place stored as a blob of the same number",
         {},
         QStringLiteral("UPDATE \"節点拘束配置\" SET \"順\" = CAST(\"順\" AS BLOB) "
                        "WHERE rowid = (SELECT min(rowid) FROM \"節点拘束配置\")"),
         false},
        {"a placement's place stored as text, then as a blob of the same text",
         QStringLiteral("UPDATE \"節点拘束配置\" SET \"順\" = '１' "
                        "WHERE rowid = (SELECT min(rowid) FROM \"節点拘束配置\")"),
         QStringLiteral("UPDATE \"節点拘束配置\" SET \"順\" = CAST(\"順\" AS BLOB) "
                        "WHERE rowid = (SELECT min(rowid) FROM \"節点拘束配置\")"),
         false},
        {"a node's number stored as a blob of the same number",
         {},
         QStringLiteral("UPDATE \"節点座標1\" SET \"No_\" = CAST(\"No_\" AS BLOB) WHERE \"No_\" = 3"), false},
    };
    WriteProject();
    const QByteArray analysed = testenv::ReadFile(kWorkingDatabase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
        if (!c.prepare.isEmpty()) Sql(c.prepare);
        const std::optional<QString> before = ModelDigest();
        ASSERT_TRUE(before);
        Sql(c.change);
        ASSERT_NE(testenv::ReadFile(kWorkingDatabase), analysed) << "the change changed nothing";
        EXPECT_EQ(ModelDigest() == before, c.same);
    }
}

// The record holds the model and the results written with it: a change to
// either by another tool, results copied in from another project, or results
// that a program writing no record rewrote while the model was changed and
// then put back, leave results that do not match. The file put back as it
// was after its analysis matches again.
TEST(RecordDigest, ResultsMatchOnlyTheModelAndTheResultsWrittenWithIt)
{
    const QString other = testenv::MakeDir(QStringLiteral("other"));
    {
        const testenv::InFolder in(other);
        WriteProject(3);
    }
    const QString otherDatabase = other + QStringLiteral("/Zelkova.mdb");
    QString copyResults = QStringLiteral("ATTACH '%1' AS other;").arg(otherDatabase);
    for (const char* table : {"材料定数0", "Analyze等価節点荷重", "Analyze部材応力", "Analyze節点変位", "Analyze支点反力"})
        copyResults += QStringLiteral("DELETE FROM main.\"%1\"; INSERT INTO main.\"%1\" SELECT * FROM other.\"%1\";").arg(table);

    const struct {
        const char* what;
        QString change;
    } changes[] = {
        {"a displacement changed", QStringLiteral("UPDATE \"Analyze節点変位\" SET \"⊿Z\" = \"⊿Z\" + 0.001 WHERE rowid = 5")},
        {"a member force changed", QStringLiteral("UPDATE \"Analyze部材応力\" SET \"iMy\" = \"iMy\" + 1 WHERE rowid = 1")},
        {"the reactions emptied", QStringLiteral("DELETE FROM \"Analyze支点反力\"")},
        {"an equivalent load taken away", QStringLiteral("DELETE FROM \"Analyze等価節点荷重\" WHERE rowid = 1")},
        {"a section property changed", QStringLiteral("UPDATE \"材料定数0\" SET \"Izz\" = \"Izz\" * 2")},
        {"a result stored as a blob of the same number",
         QStringLiteral("UPDATE \"Analyze節点変位\" SET \"⊿X\" = CAST(\"⊿X\" AS BLOB) WHERE rowid = 2")},
        {"the results of another project copied in", copyResults},
    };
    WriteProject();
    const QByteArray analysed = testenv::ReadFile(kWorkingDatabase);
    ASSERT_TRUE(ResultsMatch());
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
        Sql(c.change);
        ASSERT_NE(testenv::ReadFile(kWorkingDatabase), analysed) << "the change changed nothing";
        EXPECT_EQ(ModelDigest(), Record()->model);
        EXPECT_FALSE(ResultsMatch());
    }

    // A program that writes no record analyses a changed model: its results
    // replace those of the record, which stays. The model put back as it was
    // matches the record's model again, not its results.
    ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
    const QString moveNode = QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = \"X\" + %1 WHERE \"No_\" = 2");
    Sql(moveNode.arg(0.5));
    const std::vector<QStringList> record = rawdb::File(kWorkingDatabase).Rows(QStringLiteral("Analyze計算モデル"));
    Analyse();
    Sql(QStringLiteral("UPDATE %1 SET \"ModelDigest\" = '%2', \"ResultsDigest\" = '%3'")
            .arg(kRecordTable, record.at(0).at(0).mid(5), record.at(0).at(1).mid(5)));
    Sql(moveNode.arg(-0.5));
    EXPECT_EQ(ModelDigest(), Record()->model);
    EXPECT_FALSE(ResultsMatch());

    ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
    EXPECT_TRUE(ResultsMatch());
}

// A record table that is missing, not the program's own (another shape, one
// made before the record held the results, a table without rowid, a view or
// an index of its name), or holds other than one record gives no record: the
// results are not current, and the project opens as ever. The next analysis
// puts the program's own table in its place, with a record that reads back.
// The upgrade pass adds a missing table and leaves a record alone, and
// anything else of the name.
TEST(RecordDigest, ARecordTableMissingOrNotOursHoldsNoRecordAndTheAnalysisReplacesIt)
{
    WriteProject();
    const QByteArray analysed = testenv::ReadFile(kWorkingDatabase);
    ASSERT_TRUE(Record());
    EXPECT_EQ(Record(), (resultsrecord::Record{*ModelDigest(), *ResultsDigest()}));
    EXPECT_TRUE(ResultsMatch());

    const QString copyOfTheRecord =
        QStringLiteral("CREATE TABLE kept AS SELECT * FROM %1; DROP TABLE %1; ").arg(kRecordTable);
    const struct {
        const char* what;
        QString sql;
        bool record;   // a record is read, of another model
    } damages[] = {
        {"missing", QStringLiteral("DROP TABLE %1").arg(kRecordTable), false},
        {"as made before it held the results",
         QStringLiteral("DROP TABLE %1; CREATE TABLE %1 (\"Digest\" TEXT); INSERT INTO %1 VALUES ('x')").arg(kRecordTable),
         false},
        {"a third field",
         QStringLiteral("ALTER TABLE %1 ADD COLUMN \"Sum\" TEXT").arg(kRecordTable), false},
        {"two records", QStringLiteral("INSERT INTO %1 SELECT * FROM %1").arg(kRecordTable), false},
        {"no record", QStringLiteral("DELETE FROM %1").arg(kRecordTable), false},
        {"an empty half", QStringLiteral("UPDATE %1 SET \"ResultsDigest\" = ''").arg(kRecordTable), false},
        {"a record of another model", QStringLiteral("UPDATE %1 SET \"ModelDigest\" = upper(\"ModelDigest\")").arg(kRecordTable),
         true},
        {"remade without rowid, its record kept",
         copyOfTheRecord + QStringLiteral("CREATE TABLE %1 (\"ModelDigest\" TEXT PRIMARY KEY, \"ResultsDigest\" TEXT) "
                                          "WITHOUT ROWID; INSERT INTO %1 SELECT * FROM kept; DROP TABLE kept")
                               .arg(kRecordTable),
         false},
        {"a view of its name, showing its record",
         copyOfTheRecord + QStringLiteral("CREATE VIEW %1 AS SELECT * FROM kept").arg(kRecordTable), false},
        {"an index of its name",
         QStringLiteral("DROP TABLE %1; CREATE INDEX %1 ON \"基本データ\" (\"Case\")").arg(kRecordTable), false},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
        Sql(d.sql);
        EXPECT_EQ(Record().has_value(), d.record);
        EXPECT_FALSE(ResultsMatch());
        ASSERT_NO_THROW(Analyse());
        EXPECT_EQ(Record(), (resultsrecord::Record{*ModelDigest(), *ResultsDigest()}));
        EXPECT_TRUE(ResultsMatch());
        EXPECT_EQ(rawdb::File(kWorkingDatabase).Query(
                      QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'Analyze計算モデル'")),
                  (std::vector<QStringList>{{QStringLiteral("text:table")}}));
    }

    // The upgrade pass adds a missing table, and keeps a record there is.
    ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, analysed));
    int16_t upgrade = 1;
    MakeDatabase(upgrade);
    EXPECT_TRUE(ResultsMatch());
    Sql(QStringLiteral("DROP TABLE %1").arg(kRecordTable));
    MakeDatabase(upgrade);
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Columns(resultsrecord::RecordTable().name),
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("ModelDigest"), QStringLiteral("TEXT")},
                                                        {QStringLiteral("ResultsDigest"), QStringLiteral("TEXT")}}));
    EXPECT_FALSE(Record());
    // Nor does it stumble on an index of the name: it leaves it to the next
    // analysis.
    Sql(QStringLiteral("DROP TABLE %1; CREATE INDEX %1 ON \"基本データ\" (\"Case\")").arg(kRecordTable));
    EXPECT_NO_THROW(MakeDatabase(upgrade));
    EXPECT_FALSE(Record());

    // No file, or a file that is no database: no current results.
    ASSERT_TRUE(QFile::remove(kWorkingDatabase));
    EXPECT_FALSE(resultsrecord::ResultsAreCurrent());
    ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, QByteArray(4096, 'x')));
    EXPECT_FALSE(resultsrecord::ResultsAreCurrent());
}

// A result table another tool remade without rowid cannot be read as the
// report reads it: the analysis makes it anew as the program's own, in the
// transaction that writes the results, and its results are current.
TEST(RecordDigest, AResultTableRemadeWithoutRowidIsMadeAnewByTheAnalysis)
{
    WriteProject();
    Sql(QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = \"X\" + 0.5 WHERE \"No_\" = 2; "
                       "CREATE TABLE kept AS SELECT * FROM \"Analyze支点反力\"; DROP TABLE \"Analyze支点反力\"; "
                       "CREATE TABLE \"Analyze支点反力\" (\"Case\" SMALLINT, \"No_\" SMALLINT, \"PX\" FLOAT, \"PY\" FLOAT, "
                       "\"PZ\" FLOAT, \"MX\" FLOAT, \"MY\" FLOAT, \"MZ\" FLOAT, PRIMARY KEY (\"Case\", \"No_\")) WITHOUT ROWID; "
                       "INSERT INTO \"Analyze支点反力\" SELECT * FROM kept; DROP TABLE kept"));
    EXPECT_FALSE(ResultsMatch());
    Analyse();
    EXPECT_TRUE(ResultsMatch());
    // The program's table: its columns in order, each by name and declared
    // type, none with a constraint, no index, and a rowid.
    const QString table = QStringLiteral("Analyze支点反力");
    std::vector<QStringList> defined;
    for (const dao::FieldDef& field : schema::Table(table).fields)
        defined.push_back({QStringLiteral("num:%1").arg(defined.size()), QStringLiteral("text:") + field.name,
                           QStringLiteral("text:") + dao::SqlTypeName(field.type), QStringLiteral("num:0"),
                           QStringLiteral("null"), QStringLiteral("num:0")});
    rawdb::File file(kWorkingDatabase);
    EXPECT_EQ(file.Query(QStringLiteral("PRAGMA table_info(%1)").arg(rawdb::File::Quote(table))), defined);
    EXPECT_EQ(file.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name = '%1' AND type <> 'table'").arg(table)),
              std::vector<QStringList>{});
    EXPECT_EQ(file.Query(QStringLiteral("SELECT count(rowid) = count(*), count(*) > 0 FROM %1").arg(rawdb::File::Quote(table))),
              (std::vector<QStringList>{{QStringLiteral("num:1"), QStringLiteral("num:1")}}));
}

// Another program changes the model after the analysis has read it and
// before its results are written: whatever it changes of any model table,
// the order of the load placements included, the analysis writes nothing and
// says that the model changed meanwhile, since its results are those of a
// model the file no longer holds. A change to a table the analysis does not
// read leaves it to finish.
TEST(RecordDigest, AModelChangedAfterTheAnalysisReadItIsNotWritten)
{
    const QString changed =
        QStringLiteral("解析中に入力データが変更されたため、計算結果を書き込めません。\r\nもう一度[解析]を実行して下さい。");
    // The milestones of a run: the model is read by the 7th; the 20th is
    // the last before the results are written.
    const struct {
        const char* what;
        QString sql;
        int milestone;
        bool written;
    } changes[] = {
        {"基本データ", QStringLiteral("UPDATE \"基本データ\" SET \"Case\" = 1"), 7, false},
        {"節点座標1", QStringLiteral("UPDATE \"節点座標1\" SET \"Z\" = \"Z\" + 0.25 WHERE \"No_\" = 8"), 7, false},
        {"節点座標1, just before the results are written",
         QStringLiteral("UPDATE \"節点座標1\" SET \"Z\" = \"Z\" + 0.25 WHERE \"No_\" = 8"), 20, false},
        {"材料定数1", QStringLiteral("UPDATE \"材料定数1\" SET \"A\" = 300 WHERE \"No_\" = 1"), 7, false},
        {"材料定数2", QStringLiteral("UPDATE \"材料定数2\" SET \"fld_02\" = 700"), 7, false},
        {"要素情報", QStringLiteral("UPDATE \"要素情報\" SET \"材料番号\" = 2 WHERE \"No_\" = 1"), 7, false},
        {"節点拘束形状", QStringLiteral("UPDATE \"節点拘束形状\" SET \"θz\" = '5000'"), 7, false},
        {"節点拘束配置", QStringLiteral("UPDATE \"節点拘束配置\" SET \"fld_06\" = 0"), 7, false},
        {"要素端部形状", QStringLiteral("UPDATE \"要素端部形状\" SET \"zMWR\" = 'ピン'"), 7, false},
        {"要素端部配置", QStringLiteral("UPDATE \"要素端部配置\" SET \"fld_02\" = 0"), 7, false},
        {"荷重形状", QStringLiteral("UPDATE \"荷重形状\" SET \"fld_01\" = -12 WHERE \"No_\" = 1"), 7, false},
        {"荷重配置", QStringLiteral("UPDATE \"荷重配置\" SET \"fld_01\" = \"fld_02\" WHERE \"No_\" = 1"), 7, false},
        {"荷重配置 stored backwards", StoredBackwards(QStringLiteral("荷重配置")), 7, false},
        {"a result table", QStringLiteral("UPDATE \"材料定数0\" SET \"A\" = \"A\" * 2"), 7, true},
    };
    class EditAtMilestone : public AnalysisProgressSink {
    public:
        EditAtMilestone(const QString& sql, int at) : sql_(sql), at_(at) {}
        void Milestone() override
        {
            if (++reached != at_) return;
            Sql(sql_);
            edited = rawdb::File(kWorkingDatabase).Dump();
        }
        void Bar1(int, int) override {}
        void Bar2(bool, int, int) override {}
        int reached = 0;
        std::map<QString, QString> edited;

    private:
        QString sql_;
        int at_;
    };

    WriteProject();
    Sql(QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = \"X\" + 0.5 WHERE \"No_\" = 2"));
    const QByteArray start = testenv::ReadFile(kWorkingDatabase);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, start));
        EditAtMilestone edit(c.sql, c.milestone);
        AnalysisState run;
        run.progress = &edit;
        try {
            ReadCaseCountForAnalysis(run);
            LoadStructureModel(run);
            BuildLoadVectors(run);
            SolveFrame(run);
            EXPECT_TRUE(c.written) << "the analysis said it finished";
        } catch (const AnalysisFailure& failure) {
            EXPECT_FALSE(c.written);
            EXPECT_EQ(failure.text, changed);
        }
        ASSERT_GE(edit.reached, c.milestone);
        ASSERT_FALSE(edit.edited.empty());
        EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump() == edit.edited, !c.written);
        EXPECT_EQ(ResultsMatch(), c.written);
    }
}

// Triggers another tool left in the file, on the tables the analysis writes,
// on its record, or on the model: none fires on the analysis's own writes,
// so the file holds what it computed, the record matches it, and the model
// is the one it read, as an analysis of the file without the trigger leaves
// them.
TEST(RecordDigest, TriggersInTheFileChangeNothingTheAnalysisWrites)
{
    const QString triggers[] = {
        QStringLiteral("CREATE TRIGGER t AFTER INSERT ON \"Analyze支点反力\" BEGIN "
                       "UPDATE \"Analyze節点変位\" SET \"⊿X\" = 99; END"),
        QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON \"Analyze部材応力\" BEGIN SELECT RAISE(IGNORE); END"),
        QStringLiteral("CREATE TRIGGER t AFTER DELETE ON \"材料定数0\" BEGIN "
                       "UPDATE \"節点座標1\" SET \"X\" = \"X\" + 1; END"),
        QStringLiteral("CREATE TRIGGER t AFTER INSERT ON \"Analyze計算モデル\" BEGIN "
                       "UPDATE \"Analyze等価節点荷重\" SET \"iQz\" = 0; END"),
        QStringLiteral("CREATE TRIGGER t AFTER INSERT ON \"Analyze節点変位\" BEGIN "
                       "INSERT INTO \"Analyze節点変位\" (\"No_\") VALUES (NEW.\"No_\" + 1000); END"),
    };
    WriteProject();
    Sql(QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = \"X\" + 0.5 WHERE \"No_\" = 2"));
    const QByteArray start = testenv::ReadFile(kWorkingDatabase);
    Analyse();
    const std::map<QString, QString> computed = rawdb::File(kWorkingDatabase).Dump();
    for (const QString& trigger : triggers) {
        SCOPED_TRACE(trigger.toStdString());
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, start));
        Sql(trigger);
        ASSERT_NO_THROW(Analyse());
        EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), computed);
        EXPECT_TRUE(ResultsMatch());
    }
}

// The analysis killed at every write to the database while it writes its
// results: the next start finds the results before it with a record that
// does not match the changed model, or every result of the run with the
// record of the model it read and of those results, never a record that
// matches results of another model.
TEST(RecordDigest, AnAnalysisKilledAtAnyWriteLeavesNoRecordThatDoesNotFitItsResults)
{
    WriteProject();
    rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = \"X\" + 0.5 WHERE \"No_\" = 2"));
    const QByteArray start = testenv::ReadFile(kWorkingDatabase);
    auto results = [] {
        std::map<QString, QString> dump = rawdb::File(kWorkingDatabase).Dump();
        dump.erase(resultsrecord::RecordTable().name);
        return dump;
    };
    const auto before = results();
    Analyse();
    const auto finished = results();
    ASSERT_NE(before, finished);
    ASSERT_TRUE(ResultsMatch());

    int deaths = 0;
    for (int writes = 0; writes < 2000; ++writes) {
        for (const QString& f : QDir().entryList(QDir::Files)) QFile::remove(f);
        ASSERT_TRUE(testenv::WriteFile(kWorkingDatabase, start));
        const bool died = crashvfs::DiesInChild(writes, Analyse);
        // What the next start finds, after a journal is played back.
        rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("SELECT count(*) FROM \"基本データ\""));
        const bool fits = ResultsMatch();
        const auto now = results();
        EXPECT_TRUE(now == before || now == finished) << "died at write " << writes;
        EXPECT_EQ(fits, now == finished) << "died at write " << writes;
        if (!died) break;
        ++deaths;
    }
    EXPECT_GT(deaths, 3);
}

// A record taken by the earlier way of digesting the model, which took the
// load placements as a set wherever their numbers and places told them
// apart, of a project whose placements it digested in stored order all the
// same (one placement stored twice): every table gives the bytes it gives
// now, and only the mark of the way tells the record from one of this way.
// Its results show only once the project is analysed again.
TEST(RecordDigest, ARecordOfTheEarlierDigestShowsNoResults)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELKOVA_TEST_DATA "/record-of-earlier-digest.mdb"), kWorkingDatabase));
    ASSERT_TRUE(QFile::setPermissions(kWorkingDatabase, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(Record());
    EXPECT_FALSE(ResultsMatch());
    Analyse();
    EXPECT_TRUE(ResultsMatch());
}

// A record of results computed when a floor load put its pressure P1 on the
// member per metre, whatever the depth of its strip: a 6 m beam fixed at both
// ends under P1 = −10 on a strip 1.5 m deep, whose ends took 22.5 kN each.
// Its results show only once the project is analysed again, which puts the
// pressure on the strip, 10·1.5·(6 − 1.5)/2 = 33.75 kN at each end.
TEST(RecordDigest, ARecordOfFloorLoadsPerMetreShowsNoResults)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELKOVA_TEST_DATA "/record-of-floor-loads-per-metre.mdb"), kWorkingDatabase));
    ASSERT_TRUE(QFile::setPermissions(kWorkingDatabase, QFile::ReadOwner | QFile::WriteOwner));
    auto endShear = [] {
        return WithDatabase([](dao::Database& db) {
            dao::RecordsetPtr rs = db.OpenRecordset(QStringLiteral("Analyze等価節点荷重"));
            const double v = rs->Field(QStringLiteral("iQy")).toDouble();
            rs->Close();
            return v;
        });
    };
    ASSERT_TRUE(Record());
    EXPECT_EQ(endShear(), -22.5);
    EXPECT_FALSE(ResultsMatch());
    Analyse();
    EXPECT_TRUE(ResultsMatch());
    EXPECT_EQ(endShear(), -33.75);
}

// A record of results computed when a member load that does not lie on its
// member was analysed as though the member went on: a 6 m beam fixed at both
// ends under a point load of −10 kN 7 m from its i end. Those results show
// no more, and the analysis now refuses the load, so none are computed.
TEST(RecordDigest, ARecordOfALoadOffItsMemberShowsNoResults)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELKOVA_TEST_DATA "/record-of-a-load-off-its-member.mdb"), kWorkingDatabase));
    ASSERT_TRUE(QFile::setPermissions(kWorkingDatabase, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(Record());
    EXPECT_FALSE(ResultsMatch());
    try {
        Analyse();
        ADD_FAILURE() << "the load 7 m along a 6 m member was analysed";
    } catch (const AnalysisFailure& failure) {
        EXPECT_EQ(failure.text, QStringLiteral("ERROR：部材番号=1 に配置した荷重(形状番号1)が部材の外にあります。"
                                               "荷重の終わり 7.000 m、部材長 6.000 m。"));
    }
    EXPECT_FALSE(ResultsMatch());
}
