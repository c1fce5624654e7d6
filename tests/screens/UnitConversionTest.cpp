// The conversion of the stored model between SI and gravitational units,
// run directly on a database.
#include "analysis/AnalysisTables.h"
#include "analysis/LoadVectors.h"
#include "analysis/SolveFrame.h"
#include "input/InputTestSupport.h"
#include "screens/UnitConversion.h"

#include <cmath>

using namespace inputtest;
using rt::Variant;

namespace {

class UnitConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeEmptyDatabase();
        AddNodes(2);
        AppendRows("材料定数1", {"No_", "E", "γ", "A", "順"},
                   {{Variant::Integer(1), Variant::Double(2100), Variant::Double(900), Variant::Double(12.5), Variant::Integer(1)},
                    {Variant::Integer(2), Variant(), Variant::Double(81), Variant::Double(3), Variant::Integer(2)}});
        AppendRows("材料定数2", {"No_", "TYP", "fld_01", "φx", "E", "γ", "順"},
                   {{Variant::Integer(1001), Variant::Integer(2), Variant::Double(300), Variant::Double(1), Variant::Double(2100),
                     Variant::Double(810), Variant::Integer(1)}});
        AppendRows("節点拘束形状", {"No_", "u", "v", "w", "θx", "θy", "θz", "順"},
                   {{Variant::Integer(1), Variant::Text("拘束"), Variant::Text("自由"), Variant::Text("50.000"),
                     Variant::Text("0.250"), Variant(), Variant::Text("自由"), Variant::Integer(1)}});
        AppendRows("要素端部形状", {"No_", "xHKU", "yHKU", "zHKU", "xMWR", "yMWR", "zMWR", "順"},
                   {{Variant::Integer(1), Variant::Text("剛"), Variant::Text("12"), Variant::Text("剛"), Variant::Text("ピン"),
                     Variant::Text("25.000"), Variant::Text("剛"), Variant::Integer(1)}});
        // Load types 1 (nodal), 10 (bars: P2 is a count) and 18 (no such type), P1..P7 = 1..7.
        std::vector<std::vector<Variant>> loads;
        int16_t no = 1;
        for (int16_t type : {1, 10, 18}) {
            std::vector<Variant> row{Variant::Integer(no), Variant::Integer(type), Variant::Integer(1), Variant::Text("X 絶対系")};
            for (int k = 1; k <= 7; ++k) row.push_back(Variant::Double(k));
            row.push_back(Variant::Integer(no++));
            loads.push_back(row);
        }
        AppendRows("荷重形状", {"No_", "TYP", "Case", "座標系", "fld_01", "fld_02", "fld_03", "fld_04", "fld_05", "fld_06", "fld_07", "順"},
                   loads);
    }

    QStringList Model()
    {
        return Rows("節点座標1", {"No_", "X", "Y", "Z"}) + Rows("材料定数1", {"E", "γ", "A"}) +
               Rows("材料定数2", {"E", "γ", "fld_01", "φx"}) + Rows("節点拘束形状", {"u", "v", "w", "θx", "θy", "θz"}) +
               Rows("要素端部形状", {"xHKU", "yHKU", "zHKU", "xMWR", "yMWR", "zMWR"}) +
               Rows("荷重形状", {"TYP", "fld_01", "fld_02", "fld_03", "fld_04", "fld_05", "fld_06", "fld_07"});
    }
};

TEST_F(UnitConversion, ForcesByTheGravityConstantModuliByTenAndNothingElse)
{
    const QStringList before = Model();
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    ConvertModelUnits(*db, true, 10);
    db->Close();
    // To SI with g = 10: forces and springs x 10, E and G x 10; coordinates,
    // dimensions, words, empty fields, end translations, counts and the
    // parameters of an unknown type stay.
    EXPECT_EQ(Model(), QStringList({"1|1|0|0", "2|2|0|0",
                                    "21000|9000|12.5", "|810|3",
                                    "21000|8100|300|1",
                                    "拘束|自由|500.000|2.500||自由",
                                    "剛|12|剛|ピン|250.000|剛",
                                    "1|10|20|30|40|50|60|7",
                                    "10|10|2|30|4|5|6|7",
                                    "18|1|2|3|4|5|6|7"}));

    db = dao::Database::Open(kWorkingDatabase);
    ConvertModelUnits(*db, false, 10);
    db->Close();
    EXPECT_EQ(Model(), before);
}

TEST_F(UnitConversion, AFailedWriteLeavesEveryTableAsItWas)
{
    // A modulus that does not fit a Single once multiplied by 10, in the
    // second table: the first is converted before the failure.
    Exec("UPDATE \"材料定数2\" SET \"E\" = ?", {Variant::Double(3e38)});
    const QStringList before = Model();
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    EXPECT_THROW(ConvertModelUnits(*db, true, 9.80665), rt::Error);
    db->Close();
    EXPECT_EQ(Model(), before);
}

// Whether the analysis reads a condition's text as fixed or free (exactly 1
// or 0), as a double or held as a Single.
bool ReadsAsFixedOrFree(const QString& text)
{
    const double v = rt::Val(text);
    return v == 0 || v == 1 || static_cast<float>(v) == 0 || static_cast<float>(v) == 1;
}

// A converted spring stays a spring: a value that would come out as exactly
// 1 or 0, or as a text reading so, takes the nearest Single that is neither,
// written so that it reads back as that Single. Support springs and member-end
// springs alike.
TEST_F(UnitConversion, AConvertedSpringStaysASpring)
{
    const QString tiny = QStringLiteral("0.") + QString(41, u'0') + QStringLiteral("1");      // 1E-42
    const QString tinier = QStringLiteral("0.") + QString(45, u'0') + QStringLiteral("1");    // 1E-46
    const struct {
        QString spring;
        bool toSI;
        double gravity;
        QString stored;   // empty: the Single nearest the converted value, neither 1 nor 0
    } cases[] = {
        // 10 / 10 is 1: the Single below 1 is nearer than the one above.
        {"10.000", false, 10, "0.99999994"},
        {"10.000001", false, 10, "1.0000001"},
        {"10.000004", false, 10, "1.0000004"},
        {"10.001", false, 10, "1.0001"},
        {"9.999", false, 10, "0.9999"},
        {"0.100", false, 10, "0.010"},
        {"0.100", true, 10, "0.99999994"},
        {"0.10000001", true, 10, "1.0000001"},
        {"0.1001", true, 10, "1.001"},
        {"0.0999", true, 10, "0.999"},
        {"10.000", true, 10, "100.000"},
        {"10.000", false, 9.80665, "1.019716"},
        {"9.80665", false, 9.80665, ""},
        {"0.100", true, 9.80665, "0.980665"},
        {"0.10197162", true, 9.80665, ""},
        // Far below a Single's smallest normal value: it keeps its digits,
        // and one that would vanish takes the smallest Single.
        {tiny, false, 10, QStringLiteral("0.") + QString(42, u'0') + QStringLiteral("1")},
        {tinier, false, 10, QStringLiteral("0.") + QString(44, u'0') + QStringLiteral("1")},
        // A zero was free or pinned already, and stays so.
        {"0.000", false, 10, "0.000"},
        {"-10.000", false, 10, "-1.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 with g = %3").arg(c.spring, c.toSI ? "to SI" : "to CGS").arg(c.gravity).toStdString());
        Exec("UPDATE \"節点拘束形状\" SET \"w\" = ?", {Variant::Text(c.spring)});
        Exec("UPDATE \"要素端部形状\" SET \"yMWR\" = ?", {Variant::Text(c.spring)});
        dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
        ConvertModelUnits(*db, c.toSI, c.gravity);
        db->Close();
        const QString support = Rows("節点拘束形状", {"w"}).first(), end = Rows("要素端部形状", {"yMWR"}).first();
        EXPECT_EQ(end, support);
        if (!c.stored.isEmpty()) {
            EXPECT_EQ(support, c.stored);
            continue;
        }
        EXPECT_FALSE(ReadsAsFixedOrFree(support)) << support.toStdString();
        const double exact = c.toSI ? rt::Val(c.spring) * c.gravity : rt::Val(c.spring) / c.gravity;
        EXPECT_EQ(static_cast<float>(rt::Val(support)), std::nextafter(1.0f, exact > 1 + 3e-8 ? 2.0f : 0.0f));
    }
}

// A frame on springs of 10 (SI) or 0.1 (gravitational units), which a
// conversion with 10 m/s2 turns into 1: a cantilever whose i end turns on a
// spring and whose free end rests on one. With g = 10 the forces and the
// moduli scale alike, so the displacements (cm, rad) stay.
TEST(SpringsConverted, TheModelMovesAsBeforeAfterAConversionAndAfterTheWayBack)
{
    for (const bool si : {true, false}) {
        SCOPED_TRACE(si ? "from SI" : "from gravitational units");
        MakeEmptyDatabase();
        const double unit = si ? 1 : 0.1;   // of forces, springs and moduli
        const QString spring = si ? QStringLiteral("10.000") : QStringLiteral("0.100");
        const Variant fixed = Variant::Text("拘束"), free = Variant::Text("自由"), rigid = Variant::Text("剛");
        AppendRows("基本データ", {"工事名", "Unit", "Case", "E", "γ"},
                   {{Variant::Text("Springs"), Variant::Text(si ? "True" : "False"), Variant::Integer(1), Variant::Double(20500 * unit),
                     Variant::Double(7900 * unit)}});
        AppendRows("節点座標1", {"No_", "X", "Y", "Z", "順"},
                   {{Variant::Integer(1), Variant::Double(0), Variant::Double(0), Variant::Double(0), Variant::Integer(1)},
                    {Variant::Integer(2), Variant::Double(4), Variant::Double(0), Variant::Double(0), Variant::Integer(2)}});
        AppendRows("材料定数1", {"No_", "E", "γ", "A", "Ixx", "Iyy", "Izz", "順"},
                   {{Variant::Integer(1), Variant::Double(20500 * unit), Variant::Double(7900 * unit), Variant::Double(100),
                     Variant::Double(5000), Variant::Double(10000), Variant::Double(10000), Variant::Integer(1)}});
        AppendRows("要素情報", {"No_", "iTan", "jTan", "材料番号", "順"},
                   {{Variant::Integer(1), Variant::Integer(1), Variant::Integer(2), Variant::Integer(1), Variant::Integer(1)}});
        AppendRows("節点拘束形状", {"No_", "u", "v", "w", "θx", "θy", "θz", "順"},
                   {{Variant::Integer(1), fixed, fixed, fixed, fixed, fixed, fixed, Variant::Integer(1)},
                    {Variant::Integer(2), free, free, Variant::Text(spring), free, free, free, Variant::Integer(2)}});
        AppendRows("節点拘束配置", {"No_", "拘束形状", "fld_01", "順"},
                   {{Variant::Integer(1), Variant::Integer(1), Variant::Integer(1), Variant::Integer(1)},
                    {Variant::Integer(2), Variant::Integer(2), Variant::Integer(2), Variant::Integer(2)}});
        AppendRows("要素端部形状", {"No_", "xHKU", "yHKU", "zHKU", "xMWR", "yMWR", "zMWR", "順"},
                   {{Variant::Integer(1), rigid, rigid, rigid, rigid, Variant::Text(spring), rigid, Variant::Integer(1)},
                    {Variant::Integer(2), rigid, rigid, rigid, rigid, rigid, rigid, Variant::Integer(2)}});
        AppendRows("要素端部配置", {"No_", "i端部形状", "j端部形状", "fld_01", "順"},
                   {{Variant::Integer(1), Variant::Integer(1), Variant::Integer(2), Variant::Integer(1), Variant::Integer(1)}});
        AppendRows("荷重形状", {"No_", "TYP", "Case", "座標系", "fld_01", "fld_02", "fld_03", "fld_04", "fld_05", "fld_06", "fld_07", "順"},
                   {{Variant::Integer(1), Variant::Integer(1), Variant::Integer(1), Variant::Text("X 絶対系"), Variant::Double(0),
                     Variant::Double(0), Variant::Double(-10 * unit), Variant::Double(0), Variant::Double(0), Variant::Double(0),
                     Variant::Double(0), Variant::Integer(1)}});
        AppendRows("荷重配置", {"No_", "荷重形状", "fld_01", "順"},
                   {{Variant::Integer(1), Variant::Integer(1), Variant::Integer(2), Variant::Integer(1)}});

        auto displacements = [] {
            AnalysisState run;
            ReadCaseCountForAnalysis(run);
            LoadStructureModel(run);
            BuildLoadVectors(run);
            SolveFrame(run);
            std::vector<double> d;
            for (int component = 1; component <= 6; ++component) d.push_back(run.Displacement(2, component, 1));
            return d;
        };
        auto convert = [](bool toSI) {
            dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
            ConvertModelUnits(*db, toSI, 10);
            db->Close();
        };
        const std::vector<double> before = displacements();
        ASSERT_LT(before[2], -0.5);   // the free end sinks onto its spring
        convert(!si);
        const std::vector<double> converted = displacements();
        convert(si);
        const std::vector<double> back = displacements();
        for (size_t k = 0; k < before.size(); ++k) {
            const double within = 4 * FLT_EPSILON * std::fabs(before[2]);
            EXPECT_NEAR(converted[k], before[k], within) << "component " << k + 1;
            EXPECT_NEAR(back[k], before[k], within) << "component " << k + 1;
        }
    }
}

}  // namespace
