/*
 * Reads and writes the placement rows of diagrams and turns a row into a full-size placement and a
 * tile grid. PlacementTable keeps one open recordset, and Impl::Seek leaves its cursor on the
 * first row of a key so that Find, Update and Write can work on that row. In a build,
 * LoadDiagramPlacement comes first: it fits the diagram to one page when the stored zoom is not
 * above 0, and it adds a row with centre markers when none exists. CountTilePages then counts
 * tiles from the tile area that ComputeFitZoom gives. SaveDiagramPlacement comes last and replaces
 * each centre marker with a centred offset. Non-finite placements and grids beyond 16 bits end in
 * Fail().
 */
#include "report/diagrams/DiagramPlacement.h"

#include "platform/Database.h"
#include "platform/preview/PreviewDocument.h"
#include "report/ReportContext.h"

#include <cmath>

namespace report {

namespace {

const QString kPlacementTable = QStringLiteral("PreviewMentPoint");
// A relative zoom below this becomes 1 in LoadDiagramPlacement. That includes a negative fit,
// which happens when the margins are wider than the paper.
constexpr float kSmallestZoom = 0.00001f;
// This bounds the tiles across, the tiles down and their product, so each fits the int16_t fields
// of TileGrid.
constexpr double kLargestCount = 32767;

}  // namespace

// Holds the open recordset and the column indexes, which the constructor resolves once, so every
// read and write goes by index.
struct PlacementTable::Impl {
    dao::RecordsetPtr rs;
    int kind, caseNo, xx, yy, zoom;

    // Stands on the key's row; false when there is none.
    bool Seek(const PlacementKey& key)
    {
        // An empty recordset reports BOF and EOF together, and then MoveFirst is not attempted.
        if (rs->BOF() && rs->EOF_()) return false;
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            // The kind column is written as a Boolean but compared as an integer, so any nonzero
            // value is the displacement kind. The loop returns at the first match and leaves the
            // cursor on that row for Find and Update.
            if ((rs->Field(kind).toInteger() != 0) == key.displacement && rs->Field(caseNo).toInteger() == key.caseNo)
                return true;
        }
        // On a miss the cursor is left past the last row. Add does not depend on it, because
        // AddNew starts its own row.
        return false;
    }
    // Fills every column of the current row and commits it with Update. The caller must already
    // have called AddNew or Edit.
    void Write(const PlacementRow& row)
    {
        rs->SetField(kind, rt::Variant::Boolean(row.key.displacement));
        rs->SetField(caseNo, rt::Variant::Integer(row.key.caseNo));
        rs->SetField(xx, rt::Variant::Single(row.xx));
        rs->SetField(yy, rt::Variant::Single(row.yy));
        rs->SetField(zoom, rt::Variant::Single(row.zoom));
        rs->Update();
    }
};

PlacementTable::PlacementTable(dao::Database& db) : impl_(std::make_unique<Impl>())
{
    impl_->rs = db.OpenRecordset(kPlacementTable);
    impl_->kind = impl_->rs->FieldIndex(QStringLiteral("bln種類"));
    impl_->caseNo = impl_->rs->FieldIndex(QStringLiteral("Case"));
    impl_->xx = impl_->rs->FieldIndex(QStringLiteral("XX"));
    impl_->yy = impl_->rs->FieldIndex(QStringLiteral("YY"));
    impl_->zoom = impl_->rs->FieldIndex(QStringLiteral("zoom"));
}

PlacementTable::~PlacementTable()
{
    // Close errors are swallowed, so nothing escapes the destructor, not even while it runs during
    // unwinding.
    try {
        if (impl_->rs) impl_->rs->Close();
    } catch (...) {
    }
}

std::optional<PlacementRow> PlacementTable::Find(const PlacementKey& key)
{
    // The returned row carries the caller's key together with the stored offsets and zoom. Nothing
    // is written.
    if (!impl_->Seek(key)) return std::nullopt;
    const dao::RecordsetPtr& rs = impl_->rs;
    return PlacementRow{key, rs->Field(impl_->xx).toSingle(), rs->Field(impl_->yy).toSingle(),
                        rs->Field(impl_->zoom).toSingle()};
}

void PlacementTable::Add(const PlacementRow& row)
{
    // No check for an existing key is made here. If a second row has the same key, Seek never
    // reaches it, because it stops at the first.
    impl_->rs->AddNew();
    impl_->Write(row);
}

bool PlacementTable::Update(const PlacementRow& row)
{
    // Edits the first row with the key in place. When there is none, nothing is added and false is
    // returned.
    if (!impl_->Seek(row.key)) return false;
    impl_->rs->Edit();
    impl_->Write(row);
    return true;
}

PaperSize PrintedDiagramPaper()
{
    // The short side is the width and the long side the height, which gives portrait.
    return {static_cast<float>(preview::A4ShortSide), static_cast<float>(preview::A4LongSide)};
}

// Example: 0 gives 1.0 and 250 gives 250.0. Divisions by the base therefore never divide by zero.
float ZoomBase(int32_t zoomBaseUnit) { return zoomBaseUnit == 0 ? 1.0f : static_cast<float>(zoomBaseUnit); }

DiagramPlacement LoadDiagramPlacement(ReportContext& ctx, const PlacementKey& key, float width, float height,
                                      const PaperSize& paper)
{
    PlacementTable table(ctx.db);
    const std::optional<PlacementRow> row = table.Find(key);
    // Without a row, the offsets take the default margin and relative is -1, which forces the fit
    // below.
    float offsetX = kDefaultOffsetMm, offsetY = kDefaultOffsetMm, relative = -1;
    if (row) {
        offsetX = row->xx;
        offsetY = row->yy;
        relative = row->zoom;
    }
    const float base = ZoomBase(ctx.zoomBaseUnit);
    // The negated test also takes a NaN zoom as one to be fitted.
    if (!(relative > 0)) {
        // Fitted to one page with the offsets as margins on both sides; an
        // offset still to be centred counts as the default margin.
        const float marginX = offsetX == kCentreMarker ? kDefaultOffsetMm : offsetX;
        const float marginY = offsetY == kCentreMarker ? kDefaultOffsetMm : offsetY;
        // Example: with a margin of 1100 twips, a paper width of 12000 and a box 50 units wide,
        // (12000 - 2*(1100+1000))/50 = 156 twips per unit.
        const float fitX = (paper.width - 2 * (marginX * diagram::kTwipsPerMm + kSideMargin)) / width;
        const float fitY = (paper.height - 2 * (marginY * diagram::kTwipsPerMm + kTopMargin)) / height;
        float fit;
        // When both sides are zero there is nothing to fit. When one side is zero its quotient is
        // infinite, so only the other side is used.
        if (width == 0 && height == 0) Fail();
        if (width == 0) fit = fitY;
        else if (height == 0) fit = fitX;
        else fit = fitY < fitX ? fitY : fitX;
        // Rows store zooms relative to the window's base, so the fit is divided by the base here
        // and multiplied back when the placement is made.
        relative = fit / base;
    }
    // Catches an infinite or NaN zoom, whether it was stored or came from the fit.
    if (!std::isfinite(relative)) Fail();
    if (relative < kSmallestZoom) relative = 1;
    // The new row holds centre markers rather than the default offsets used for this placement, so
    // SaveDiagramPlacement centres the diagram later in the same build. The fitted zoom is stored
    // as it is.
    if (!row && ctx.storesDiagramWork) table.Add({key, kCentreMarker, kCentreMarker, relative});
    // Offsets go from mm to twips, and the zoom becomes twips per plane unit. An offset still
    // holding the -1 marker comes out negative here; SaveDiagramPlacement replaces it.
    const DiagramPlacement placement{offsetX * diagram::kTwipsPerMm, offsetY * diagram::kTwipsPerMm, relative * base};
    if (!std::isfinite(placement.zoom) || !std::isfinite(placement.offsetX) || !std::isfinite(placement.offsetY)) Fail();
    return placement;
}

void ComputeFitZoom(float& tileWidth, float& tileHeight, float zoom, const PaperSize& paper)
{
    // Guards the divisions that follow: a zoom that is zero, negative or NaN ends the build.
    if (!(zoom > 0)) Fail();
    // Example: paper 12000 twips wide at zoom 100 gives (12000 - 2000)/100 = 100 plane units.
    tileWidth = (paper.width - 2 * kSideMargin) / zoom;
    tileHeight = (paper.height - 2 * kTopMargin) / zoom;
}

TileGrid CountTilePages(float width, float height, float tileWidth, float tileHeight)
{
    // A width of exactly 200 over tiles of 100 gives trunc(2)+1 = 3 across, one tile more than
    // needed to cover it.
    const double across = std::trunc(static_cast<double>(width / tileWidth)) + 1;
    const double down = std::trunc(static_cast<double>(height / tileHeight)) + 1;
    // Written as a negated test, so NaN and infinite counts from a zero tile size fail too.
    if (!(across >= 1 && across <= kLargestCount && down >= 1 && down <= kLargestCount && across * down <= kLargestCount))
        Fail();
    TileGrid grid;
    grid.tileWidth = tileWidth;
    grid.tileHeight = tileHeight;
    grid.across = static_cast<int16_t>(across);
    grid.down = static_cast<int16_t>(down);
    grid.count = static_cast<int16_t>(across * down);
    grid.larger = grid.across > grid.down ? grid.across : grid.down;
    return grid;
}

void SaveDiagramPlacement(ReportContext& ctx, DiagramPlacement& placement, const PlacementKey& key,
                          float posterWidth, float posterHeight, float width, float height)
{
    PlacementTable table(ctx.db);
    std::optional<PlacementRow> row = table.Find(key);
    // Where nothing is stored, the row LoadDiagramPlacement would have added
    // is centred all the same, and kept by no one.
    if (!row && !ctx.storesDiagramWork) row = PlacementRow{key, kCentreMarker, kCentreMarker, -1};
    // When work is stored, the row must exist, because LoadDiagramPlacement added it earlier in
    // the same build.
    if (!row) Fail();
    if (row->xx == kCentreMarker) {
        // This is half the poster width left beside the diagram, in twips. For example, a poster
        // of 300, a diagram of 200 and a zoom of 50 give (300-200)*50*0.5 = 2500.
        placement.offsetX = (posterWidth - width) * placement.zoom * 0.5f;
        // The offset is stored back in mm, so the next build reads a fixed offset instead of the
        // marker.
        row->xx = placement.offsetX / diagram::kTwipsPerMm;
    }
    if (row->yy == kCentreMarker) {
        placement.offsetY = (posterHeight - height) * placement.zoom * 0.5f;
        row->yy = placement.offsetY / diagram::kTwipsPerMm;
    }
    // Writes the row's offsets and its own stored zoom. Update's result is not used.
    if (ctx.storesDiagramWork) table.Update(*row);
}

}  // namespace report
