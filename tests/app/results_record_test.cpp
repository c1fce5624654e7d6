// The results offered as current only where the project database shows that
// they came from the model it holds now: whatever changed the file outside
// the program (another project's database copied or renamed over it, the
// folder made anew from a copy, an edit by another tool, a backup put back),
// the report is refused until the next analysis, while the program's own
// road keeps its rules.
#include "common/BuildingProject.h"
#include "common/Probe.h"
#include "common/TestEnv.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/FileIdentity.h"
#include "platform/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>

using testenv::Matching;
using testenv::RunProbe;
using testenv::Value;

namespace {

const QString kNoResults = QStringLiteral(
    "message=information|現在工事データが選択されていないか、または選択されている最新の工事データに対して\\n"
    "計算処理が実行されていないので計算結果が表示できません。[解析]を実行して下さい。");

// A frame whose model fills every model table, analysed in a folder of its
// own: the settings' flag names that folder's results current. `levels`
// and the column lines in X and Y set the geometry, so that two projects differ.
QString AnalysedProject(const QString& name, int levels = 2, int columnsX = 3, int columnsY = 2)
{
    const QString dir = testenv::MakeDir(name);
    const testenv::InFolder in(dir);
    testenv::BuildingSetup setup;
    setup.name = name;
    setup.columnsX = columnsX;
    setup.columnsY = columnsY;
    setup.levels = levels;
    setup.cases = 2;
    setup.everyTable = true;
    EXPECT_TRUE(testenv::WriteAnalysedBuilding(setup));
    return dir;
}

QString Database(const QString& dir) { return dir + QStringLiteral("/Zelkova.mdb"); }

// Writes `bytes` over the file `path` in place, as `cp` does.
void CopyInPlace(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs SQL on the project database of `dir` as another tool does.
void EditWithAnotherTool(const QString& dir, const QString& sql)
{
    rawdb::File(Database(dir), true).Exec(sql);
}

// "current" or "stale", as a copy of the program started in `dir` reads them.
QString Results(const QString& dir)
{
    return Value(RunProbe(dir, {QStringLiteral("results")}), QStringLiteral("results"));
}

// The results report opens in a copy started in `dir` (no message), or is
// refused with the message that no current results exist.
bool ReportOpens(const QString& dir)
{
    const QStringList out = RunProbe(dir, {QStringLiteral("preview:10402")});
    const QStringList messages = Matching(out, QStringLiteral("message="));
    if (Value(out, QStringLiteral("preview")) == QStringLiteral("loaded")) {
        EXPECT_TRUE(messages.isEmpty()) << out.join('\n').toStdString();
        return true;
    }
    EXPECT_EQ(messages, QStringList{kNoResults}) << out.join('\n').toStdString();
    return false;
}

// The result tables of a project database, row by row.
std::map<QString, QString> ResultTables(const QString& path)
{
    std::map<QString, QString> dump = rawdb::File(path).Dump();
    std::map<QString, QString> results;
    for (const char* table : {"材料定数0", "Analyze等価節点荷重", "Analyze部材応力", "Analyze節点変位", "Analyze支点反力"})
        results[QString::fromUtf8(table)] = dump[QString::fromUtf8(table)];
    return results;
}

// Node 2 moved by 0.5 m along X: another model, the same tables.
const QString kMoveNode = QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = \"X\" + 0.5 WHERE \"No_\" = 2");

}  // namespace

// Another project's database in the working folder: copied over it in place,
// renamed over it, or the folder removed and made again as a copy of another
// project's folder (which gets the old folder's inode number often enough on
// ext4 and tmpfs, so that the flag names it both ways). Results that do not
// fit that database's model are never offered; a database whose results are
// its own, unchanged since its analysis, shows them with its own model.
TEST(ResultsRecord, AnotherProjectsDatabaseShowsOnlyResultsOfItsOwnModel)
{
    enum class Way { CopiedOver, RenamedOver, FolderMadeAgain };
    enum class Other { EditedAfterItsAnalysis, MadeBeforeResultsCarriedARecord, UnchangedSinceItsAnalysis };
    const struct {
        const char* what;
        Way way;
    } ways[] = {{"copied over in place", Way::CopiedOver},
                {"renamed over", Way::RenamedOver},
                {"the folder made again as a copy", Way::FolderMadeAgain}};
    const struct {
        const char* what;
        Other other;
        bool opens;
    } others[] = {{"edited after its analysis", Other::EditedAfterItsAnalysis, false},
                  {"made before results carried a record", Other::MadeBeforeResultsCarriedARecord, false},
                  {"unchanged since its analysis", Other::UnchangedSinceItsAnalysis, true}};
    QStringList skipped;
    int n = 0;
    for (const auto& o : others) {
        // The other project: another geometry, analysed in its own folder.
        const QString q = AnalysedProject(QStringLiteral("q%1").arg(n), 3);
        if (o.other == Other::EditedAfterItsAnalysis) EditWithAnotherTool(q, kMoveNode);
        if (o.other == Other::MadeBeforeResultsCarriedARecord)
            EditWithAnotherTool(q, QStringLiteral("DROP TABLE IF EXISTS \"Analyze計算モデル\""));
        const QByteArray other = testenv::ReadFile(Database(q));
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(w.what) + ", " + o.what);
            const QString p = AnalysedProject(QStringLiteral("p%1").arg(n++));
            ASSERT_EQ(Results(p), QStringLiteral("current"));
            if (w.way == Way::CopiedOver) CopyInPlace(other, Database(p));
            if (w.way == Way::RenamedOver) {
                const QString beside = p + QStringLiteral("/other.mdb");
                ASSERT_TRUE(testenv::WriteFile(beside, other));
                ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(Database(p)).constData()), 0);
            }
            if (w.way == Way::FolderMadeAgain) {
                const std::optional<files::FileIdentity> before = files::IdentityOf(p);
                ASSERT_TRUE(before);
                // Folders made meanwhile hold the inode numbers freed before
                // the old one, until a new folder gets the old one.
                ASSERT_TRUE(QDir(p).removeRecursively());
                bool same = false;
                QStringList held;
                for (int attempt = 0; attempt < 200 && !same; ++attempt) {
                    ASSERT_TRUE(QDir().mkdir(p));
                    same = files::IdentityOf(p) == before;
                    if (!same) {
                        held << p + QStringLiteral(".held%1").arg(attempt);
                        ASSERT_TRUE(QDir().rename(p, held.last()));
                    }
                }
                for (const QString& h : held) QDir(h).removeRecursively();
                if (!same) {
                    skipped << QStringLiteral("%1: the folder never got its old inode number again").arg(o.what);
                    continue;
                }
                ASSERT_TRUE(testenv::WriteFile(Database(p), other));
            }
            EXPECT_EQ(ReportOpens(p), o.opens);
            EXPECT_EQ(Results(p), o.opens ? QStringLiteral("current") : QStringLiteral("stale"));
        }
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

// A value of each model table and of each result table changed by another
// tool while the program is closed, a row added and a row taken away, a
// table emptied, a value stored as a blob of the same number: the results
// are stale. The file put back byte for byte as it was makes them current
// again.
TEST(ResultsRecord, AChangeToAnyModelOrResultTableByAnotherToolMakesTheResultsStale)
{
    const struct {
        const char* table;
        const char* sql;
    } changes[] = {
        {"基本データ", "UPDATE \"基本データ\" SET \"Case\" = 1"},
        {"節点座標1", "UPDATE \"節点座標1\" SET \"Z\" = \"Z\" + 0.25 WHERE \"No_\" = 8"},
        {"材料定数1", "UPDATE \"材料定数1\" SET \"A\" = 300 WHERE \"No_\" = 1"},
        {"材料定数2", "UPDATE \"材料定数2\" SET \"fld_02\" = 700"},
        {"要素情報", "UPDATE \"要素情報\" SET \"材料番号\" = 2 WHERE \"No_\" = 1"},
        {"節点拘束形状", "UPDATE \"節点拘束形状\" SET \"θz\" = '5000'"},
        {"節点拘束配置", "UPDATE \"節点拘束配置\" SET \"fld_06\" = 0"},
        {"要素端部形状", "UPDATE \"要素端部形状\" SET \"zMWR\" = 'ピン'"},
        {"要素端部配置", "UPDATE \"要素端部配置\" SET \"fld_02\" = 0"},
        {"荷重形状", "UPDATE \"荷重形状\" SET \"fld_01\" = -12 WHERE \"No_\" = 1"},
        {"荷重配置", "UPDATE \"荷重配置\" SET \"fld_01\" = \"fld_02\" WHERE \"No_\" = 1"},
        {"荷重配置, a row added", "INSERT INTO \"荷重配置\" SELECT 9, \"荷重形状\", \"fld_01\", \"fld_02\", \"fld_03\", "
                                  "\"fld_04\", \"fld_05\", \"fld_06\", \"fld_07\", \"fld_08\", \"fld_09\", \"fld_10\", 9 "
                                  "FROM \"荷重配置\" WHERE \"No_\" = 1"},
        {"節点座標1, a row taken away", "DELETE FROM \"節点座標1\" WHERE \"No_\" = 12"},
        {"節点拘束配置, a place stored as a blob of the same number",
         "UPDATE \"節点拘束配置\" SET \"順\" = CAST(\"順\" AS BLOB) WHERE rowid = (SELECT min(rowid) FROM \"節点拘束配置\")"},
        {"材料定数0", "UPDATE \"材料定数0\" SET \"A\" = \"A\" * 2"},
        {"Analyze等価節点荷重", "UPDATE \"Analyze等価節点荷重\" SET \"iQz\" = \"iQz\" + 1 WHERE rowid = 1"},
        {"Analyze部材応力", "UPDATE \"Analyze部材応力\" SET \"jMy\" = \"jMy\" + 1 WHERE rowid = 3"},
        {"Analyze節点変位", "UPDATE \"Analyze節点変位\" SET \"⊿Z\" = \"⊿Z\" - 0.01 WHERE rowid = 20"},
        {"Analyze支点反力, emptied", "DELETE FROM \"Analyze支点反力\""},
    };
    const QString p = AnalysedProject(QStringLiteral("p"));
    const QByteArray analysed = testenv::ReadFile(Database(p));
    ASSERT_TRUE(ReportOpens(p));
    for (const auto& c : changes) {
        SCOPED_TRACE(c.table);
        EditWithAnotherTool(p, QString::fromUtf8(c.sql));
        ASSERT_NE(testenv::ReadFile(Database(p)), analysed) << "the change changed nothing";
        EXPECT_EQ(Results(p), QStringLiteral("stale"));
        CopyInPlace(analysed, Database(p));
        EXPECT_EQ(Results(p), QStringLiteral("current"));
    }
    EditWithAnotherTool(p, kMoveNode);
    EXPECT_FALSE(ReportOpens(p));
}

// A backup of the database taken after an edit and before the next
// analysis, put back after that analysis: its results are those of the model
// before the edit, and are not offered. A backup taken right after an
// analysis holds results of its own model, and is.
TEST(ResultsRecord, ABackupPutBackShowsOnlyResultsOfItsOwnModel)
{
    for (const bool afterTheEdit : {true, false}) {
        SCOPED_TRACE(afterTheEdit ? "taken after an edit" : "taken after an analysis");
        const QString p = AnalysedProject(afterTheEdit ? QStringLiteral("edited") : QStringLiteral("analysed"));
        QByteArray backup = testenv::ReadFile(Database(p));
        EditWithAnotherTool(p, kMoveNode);
        if (afterTheEdit) backup = testenv::ReadFile(Database(p));
        const QStringList out = RunProbe(p, {QStringLiteral("analyse"), QStringLiteral("results")});
        ASSERT_EQ(Value(out, QStringLiteral("results")), QStringLiteral("current")) << out.join('\n').toStdString();
        CopyInPlace(backup, Database(p));
        EXPECT_EQ(ReportOpens(p), !afterTheEdit);
    }
}

// The program's own road: after an analysis the report opens, and it still
// does after a restart, a screen opened and cancelled, a save (which
// compacts the database), the preview closed (which compacts it too), and
// the file compacted or the rows of nodes and sections stored in another
// order by the database engine; after the load placements are stored in
// another order, or a committed edit, it is refused, after the next analysis
// it opens again.
TEST(ResultsRecord, TheProgramsOwnRoadKeepsTheRules)
{
    const QString p = AnalysedProject(QStringLiteral("p"));
    const struct {
        const char* what;
        QStringList commands;
        QString sql;   // run by another tool before the commands
        bool opens;
    } steps[] = {
        {"an analysis", {QStringLiteral("analyse")}, {}, true},
        {"a restart", {}, {}, true},
        {"a screen opened and cancelled", {QStringLiteral("dispatch:10202"), QStringLiteral("press:cmdCancel")}, {}, true},
        {"a save", {QStringLiteral("save:") + p + QStringLiteral("/saved.lzh")}, {}, true},
        {"the preview closed", {QStringLiteral("preview:10402"), QStringLiteral("press:cmdClose")}, {}, true},
        {"the file compacted by the engine", {}, QStringLiteral("VACUUM"), true},
        {"nodes and sections stored in another order",
         {},
         QStringLiteral("CREATE TABLE t AS SELECT * FROM \"節点座標1\" ORDER BY \"No_\" DESC; DELETE FROM \"節点座標1\"; "
                        "INSERT INTO \"節点座標1\" SELECT * FROM t; DROP TABLE t; "
                        "CREATE TABLE t AS SELECT * FROM \"材料定数1\" ORDER BY \"No_\" DESC; DELETE FROM \"材料定数1\"; "
                        "INSERT INTO \"材料定数1\" SELECT * FROM t; DROP TABLE t; VACUUM"),
         true},
        {"load placements stored in another order, whose loads the analysis adds in that order",
         {},
         QStringLiteral("CREATE TABLE t AS SELECT * FROM \"荷重配置\" ORDER BY \"No_\" DESC; DELETE FROM \"荷重配置\"; "
                        "INSERT INTO \"荷重配置\" SELECT * FROM t; DROP TABLE t"),
         false},
        {"a committed edit", {QStringLiteral("dispatch:10202"), QStringLiteral("press:Cmd登録")}, {}, false},
        {"the next analysis", {QStringLiteral("analyse")}, {}, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (!s.sql.isEmpty()) EditWithAnotherTool(p, s.sql);
        if (!s.commands.isEmpty()) {
            const QStringList out = RunProbe(p, s.commands);
            EXPECT_TRUE(Matching(out, QStringLiteral("error=")).isEmpty()) << out.join('\n').toStdString();
        }
        EXPECT_EQ(ReportOpens(p), s.opens);
    }
}

// The program killed at random moments of an analysis, and its flag then
// stored current by another hand (a settings file put back, say): results
// are offered only where every one of them came from the model the database
// holds, as a whole analysis of it computes them.
TEST(ResultsRecord, AKilledAnalysisNeverLeavesResultsThatDoNotFitTheModel)
{
    // Results of one model, and the model changed since: the analysis that
    // is killed would replace them.
    const QString p = AnalysedProject(QStringLiteral("p"), 10, 6, 5);
    EditWithAnotherTool(p, kMoveNode);
    const QByteArray start = testenv::ReadFile(Database(p));
    // What a whole analysis of the changed model writes, and how long it takes.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(Value(RunProbe(p, {QStringLiteral("analyse"), QStringLiteral("results")}), QStringLiteral("results")),
              QStringLiteral("current"));
    const qint64 whole = timer.elapsed();
    const std::map<QString, QString> expected = ResultTables(Database(p));

    const unsigned seed = std::random_device{}();
    std::printf("seed %u, a whole analysis %lld ms\n", seed, static_cast<long long>(whole));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, static_cast<int>(whole));
    int current = 0;
    for (int k = 0; k < 12; ++k) {
        const int ms = moment(random);
        SCOPED_TRACE(QStringLiteral("killed after %1 ms (seed %2)").arg(ms).arg(seed).toStdString());
        CopyInPlace(start, Database(p));
        QProcess program;
        program.setWorkingDirectory(p);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ZELKOVA_PROBE), {QStringLiteral("analyse")});
        ASSERT_TRUE(program.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(ms));
        program.kill();
        program.waitForFinished();
        const QStringList out = RunProbe(p, {QStringLiteral("store:Public/AnalyzeFinish=True"), QStringLiteral("results")});
        if (Value(out, QStringLiteral("results")) == QStringLiteral("current")) {
            ++current;
            EXPECT_EQ(ResultTables(Database(p)), expected);
        }
    }
    std::printf("results current after %d of 12 kills\n", current);
}

// The program with its report open, and another tool moving a node: asked for
// the display contents again, it shows no document of the moved node beside
// displacements of the old one. It says that the results are not current,
// and the report closes.
TEST(ResultsRecord, AnEditWhileTheReportIsOpenReachesNoDocument)
{
    const QString p = AnalysedProject(QStringLiteral("p"));
    testenv::ProbeSession copy(p);
    QStringList out = copy.Run(QStringLiteral("preview:10402"));
    ASSERT_EQ(Value(out, QStringLiteral("preview")), QStringLiteral("loaded")) << out.join('\n').toStdString();
    EditWithAnotherTool(p, kMoveNode);
    out = copy.Run(QStringLiteral("press:cmdPreviewInfoSetUp"));
    EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{kNoResults}) << out.join('\n').toStdString();
    out = copy.Run(QStringLiteral("document"));
    EXPECT_EQ(out, QStringList{QStringLiteral("preview=unloaded")});
    copy.Finish();
}

namespace {

// The printed lines of the results report of each project folder, analysed
// first: no message shows, and the results are current.
std::array<QStringList, 2> AnalysedAndPrinted(const std::array<QString, 2>& dirs)
{
    std::array<QStringList, 2> documents;
    for (size_t k = 0; k < dirs.size(); ++k) {
        SCOPED_TRACE(dirs[k].toStdString());
        const QStringList out =
            RunProbe(dirs[k], {QStringLiteral("analyse"), QStringLiteral("results"), QStringLiteral("preview:10402")});
        EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
        EXPECT_EQ(Value(out, QStringLiteral("results")), QStringLiteral("current"));
        documents[k] = Matching(out, QStringLiteral("line="));
    }
    return documents;
}

}  // namespace

// Result tables another tool redefined: the reactions without rowid and
// with a column declared INTEGER (192.735 would be stored as 193), the
// displacements with UNIQUE("Case") ON CONFLICT IGNORE (rows of all nodes
// but one a case would be dropped without a word). The analysis makes them
// anew as the program's own: its results are current, and the report prints
// the document of a copy of the project whose tables were never redefined.
TEST(ResultsRecord, ResultTablesAnotherToolRedefinedChangeNothingTheReportPrints)
{
    const QString p = AnalysedProject(QStringLiteral("p"));
    EditWithAnotherTool(p, kMoveNode);
    const QString plain = testenv::MakeDir(QStringLiteral("plain"));
    ASSERT_TRUE(testenv::WriteFile(Database(plain), testenv::ReadFile(Database(p))));
    EditWithAnotherTool(p, QStringLiteral(
        "DROP TABLE \"Analyze支点反力\"; "
        "CREATE TABLE \"Analyze支点反力\" (\"Case\" SMALLINT, \"No_\" SMALLINT, \"PX\" INTEGER, \"PY\" INTEGER, "
        "\"PZ\" INTEGER, \"MX\" INTEGER, \"MY\" INTEGER, \"MZ\" INTEGER, PRIMARY KEY (\"Case\", \"No_\")) WITHOUT ROWID; "
        "DROP TABLE \"Analyze節点変位\"; "
        "CREATE TABLE \"Analyze節点変位\" (\"Case\" SMALLINT, \"No_\" SMALLINT, \"⊿X\" FLOAT, \"⊿Y\" FLOAT, "
        "\"⊿Z\" FLOAT, \"⊿θx\" FLOAT, \"⊿θy\" FLOAT, \"⊿θz\" FLOAT, UNIQUE(\"Case\") ON CONFLICT IGNORE)"));
    const std::array<QStringList, 2> documents = AnalysedAndPrinted({p, plain});
    EXPECT_EQ(ResultTables(Database(p)), ResultTables(Database(plain)));
    EXPECT_GT(documents[1].size(), 100);
    EXPECT_EQ(documents[0], documents[1]);
}

// A trigger another tool left in the project database would set every
// displacement along X to 99 once the reactions are written. The analysis
// writes what it computed all the same: its results are current, and the
// report prints the document of a copy of the project without the trigger,
// never the trigger's 9.9000E+01.
TEST(ResultsRecord, ATriggerInTheFileChangesNothingTheReportPrints)
{
    const QString p = AnalysedProject(QStringLiteral("p"));
    EditWithAnotherTool(p, kMoveNode);
    const QString plain = testenv::MakeDir(QStringLiteral("plain"));
    ASSERT_TRUE(testenv::WriteFile(Database(plain), testenv::ReadFile(Database(p))));
    EditWithAnotherTool(p, QStringLiteral("CREATE TRIGGER \"t\" AFTER INSERT ON \"Analyze支点反力\" BEGIN "
                                          "UPDATE \"Analyze節点変位\" SET \"⊿X\" = 99; END"));
    const std::array<QStringList, 2> documents = AnalysedAndPrinted({p, plain});
    EXPECT_EQ(ResultTables(Database(p)), ResultTables(Database(plain)));
    EXPECT_GT(documents[1].size(), 100);
    EXPECT_EQ(documents[0], documents[1]);
    EXPECT_FALSE(documents[0].join('\n').contains(QStringLiteral("9.9000E+01")));
}
