// The print system (CUPS) as a print job meets it: a file handed over as one
// job, and the system's answer.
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

// Hands `file` to the print system as one job named `title` on the printer
// `printer` (a queue, or "queue/instance": that queue). True only when the
// system has accepted the job: it has a job number. False, with the system's
// reason in `error`, when the queue refused it (not accepting jobs, no such
// queue) or the system could not be reached.
bool SubmitPrintJob(const QString& printer, const QString& file, const QString& title,
                    const std::vector<JobOption>& options, QString* error = nullptr);

}  // namespace preview
