// The whole run from the project database to the result tables, its checks
// and their messages, and the progress window.
#include "AnalysisTestModel.h"

#include "analysis/AnalysisState.h"
#include "analysis/AnalysisTables.h"
#include "analysis/LoadVectors.h"
#include "app/RunAnalysis.h"
#include "analysis/SolveFrame.h"
#include "core/frmAnalyze.h"
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "common/NewProject.h"
#include "common/TestEnv.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "platform/SafeFileFaults.h"
#include "platform/Settings.h"
#include "core/ProgramState.h"
#include "database/RawSqlite.h"
#include "database/ResultsRecord.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>

using namespace antest;
using rt::Variant;

namespace {

using Row = std::map<QString, Variant>;

std::vector<Row> ReadRows(const QString& table)
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    dao::RecordsetPtr rs = db->OpenRecordset(table);
    std::vector<Row> rows;
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->EOF_()) {
            Row r;
            for (int i = 0; i < rs->FieldCount(); ++i) r[rs->FieldName(i)] = rs->Field(i);
            rows.push_back(r);
            rs->MoveNext();
        }
    }
    rs->Close();
    db->Close();
    return rows;
}

void Execute(const QString& sql)
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    db->Execute(sql);
    db->Close();
}

const QStringList kResultTables = {QStringLiteral("材料定数0"), QStringLiteral("Analyze等価節点荷重"),
                                   QStringLiteral("Analyze部材応力"), QStringLiteral("Analyze節点変位"),
                                   QStringLiteral("Analyze支点反力")};

// A row in every result table that a failed run must leave in place.
void PutSentinels()
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    for (const QString& t : kResultTables) db->AppendRows(t, {"No_"}, {{Variant::Integer(999)}});
    db->Close();
}

void ExpectSentinelsOnly()
{
    for (const QString& t : kResultTables) {
        const auto rows = ReadRows(t);
        ASSERT_EQ(rows.size(), 1u) << t.toStdString();
        EXPECT_EQ(rows[0].at("No_").toInteger(), 999) << t.toStdString();
    }
}

bool AnyScratchFile()
{
    for (const char* f : {"sm", "si", "eq", "ka", "sk"})
        if (QFile::exists(QString::fromLatin1(f))) return true;
    return false;
}

QString AnalyzeFinish() { return reg::GetSetting(QStringLiteral("Public"), QStringLiteral("AnalyzeFinish")); }

// A cantilever 4 m long along X, fixed at node 1, with nodal loads along X
// on node `loaded` in case 1, each placed by a placement row of its own in
// the order given.
Model CantileverLoadedAlongX(int loaded, const std::vector<double>& loads)
{
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 4, 0, 0);
    m.AddMember(1, 1, 2);
    for (const double load : loads) m.NodalLoad(loaded, 1, load, 0, 0);
    return m;
}

// A loaded cantilever with a beam: two cases.
Model BaseModel()
{
    Model m;
    m.cases = 2;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 4, 0, 0);
    m.AddNode(3, 4, 3, 0);
    m.AddMember(1, 1, 2);
    m.AddMember(2, 2, 3);
    m.NodalLoad(2, 1, 0, -10, 0);
    m.MemberLoad({2}, 2, 3, QStringLiteral("Z 絶対系"), {0, -2});
    return m;
}

}  // namespace

TEST(RunAnalysis, WritesEveryResultTable)
{
    testenv::ResetScript();
    const Model m = BaseModel();
    m.WriteDatabase();
    reg::SaveSetting("Public", "AnalyzeFinish", "False");
    RunAnalysis();
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
    EXPECT_EQ(AnalyzeFinish(), QStringLiteral("True"));
    EXPECT_FALSE(AnyScratchFile());
    EXPECT_TRUE(Program().NodeNo.empty());
    EXPECT_EQ(Program().NodeRow[1], 0);

    const auto disp = ReadRows(QStringLiteral("Analyze節点変位"));
    ASSERT_EQ(disp.size(), 6u);   // nodes in display order, cases ascending
    EXPECT_EQ(disp[2].at("No_").toInteger(), 2);
    EXPECT_EQ(disp[2].at("Case").toInteger(), 1);
    EXPECT_NEAR(disp[2].at(QStringLiteral("⊿Y")).toDouble(), -0.533333, 1e-6);
    EXPECT_EQ(disp[0].at(QStringLiteral("⊿Y")).toDouble(), 0.0);

    const auto forces = ReadRows(QStringLiteral("Analyze部材応力"));
    ASSERT_EQ(forces.size(), 4u);
    EXPECT_EQ(forces[0].at("No_").toInteger(), 1);
    EXPECT_EQ(forces[0].at("iTan").toInteger(), 1);
    EXPECT_EQ(forces[0].at("jTan").toInteger(), 2);
    EXPECT_NEAR(forces[0].at("iQy").toDouble(), 10, 1e-5);
    EXPECT_NEAR(forces[0].at("iMz").toDouble(), 4000, 1e-3);
    EXPECT_EQ(forces[0].at("cMz").toDouble(), 0.0);   // no member load on it
    // member 2 in case 2: uniform load along −Z over 3 m: cMy of the span
    EXPECT_NE(forces[3].at("cMy").toDouble(), 0.0);

    const auto reactions = ReadRows(QStringLiteral("Analyze支点反力"));
    ASSERT_EQ(reactions.size(), 6u);
    EXPECT_NEAR(reactions[0].at("PY").toDouble(), 10, 1e-5);
    EXPECT_NEAR(reactions[1].at("PZ").toDouble(), 6, 1e-5);
    for (int k = 2; k < 6; ++k) EXPECT_EQ(reactions[k].at("PZ").toDouble(), 0.0);

    const auto equiv = ReadRows(QStringLiteral("Analyze等価節点荷重"));
    ASSERT_EQ(equiv.size(), 1u);   // only member 2 in case 2 carries a member load
    EXPECT_EQ(equiv[0].at("No_").toInteger(), 2);
    EXPECT_EQ(equiv[0].at("Case").toInteger(), 2);
    EXPECT_NEAR(equiv[0].at("iQz").toDouble(), -3, 1e-6);
    EXPECT_NEAR(equiv[0].at("cMy").toDouble(), -225, 1e-4);

    const auto sections = ReadRows(QStringLiteral("材料定数0"));
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_NEAR(sections[0].at("Iyy").toDouble(), kIyy, 1e-3);
    EXPECT_TRUE(sections[0].at(QStringLiteral("ν")).isNull());
}

// Another tool redefined result tables: a column of the reactions declared
// INTEGER (192.735 would be stored as 193), a UNIQUE("Case") ON CONFLICT
// IGNORE on the displacements (one row a case would be kept, the others
// dropped without a word), a UNIQUE index of its own on the member forces.
// The analysis writes into tables of the program's own definition: every
// row is there, every value as computed (the reaction balances the load),
// and the results are current.
TEST(RunAnalysis, ResultTablesAnotherToolRedefinedTakeWhatWasComputed)
{
    testenv::ResetScript();
    Model m = BaseModel();
    m.NodalLoad(3, 1, 192.735, 0, 0);   // the only load along X
    m.WriteDatabase();
    Execute(QStringLiteral("DROP TABLE \"Analyze支点反力\""));
    Execute(QStringLiteral("CREATE TABLE \"Analyze支点反力\" (\"Case\" SMALLINT, \"No_\" SMALLINT, \"PX\" INTEGER, "
                           "\"PY\" FLOAT, \"PZ\" FLOAT, \"MX\" FLOAT, \"MY\" FLOAT, \"MZ\" FLOAT)"));
    Execute(QStringLiteral("DROP TABLE \"Analyze節点変位\""));
    Execute(QStringLiteral("CREATE TABLE \"Analyze節点変位\" (\"Case\" SMALLINT, \"No_\" SMALLINT, \"⊿X\" FLOAT, "
                           "\"⊿Y\" FLOAT, \"⊿Z\" FLOAT, \"⊿θx\" FLOAT, \"⊿θy\" FLOAT, \"⊿θz\" FLOAT, "
                           "UNIQUE(\"Case\") ON CONFLICT IGNORE)"));
    Execute(QStringLiteral("CREATE UNIQUE INDEX \"one row a case\" ON \"Analyze部材応力\" (\"Case\")"));

    RunAnalysis();
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
    EXPECT_TRUE(resultsrecord::ResultsAreCurrent());

    const auto reactions = ReadRows(QStringLiteral("Analyze支点反力"));
    ASSERT_EQ(reactions.size(), 6u);   // 3 nodes, 2 cases
    const Row& fixedEnd = reactions[0];
    ASSERT_EQ(fixedEnd.at("No_").toInteger(), 1);
    ASSERT_EQ(fixedEnd.at("Case").toInteger(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(fixedEnd.at("PX").toDouble()), -192.735f);
    EXPECT_EQ(ReadRows(QStringLiteral("Analyze節点変位")).size(), 6u);
    EXPECT_EQ(ReadRows(QStringLiteral("Analyze部材応力")).size(), 4u);
}

TEST(RunAnalysis, ShowsEachCheckAndChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        QString message;
    };
    const QString CRLF = QStringLiteral("\r\n");
    const QString info = QStringLiteral("message=information|"), excl = QStringLiteral("message=exclamation|");
    auto sql = [](const char* s) {
        return [s] {
            for (const QString& part : QString::fromUtf8(s).split(QStringLiteral("; "))) Execute(part);
        };
    };
    const std::vector<Case> cases = {
        {"no nodes", sql("DELETE FROM \"節点座標1\""), info + QStringLiteral("節点データがに登録されていないので計算を終了します")},
        {"no members", sql("DELETE FROM \"要素情報\""), info + QStringLiteral("部材データが「部材配置」に登録されていないので計算を終了します")},
        {"restraint type", sql("UPDATE \"節点拘束配置\" SET \"拘束形状\" = 9"),
         info + QStringLiteral("「節点拘束条件」で入力した拘束条件　9") + CRLF + QStringLiteral("入力した拘束条件が「節点拘束条件」に登録されていないので計算を終了します")},
        {"restraint node", sql("UPDATE \"節点拘束配置\" SET \"fld_03\" = 77"),
         info + QStringLiteral("「節点拘束配置」で入力した節点番号　77") + CRLF + QStringLiteral("入力した節点番号が「節点座標」に登録されていないので計算を終了します")},
        {"i end type", sql("UPDATE \"要素端部配置\" SET \"i端部形状\" = 8"),
         info + QStringLiteral("「部材端部配置」で入力したｉ端部条件　8") + CRLF + QStringLiteral("入力したｉ端部条件が「部材端部条件」に登録されていないので計算を終了します")},
        {"j end type", sql("UPDATE \"要素端部配置\" SET \"j端部形状\" = 8"),
         info + QStringLiteral("「部材端部配置」で入力したｊ端部条件　8") + CRLF + QStringLiteral("入力したｊ端部条件が「部材端部条件」に登録されていないので計算を終了します")},
        {"end member", sql("UPDATE \"要素端部配置\" SET \"fld_05\" = 44"),
         info + QStringLiteral("「部材端部配置」で入力した部材番号　44") + CRLF + QStringLiteral("入力した部材番号が「部材配置」に登録されていないので計算を終了します")},
        {"section", sql("UPDATE \"要素情報\" SET \"材料番号\" = 500 WHERE \"No_\" = 2"),
         info + QStringLiteral("「部材配置」で入力した形状番号　500") + CRLF + QStringLiteral("入力した形状番号が「部材形状1」「部材形状2」のどちらにも登録されていないので計算を終了します")},
        {"shape section", sql("UPDATE \"要素情報\" SET \"材料番号\" = 1001 WHERE \"No_\" = 2"),
         info + QStringLiteral("「部材配置」で入力した形状番号　1001") + CRLF + QStringLiteral("入力した形状番号が「部材形状1」「部材形状2」のどちらにも登録されていないので計算を終了します")},
        {"load shape", sql("UPDATE \"荷重配置\" SET \"荷重形状\" = 5 WHERE \"No_\" = 1"),
         info + QStringLiteral("「荷重配置」で入力した荷重形状 5") + CRLF + QStringLiteral("入力した荷重形状が｢荷重形状｣に登録されていないので計算を終了します")},
        {"load node", sql("UPDATE \"荷重配置\" SET \"fld_04\" = 66 WHERE \"No_\" = 1"),
         info + QStringLiteral("「荷重配置」で入力した節点番号　66") + CRLF + QStringLiteral("入力した節点番号が「節点座標」に登録されていないので計算を終了します")},
        {"load member", sql("UPDATE \"荷重配置\" SET \"fld_02\" = 55 WHERE \"No_\" = 2"),
         info + QStringLiteral("「荷重配置」で入力した部材番号　55") + CRLF + QStringLiteral("入力した部材番号が「部材配置」に登録されていないので計算を終了します")},
        {"load member of an unused case", sql("UPDATE \"荷重形状\" SET \"Case\" = 7 WHERE \"No_\" = 2; UPDATE \"荷重配置\" SET \"fld_02\" = 55 WHERE \"No_\" = 2"),
         info + QStringLiteral("「荷重配置」で入力した部材番号　55") + CRLF + QStringLiteral("入力した部材番号が「部材配置」に登録されていないので計算を終了します")},
        {"zero length loaded", sql("UPDATE \"節点座標1\" SET \"X\" = 4, \"Y\" = 0 WHERE \"No_\" = 3"),
         excl + QStringLiteral("ERROR：部材番号=2 の部材長が 0 または 0 以下になっています。")},
        {"zero length", sql("UPDATE \"節点座標1\" SET \"X\" = 4, \"Y\" = 0 WHERE \"No_\" = 3; DELETE FROM \"荷重配置\" WHERE \"No_\" = 2"),
         excl + QStringLiteral("ERROR：部材番号=2 の部材長が 0 または 0 以下になっています。")},
        {"same node at both ends", sql("UPDATE \"要素情報\" SET \"jTan\" = 2 WHERE \"No_\" = 2; DELETE FROM \"荷重配置\" WHERE \"No_\" = 2"),
         excl + QStringLiteral("ERROR：部材番号=2 の両端の節点番号が同じになっています。")},
        {"projection", sql("UPDATE \"荷重形状\" SET \"座標系\" = 'Y 絶対系' WHERE \"No_\" = 2"),
         excl + QStringLiteral("ERROR：部材番号=2はX-Z平面への投影長さが 0 のため、絶対系Ｙ方向荷重(形状番号2)の設定は無効です。")},
        // Guards for data the input screens never produce.
        {"member end not a node", sql("UPDATE \"要素情報\" SET \"jTan\" = 9 WHERE \"No_\" = 2"),
         info + QStringLiteral("「部材配置」で入力した部材番号　2") + CRLF + QStringLiteral("端部の節点番号　9 が「節点座標」に登録されていないので計算を終了します")},
        {"node number beyond the arrays", sql("UPDATE \"節点座標1\" SET \"No_\" = 301 WHERE \"No_\" = 3"),
         info + QStringLiteral("「節点座標」で入力した節点番号　301") + CRLF + QStringLiteral("節点番号が 1 ～ 300 の範囲にないので計算を終了します")},
        {"member number beyond the arrays", sql("UPDATE \"要素情報\" SET \"No_\" = 600 WHERE \"No_\" = 2"),
         info + QStringLiteral("「部材配置」で入力した部材番号　600") + CRLF + QStringLiteral("部材番号が 1 ～ 500 の範囲にないので計算を終了します")},
        {"no case count", sql("DELETE FROM \"基本データ\""), info + QStringLiteral("基本データが登録されていないので計算を終了します")},
        {"case count 11", sql("UPDATE \"基本データ\" SET \"Case\" = 11"),
         info + QStringLiteral("基本データの荷重ケース数　11") + CRLF + QStringLiteral("荷重ケース数が 1 ～ 10 の範囲にないので計算を終了します")},
        {"case count 0", sql("UPDATE \"基本データ\" SET \"Case\" = 0"),
         info + QStringLiteral("基本データの荷重ケース数　0") + CRLF + QStringLiteral("荷重ケース数が 1 ～ 10 の範囲にないので計算を終了します")},
        {"restraint text", sql("UPDATE \"節点拘束形状\" SET \"v\" = 'ばね'"),
         info + QStringLiteral("「節点拘束条件」で入力した拘束条件　1") + CRLF + QStringLiteral("拘束条件「ばね」が拘束・自由・数値のどれでもないので計算を終了します")},
        {"end text", sql("UPDATE \"要素端部形状\" SET \"yMWR\" = 'x1'"),
         info + QStringLiteral("「部材端部条件」で入力した端部条件　1") + CRLF + QStringLiteral("端部条件「x1」が剛・ピン・数値のどれでもないので計算を終了します")},
        {"section type", [] {
             Execute(QStringLiteral("INSERT INTO \"材料定数2\" (\"No_\", \"TYP\", \"fld_01\", \"fld_02\", \"E\", \"γ\", \"順\") VALUES (1001, 7, 100, 100, 20000, 8000, 1)"));
             Execute(QStringLiteral("UPDATE \"要素情報\" SET \"材料番号\" = 1001 WHERE \"No_\" = 2"));
         },
         info + QStringLiteral("「部材形状2」で入力した形状番号　1001") + CRLF + QStringLiteral("断面の種類　7 が 1 ～ 6 のどれでもないので計算を終了します")},
        {"zero divisor", [] {
             Execute(QStringLiteral("INSERT INTO \"材料定数2\" (\"No_\", \"TYP\", \"fld_01\", \"fld_02\", \"E\", \"γ\", \"順\") VALUES (1001, 1, 0, 0, 20000, 8000, 1)"));
             Execute(QStringLiteral("UPDATE \"要素情報\" SET \"材料番号\" = 1001 WHERE \"No_\" = 2"));
         },
         info + QStringLiteral("「部材形状2」で入力した形状番号　1001") + CRLF + QStringLiteral("断面の寸法から断面性能を計算できないので計算を終了します")},
        // The frame can turn about Z on its support; the elimination meets the
        // missing stiffness at the last equation of that mechanism.
        {"unstable", sql("UPDATE \"節点拘束形状\" SET \"θz\" = '自由'"),
         excl + QStringLiteral("ERROR：節点番号=3 のθz方向の剛性がありません（構造が不安定です）。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::ResetScript();
        Model m = BaseModel();
        m.members[1].endJ = {1, 1, 1, 1, 0, 1};    // an end placement to break
        m.nodes[0].restraint = kFix;
        m.placements[0].targets = {2, 3};          // nodal load on two nodes
        m.WriteDatabase();
        Execute(QStringLiteral("UPDATE \"節点拘束配置\" SET \"fld_02\" = 0"));
        PutSentinels();
        c.breakIt();
        reg::SaveSetting("Public", "AnalyzeFinish", "True");
        RunAnalysis();
        ASSERT_EQ(testenv::Script().messages.size(), 1) << testenv::Script().messages.join("\n").toStdString();
        EXPECT_EQ(testenv::Script().messages[0], c.message);
        EXPECT_EQ(AnalyzeFinish(), QStringLiteral("False"));
        EXPECT_FALSE(AnyScratchFile());
        ExpectSentinelsOnly();
    }
}

// A member load analyses only where it lies on its member: a 6 m beam along
// X, member 12, both nodes fixed and the beam pinned about z at both ends,
// carries one member load, shape 5. A load with a distance or length below 0
// (in metres, fractions times 6) or ending beyond the j end stops the run as
// the geometry checks do: the exclamation box with its text, no result
// written, and results recorded as current for this model before the run
// no longer current. A load that ends at the j end analyses, also where the
// stored singles add up to a little more than the length (0.3 + 0.3 + 0.4
// of it, a point at 6 m on a beam whose ends, at 63.7 and 69.7 m, are
// 3.8e-6 m closer as singles, or 50.1 m on a beam from X = 100000.2 to
// 100050.3, whose singles lie 50.09375 m apart); a load past the j end by
// more than the singles' rounding stops, however far from the origin the
// member lies. A floor load's divisions beyond its count take no part. On
// the simply supported span the end loads are the statics of the load,
// Qi = W·(L − x̄)/L and Qj = W·x̄/L for a load of W kN along y (negative:
// all loads here act along −y) centred at x̄, worked by hand below.
TEST(RunAnalysis, AMemberLoadAnalysesOnlyWhereItLiesOnItsMember)
{
    struct Case {
        const char* name;
        int type;
        std::array<double, 8> P;
        QString message;        // empty: the run analyses to Qi and Qj
        double Qi = 0, Qj = 0;  // kN along y
        std::array<double, 6> ends = {0, 0, 0, 6, 0, 0};   // X, Y, Z of the i end, then of the j end, m
        QString direction = QStringLiteral("y 部材系");
    };
    const QString excl = QStringLiteral("message=exclamation|ERROR：部材番号=12 に配置した荷重(形状番号5)");
    auto outside = [&excl](const char* end, const char* length = "6.000") {
        return excl + QStringLiteral("が部材の外にあります。荷重の終わり ") + QString::fromUtf8(end)
               + QStringLiteral(" m、部材長 ") + QString::fromUtf8(length) + QStringLiteral(" m。");
    };
    auto negative = [&excl](const char* value, const char* end) {
        return excl + QStringLiteral("の位置または長さに 0 未満の値 ") + QString::fromUtf8(value)
               + QStringLiteral(" m があります。荷重の終わり ") + QString::fromUtf8(end)
               + QStringLiteral(" m、部材長 6.000 m。");
    };
    const std::vector<Case> cases = {
        // Off the member.
        {"type 10, the division at 7 m", 10, {0, -10, 1, 0, 1.5, 7}, outside("7.000")},
        {"type 20, the division at 1.2", 20, {0, -10, 1, 0, 1.5, 1.2}, outside("7.200")},
        {"type 10, the strip -1.5 m deep", 10, {0, -10, 0, 0, -1.5}, negative("-1.500", "6.000")},
        {"type 20, the strip -0.5 m deep", 20, {0, -10, 1, 0, -0.5, 0.5}, negative("-0.500", "6.000")},
        {"type 7 at 7 m", 7, {0, -10, 0, 0, 7}, outside("7.000")},
        {"type 7, along global Z at 7 m", 7, {0, -10, 0, 0, 7}, outside("7.000"), 0, 0, {0, 0, 0, 6, 0, 0},
         QStringLiteral("Z 絶対系")},
        {"type 7, the second load 1 m back", 7, {0, -10, -10, 0, 4, -1}, negative("-1.000", "3.000")},
        {"type 17 at 0.5 + 0.7", 17, {0, -10, -10, 0, 0.5, 0.7}, outside("7.200")},
        {"type 5 from -1 m", 5, {0, -10, -10, -1, 3}, negative("-1.000", "2.000")},
        {"type 15 to 1.05", 15, {0, -10, -10, 0.25, 0.8}, outside("6.300")},
        {"type 15 just past the end", 15, {0, -10, -10, 0, 1.00001}, outside("6.000060", "6.000000")},
        {"type 4 to 7 m", 4, {0, -10, 2, 3, 2}, outside("7.000")},
        {"type 14 to 1.1", 14, {0, -10, 0.2, 0.5, 0.4}, outside("6.600")},
        {"type 6 to 6.5 m", 6, {0, -10, -10, 1, 1, 2, 2.5}, outside("6.500")},
        {"type 16 with a rise of -0.1", 16, {0, -10, -10, 0.1, -0.1, 0.5, 0.2}, negative("-0.600", "4.200")},
        // 30 m along X and 40 m along Y, exactly so as singles, far from the
        // origin: an end 0.1 m past, beyond the 0.023 m by which storing the
        // coordinates and the 50.1 as singles can move it.
        {"type 5 to 50.1 m on a 50 m beam far from the origin", 5, {0, -10, -10, 0, 50.1}, outside("50.100", "50.000"),
         0, 0, {100000.123, 200000.456, 10, 100030.123, 200040.456, 10}},
        // √2 rounded up to seven digits on a beam of √2 along a diagonal:
        // the single nearest 1.414214 lies 4.5e-7 m past, beyond the 1.8e-7 m
        // of the rounding; nine decimals tell the two apart.
        {"type 7 at 1.414214 m on a beam of √2", 7, {0, -10, 0, 0, 1.414214}, outside("1.414214015", "1.414213562"),
         0, 0, {0, 0, 0, 1, 1, 0}},
        // On the member to its j end.
        {"type 7 at 6 m", 7, {0, -10, 0, 0, 6}, {}, 0, -10},
        {"type 7 at 6 m, a third distance beyond with no load", 7, {0, -10, 0, 0, 6, 0, 5}, {}, 0, -10},
        {"type 7 at 6 m on a beam from 63.7 to 69.7 m", 7, {0, -10, 0, 0, 6}, {}, 0, -10, {63.7, 0, 0, 69.7, 0, 0}},
        // −10 from 0 over 50.1 m: W = −501 at 25.05 on a span of 50.09375 m.
        {"type 5 to 50.1 m on a beam from 100000.2 to 100050.3 m", 5, {0, -10, -10, 0, 50.1}, {},
         -501 + 501 * 25.05 / 50.09375, -501 * 25.05 / 50.09375, {100000.2, 0, 3, 100050.3, 0, 3}},
        // −10, −20, −30 at 1.8, 3.6, 6: W = −60, moment about i −270.
        {"type 17 at 0.3 + 0.3 + 0.4", 17, {0, -10, -20, -30, 0.3, 0.3, 0.4}, {}, -15, -45},
        // −10 from 2 m over 4 m: W = −40 at 4.
        {"type 5 from 2 m over 4 m", 5, {0, -10, -10, 2, 4}, {}, -40.0 / 3, -80.0 / 3},
        // −10 from 1.8 m over 4.2 m: W = −42 at 3.9.
        {"type 15 from 0.3 over 0.7", 15, {0, -10, -10, 0.3, 0.7}, {}, -14.7, -27.3},
        // A triangle on 1, 3, 6 m: W = −25 at 10/3.
        {"type 4 from 1 m, rising 2 m, falling 3 m", 4, {0, -10, 1, 2, 3}, {}, -100.0 / 9, -125.0 / 9},
        // A triangle on 1.8, 3.6, 6 m: W = −21 at 3.8.
        {"type 14 at 0.3 + 0.3 + 0.4", 14, {0, -10, 0.3, 0.3, 0.4}, {}, -7.7, -13.3},
        // −5 at 5/3, −30 (−10 to −20 over 2 to 4 m) at 28/9, −20 at 14/3:
        // W = −55, moment −195.
        {"type 6 from 1 m over 1 + 2 + 2 m", 6, {0, -10, -20, 1, 1, 2, 2}, {}, -22.5, -32.5},
        // Over 1.8 m each from 1.8 and 3.6, then 1.2 m: −9 at 3, −18 at
        // 3.6 + 1.2·50/90, −12 at 5.2: W = −39, moment −166.2.
        {"type 16 at 0.3 + 0.3 + 0.2 + 0.2", 16, {0, -10, -20, 0.3, 0.3, 0.2, 0.2}, {}, -11.3, -27.7},
        // P4 = 1: one trapezoid of height 10 over the span, −50 at 3; the
        // division at 6 m takes the corner beyond its segment's line, −5.
        {"type 10, the division at 6 m", 10, {0, -10, 1, 0, 1, 6}, {}, -25, -30},
        // The same with the two divisions the count 1 leaves unused at 9 m
        // and −2 m: the same end loads.
        {"type 10, the division at 6 m, the unused ones off the beam", 10, {0, -10, 1, 0, 1, 6, 9, -2}, {}, -25, -30},
        // P4 = 0.5: trapezoids of height 5, −6.5 at 0.9 and 2.7, −9.5 at 4.8;
        // divisions −2.5 at 1.8 and 3.6, −1.25 at 6: W = −28.75, moment −90.
        {"type 20, divisions at 0.3 + 0.3 + 0.4", 20, {0, -10, 3, 0, 0.5, 0.3, 0.3, 0.4}, {}, -13.75, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::ResetScript();
        Model m;
        m.AddNode(1, c.ends[0], c.ends[1], c.ends[2]).restraint = kFix;
        m.AddNode(2, c.ends[3], c.ends[4], c.ends[5]).restraint = kFix;
        Member& beam = m.AddMember(12, 1, 2);
        beam.endI[5] = beam.endJ[5] = 0;
        m.MemberLoad({12}, 1, c.type, c.direction, c.P);
        m.shapes.back().no = 5;
        m.placements.back().shape = 5;
        m.WriteDatabase();
        PutSentinels();
        testenv::MarkWrittenResultsCurrent();
        ASSERT_TRUE(resultsrecord::ResultsAreCurrent());
        RunAnalysis();
        EXPECT_FALSE(AnyScratchFile());
        if (!c.message.isEmpty()) {
            ASSERT_EQ(testenv::Script().messages.size(), 1) << testenv::Script().messages.join("\n").toStdString();
            EXPECT_EQ(testenv::Script().messages[0], c.message);
            EXPECT_EQ(AnalyzeFinish(), QStringLiteral("False"));
            EXPECT_FALSE(resultsrecord::ResultsAreCurrent());
            ExpectSentinelsOnly();
            continue;
        }
        ASSERT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
        EXPECT_TRUE(resultsrecord::ResultsAreCurrent());
        const auto equiv = ReadRows(QStringLiteral("Analyze等価節点荷重"));
        ASSERT_EQ(equiv.size(), 1u);
        EXPECT_NEAR(equiv[0].at("iQy").toDouble(), c.Qi, 1e-4);
        EXPECT_NEAR(equiv[0].at("jQy").toDouble(), c.Qj, 1e-4);
        EXPECT_NEAR(equiv[0].at("iMz").toDouble(), 0, 1e-4);
        EXPECT_NEAR(equiv[0].at("jMz").toDouble(), 0, 1e-4);
        const auto reactions = ReadRows(QStringLiteral("Analyze支点反力"));
        ASSERT_EQ(reactions.size(), 2u);
        EXPECT_NEAR(reactions[0].at("PY").toDouble(), -c.Qi, 1e-4);
        EXPECT_NEAR(reactions[1].at("PY").toDouble(), -c.Qj, 1e-4);
    }
}

// Every member load is checked on every member it is placed on, in the order
// of the placements, before any load is placed; only loads the run places
// count. Member 11 is 7 m long and member 12 6 m: a point at 6.5 m lies on
// 11 and not on 12; a load of a case beyond the project's one case, placed
// first, is no load of this run; a load past both ends placed afterwards is
// not reached.
TEST(RunAnalysis, TheFirstMemberLoadOffItsMemberInPlacementOrderStopsTheRun)
{
    testenv::ResetScript();
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 7, 0, 0).restraint = kFix;
    m.AddNode(3, 13, 0, 0).restraint = kFix;
    m.AddMember(11, 1, 2);
    m.AddMember(12, 2, 3);
    m.MemberLoad({11, 12}, 2, 7, QStringLiteral("y 部材系"), {0, -10, 0, 0, 9});        // shape 1, case 2
    m.MemberLoad({11, 12}, 1, 3, QStringLiteral("y 部材系"), {0, -10});                 // shape 2
    m.MemberLoad({11, 12}, 1, 7, QStringLiteral("Z 絶対系"), {0, -10, 0, 0, 6.5});      // shape 3
    m.MemberLoad({11, 12}, 1, 5, QStringLiteral("y 部材系"), {0, -10, -10, -1, 9});     // shape 4
    m.WriteDatabase();
    PutSentinels();
    reg::SaveSetting("Public", "AnalyzeFinish", "True");
    RunAnalysis();
    EXPECT_EQ(testenv::Script().messages,
              QStringList{QStringLiteral("message=exclamation|ERROR：部材番号=12 に配置した荷重(形状番号3)が部材の外にあります。"
                                         "荷重の終わり 6.500 m、部材長 6.000 m。")});
    EXPECT_EQ(AnalyzeFinish(), QStringLiteral("False"));
    EXPECT_FALSE(AnyScratchFile());
    ExpectSentinelsOnly();
}

TEST(RunAnalysis, PlacementRowsApplyEveryNonZeroSlot)
{
    // Slots 0, 2, 0, 3: both nodes are fixed; the last row in display order wins.
    testenv::ResetScript();
    Model m;
    m.AddNode(1, 0, 0, 0);
    m.AddNode(2, 4, 0, 0);
    m.AddNode(3, 8, 0, 0);
    m.AddMember(1, 1, 2);
    m.AddMember(2, 2, 3);
    m.NodalLoad(2, 1, 0, 0, 0);
    m.WriteDatabase();
    Execute(QStringLiteral("INSERT INTO \"節点拘束形状\" (\"No_\", \"u\", \"v\", \"w\", \"θx\", \"θy\", \"θz\", \"順\") VALUES "
                           "(1, '拘束', '拘束', '拘束', '拘束', '拘束', '拘束', 1), (2, '自由', '拘束', '拘束', '拘束', '拘束', '拘束', 2)"));
    Execute(QStringLiteral("INSERT INTO \"節点拘束配置\" (\"No_\", \"拘束形状\", \"fld_01\", \"fld_02\", \"fld_03\", \"fld_04\", \"fld_05\", \"順\") VALUES "
                           "(1, 1, 0, 1, 0, 3, 0, 2), (2, 2, 3, 0, 0, 0, 0, 1)"));
    Execute(QStringLiteral("UPDATE \"荷重形状\" SET \"fld_01\" = 5, \"fld_02\" = -10"));
    Execute(QStringLiteral("INSERT INTO \"荷重配置\" (\"No_\", \"荷重形状\", \"fld_01\", \"fld_02\", \"fld_03\", \"順\") VALUES (2, 1, 0, 0, 3, 2)"));
    RunAnalysis();
    ASSERT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
    const auto reactions = ReadRows(QStringLiteral("Analyze支点反力"));
    // Node 3 is fixed in X by row 1, which comes after row 2 in display order;
    // its own load (slot 3) is carried there.
    ASSERT_EQ(reactions.size(), 3u);
    EXPECT_NEAR(reactions[0].at("PY").toDouble() + reactions[2].at("PY").toDouble(), 20, 1e-4);
    EXPECT_NE(reactions[2].at("PX").toDouble(), 0.0);
    EXPECT_NEAR(reactions[0].at("PX").toDouble() + reactions[2].at("PX").toDouble(), -10, 1e-4);
}

TEST(RunAnalysis, SectionsInUseAndShapeSections)
{
    testenv::ResetScript();
    Model m = BaseModel();
    m.members[0].section = 12;
    m.members[1].section = 1001;
    m.WriteDatabase();
    Execute(QStringLiteral("INSERT INTO \"材料定数1\" (\"No_\", \"E\", \"γ\", \"A\", \"Ixx\", \"Iyy\", \"Izz\", \"順\") VALUES "
                           "(12, 20000, 8000, 100, 5000, 10000, 20000, 2), (13, 1, 1, 1, 1, 1, 1, 3)"));
    // 100 × 100 × 3.2 tube, no corner radius, φx = 0.5 halves Iyy.
    Execute(QStringLiteral("INSERT INTO \"材料定数2\" (\"No_\", \"TYP\", \"fld_01\", \"fld_02\", \"fld_03\", \"fld_04\", \"fld_05\", \"φx\", \"φy\", \"E\", \"γ\", \"順\") VALUES "
                           "(1001, 4, 100, 100, 3.2, 0, 0, 0.5, 0, 20500, 7900, 2)"));
    RunAnalysis();
    ASSERT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
    const auto s = ReadRows(QStringLiteral("材料定数0"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].at("No_").toInteger(), 12);
    EXPECT_EQ(s[0].at(QStringLiteral("順")).toInteger(), 2);
    EXPECT_EQ(s[1].at("No_").toInteger(), 1001);
    EXPECT_EQ(s[1].at(QStringLiteral("順")).toInteger(), 5);
    const double d = 10, t = 0.32;
    EXPECT_NEAR(s[1].at("Ixx").toDouble(), 2 * t * std::pow(d - t, 4) / (2 * d - 2 * t), 1e-3);
    EXPECT_NEAR(s[1].at("Ixx").toDouble(), 290, 2);
    const double I = (std::pow(d, 4) - std::pow(d - 2 * t, 4)) / 12;
    EXPECT_NEAR(s[1].at("Iyy").toDouble(), I / 2, 1e-3);
    EXPECT_NEAR(s[1].at("Izz").toDouble(), I, 1e-3);
    EXPECT_NEAR(s[1].at("E").toDouble(), 20500, 1e-3);
}

TEST(RunAnalysis, StagesMarkTwentyThreeMilestones)
{
    struct Counter : AnalysisProgressSink {
        int milestones = 0;
        void Milestone() override { ++milestones; }
        void Bar1(int, int) override {}
        void Bar2(bool, int, int) override {}
    } counter;
    testenv::ResetScript();
    BaseModel().WriteDatabase();
    AnalysisState run;
    run.progress = &counter;
    ReadCaseCountForAnalysis(run);
    LoadStructureModel(run);
    EXPECT_EQ(counter.milestones, 5);
    BuildLoadVectors(run);
    EXPECT_EQ(counter.milestones, 11);
    SolveFrame(run);
    EXPECT_EQ(counter.milestones, 23);
    EXPECT_TRUE(testenv::Script().messages.isEmpty());
}

TEST(RunAnalysis, ProgressWindow)
{
    testenv::ResetScript();
    Program().ProgramVersion = QStringLiteral("1.41");
    ShowAnalysisProgress(QStringLiteral("START"));
    frmAnalyze* f = AnalyzeForm();
    EXPECT_EQ(f->Caption(), QStringLiteral("ZELKOVA ver1.41"));
    EXPECT_EQ(f->Command1->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("計算中．．．"));
    EXPECT_TRUE(Program().StartAck);
    EXPECT_EQ(AnalysisProgress().ProgressStep, 8);
    for (int k = 0; k < 23; ++k) AnalysisProgress().Milestone();
    EXPECT_EQ(f->Bar->value(), 184);
    Program().FinishAck = true;   // a click left over from before does not end the wait early
    ShowAnalysisProgress(QStringLiteral("FINISH"));
    EXPECT_EQ(f->Command1->text(), QStringLiteral("OK"));
    EXPECT_EQ(f->Bar->value(), 200);
    EXPECT_TRUE(Program().FinishAck);
    // Progress updates repaint a few dozen times a second at most, the bars
    // included: a bar shows its new value at the window's next repaint, not
    // at once.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } barPaints;
    f->Bar->setValue(0);
    f->ProgressBar1->installEventFilter(&barPaints);
    f->Bar->installEventFilter(&barPaints);
    QElapsedTimer clock;
    clock.start();
    const int before = f->RepaintCount();
    for (int k = 0; k < 100000; ++k) AnalysisProgress().Bar1(100000, k);
    for (int k = 0; k < 25; ++k) AnalysisProgress().Milestone();   // each moves the bar by 4 %
    const double seconds = clock.elapsed() / 1000.0;
    const int repaints = f->RepaintCount() - before;
    EXPECT_LE(repaints, 2 + 25 * seconds);
    EXPECT_LE(barPaints.paints, 2 * repaints);
    EXPECT_EQ(f->ProgressBar1->value(), 99999);
    EXPECT_EQ(f->Bar->value(), 200);
    QFile("sm").open(QIODevice::WriteOnly);
    FinishAnalysis();
    EXPECT_FALSE(QFile::exists("sm"));
    EXPECT_EQ(forms::FindLoadedForm(QStringLiteral("frmAnalyze")), nullptr);
}

TEST(RunAnalysis, LoaderRowsAndConditionValues)
{
    testenv::ResetScript();
    Model m;
    m.AddNode(5, 0, 0, 0).restraint = {1, 0, 250, 1, 1, 1};
    m.AddNode(1, 4, 0, 0);
    m.AddNode(3, 8, 0, 0);
    m.AddMember(7, 1, 3);
    m.AddMember(2, 5, 1).endJ = {1, 1, 1, 1, 0, 2000};
    m.WriteDatabase();
    // An empty yMWR counts as rigid in its own column only; "1" reads as fixed.
    Execute(QStringLiteral("UPDATE \"要素端部形状\" SET \"yMWR\" = NULL, \"zMWR\" = '2000' WHERE \"No_\" = 2"));
    Execute(QStringLiteral("UPDATE \"節点拘束形状\" SET \"u\" = '1'"));
    AnalysisState run;
    ReadCaseCountForAnalysis(run);
    LoadStructureModel(run);
    EXPECT_TRUE(testenv::Script().messages.isEmpty());
    const FrameModel& model = run.model;
    ASSERT_EQ(model.NodeNo.size(), 4u);
    EXPECT_EQ(model.NodeNo[1], 5);
    EXPECT_EQ(model.NodeNo[2], 1);
    EXPECT_EQ(model.NodeNo[3], 3);
    EXPECT_EQ(model.NodeRow[5], 1);
    EXPECT_EQ(model.NodeRow[1], 2);
    EXPECT_EQ(model.MemberRow[7], 1);
    EXPECT_EQ(model.MemberRow[2], 2);
    EXPECT_EQ(model.members[1].iRow, 2);
    EXPECT_EQ(model.members[1].jRow, 3);
    EXPECT_EQ(model.nodes[1].restraint[0], 1.0);
    EXPECT_EQ(model.nodes[1].restraint[1], 0.0);
    EXPECT_EQ(model.nodes[1].restraint[2], 250.0);
    EXPECT_EQ(model.nodes[2].restraint[0], 0.0);
    EXPECT_EQ(model.members[2].endJ.aboutY, 1.0);     // j-end yMWR empty: rigid
    EXPECT_EQ(model.members[2].endJ.aboutZ, 2000.0);  // j-end zMWR
    EXPECT_EQ(model.members[1].endJ.aboutY, 1.0);     // a member without end placement: rigid
    EXPECT_EQ(model.HalfBand, 12);
    EXPECT_EQ(model.RowWidth, 13);
}

TEST(RunAnalysis, ADatabaseErrorEndsTheRunAsFailed)
{
    // A table missing before the loads, and a result table that cannot take
    // its rows after the first four have been written (the catalogue points
    // past the end of the file for it): every table keeps its rows, the
    // result tables change together or not at all.
    const QString lost = QStringLiteral("UPDATE sqlite_master SET rootpage = 99999 WHERE name = 'Analyze支点反力'");
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "a model table missing" : "a result table lost");
        testenv::ResetScript();
        BaseModel().WriteDatabase();
        PutSentinels();
        QString root;
        {
            rawdb::File file(kWorkingDatabase, true);
            root = file.Query(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Analyze支点反力'")).at(0).at(0).mid(4);
            file.Exec(missing ? QStringLiteral("DROP TABLE \"荷重配置\"") : QStringLiteral("PRAGMA writable_schema = ON; ") + lost);
        }
        reg::SaveSetting("Public", "AnalyzeFinish", "True");
        RunAnalysis();
        ASSERT_EQ(testenv::Script().messages.size(), 1);
        EXPECT_TRUE(testenv::Script().messages[0].startsWith(QStringLiteral("message=exclamation|計算中にエラーが発生したので計算を終了します")));
        EXPECT_EQ(AnalyzeFinish(), QStringLiteral("False"));
        EXPECT_FALSE(AnyScratchFile());
        if (!missing) {
            rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("PRAGMA writable_schema = ON; ") + QString(lost).replace("99999", root));
        }
        ExpectSentinelsOnly();
    }
}

// The run rewrites the result tables: when the flag cannot first be stored
// False, a crash or a failed run would leave them offered as current. The
// run does not start, the results stay as they were, and the user is told.
TEST(RunAnalysis, NoRunStartsWhileTheResultsFlagCannotBeStored)
{
    BaseModel().WriteDatabase();
    PutSentinels();
    reg::SaveSetting("Public", "AnalyzeFinish", "True");
    ASSERT_TRUE(reg::Sync());
    {
        files::InjectedWriteFailure full(files::FailingStep::Write, 0, reg::FilePath());
        RunAnalysis();
    }
    ASSERT_EQ(testenv::Script().messages.size(), 1);
    EXPECT_TRUE(testenv::Script().messages[0].startsWith(
        QStringLiteral("message=exclamation|設定を保存できないため、計算を実行できません。\r\n")));
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<frmAnalyze*>(w));   // no progress shown
    ExpectSentinelsOnly();
    EXPECT_FALSE(AnyScratchFile());
    EXPECT_EQ(AnalyzeFinish(), QStringLiteral("True"));
    EXPECT_EQ(testenv::SettingOnDisk(QStringLiteral("AnalyzeFinish")), QStringLiteral("True"));
}

TEST(RunAnalysis, FinalWaitEndsOnOkOrOnClosingTheWindow)
{
    // Without the script the wait is the user's: a click on OK, or the
    // window's close box, ends it.
    for (bool viaClose : {false, true}) {
        ui::SetCurrent(std::make_shared<ui::RealServices>());
        ShowAnalysisProgress(QStringLiteral("START"));
        frmAnalyze* f = AnalyzeForm();
        QTimer::singleShot(50, f, [f, viaClose] {
            if (viaClose) f->close();
            else f->Command1->click();
        });
        ShowAnalysisProgress(QStringLiteral("FINISH"));
        EXPECT_TRUE(Program().FinishAck);
        EXPECT_TRUE(f->isVisible());   // the run, not the user, unloads it
        FinishAnalysis();
        testenv::ResetScript();
    }
}

// Another program moves a node once the run has read the model (at its 7th
// milestone, the loads read): the run writes nothing, says that the input
// changed while it ran and must be run again, and the flag stays False.
TEST(RunAnalysis, AModelChangedWhileTheRunComputesIsNotWritten)
{
    testenv::ResetScript();
    BaseModel().WriteDatabase();
    PutSentinels();
    reg::SaveSetting("Public", "AnalyzeFinish", "True");
    const QObject whileThisTestRuns;
    bool moved = false;
    QObject::connect(AnalyzeForm()->Bar, &QProgressBar::valueChanged, &whileThisTestRuns, [&](int value) {
        if (value != 7 * 8 || moved) return;
        Execute(QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = 5 WHERE \"No_\" = 2"));
        moved = true;
    });
    RunAnalysis();
    EXPECT_TRUE(moved);
    EXPECT_EQ(testenv::Script().messages,
              QStringList{QStringLiteral("message=exclamation|解析中に入力データが変更されたため、計算結果を書き込めません。\r\n"
                                         "もう一度[解析]を実行して下さい。")});
    EXPECT_EQ(AnalyzeFinish(), QStringLiteral("False"));
    EXPECT_FALSE(AnyScratchFile());
    ExpectSentinelsOnly();
}

// The loads of one node in one case are added up in the order their
// placements are stored: 1e17, −1e17 and 10 balance to 10, and the reaction
// is −10; stored the other way round, 10 and −1e17 make −1e17 + 16 (doubles
// lie 16 apart there), and the reaction is −16. Placements stored in another
// order are another model: the results of the first order are not current.
TEST(RunAnalysis, LoadPlacementsStoredInAnotherOrderAreAnotherModel)
{
    testenv::ResetScript();
    CantileverLoadedAlongX(1, {1e17, -1e17, 10.0}).WriteDatabase();
    auto reactionX = [] { return ReadRows(QStringLiteral("Analyze支点反力")).at(0).at(QStringLiteral("PX")).toDouble(); };

    RunAnalysis();
    ASSERT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
    EXPECT_EQ(reactionX(), -10.0);
    EXPECT_TRUE(resultsrecord::ResultsAreCurrent());

    Execute(QStringLiteral("CREATE TABLE \"backwards\" AS SELECT * FROM \"荷重配置\" ORDER BY rowid DESC"));
    Execute(QStringLiteral("DELETE FROM \"荷重配置\""));
    Execute(QStringLiteral("INSERT INTO \"荷重配置\" SELECT * FROM \"backwards\""));
    Execute(QStringLiteral("DROP TABLE \"backwards\""));
    EXPECT_FALSE(resultsrecord::ResultsAreCurrent());

    RunAnalysis();
    EXPECT_EQ(reactionX(), -16.0);
    EXPECT_TRUE(resultsrecord::ResultsAreCurrent());
}

// Another tool added columns named as the rowid to the load placements and
// set them to 1 in every row: the analysis still reads each placement once,
// and the reaction balances the three loads, 1 + 2 + 4 along X at the free
// end of a cantilever. Where every name of the rowid is taken, the
// placements are damaged: the run says so and writes nothing.
TEST(RunAnalysis, ColumnsNamedAsTheRowidChangeNoLoadRead)
{
    const struct {
        const char* columns;
        bool damaged;
    } cases[] = {{"rowid", false}, {"OID,rowid", false}, {"rowid,oid,_rowid_", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        testenv::ResetScript();
        CantileverLoadedAlongX(2, {1.0, 2.0, 4.0}).WriteDatabase();
        PutSentinels();
        for (const QString& column : QString::fromLatin1(c.columns).split(QLatin1Char(','))) {
            Execute(QStringLiteral("ALTER TABLE \"荷重配置\" ADD COLUMN \"%1\" SMALLINT").arg(column));
            Execute(QStringLiteral("UPDATE \"荷重配置\" SET \"%1\" = 1").arg(column));
        }
        RunAnalysis();
        if (c.damaged) {
            ASSERT_EQ(testenv::Script().messages.size(), 1);
            EXPECT_EQ(testenv::Script().messages[0],
                      QStringLiteral("message=exclamation|計算中にエラーが発生したので計算を終了します\r\n"
                                     "テーブル '荷重配置' は読み書きできない形に変えられています（データベースの一部が破損しています）。"));
            EXPECT_EQ(AnalyzeFinish(), QStringLiteral("False"));
            ExpectSentinelsOnly();
            continue;
        }
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
        const auto reactions = ReadRows(QStringLiteral("Analyze支点反力"));
        ASSERT_EQ(reactions.size(), 2u);
        EXPECT_NEAR(reactions[0].at("PX").toDouble(), -7, 1e-5);
        EXPECT_TRUE(resultsrecord::ResultsAreCurrent());
    }
}

// Another program that holds the project database, each way it can: the run
// waits for it, then ends with the analysis's message and a reason that
// names the other program. It writes nothing, and the results the file held
// before are still offered as current.
TEST(RunAnalysis, AFileAnotherProgramHoldsIsInUse)
{
    using testenv::AnotherProgram;
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(150));
    const QString expected = QStringLiteral(
        "message=exclamation|計算中にエラーが発生したので計算を終了します\r\n"
        "工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、計算を実行できません。\r\n"
        "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。");
    for (const AnotherProgram::Hold hold : {AnotherProgram::Hold::Reading, AnotherProgram::Hold::Writing,
                                            AnotherProgram::Hold::Exclusive, AnotherProgram::Hold::Spilled}) {
        SCOPED_TRACE(AnotherProgram::NameOf(hold));
        BaseModel().WriteDatabase();
        RunAnalysis();
        ASSERT_TRUE(resultsrecord::ResultsAreCurrent());
        std::map<QString, std::vector<Row>> before;
        for (const QString& t : kResultTables) before[t] = ReadRows(t);
        {
            AnotherProgram other(kWorkingDatabase, hold);
            ASSERT_TRUE(other.Holding());
            testenv::ResetScript();
            RunAnalysis();
            EXPECT_EQ(testenv::Script().messages, QStringList{expected});
            EXPECT_FALSE(testenv::Script().busy);
            EXPECT_FALSE(AnyScratchFile());
            other.Kill();   // a write under way stays in its journal
        }
        EXPECT_EQ(AnalyzeFinish(), QStringLiteral("True"));
        EXPECT_TRUE(resultsrecord::ResultsAreCurrent());
        for (const QString& t : kResultTables) EXPECT_EQ(ReadRows(t), before[t]) << t.toStdString();
    }
}

// The user gives up waiting for another program: キャンセル, pressed while the
// run waits for the file (at the wait's first pause, the windows repainting
// under the hourglass), ends the wait and the run at once, long before the
// wait's limit, without a message. Each way the file can be held keeps the
// run out at another statement (its first read, its write, its commit):
// nothing is written, the file is as it was byte for byte, and the results
// it held before are still offered as current.
TEST(RunAnalysis, CancelEndsTheWaitForAFileAnotherProgramHolds)
{
    using testenv::AnotherProgram;
    constexpr std::chrono::milliseconds kLimit(60000);
    const testenv::HookFor longWait(dao::SetHeldFileWaitLimit, kLimit);
    for (const AnotherProgram::Hold hold : {AnotherProgram::Hold::Reading, AnotherProgram::Hold::Writing,
                                            AnotherProgram::Hold::Exclusive, AnotherProgram::Hold::Spilled}) {
        SCOPED_TRACE(AnotherProgram::NameOf(hold));
        testenv::ResetScript();
        BaseModel().WriteDatabase();
        RunAnalysis();
        ASSERT_TRUE(resultsrecord::ResultsAreCurrent());
        const QString before = testenv::FileHash(kWorkingDatabase);
        int pauses = 0;
        {
            AnotherProgram other(kWorkingDatabase, hold);
            ASSERT_TRUE(other.Holding());
            testenv::ResetScript();
            const testenv::HookFor<dao::HeldFileHandler> press(dao::SetHeldFileHandler, [&](bool held) {
                forms::ShowWaitForHeldFile(held);
                if (!held || ++pauses > 1) return;
                QTest::mouseClick(AnalyzeForm()->Command1, Qt::LeftButton);
            });
            QElapsedTimer run;
            run.start();
            RunAnalysis();
            EXPECT_LT(run.elapsed(), kLimit.count());   // the run did not wait out the limit
            EXPECT_EQ(pauses, 1);                       // nor wait on after the press
            EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join("\n").toStdString();
            EXPECT_FALSE(testenv::Script().busy);
            EXPECT_FALSE(AnyScratchFile());
            other.Kill();
        }
        EXPECT_EQ(AnalyzeFinish(), QStringLiteral("True"));
        // Read once the other program was killed: what it left in the file is
        // rolled back, and the file is the one the earlier run wrote.
        EXPECT_TRUE(resultsrecord::ResultsAreCurrent());
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), before);
    }
}
