// Printing and PDF export of a document. Printing goes through a print
// target: the system's printers normally, a recording one in tests.
#pragma once

#include "platform/preview/PreviewDocument.h"
#include "platform/preview/PrintSystem.h"

#include <QPageSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace preview {

class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // Installed printers by device name, in the order the system lists them,
    // and the default one, asked together.
    virtual PrinterList Printers() = 0;
    // Prints pages `first` to `last` (from 1, a valid range) of `doc` on the
    // printer `printer` as one job, each page in its own orientation. True
    // only when the printer has taken the job.
    virtual bool Print(const Document& doc, int first, int last, const QString& printer) = 0;
};

// The system's printers (CUPS queues). A print asks Qt's print support for
// the printer's sheets and its default sides, draws the pages as a PDF
// document in memory and streams it to the print system: the pages get no
// file of their own. It has printed only when the system accepted the job.
// Every question to the print system is asked off the window thread within
// its limit (PrintSystemLimits); one not answered in time is a failed print,
// or an empty list. Qt's print support is asked nothing more once the
// program has begun to end (forms::ProgramEnding), and no printer object of
// Qt's is made off the window thread: an answer that comes while the
// program ends makes nothing.
class SystemPrintTarget : public PrintTarget {
public:
    PrinterList Printers() override;
    bool Print(const Document& doc, int first, int last, const QString& printer) override;
};

// The sides a printer prints on unless told otherwise.
enum class DefaultSides {
    One,
    BothLongEdge,    // both, turned on the long edge
    BothShortEdge,   // both, turned on the short edge
    BothAsTurned,    // both, turned on the edge the pages' orientation asks for
};

// What a print job's document takes from the printer it goes to.
struct JobPrinter {
    QString name;   // the queue, or "queue/instance"
    // A4 as the printer names and sizes it; invalid where it takes no A4.
    QPageSize sheet;
    DefaultSides sides = DefaultSides::One;
};
// A4 among the sheets a printer lists, found as Qt's printers find it: by
// its name, else by its size; plain A4 where the printer lists none (a raw
// queue), invalid where it lists others only.
QPageSize A4SheetAmong(const QList<QPageSize>& sheets);

// The title a print job and its document bear.
QString PrintJobTitle();

// Draws pages `first` to `last` (from 1, a valid range) of `doc` as the PDF
// document `pdf` of a job for `printer`, in memory. Each page lies on a whole
// A4 sheet in its orientation, the sheet as the printer names and sizes it,
// drawn in the units of Qt's printers at high resolution (1200 per inch); the
// document bears the job's title. `options` gets what the job tells the print
// system, as Qt's own print jobs do: "media" the last page's sheet, "sides"
// the printer's default, and "landscape" when the last page is. False when
// the printer takes no such sheet or the document cannot be drawn.
bool DrawPrintJob(const JobPrinter& printer, const Document& doc, int first, int last, QByteArray& pdf,
                  std::vector<JobOption>& options);

// The print target in force (the system's unless one was set). Setting one
// (nullptr: the system's) returns the one it replaces.
PrintTarget& CurrentPrintTarget();
std::shared_ptr<PrintTarget> SetPrintTarget(std::shared_ptr<PrintTarget> target);

// Writes every page of `doc` as one A4 page of a PDF file, each in its own
// orientation; false with the reason in `error` when it cannot. The file
// replaces `path` only when it is whole: after a failure `path` is as it was
// and nothing is left beside it.
bool ExportPdf(const Document& doc, const QString& path, QString* error = nullptr);
// The same for pages `first` to `last` (from 1), the range `copies` times
// over, one copy after the other.
bool ExportPdf(const Document& doc, int first, int last, int copies, const QString& path, QString* error = nullptr);

}  // namespace preview
