// The print system (CUPS) as a print job meets it: a document handed over as
// one job, and the system's answer.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace preview {

// One option of a job, as the print system names it ("media", "sides").
struct JobOption {
    QByteArray name, value;
    bool operator==(const JobOption&) const = default;
};

// Hands the PDF document `pdf` to the print system as one job named `title`
// on the printer `printer` (a queue, or "queue/instance": that queue). The
// document goes as a stream of the bytes given; no file is made for it. The
// print system's library is loaded at the first job, not before. True only
// when the system has accepted the job: it has a job number and took the
// whole document. False, with the reason in `error`, when the queue refused
// it (not accepting jobs, no such queue), the system could not be reached or
// its library cannot be loaded; a job made before the failure is cancelled.
bool SubmitPrintJob(const QString& printer, const QByteArray& pdf, const QString& title,
                    const std::vector<JobOption>& options, QString* error = nullptr);

}  // namespace preview
