// The record the results carry, on the largest model: 300 nodes, 500
// members, ten load cases, every model table filled, analysed.
// Figures (median and best of 50 runs):
//  - the digest of the model, and the digest of the results, read from an
//    open database;
//  - the whole check of the results report's command: the database opened,
//    in one read transaction the settings' flag read, the record read, the
//    digests of the model and the results taken, the database closed
//    (target: under 15 ms);
//  - the check alone inside the transaction of an open database, as each
//    build of the report makes it.
// Run by hand: bench_results_record; prints one figure per line.
// ZELKOVA_BENCH_MODEL=DIR writes the model into the folder DIR instead and
// times nothing: analysed there by `zelkova-probe analyse`, the report's
// opening can be timed as whole runs of `zelkova-probe preview:10402`
// (tests/bench/report_opening.sh).
#include "analysis/AnalysisState.h"
#include "analysis/AnalysisTables.h"
#include "analysis/LoadVectors.h"
#include "analysis/SolveFrame.h"
#include "bench/BenchTiming.h"
#include "common/BuildingProject.h"
#include "common/TestEnv.h"
#include "database/ResultsRecord.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void ReportMedianAndBest(const char* what, const std::vector<double>& ms)
{
    std::printf("%-66s %9.2f ms median, %.2f ms best\n", what, ms[ms.size() / 2], ms.front());
}

// The largest building, with five braces more to make 500 members, analysed.
void WriteLargestModel()
{
    testenv::BuildingSetup setup = testenv::LargestBuilding();
    setup.everyTable = true;
    ASSERT_TRUE(testenv::WriteAnalysedBuilding(setup));
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    std::vector<std::vector<rt::Variant>> braces;
    for (int k = 0; k < 5; ++k)
        braces.push_back({rt::Variant::Integer(static_cast<int16_t>(496 + k)), rt::Variant::Integer(static_cast<int16_t>(1 + k)),
                          rt::Variant::Integer(static_cast<int16_t>(32 + k)), rt::Variant::Integer(2),
                          rt::Variant::Integer(static_cast<int16_t>(496 + k))});
    db->AppendRows(QStringLiteral("要素情報"), {"No_", "iTan", "jTan", QStringLiteral("材料番号"), QStringLiteral("順")}, braces);
    db->Close();
    AnalysisState run;
    ReadCaseCountForAnalysis(run);
    LoadStructureModel(run);
    BuildLoadVectors(run);
    SolveFrame(run);
    ASSERT_EQ(run.model.nNode, 300);
    ASSERT_EQ(run.model.nMember, 500);
    ASSERT_EQ(run.model.nCase, 10);
}

}  // namespace

TEST(BenchResultsRecord, LargestModel)
{
    const QString keep = qEnvironmentVariable("ZELKOVA_BENCH_MODEL");
    if (!keep.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(keep));
        const testenv::InFolder in(keep);
        ASSERT_NO_FATAL_FAILURE(WriteLargestModel());
        return;
    }
    ASSERT_NO_FATAL_FAILURE(WriteLargestModel());
    ASSERT_TRUE(resultsrecord::ResultsAreCurrent());
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    ReportMedianAndBest("digest of the model, database open", bench::Times(50, [&] {
                            const dao::ReadTransaction reading(*db);
                            if (!resultsrecord::DigestOfModel(*db)) ADD_FAILURE();
                        }));
    ReportMedianAndBest("digest of the results, database open", bench::Times(50, [&] {
                            const dao::ReadTransaction reading(*db);
                            if (!resultsrecord::DigestOfResults(*db)) ADD_FAILURE();
                        }));
    ReportMedianAndBest("check inside a build's transaction, database open", bench::Times(50, [&] {
                            const dao::ReadTransaction reading(*db);
                            if (!resultsrecord::ResultsAreCurrentIn(*db)) ADD_FAILURE();
                        }));
    db->Close();
    ReportMedianAndBest("whole check: open, flag, record, both digests, close", bench::Times(50, [] {
                            if (!resultsrecord::ResultsAreCurrent()) ADD_FAILURE();
                        }));
}
