/*
 * Implements the builder's page flow: StartDocument opens a document with its first page, and text
 * goes through BeginLine, PutText and EndLine, which move currentX_ and currentY_ and break to a
 * new page when a line would cross the bottom margin. Drawing calls build DrawOp records that Add
 * appends to the page DrawingPage picks: the overlaid page, else the last page of an open
 * document, else none. Setting changes always go to settings_ for later pages, and also to the
 * current page while CurrentPageEmpty holds. OnDocumentChanged follows start, end, discard, load
 * and the end of an overlay.
 */
#include "platform/preview/DocumentBuilder.h"

#include "platform/preview/DocumentFile.h"
#include "platform/preview/PreviewFonts.h"
#include "platform/preview/Printing.h"

#include <cmath>

namespace preview {

namespace {

// Line ends inside printed text: CR LF, or a lone LF.
QStringList SplitLines(const QString& text)
{
    // CR LF is replaced first so that "a\r\nb" splits into "a" and "b" with no trailing CR. A lone
    // CR stays in the text. "a\n" gives two lines, "a" and "".
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// NaN, infinities, zero, negatives and sizes above 1000 points fail, and callers then keep the old
// size.
bool ValidSize(double points) { return std::isfinite(points) && points > 0 && points <= 1000; }

}  // namespace

DocumentBuilder::DocumentBuilder()
{
    font_.name = QStringLiteral("ＭＳ ゴシック");
    font_.size = 10;
    settings_.headerFont.name = QStringLiteral("ＭＳ Ｐゴシック");
    settings_.headerFont.size = 11;
    // The pen starts at the margin, so text printed before any document advances from the same
    // place a first page would use.
    currentX_ = currentY_ = settings_.margin;
}

DocumentBuilder::~DocumentBuilder() = default;

// ---- document ---------------------------------------------------------------

void DocumentBuilder::StartDocument()
{
    doc_ = Document();
    open_ = true;
    overlayPage_ = -1;
    // BeginPage runs the new-page handler, so anything it prints is on the first page before the
    // view is told.
    BeginPage();
    OnDocumentChanged();
}

void DocumentBuilder::EndDocument()
{
    // A second call does nothing and tells no view. An open line is dropped without EndLine, so
    // currentY_ keeps its value.
    if (!open_) return;
    open_ = false;
    lineOpen_ = false;
    OnDocumentChanged();
}

void DocumentBuilder::DiscardDocument()
{
    // Unlike EndDocument, this runs and notifies even when no document is open.
    doc_ = Document();
    open_ = false;
    lineOpen_ = false;
    overlayPage_ = -1;
    OnDocumentChanged();
}

void DocumentBuilder::NewPage()
{
    if (open_) BeginPage();
}

void DocumentBuilder::BeginPage()
{
    // The page takes a copy of settings_ as they are now. Later changes reach it only through
    // ChangeSettings while it is still empty.
    doc_.pages.push_back(Page{settings_, {}});
    linesOnPage_ = 0;
    lineOpen_ = false;
    currentX_ = settings_.margin;
    currentY_ = settings_.margin;
    // A handler whose own printing runs over a page does not start itself again.
    if (onNewPage_ && !inNewPageHandler_) {
        inNewPageHandler_ = true;
        onNewPage_();
        inNewPageHandler_ = false;
    }
}

bool DocumentBuilder::BeginPageOverlay(int page)
{
    // Pages are counted from 1 and stored from 0, so page 3 of 3 gives index 2. This works on a
    // closed or loaded document too.
    if (page < 1 || page > PageCount()) return false;
    overlayPage_ = page - 1;
    return true;
}

void DocumentBuilder::EndPageOverlay()
{
    if (overlayPage_ < 0) return;
    overlayPage_ = -1;
    OnDocumentChanged();
}

bool DocumentBuilder::SaveDocument(const QString& file, QString* error) const
{
    return WriteDocumentFile(doc_, file, error);
}

bool DocumentBuilder::LoadDocument(const QString& file, QString* error)
{
    Document loaded;
    if (!ReadDocumentFile(file, loaded, error)) return false;
    // doc_ is replaced only after the whole file has read back. A loaded document is closed, so
    // only an overlay can draw on it.
    doc_ = std::move(loaded);
    open_ = false;
    lineOpen_ = false;
    overlayPage_ = -1;
    OnDocumentChanged();
    return true;
}

bool DocumentBuilder::PrintPages(int first, int last)
{
    // A range such as 2..1 fails, and every range fails when there are no pages.
    if (first < 1 || first > last || last > PageCount()) return false;
    return CurrentPrintTarget().Print(doc_, first, last, AskPrinterDevice());
}

QString DocumentBuilder::AskPrinterDevice()
{
    return chosenPrinter_ ? *chosenPrinter_ : CurrentPrintTarget().Printers().defaultName;
}

// ---- page settings ----------------------------------------------------------

const PageSettings& DocumentBuilder::PageInUse() const
{
    // The overlaid page comes before the open document's last page, which comes before the
    // settings for the next page.
    if (overlayPage_ >= 0) return doc_.pages[overlayPage_].settings;
    if (open_) return doc_.pages.back().settings;
    return settings_;
}

bool DocumentBuilder::CurrentPageEmpty() const
{
    // A page on which the handler has already printed counts as used, so settings made after that
    // wait for the next page.
    return open_ && doc_.pages.back().ops.empty() && linesOnPage_ == 0 && !lineOpen_;
}

void DocumentBuilder::ChangeSettings(const std::function<void(PageSettings&)>& change)
{
    change(settings_);
    if (CurrentPageEmpty()) {
        PageSettings& page = doc_.pages.back().settings;
        const double oldMargin = page.margin;
        change(page);
        // A page not yet begun starts at its own margins.
        if (currentX_ == oldMargin) currentX_ = page.margin;
        if (currentY_ == oldMargin) currentY_ = page.margin;
    }
}

void DocumentBuilder::SetOrientation(int orientation)
{
    if (orientation != Portrait && orientation != Landscape) return;
    ChangeSettings([&](PageSettings& s) { s.orientation = orientation; });
}

void DocumentBuilder::SetPageMargins(double twips)
{
    // NaN fails the isfinite test. The margin must be below half of A4ShortSide, so two opposite
    // margins never meet across the short side.
    if (!(std::isfinite(twips) && twips >= 0 && twips < A4ShortSide / 2)) return;
    ChangeSettings([&](PageSettings& s) { s.margin = twips; });
}

void DocumentBuilder::SetHeaderText(const QString& text)
{
    ChangeSettings([&](PageSettings& s) { s.headerText = text; });
}

void DocumentBuilder::SetFooterText(const QString& text)
{
    ChangeSettings([&](PageSettings& s) { s.footerText = text; });
}

void DocumentBuilder::SetHeaderFontName(const QString& name)
{
    ChangeSettings([&](PageSettings& s) { s.headerFont.name = name; });
}

void DocumentBuilder::SetHeaderFontSize(double points)
{
    if (!ValidSize(points)) return;
    ChangeSettings([&](PageSettings& s) { s.headerFont.size = points; });
}

void DocumentBuilder::SetPageBorder(int border)
{
    ChangeSettings([&](PageSettings& s) { s.border = border; });
}

void DocumentBuilder::SetPageStyle(int style)
{
    ChangeSettings([&](PageSettings& s) { s.style = style; });
}

// ---- text -------------------------------------------------------------------

// At the start of a line: a line that does not fit above the bottom margin
// goes to a new page, unless this page holds nothing yet.
void DocumentBuilder::BeginLine()
{
    if (lineOpen_) return;
    lineOpen_ = true;
    // Outside a document, or while overlaying, there is no page break; only the line is marked
    // open.
    if (!open_ || overlayPage_ >= 0) return;
    const PageSettings& s = doc_.pages.back().settings;
    const bool pageHoldsSomething = !doc_.pages.back().ops.empty() || linesOnPage_ > 0;
    // For example, with a page height of 16000, a margin of 1000, currentY_ at 14800 and a line
    // height of 240: 15040 exceeds 15000, so the line moves to a new page. A page holding nothing
    // never breaks, so an oversized line cannot loop.
    if (pageHoldsSomething && currentY_ + LineHeight(font_) > s.Height() - s.margin) {
        // X is kept so a line continued by PrintText at CurrentX resumes at the same horizontal
        // place.
        const double x = currentX_;
        BeginPage();
        // The handler may have printed; the broken line starts where it would have.
        if (lineOpen_) EndLine();
        lineOpen_ = true;
        currentX_ = x;
    }
}

void DocumentBuilder::EndLine()
{
    // The line height comes from the font in use when the line ends, not when it began.
    currentY_ += LineHeight(font_);
    currentX_ = PageInUse().margin;
    lineOpen_ = false;
    ++linesOnPage_;
}

void DocumentBuilder::PutText(const QString& text)
{
    // Empty text neither adds an operation nor moves X.
    if (text.isEmpty()) return;
    const double width = TextWidth(font_, text);
    // Without a drawing page X still advances, so CurrentX reports the same position it would
    // inside a document.
    if (!DrawingPage()) {
        currentX_ += width;
        return;
    }
    DrawOp op;
    op.kind = OpKind::Text;
    op.x1 = currentX_;
    op.y1 = currentY_;
    // For text, x2 holds the width rather than a right edge.
    op.x2 = width;
    op.font = doc_.FontIndex(font_);
    op.text = text;
    Add(std::move(op));
    currentX_ += width;
}

void DocumentBuilder::PrintParagraph(const QString& text)
{
    if (lineOpen_) EndLine();
    currentX_ = PageInUse().margin;
    // Every piece is ended, an empty one too, so an empty line still moves Y down by one line.
    const QStringList lines = SplitLines(text);
    for (const QString& line : lines) {
        BeginLine();
        PutText(line);
        EndLine();
    }
}

void DocumentBuilder::PrintText(const QString& text)
{
    const QStringList lines = SplitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // A text ending in a line end leaves the next line unbegun.
        if (last && lines[i].isEmpty()) break;
        BeginLine();
        PutText(lines[i]);
        if (!last) EndLine();
    }
}

void DocumentBuilder::SetFontSize(double points)
{
    if (ValidSize(points)) font_.size = points;
}

void DocumentBuilder::SetFontStyleFlags(bool bold, bool italic, bool underline, bool strikeout)
{
    font_.bold = bold;
    font_.italic = italic;
    font_.underline = underline;
    font_.strikeout = strikeout;
}

void DocumentBuilder::MeasureText(const QString& text)
{
    const QStringList lines = SplitLines(text);
    double width = 0;
    // The position is not moved. A final empty piece counts toward the height, so "a\n" measures
    // two lines.
    for (const QString& line : lines) width = std::max(width, TextWidth(font_, line));
    measuredWidth_ = width;
    measuredHeight_ = LineHeight(font_) * static_cast<double>(lines.size());
}

// ---- drawing ----------------------------------------------------------------

Page* DocumentBuilder::DrawingPage()
{
    if (overlayPage_ >= 0) return &doc_.pages[overlayPage_];
    if (open_) return &doc_.pages.back();
    return nullptr;
}

// Operations at positions that are not numbers are dropped: they could not
// be drawn, and a saved document must read back.
void DocumentBuilder::Add(DrawOp op)
{
    Page* page = DrawingPage();
    if (!page) return;
    // NaN or infinite coordinates drop the whole operation.
    for (double v : {op.x1, op.y1, op.x2, op.y2})
        if (!std::isfinite(v)) return;
    page->ops.push_back(std::move(op));
}

void DocumentBuilder::SetPenWidth(double twips)
{
    // NaN, infinite and negative widths are ignored.
    if (std::isfinite(twips) && twips >= 0) pen_.width = twips;
}

// A shape between two points in the current pen and brush.
DrawOp DocumentBuilder::ShapeOp(OpKind kind, double x1, double y1, double x2, double y2) const
{
    DrawOp op;
    op.kind = kind;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.pen = pen_;
    op.brush = brush_;
    return op;
}

void DocumentBuilder::DrawShape(int shape)
{
    // Values other than 1 and 2 draw nothing. Shape 1 goes through DrawLine, so it has no fill.
    if (shape == 1) DrawLine(shapeX1_, shapeY1_, shapeX2_, shapeY2_);
    if (shape == 2) Add(ShapeOp(OpKind::Rectangle, shapeX1_, shapeY1_, shapeX2_, shapeY2_));
}

void DocumentBuilder::DrawLine(double x1, double y1, double x2, double y2)
{
    DrawOp op = ShapeOp(OpKind::Line, x1, y1, x2, y2);
    op.brush = 0;   // a line has no fill
    Add(std::move(op));
}

void DocumentBuilder::DrawCircle(double x, double y, double radius)
{
    // A negative radius is drawn by its size, and y2 is left at 0.
    Add(ShapeOp(OpKind::Circle, x, y, std::abs(radius), 0));
}

void DocumentBuilder::DrawTextBox(const QString& text, double left, double top, double width, double height,
                                  bool filled)
{
    // Without a drawing page the call stops before the document's font table is consulted.
    if (!DrawingPage()) return;
    DrawOp op = ShapeOp(OpKind::TextBox, left, top, left + width, top + height);
    op.filled = filled;
    op.font = doc_.FontIndex(font_);
    op.text = text;
    Add(std::move(op));
}

}  // namespace preview
