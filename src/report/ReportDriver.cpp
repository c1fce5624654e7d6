#include "report/ReportDriver.h"

#include "core/Messages.h"
#include "database/ResultsRecord.h"
#include "diagram/ViewGeometry.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "platform/Runtime.h"
#include "platform/Ui.h"
#include "platform/preview/DocumentBuilder.h"
#include "report/FrontCover.h"
#include "report/PageFormat.h"
#include "report/diagrams/FrameDiagramPages.h"
#include "report/diagrams/LayoutPictures.h"
#include "report/diagrams/ResultDiagramPages.h"
#include "report/tables/DisplacementTables.h"
#include "report/tables/EquivalentLoadTables.h"
#include "report/tables/InputDataChapter.h"
#include "report/tables/LoadCombinationChapter.h"
#include "report/tables/MemberForceTables.h"
#include "report/tables/ReactionTables.h"

#include <exception>
#include <utility>

namespace report {

namespace {

constexpr int kProgressSteps = 14;

// The build's one view of the project database, from the results check to
// the document's last page: a read transaction, or an exclusive one where
// the build writes, rolled back unless committed. A view that reads refuses
// every write, so a build that was thought to only read cannot change the
// file beside other programs.
class BuildView {
public:
    BuildView(dao::Database& db, bool writes) : db_(db), writes_(writes) {}
    ~BuildView()
    {
        if (!open_) return;
        try {
            End();
            if (db_.InTransaction()) db_.Rollback();
        } catch (...) {
        }
    }
    BuildView(const BuildView&) = delete;
    BuildView& operator=(const BuildView&) = delete;

    // Takes the view, trying again while another program holds the file,
    // `whileHeld` between tries, until the wait limit has passed (false).
    bool Take(const std::function<void()>& whileHeld)
    {
        if (!db_.Begin(writes_ ? dao::Database::Hold::Exclusive : dao::Database::Hold::Reading, whileHeld))
            return false;
        open_ = true;
        if (!writes_) db_.Execute(QStringLiteral("PRAGMA query_only = 1"));
        return true;
    }
    void Commit()
    {
        End();
        db_.CommitTrans();
        open_ = false;
    }

private:
    void End()
    {
        if (!writes_) db_.Execute(QStringLiteral("PRAGMA query_only = 0"));
    }

    dao::Database& db_;
    const bool writes_;
    bool open_ = false;
};

// The new-page handler of one build, removed when the build ends, however it
// ends. A failure inside the handler cannot pass through the document
// builder; it is kept and raised by the build's next check.
class NewPageHandlerScope {
public:
    explicit NewPageHandlerScope(ReportContext& ctx) : doc_(ctx.doc)
    {
        doc_.SetNewPageHandler([this, &ctx] {
            try {
                OnNewPage(ctx);
            } catch (...) {
                if (!pending_) pending_ = std::current_exception();
            }
        });
    }
    ~NewPageHandlerScope() { doc_.SetNewPageHandler(nullptr); }
    void RaisePending() const
    {
        if (pending_) std::rethrow_exception(pending_);
    }

private:
    preview::DocumentBuilder& doc_;
    std::exception_ptr pending_;
};

void Progress(BuildProgress* progress, int value)
{
    if (progress) progress->Set(value);
}

// The diagram chapters: one page group for the combination, or one per case.
template <typename Print>
void PrintDiagramChapter(ReportContext& ctx, Print print)
{
    if (ctx.CombinesCases()) {
        ctx.doc.NewPage();
        print(int16_t(0));
        return;
    }
    for (int16_t c = 1; c <= ctx.loadCaseCount; ++c) {
        ctx.doc.NewPage();
        print(c);
    }
}

void BuildResultsReport(ReportContext& ctx, BuildProgress* progress, const ReportChapters& ch)
{
    preview::DocumentBuilder& doc = ctx.doc;
    const bool perNodeMember = ctx.ListsPerNodeMember();

    SetupPageFormat(ctx, kSectionCover);
    Progress(progress, 1);
    ch.printFrontCover(ctx);

    Progress(progress, 2);
    doc.NewPage();
    SetupPageFormat(ctx, kSectionTables);
    Progress(progress, 3);
    ch.printInputDataChapter(ctx);
    Progress(progress, 4);

    if (HasEquivalentLoadRows(ctx)) {
        doc.NewPage();
        if (perNodeMember) {
            doc.PrintParagraph(QStringLiteral("1.6 等価節点荷重表（部材、節点毎に表示）"));
            doc.PrintParagraph(QString());
            ch.printEquivalentNodalLoadsByMember(ctx);
        } else {
            doc.PrintParagraph(QStringLiteral("1.6 等価節点荷重表（荷重ケース毎に表示）"));
            for (int16_t c = 1; c <= ctx.loadCaseCount; ++c) {
                PrintLoadCaseCaption(ctx, c);
                ch.printEquivalentNodalLoadsForCase(ctx, c);
            }
        }
    }

    Progress(progress, 5);
    Progress(progress, 6);
    doc.NewPage();
    if (perNodeMember) {
        doc.PrintParagraph(QStringLiteral("2. 応力解析結果（部材、節点毎に表示）"));
        ch.printDisplacementsByNode(ctx);
        ch.printMemberForcesByMember(ctx);
        ch.printReactionsByNode(ctx);
    } else {
        doc.PrintParagraph(QStringLiteral("2. 応力解析結果（荷重ケース毎に表示）"));
        for (int16_t c = 1; c <= ctx.loadCaseCount; ++c) {
            PrintLoadCaseCaption(ctx, c);
            ch.printDisplacementsForCase(ctx, c);
            ch.printMemberForcesForCase(ctx, c);
            ch.printReactionsForCase(ctx, c);
            if (c != ctx.loadCaseCount) doc.NewPage();
        }
    }

    for (int step = 7; step <= 10; ++step) Progress(progress, step);
    if (ctx.CombinesCases()) {
        doc.NewPage();
        doc.PrintParagraph(QStringLiteral("3.応力の組み合わせ"));
        doc.PrintParagraph(QString());
        ch.printLoadCombinationResults(ctx);
    }

    Progress(progress, 11);
    ch.prepareDiagramGeometry(ctx);
    Progress(progress, 12);

    int last = 12;
    if (ctx.info.ShowDisplacement != 0) {
        PrintDiagramChapter(ctx, [&](int16_t c) { ch.printDisplacementDiagram(ctx, c, ctx.geometry.extents); });
        last = 13;
        Progress(progress, last);
    }
    if (ctx.info.ShowStress != 0) {
        PrintDiagramChapter(ctx, [&](int16_t c) { ch.printStressDiagram(ctx, c, ctx.geometry.extents); });
    }
    Progress(progress, last + 1);
}

// The results report, and a layout picture of its screen, show results.
bool ShowsResults(const ReportContext& ctx, const QString& mode)
{
    return mode == kModeResults || (mode == kModeLayout && ctx.screenCode == ScreenResultsPreview);
}

// Diagrams keep their page tiles and placements in work tables of the file:
// the frame print, a layout picture, and a results report with a diagram
// chapter write.
bool BuildWrites(const ReportContext& ctx, const QString& mode)
{
    if (mode == kModeResults) return ctx.info.ShowDisplacement != 0 || ctx.info.ShowStress != 0;
    return mode == kModeFrame || mode == kModeLayout;
}

void BuildFramePrint(ReportContext& ctx, const ReportChapters& ch)
{
    SetupPageFormat(ctx, kSectionFrame);
    ch.prepareDiagramGeometry(ctx);
    ch.printFrameDiagram(ctx, ctx.geometry.extents);
}

void BuildLayoutPicture(ReportContext& ctx, const ReportChapters& ch)
{
    SetupPageFormat(ctx, kSectionLayout);
    ch.prepareDiagramGeometry(ctx);
    const DiagramExtents extents = ctx.geometry.extents;
    if (ctx.screenCode == ScreenFramePreview) {
        ch.drawFrameLayoutView(ctx, extents);
    } else if (ctx.screenCode == ScreenResultsPreview) {
        const int16_t caseNo =
            ctx.CombinesCases() ? int16_t(0) : rt::Variant::Text(ctx.BoxText(QStringLiteral("txtCase"))).toInteger();
        if (ctx.BoxText(QStringLiteral("opnHeni")) == QLatin1String("1"))
            ch.showDisplacementDiagramLayout(ctx, caseNo, extents);
        else
            ch.showStressDiagramLayout(ctx, caseNo, extents);
    }
}

}  // namespace

const ReportChapters& StandardChapters()
{
    static const ReportChapters chapters{
        ReadProjectFacts,
        PrintFrontCover,
        PrintInputDataChapter,
        PrintEquivalentNodalLoadsByMember,
        PrintEquivalentNodalLoadsForCase,
        PrintDisplacementsByNode,
        PrintMemberForcesByMember,
        PrintReactionsByNode,
        PrintDisplacementsForCase,
        PrintMemberForcesForCase,
        PrintReactionsForCase,
        PrintLoadCombinationResults,
        PrepareDiagramGeometry,
        PrintDisplacementDiagram,
        PrintStressDiagram,
        PrintFrameDiagram,
        DrawFrameLayoutView,
        ShowDisplacementDiagramLayout,
        ShowStressDiagramLayout,
    };
    return chapters;
}

QString BuildFailedMessage()
{
    return QStringLiteral("ドキュメントを作成中にエラーが発生したのでプレビューの作成を中止します。\r\n"
                          "入力したデータを確認してみて下さい。また、変位図や応力図の表示倍率などが\r\n"
                          "大き過ぎないかどうか確認して下さい。");
}

QString DatabaseInUseMessage()
{
    return ::DatabaseInUseMessage(QStringLiteral("プレビューを作成できません"));
}

void ShowDatabaseInUseMessage()
{
    forms::EndBusyPointers();
    ShowReportMessage({DatabaseInUseMessage(), ui::Icon::Exclamation, true});
}

QString DatabaseReadOnlyMessage() { return ::DatabaseReadOnlyMessage(QStringLiteral("プレビューを作成できません")); }

void ShowDatabaseReadOnlyMessage()
{
    forms::EndBusyPointers();
    ShowReportMessage({DatabaseReadOnlyMessage(), ui::Icon::Exclamation, true});
}

std::chrono::milliseconds DatabaseWaitLimit() { return dao::HeldFileWaitLimit(); }

std::chrono::milliseconds SetDatabaseWaitLimit(std::chrono::milliseconds limit)
{
    return dao::SetHeldFileWaitLimit(limit);
}

BuildResult BuildReportDocument(ReportContext& ctx, const QString& mode, BuildProgress* progress,
                                const ReportChapters& chapters)
{
    BuildResult result;
    const bool results = mode == kModeResults;
    bool progressShown = false;
    try {
        // A file that may not be written is shown as it is: its diagrams are
        // built in memory, and nothing waits for the file to be free.
        ctx.storesDiagramWork = !ctx.db.IsReadOnly();
        // Everything the document prints is read in this one view; a build
        // that ends early leaves the work tables as they were.
        BuildView view(ctx.db, ctx.storesDiagramWork && BuildWrites(ctx, mode));
        if (!view.Take(ctx.whileDatabaseHeld)) {
            result.outcome = BuildOutcome::DatabaseInUse;
            result.message = {DatabaseInUseMessage(), ui::Icon::Exclamation, true};
            return result;
        }
        if (ShowsResults(ctx, mode) && !resultsrecord::ResultsAreCurrentIn(ctx.db)) {
            result.outcome = BuildOutcome::ResultsNotCurrent;
            result.message = {NoCurrentResultsMessage(), ui::Icon::Information, true};
            return result;
        }
        if (chapters.readProjectFacts) chapters.readProjectFacts(ctx);
        NewPageHandlerScope handler(ctx);
        ctx.currentTableCode = 0;
        SetPageNumberingMode(mode);
        ctx.doc.StartDocument();
        if (results) {
            if (progress) {
                progress->Begin(kProgressSteps);
                progressShown = true;
            }
            BuildResultsReport(ctx, progress, chapters);
        } else if (mode == kModeFrame) {
            BuildFramePrint(ctx, chapters);
        } else if (mode == kModeLayout) {
            BuildLayoutPicture(ctx, chapters);
        }
        handler.RaisePending();
        ctx.doc.EndDocument();
        view.Commit();
    } catch (const ReportCancelled&) {
        result.outcome = BuildOutcome::Cancelled;
    } catch (const ReportFailure& failure) {
        result.outcome = BuildOutcome::Failed;
        result.message = failure.message;
    } catch (const rt::Error& e) {
        result.outcome = BuildOutcome::Failed;
        // On a file that may not be written the build writes nothing: a
        // write refused there is SQLite's own, which must put back a write a
        // crash cut short before the file can be read.
        if (e.number() == rt::ErrDatabaseReadOnly && !ctx.storesDiagramWork) {
            result.outcome = BuildOutcome::DatabaseReadOnly;
            result.message = {DatabaseReadOnlyMessage(), ui::Icon::Exclamation, true};
        }
    } catch (const std::exception&) {
        result.outcome = BuildOutcome::Failed;
    }
    ctx.currentTableCode = 0;
    if (progressShown) progress->End();
    return result;
}

void ReadProjectFacts(ReportContext& ctx)
{
    ctx.header = {rt::FixedText(kNoProjectName, 50), rt::FixedText(QString(), 50),
                  rt::FixedText(QString(), 50)};
    ctx.unitIsSI = true;
    ctx.loadCaseCount = 0;
    dao::RecordsetPtr rs = ctx.db.OpenRecordset(QStringLiteral("基本データ"));
    if (!(rs->BOF() && rs->EOF_())) {
        ctx.header = {rt::FixedText(rs->Field(QStringLiteral("工事名")).toStringOrEmpty(), 50),
                      rt::FixedText(rs->Field(QStringLiteral("設計者")).toStringOrEmpty(), 50),
                      rt::FixedText(rs->Field(QStringLiteral("Note")).toStringOrEmpty(), 50)};
        // A unit that cannot be read is SI, as the main menu shows it.
        const rt::Variant unit = rs->Field(QStringLiteral("Unit"));
        ctx.unitIsSI = unit.isNull() || unit.toBool();
        const rt::Variant cases = rs->Field(QStringLiteral("Case"));
        ctx.loadCaseCount = cases.isNull() ? int16_t(0) : cases.toInteger();
    }
    rs->Close();
    const auto nodes = diagram::ReadNodeCoordinates(ctx.db);
    if (!nodes) rt::Raise(rt::ErrDatabaseIO, nodes.error());
    ctx.bounds = diagram::ComputeModelBounds(*nodes);
    ctx.zoomBaseUnit = diagram::ComputeFitScale(*nodes, ctx.fitWidth, ctx.fitHeight);
}

void PrepareDiagramGeometry(ReportContext& ctx)
{
    const auto points = diagram::ReadViewPoints(ctx.boxes);
    if (!points) Fail();
    const auto view = diagram::BuildViewMatrix(*points);
    if (!view) Fail();
    ctx.geometry.view = *view;
    LoadAndProjectNodes(ctx);
    LoadMemberTable(ctx);
    ComputeDiagramExtents(ctx.geometry, ctx.geometry.extents);
    ProjectCoordinateAxes(ctx);
}

void PrintLoadCaseCaption(ReportContext& ctx, int16_t caseNo)
{
    ctx.doc.PrintParagraph(QString());
    ctx.doc.PrintParagraph(QString());
    ctx.doc.PrintParagraph(LoadCaseCaptionText(caseNo));
    ctx.doc.PrintParagraph(QString());
}

bool HasEquivalentLoadRows(ReportContext& ctx)
{
    dao::RecordsetPtr rs = ctx.db.OpenRecordset(QStringLiteral("Analyze等価節点荷重"));
    const bool rows = !(rs->BOF() && rs->EOF_());
    rs->Close();
    return rows;
}

}  // namespace report
