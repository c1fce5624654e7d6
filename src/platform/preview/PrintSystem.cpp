#include "platform/preview/PrintSystem.h"

#include <QFile>

#include <cups/cups.h>

namespace preview {

bool SubmitPrintJob(const QString& printer, const QString& file, const QString& title,
                    const std::vector<JobOption>& options, QString* error)
{
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    // The library only reads the options.
    for (const JobOption& o : options)
        cupsOptions.push_back({const_cast<char*>(o.name.constData()), const_cast<char*>(o.value.constData())});
    // An instance is a set of defaults kept on this side; the job goes to its queue.
    const QByteArray queue = printer.section(u'/', 0, 0).toLocal8Bit();
    // The job number, or 0 when the scheduler refused the job or any part of
    // handing it over failed (the job is then cancelled).
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(file).constData(),
                                   title.toLocal8Bit().constData(), static_cast<int>(cupsOptions.size()),
                                   cupsOptions.empty() ? nullptr : cupsOptions.data());
    if (job > 0) return true;
    if (error) *error = QString::fromUtf8(cupsLastErrorString());
    return false;
}

}  // namespace preview
