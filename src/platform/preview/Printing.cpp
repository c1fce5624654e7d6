#include "platform/preview/Printing.h"

#include "platform/Forms.h"
#include "platform/SafeFile.h"
#include "platform/preview/OffWindowThread.h"
#include "platform/preview/PageRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>
#include <mutex>
#include <utility>

namespace preview {

namespace {

std::shared_ptr<PrintTarget>& Target()
{
    static std::shared_ptr<PrintTarget> target = std::make_shared<SystemPrintTarget>();
    return target;
}

// The whole sheet: the document places everything itself, margins included.
QPageLayout LayoutOf(const PageSettings& s, const QPageSize& sheet = QPageSize(QPageSize::A4))
{
    QPageLayout layout(sheet, s.orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// The layout of page `page` (from 1) of a document.
using PageLayouts = std::function<QPageLayout(int page)>;

// Paints pages `first` to `last`, `copies` times over, on a paged device
// whose painter is scaled to twips; the layout of each page is set before it
// begins. Each copy is painted from the document itself, so nothing grows
// with the copies but the output.
bool PaintPages(QPagedPaintDevice& device, const Document& doc, int first, int last, double dotsPerInch, int copies,
                const PageLayouts& layoutOf)
{
    if (!device.setPageLayout(layoutOf(first))) return false;
    QPainter painter;
    if (!painter.begin(&device)) return false;
    for (int copy = 1; copy <= copies; ++copy) {
        for (int page = first; page <= last; ++page) {
            if (copy > 1 || page > first) {
                device.setPageLayout(layoutOf(page));
                if (!device.newPage()) return false;
            }
            painter.resetTransform();
            painter.scale(dotsPerInch / TwipsPerInch, dotsPerInch / TwipsPerInch);
            RenderPage(painter, doc, page - 1);
        }
    }
    return painter.end();
}

// How a PDF document is drawn: its title (none when empty) and the device
// units it is drawn in, per inch: a PDF records drawing at that precision.
struct PdfFormat {
    QString title;
    int dotsPerInch = static_cast<int>(TwipsPerInch);
};

// Draws pages `first` to `last` (a valid range), `copies` times over, as a
// PDF document written to `out`, open for writing: the safe writer's stream
// of a file (WritePdf), or a buffer in memory (a print job). Never a file
// opened directly: a file is written whole or not at all.
bool PaintPdf(QIODevice& out, const Document& doc, int first, int last, int copies, const PdfFormat& format,
              const PageLayouts& layoutOf)
{
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("ZELKOVA"));
    if (!format.title.isEmpty()) writer.setTitle(format.title);
    writer.setResolution(format.dotsPerInch);
    return PaintPages(writer, doc, first, last, format.dotsPerInch, copies, layoutOf);
}

// Writes pages `first` to `last` (a valid range), `copies` times over, as
// the PDF file `path`. The file is written beside the target and takes its
// place only when whole; on any failure it goes and the target stays as it
// was.
bool WritePdf(const Document& doc, int first, int last, int copies, const QString& path, const PdfFormat& format,
              const PageLayouts& layoutOf, QString* error)
{
    files::SafeFileStream out(path);
    // The system's reason, where it gave one ("No space left on device").
    auto cannotWrite = [&out, &path, error] {
        const QString why = out.ErrorString();
        if (error)
            *error = why.isEmpty() ? QStringLiteral("cannot write %1").arg(path)
                                   : QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    };
    if (!out.Begin()) return cannotWrite();
    if (!PaintPdf(out, doc, first, last, copies, format, layoutOf) || !out.Commit()) return cannotWrite();
    return true;
}

// How a job asks for one- or two-sided printing, by the printer's own
// default; where the pages' orientation chooses the edge, it is the long
// edge of a portrait last page and the short edge of a landscape one.
QByteArray SidesOf(DefaultSides sides, QPageLayout::Orientation lastPage)
{
    switch (sides) {
    case DefaultSides::BothAsTurned:
        return lastPage == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge";
    case DefaultSides::BothLongEdge:
        return "two-sided-long-edge";
    case DefaultSides::BothShortEdge:
        return "two-sided-short-edge";
    case DefaultSides::One:
        break;
    }
    return "one-sided";
}

DefaultSides SidesOf(QPrinter::DuplexMode duplex)
{
    switch (duplex) {
    case QPrinter::DuplexAuto:
        return DefaultSides::BothAsTurned;
    case QPrinter::DuplexLongSide:
        return DefaultSides::BothLongEdge;
    case QPrinter::DuplexShortSide:
        return DefaultSides::BothShortEdge;
    case QPrinter::DuplexNone:
        break;
    }
    return DefaultSides::One;
}

// Loads Qt's print support once, with the print system out of reach. It
// sets its own password prompt, a window, for the thread that loads it: a
// question's own thread, where no window can be shown, which replaces the
// prompt before it asks anything. Qt tears its print support down as the
// application object goes; the program is marked ending just before, so
// that no thread of its own asks it anything from then on.
void LoadQtPrintSupport()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        WithoutPrintSystem([] { QPrinterInfo::availablePrinterNames(); });
        // Called in the reverse order of their adding: before Qt's own.
        qAddPostRoutine(forms::MarkProgramEnding);
    });
}

// The printer `name` as Qt's print support describes it, which asks the
// print system on a connection without a time limit: asked on a question's
// own thread. Only plain values leave that thread. No name where the printer
// is not known, or the program has begun to end before or while it asked.
JobPrinter LookUpPrinter(const QString& name)
{
    if (forms::ProgramEnding()) return {};
    LoadQtPrintSupport();
    RefusePasswordQuestions();
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull() || forms::ProgramEnding()) return {};
    return {info.printerName(), A4SheetAmong(info.supportedPageSizes()), SidesOf(info.defaultDuplexMode())};
}

}  // namespace

PrinterList SystemPrintTarget::Printers() { return ListPrinters(); }

bool SystemPrintTarget::Print(const Document& doc, int first, int last, const QString& printer)
{
    const std::chrono::milliseconds beforeDocument = CurrentPrintSystemLimits().beforeDocument;
    QElapsedTimer asking;
    asking.start();
    const std::optional<JobPrinter> device = AskOffWindowThread<JobPrinter>(
        [printer](PendingQuestion&) { return LookUpPrinter(printer); }, QDeadlineTimer(beforeDocument));
    if (!device || device->name.isEmpty()) return false;
    // The job's questions get what is left of the time for the questions
    // before the document; drawing it is no question.
    const qint64 leftMs = std::max<qint64>(beforeDocument.count() - asking.elapsed(), 0);
    QByteArray pdf;
    std::vector<JobOption> options;
    return DrawPrintJob(*device, doc, first, last, pdf, options) &&
           SubmitPrintJob(device->name, pdf, PrintJobTitle(), options, QDeadlineTimer(leftMs));
}

QPageSize A4SheetAmong(const QList<QPageSize>& sheets)
{
    const QPageSize a4(QPageSize::A4);
    if (sheets.isEmpty()) return a4;
    for (const QPageSize& s : sheets)
        if (s.id() == a4.id() && s.name() == a4.name()) return s;
    for (const QPageSize& s : sheets)
        if (s.id() == a4.id()) return s;
    for (const QPageSize& s : sheets)
        if (s.sizePoints() == a4.sizePoints()) return s;
    return QPageSize();
}

QString PrintJobTitle() { return QStringLiteral("ZELKOVA"); }

bool DrawPrintJob(const JobPrinter& printer, const Document& doc, int first, int last, QByteArray& pdf,
                  std::vector<JobOption>& options)
{
    // Qt's printers draw at this resolution in their high-resolution mode.
    constexpr int kDotsPerInch = 1200;
    if (first < 1 || first > last || last > static_cast<int>(doc.pages.size()) || !printer.sheet.isValid())
        return false;
    // Each page on the printer's A4 sheet in its own orientation.
    auto layoutOf = [&doc, &printer](int page) { return LayoutOf(doc.pages[page - 1].settings, printer.sheet); };
    const QPageLayout lastPage = layoutOf(last);
    options = {{"media", printer.sheet.key().toLocal8Bit()},
               {"sides", SidesOf(printer.sides, lastPage.orientation())}};
    if (lastPage.orientation() == QPageLayout::Landscape) options.push_back({"landscape", ""});
    // The document is bytes in memory that go to the print system as they
    // are: no file is made for it.
    pdf.clear();
    QBuffer memory(&pdf);
    if (!memory.open(QIODevice::WriteOnly)) return false;
    return PaintPdf(memory, doc, first, last, 1, {PrintJobTitle(), kDotsPerInch}, layoutOf);
}

PrintTarget& CurrentPrintTarget() { return *Target(); }

std::shared_ptr<PrintTarget> SetPrintTarget(std::shared_ptr<PrintTarget> target)
{
    return std::exchange(Target(), target ? std::move(target) : std::make_shared<SystemPrintTarget>());
}

bool ExportPdf(const Document& doc, const QString& path, QString* error)
{
    return ExportPdf(doc, 1, static_cast<int>(doc.pages.size()), 1, path, error);
}

bool ExportPdf(const Document& doc, int first, int last, int copies, const QString& path, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (doc.pages.empty()) return fail(QStringLiteral("the document has no pages"));
    if (first < 1 || first > last || last > static_cast<int>(doc.pages.size()) || copies < 1)
        return fail(QStringLiteral("no pages to write"));
    // In device units of one twip, without a title.
    return WritePdf(doc, first, last, copies, path, PdfFormat{},
                    [&doc](int page) { return LayoutOf(doc.pages[page - 1].settings); }, error);
}

}  // namespace preview
