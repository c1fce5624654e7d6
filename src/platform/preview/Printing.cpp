#include "platform/preview/Printing.h"

#include "platform/SafeFile.h"
#include "platform/preview/PageRenderer.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>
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

// What a PDF file is written as: its name, whether a link of that name is
// followed, its title (none when empty), and the device units it is drawn
// in, per inch: a PDF records drawing at that precision.
struct PdfFile {
    QString path;
    files::Link link = files::Link::Follow;
    QString title;
    int dotsPerInch = static_cast<int>(TwipsPerInch);
};

// Writes pages `first` to `last` (a valid range), `copies` times over, as
// the PDF file `file`. The file is written beside the target and takes its
// place only when whole; on any failure it goes and the target stays as it
// was.
bool WritePdf(const Document& doc, int first, int last, int copies, const PdfFile& file, const PageLayouts& layoutOf,
              QString* error)
{
    const QString& path = file.path;
    files::SafeFileStream out(path, file.link);
    // The system's reason, where it gave one ("No space left on device").
    auto cannotWrite = [&out, &path, error] {
        const QString why = out.ErrorString();
        if (error)
            *error = why.isEmpty() ? QStringLiteral("cannot write %1").arg(path)
                                   : QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    };
    if (!out.Begin()) return cannotWrite();
    bool painted = false;
    {
        QPdfWriter writer(&out);
        writer.setCreator(QStringLiteral("ZELKOVA"));
        if (!file.title.isEmpty()) writer.setTitle(file.title);
        writer.setResolution(file.dotsPerInch);
        painted = PaintPages(writer, doc, first, last, file.dotsPerInch, copies, layoutOf);
    }
    if (!painted || !out.Commit()) return cannotWrite();
    return true;
}

// The temporary file of one print job: a name of its own in the temporary
// folder, removed when the job is handed over or has failed.
class TemporaryPrintFile {
public:
    TemporaryPrintFile()
        : path_(QDir::tempPath() + QStringLiteral("/ZelkovaPrint-") + files::RandomHexDigits() + QLatin1Char('.') +
                files::kTemporaryTag)
    {
    }
    ~TemporaryPrintFile() { QFile::remove(path_); }
    TemporaryPrintFile(const TemporaryPrintFile&) = delete;
    TemporaryPrintFile& operator=(const TemporaryPrintFile&) = delete;
    const QString& Path() const { return path_; }

private:
    QString path_;
};

// How a job asks for one- or two-sided printing, by the printer's own
// default; where the printer chooses the edge, it is the long edge of a
// portrait last page and the short edge of a landscape one.
QByteArray SidesOf(QPrinter::DuplexMode duplex, QPageLayout::Orientation lastPage)
{
    switch (duplex) {
    case QPrinter::DuplexAuto:
        return lastPage == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge";
    case QPrinter::DuplexLongSide:
        return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
        return "two-sided-short-edge";
    case QPrinter::DuplexNone:
        break;
    }
    return "one-sided";
}

}  // namespace

QStringList SystemPrintTarget::PrinterNames() { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrintTarget::DefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

bool SystemPrintTarget::Print(const Document& doc, int first, int last, const QString& printer)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) return false;
    QPrinter device(info, QPrinter::HighResolution);
    device.setDocName(QStringLiteral("ZELKOVA"));
    const TemporaryPrintFile file;
    std::vector<JobOption> options;
    return WritePrintJob(device, doc, first, last, file.Path(), options) &&
           SubmitPrintJob(info.printerName(), file.Path(), device.docName(), options);
}

bool WritePrintJob(QPrinter& printer, const Document& doc, int first, int last, const QString& path,
                   std::vector<JobOption>& options)
{
    if (first < 1 || first > last || last > static_cast<int>(doc.pages.size())) return false;
    // The sheet each page gets from the printer: A4 by the printer's name
    // and size for it, in the page's orientation.
    printer.setFullPage(true);
    std::vector<QPageLayout> layouts;
    for (int page = first; page <= last; ++page) {
        if (!printer.setPageLayout(LayoutOf(doc.pages[page - 1].settings))) return false;
        layouts.push_back(LayoutOf(doc.pages[page - 1].settings, printer.pageLayout().pageSize()));
    }
    const QPageLayout& lastPage = layouts.back();
    options = {{"media", lastPage.pageSize().key().toLocal8Bit()},
               {"sides", SidesOf(printer.duplex(), lastPage.orientation())}};
    if (lastPage.orientation() == QPageLayout::Landscape) options.push_back({"landscape", ""});
    // Drawn in the printer's device units, so that every coordinate rounds
    // as it does on the printer.
    const PdfFile file{path, files::Link::Replace, printer.docName(), printer.resolution()};
    return WritePdf(doc, first, last, 1, file, [&layouts, first](int page) { return layouts[page - first]; }, nullptr);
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
    PdfFile file;   // in device units of one twip
    file.path = path;
    return WritePdf(doc, first, last, copies, file, [&doc](int page) { return LayoutOf(doc.pages[page - 1].settings); },
                    error);
}

}  // namespace preview
