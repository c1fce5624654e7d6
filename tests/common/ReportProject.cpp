/*
 * Builds a report project in a folder: NewProject makes the database, and node, member and
 * analysis result tables are filled with made-up rows whose counts come from ReportProjectSetup.
 * Then the database is closed and the written results are marked current.
 * ArchiveOfAnotherReportProject writes such a project into a sub-folder and packs its working
 * database into an lzh archive in the test folder.
 */
#include "common/ReportProject.h"

#include "common/NewProject.h"
#include "common/ResultFields.h"
#include "common/TestEnv.h"
#include "common/Values.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"

#include <gtest/gtest.h>

namespace testenv {

namespace {

using Rows = std::vector<std::vector<rt::Variant>>;

// A value that changes with the row and the case, so tables are told apart.
double Value(int row, int caseNo, int field) { return (row * 7 + caseNo * 3 + field) % 97 * 0.125 - 5.0; }

// Rows follow the member-end layout, case-major: case, member, i node m, six i-end values, j node
// m+1, then eight more values (six j-end values, cMy, cMz).
Rows MemberForceRows(int members, int cases)
{
    Rows rows;
    for (int c = 1; c <= cases; ++c) {
        for (int m = 1; m <= members; ++m) {
            std::vector<rt::Variant> row{I(c), I(m), I(m)};
            for (int f = 0; f < 6; ++f) row.push_back(S(Value(m, c, f)));
            row.push_back(I(m + 1));
            for (int f = 6; f < 14; ++f) row.push_back(S(Value(m, c, f)));
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace

void WriteReportProject(const ReportProjectSetup& setup, const QString& dir)
{
    const InFolder in(dir);
    dao::DatabasePtr db = NewProject(
        {.name = setup.name, .designer = setup.designer, .note = setup.remarks, .si = setup.si, .cases = setup.cases});
    Rows nodes, members, displacements, reactions;
    for (int n = 1; n <= setup.nodes; ++n) {
        // Nodes lie on a grid, 20 along X at 5.0 apart, five Y rows at 6.0, and a new Z level of
        // 4.0 every 100. Node 23 gives X 10, Y 6, Z 0.
        nodes.push_back({I(n), S((n - 1) % 20 * 5.0), S((n - 1) / 20 % 5 * 6.0), S((n - 1) / 100 * 4.0), I(n)});
        for (int c = 1; c <= setup.cases; ++c) {
            // Translations are scaled by 1/100 and rotations by 1/10000.
            displacements.push_back({I(c), I(n), S(Value(n, c, 0) / 100), S(Value(n, c, 1) / 100), S(Value(n, c, 2) / 100),
                                     S(Value(n, c, 3) / 1e4), S(Value(n, c, 4) / 1e4), S(Value(n, c, 5) / 1e4)});
            // Only the first 20 nodes, the Y 0 and Z 0 row, get non-zero reactions.
            const bool support = n <= 20;
            reactions.push_back({I(c), I(n), S(support ? Value(n, c, 0) : 0), S(support ? Value(n, c, 1) : 0),
                                 S(support ? Value(n, c, 2) : 0), S(0), S(0), S(0)});
        }
    }
    for (int m = 1; m <= setup.members; ++m)
        members.push_back({I(m), I((m - 1) % setup.nodes + 1), I(m % setup.nodes + 1), I(1), I(m)});
    db->AppendRows(QStringLiteral("節点座標1"), {"No_", "X", "Y", "Z", QStringLiteral("順")}, nodes);
    db->AppendRows(QStringLiteral("要素情報"), {"No_", "iTan", "jTan", QStringLiteral("材料番号"), QStringLiteral("順")}, members);
    db->AppendRows(QStringLiteral("Analyze節点変位"), kDisplacementFields, displacements);
    db->AppendRows(QStringLiteral("Analyze支点反力"), kReactionFields, reactions);
    db->AppendRows(QStringLiteral("Analyze部材応力"), kMemberEndFields, MemberForceRows(setup.members, setup.cases));
    if (setup.equivalentLoads)
        db->AppendRows(QStringLiteral("Analyze等価節点荷重"), kMemberEndFields,
                       MemberForceRows(std::min(setup.members, 5), setup.cases));
    db->Close();
    // Done after Close, so the results count as current only once the file is complete.
    MarkWrittenResultsCurrent();
}

QString ArchiveOfAnotherReportProject()
{
    const QString archive = WorkDir() + QStringLiteral("/opened.lzh");
    // With dir left empty, the project is written in "other", and the relative kWorkingDatabase
    // resolves there. The archive lies in the working folder above it.
    const InFolder in(MakeDir(QStringLiteral("other")));
    WriteReportProject({.name = QStringLiteral("呼出した工事")});
    EXPECT_EQ(lzh::AddMember(archive, kWorkingDatabase), lzh::Status::Ok);
    return archive;
}

}  // namespace testenv
