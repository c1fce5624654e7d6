/*
 * Builds the steel frame described in the header into a new working database and runs the real
 * analysis on it. Nodes are numbered level by level, and members are numbered as all columns
 * followed by all beams. The restraint, member-end and load placement rows refer to those numbers,
 * ten targets to a row. Every table is written and the connection closed before the four analysis
 * steps run on one AnalysisState. The results flag is stored and the settings synced only when
 * none of those steps throws AnalysisFailure.
 */
#include "common/BuildingProject.h"
#include "database/StoredResultsFlag.h"

#include "analysis/AnalysisFailure.h"
#include "analysis/AnalysisState.h"
#include "analysis/AnalysisTables.h"
#include "analysis/LoadVectors.h"
#include "analysis/SolveFrame.h"
#include "common/NewProject.h"
#include "common/Values.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/Settings.h"

namespace testenv {

namespace {

using Rows = std::vector<std::vector<rt::Variant>>;

// Placement rows of up to ten targets each.
void AddPlacements(Rows& rows, int shape, const std::vector<int>& targets)
{
    // Row numbers continue from the rows already in `rows`, so successive calls on one vector keep
    // counting. For example, 25 targets give three rows, the last holding five targets and five
    // zero slots.
    for (size_t first = 0; first < targets.size(); first += 10) {
        const int no = static_cast<int>(rows.size()) + 1;
        std::vector<rt::Variant> row{I(no), I(shape)};
        for (size_t k = first; k < first + 10; ++k) row.push_back(I(k < targets.size() ? targets[k] : 0));
        row.push_back(I(no));
        rows.push_back(row);
    }
}

}  // namespace

bool WriteAnalysedBuilding(const BuildingSetup& setup)
{
    dao::DatabasePtr db = NewProject({.name = setup.name, .designer = QStringLiteral("構造 一郎"), .cases = setup.cases});
    const int perLevel = setup.columnsX * setup.columnsY;
    // Nodes are numbered from 1, level by level, then by Y line, then by X. With the default 6 x 5
    // grid, node(1, 2, 3) = 30 + 18 + 2 + 1 = 51.
    auto node = [&](int level, int ix, int iy) { return level * perLevel + iy * setup.columnsX + ix + 1; };
    Rows nodes, members;
    for (int level = 0; level < setup.levels; ++level)
        for (int iy = 0; iy < setup.columnsY; ++iy)
            for (int ix = 0; ix < setup.columnsX; ++ix) {
                const int no = node(level, ix, iy);
                nodes.push_back({I(no), S(ix * 6.0), S(iy * 7.0), S(level * 3.5), I(no)});
            }
    std::vector<int> beams, floorNodes, bases;
    auto addMember = [&](int i, int j, int section) {
        const int no = static_cast<int>(members.size()) + 1;
        members.push_back({I(no), I(i), I(j), I(section), I(no)});
        return no;
    };
    // Columns come first, each running from a node to the one above it. With the defaults that
    // makes 9 x 30 = 270 columns, numbered 1 to 270, all with section 1.
    for (int level = 1; level < setup.levels; ++level)
        for (int iy = 0; iy < setup.columnsY; ++iy)
            for (int ix = 0; ix < setup.columnsX; ++ix) addMember(node(level - 1, ix, iy), node(level, ix, iy), 1);
    // Beams follow, along X only, with columnsX - 1 per line. With the defaults that makes 9 x 5 x
    // 5 = 225 beams, numbered 271 to 495, with section 2; beams keeps their numbers level by
    // level.
    for (int level = 1; level < setup.levels; ++level)
        for (int iy = 0; iy < setup.columnsY; ++iy)
            for (int ix = 0; ix + 1 < setup.columnsX; ++ix) beams.push_back(addMember(node(level, ix, iy), node(level, ix + 1, iy), 2));
    // bases are the level-0 nodes, which take the restraint; floorNodes are the nodes above them,
    // which take the sideways loads.
    for (int iy = 0; iy < setup.columnsY; ++iy)
        for (int ix = 0; ix < setup.columnsX; ++ix) bases.push_back(node(0, ix, iy));
    for (int level = 1; level < setup.levels; ++level)
        for (int iy = 0; iy < setup.columnsY; ++iy)
            for (int ix = 0; ix < setup.columnsX; ++ix) floorNodes.push_back(node(level, ix, iy));

    db->AppendRows(QStringLiteral("節点座標1"), {"No_", "X", "Y", "Z", QStringLiteral("順")}, nodes);
    // Columns □-400x400x19, beams H-600x200: A (cm²), J, Iyy, Izz (cm⁴).
    db->AppendRows(QStringLiteral("材料定数1"), {"No_", "E", QStringLiteral("γ"), "A", "Ixx", "Iyy", "Izz", QStringLiteral("順")},
                   {{I(1), S(20500), S(7900), S(280), S(110000), S(66600), S(66600), I(1)},
                    {I(2), S(20500), S(7900), S(130), S(160), S(75600), S(2270), I(2)}});
    if (setup.everyTable) {
        std::vector<int> firstFloorBeams;
        // Beams were added level by level, so the first (columnsX - 1) * columnsY of them, 25 with
        // the defaults, belong to the first floor.
        for (int b : beams)
            if (b - beams.front() < (setup.columnsX - 1) * setup.columnsY) firstFloorBeams.push_back(b);
        // Member number b sits at index b - 1. Its section column becomes 1001, the No_ of the
        // shape row written below. This change must come before 要素情報 is written.
        for (int b : firstFloorBeams) members[static_cast<size_t>(b - 1)][3] = I(1001);
        db->AppendRows(QStringLiteral("材料定数2"),
                       QStringList{"No_", "TYP"} + SlotFields(5) +
                           QStringList{QStringLiteral("φx"), QStringLiteral("φy"), "E", QStringLiteral("γ"), QStringLiteral("順")},
                       {{I(1001), I(1), S(300), S(600), S(0), S(0), S(0), S(0), S(0), S(2100), S(875), I(1)}});
        const QString rigid = QStringLiteral("剛");
        db->AppendRows(QStringLiteral("要素端部形状"),
                       {"No_", "xHKU", "yHKU", "zHKU", "xMWR", "yMWR", "zMWR", QStringLiteral("順")},
                       {{I(1), T(rigid), T(rigid), T(rigid), T(rigid), T(rigid), T(rigid), I(1)}});
        Rows ends;
        // The same ten-slot layout as AddPlacements, with the i-end and j-end shapes both set to 1
        // before the slots.
        for (size_t first = 0; first < firstFloorBeams.size(); first += 10) {
            const int no = static_cast<int>(ends.size()) + 1;
            std::vector<rt::Variant> row{I(no), I(1), I(1)};
            for (size_t k = first; k < first + 10; ++k) row.push_back(I(k < firstFloorBeams.size() ? firstFloorBeams[k] : 0));
            row.push_back(I(no));
            ends.push_back(row);
        }
        db->AppendRows(QStringLiteral("要素端部配置"),
                       QStringList{"No_", QStringLiteral("i端部形状"), QStringLiteral("j端部形状")} + SlotFields(10) +
                           QStringList{QStringLiteral("順")},
                       ends);
    }
    db->AppendRows(QStringLiteral("要素情報"), {"No_", "iTan", "jTan", QStringLiteral("材料番号"), QStringLiteral("順")}, members);
    const QString fixed = QStringLiteral("拘束");
    db->AppendRows(QStringLiteral("節点拘束形状"),
                   {"No_", "u", "v", "w", QStringLiteral("θx"), QStringLiteral("θy"), QStringLiteral("θz"), QStringLiteral("順")},
                   {{I(1), T(fixed), T(fixed), T(fixed), T(fixed), T(fixed), T(fixed), I(1)}});
    Rows restraints;
    // One restraint shape, fixed in all six directions, is placed on the 30 base nodes in three
    // rows.
    AddPlacements(restraints, 1, bases);
    db->AppendRows(QStringLiteral("節点拘束配置"),
                   QStringList{"No_", QStringLiteral("拘束形状")} + SlotFields(10) + QStringList{QStringLiteral("順")}, restraints);

    // Shapes: the beam load, then one sideways load per further case.
    Rows shapes, placements;
    shapes.push_back({I(1), I(3), I(1), T(QStringLiteral("z 部材系")), S(-10), S(0), S(0), S(0), S(0), S(0), S(0), I(1)});
    AddPlacements(placements, 1, beams);
    for (int c = 2; c <= setup.cases; ++c) {
        // Integer division pairs the cases: c = 2 and 3 give 20, 4 and 5 give 25, and c = 10 gives
        // 40. Even cases push along X, odd cases along Y.
        const double force = 20 + 5 * ((c - 2) / 2);
        const bool alongX = c % 2 == 0;
        shapes.push_back({I(c), I(1), I(c), T(QStringLiteral("X 絶対系")), S(alongX ? force : 0), S(alongX ? 0 : force), S(0),
                          S(0), S(0), S(0), S(0), I(c)});
        // Placement numbers run on across cases. With 225 beams and 270 floor nodes, ten cases
        // make 23 + 9 x 27 = 266 rows.
        AddPlacements(placements, c, floorNodes);
    }
    db->AppendRows(QStringLiteral("荷重形状"),
                   QStringList{"No_", "TYP", "Case", QStringLiteral("座標系")} + SlotFields(7) + QStringList{QStringLiteral("順")}, shapes);
    db->AppendRows(QStringLiteral("荷重配置"),
                   QStringList{"No_", QStringLiteral("荷重形状")} + SlotFields(10) + QStringList{QStringLiteral("順")}, placements);
    db->Close();

    // The four steps run in this order on one run state. Only AnalysisFailure is caught; any other
    // exception passes to the caller.
    try {
        AnalysisState run;
        ReadCaseCountForAnalysis(run);
        LoadStructureModel(run);
        BuildLoadVectors(run);
        SolveFrame(run);
    } catch (const AnalysisFailure&) {
        return false;
    }
    // Reached only after a full analysis. The stored flag marks the results current, and Sync
    // writes the settings to disk.
    resultsflag::StoreCurrent();
    reg::Sync();
    return true;
}

}  // namespace testenv
