// The report document driver: builds the whole document of a preview, from
// an empty document to its last page, in one of three modes (PageFormat.h):
// "ANALYZE" the results report, "RAMEN" the frame-diagram print, "MENT" the
// one-page layout picture; any other mode builds an empty document.
//
// The build runs without a window. It numbers the pages, writes the footers
// and repeats the heading of a running table on every new page (PageFormat.h,
// TableHeadings.h), prints the section captions and page breaks itself and
// calls the chapter procedures in order. A failure ends the build at once:
// the result says so, with the failing procedure's own message, and the
// caller drops the document and shows its messages.
#pragma once

#include "report/ReportContext.h"

#include <QString>
#include <chrono>
#include <functional>

namespace report {

// The procedures that print the sections. StandardChapters() holds the
// report's own; a caller may put others in their place.
struct ReportChapters {
    // The first step: the project's facts the document prints (ReadProjectFacts).
    std::function<void(ReportContext&)> readProjectFacts;
    std::function<void(ReportContext&)> printFrontCover;
    std::function<void(ReportContext&)> printInputDataChapter;
    std::function<void(ReportContext&)> printEquivalentNodalLoadsByMember;
    std::function<void(ReportContext&, int16_t)> printEquivalentNodalLoadsForCase;
    std::function<void(ReportContext&)> printDisplacementsByNode;
    std::function<void(ReportContext&)> printMemberForcesByMember;
    std::function<void(ReportContext&)> printReactionsByNode;
    std::function<void(ReportContext&, int16_t)> printDisplacementsForCase;
    std::function<void(ReportContext&, int16_t)> printMemberForcesForCase;
    std::function<void(ReportContext&, int16_t)> printReactionsForCase;
    std::function<void(ReportContext&)> printLoadCombinationResults;
    std::function<void(ReportContext&)> prepareDiagramGeometry;
    std::function<void(ReportContext&, int16_t, DiagramExtents)> printDisplacementDiagram;
    std::function<void(ReportContext&, int16_t, DiagramExtents)> printStressDiagram;
    std::function<void(ReportContext&, DiagramExtents)> printFrameDiagram;
    std::function<void(ReportContext&, DiagramExtents)> drawFrameLayoutView;
    std::function<void(ReportContext&, int16_t, DiagramExtents)> showDisplacementDiagramLayout;
    std::function<void(ReportContext&, int16_t, DiagramExtents)> showStressDiagramLayout;
};

const ReportChapters& StandardChapters();

// The progress of a results report (0 to 14), shown by the window that runs
// the build. End() comes after the last step and after a failure.
class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    virtual void Begin(int maximum) = 0;
    virtual void Set(int value) = 0;
    virtual void End() = 0;
};

// ResultsNotCurrent: a document with results was asked for and the database
// does not hold results of the model it holds (or the settings' flag does
// not name them current); DatabaseInUse: another program held the project
// database for longer than the wait limit; DatabaseReadOnly: the file may not
// be written and SQLite must write it before it can be read (a journal that
// a crash left, to be rolled back). In each, nothing was built and the
// document is as it was.
enum class BuildOutcome { Succeeded, Failed, Cancelled, ResultsNotCurrent, DatabaseInUse, DatabaseReadOnly };

// DatabaseInUse or DatabaseReadOnly: the file kept the build from it.
inline bool KeptFromTheDatabase(BuildOutcome outcome)
{
    return outcome == BuildOutcome::DatabaseInUse || outcome == BuildOutcome::DatabaseReadOnly;
}

struct BuildResult {
    BuildOutcome outcome = BuildOutcome::Succeeded;
    ReportMessage message;   // a failing procedure's own message; empty text when none
};

// The message shown after every failed build.
QString BuildFailedMessage();
// The message of a build that another program kept from the project database.
QString DatabaseInUseMessage();
// Shows it, with every hourglass ended first.
void ShowDatabaseInUseMessage();
// The message of a build that a file its user may not write kept from the
// project database.
QString DatabaseReadOnlyMessage();
// Shows it, with every hourglass ended first.
void ShowDatabaseReadOnlyMessage();

// How long a build waits for another program that holds the project
// database: the wait limit of every command (dao::HeldFileWaitLimit);
// setting another returns the one it replaces.
std::chrono::milliseconds DatabaseWaitLimit();
std::chrono::milliseconds SetDatabaseWaitLimit(std::chrono::milliseconds limit);

// Builds the document of `mode` into ctx.doc, reading the database in one
// transaction, so that the whole document shows one state of the project:
// the project's facts (ReadProjectFacts), the tables and the results check
// alike. A document with diagrams keeps their page tiles and placements in
// work tables of the same file: its transaction is exclusive, taken only
// once no other program reads or writes the file; any other build reads
// beside other programs and writes nothing, and so does every build on a
// file that may not be written (ctx.storesDiagramWork). Where another
// program holds the file, the build tries again until the wait limit has
// passed, running ctx.whileDatabaseHeld between tries; then the outcome is
// DatabaseInUse. A document with results (the results report, and a layout
// picture of the results report's screen) is begun only where that
// transaction finds the results current; otherwise the outcome says so,
// with the message for the user. On success the document is ended; after a
// failure or a cancel it is left as far as it got.
BuildResult BuildReportDocument(ReportContext& ctx, const QString& mode, BuildProgress* progress = nullptr,
                                const ReportChapters& chapters = StandardChapters());

// The project's facts as the database holds them, into the context: the
// project name, designer and remarks, the unit system and the number of
// load cases from 基本データ (a project without its row: "**********", SI,
// no cases), the box around the nodes and the zoom base that fits their plan
// into ctx.fitWidth x ctx.fitHeight.
void ReadProjectFacts(ReportContext& ctx);

// The geometry step of every build with diagrams: the view from the
// window's boxes, the projected nodes and members, their box, the axis symbol.
void PrepareDiagramGeometry(ReportContext& ctx);

// Two empty lines, "荷重ケース番号 " with the case right-aligned in two
// characters, one empty line.
void PrintLoadCaseCaption(ReportContext& ctx, int16_t caseNo);

// True when table Analyze等価節点荷重 holds a row.
bool HasEquivalentLoadRows(ReportContext& ctx);

}  // namespace report
