// The print system (CUPS) as the program meets it: its printers, and a
// document handed over as one job. Every question to it has a time limit and
// is asked off the window thread (OffWindowThread.h): the windows repaint
// while the window thread waits for the answer, and an answer that comes too
// late is dropped, what it did undone.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

namespace preview {

// One option of a job, as the print system names it ("media", "sides").
struct JobOption {
    QByteArray name, value;
    bool operator==(const JobOption&) const = default;
};

// How long the program waits for the print system.
struct PrintSystemLimits {
    bool operator==(const PrintSystemLimits&) const = default;
    // The printer list and the default printer, asked together.
    std::chrono::milliseconds listing{10000};
    // A print's questions before its document (the printer's page sizes and
    // options, the connection, the job's creation) together, from the start
    // of the print.
    std::chrono::milliseconds beforeDocument{20000};
    // The longest the print system may take nothing of the document and
    // give no answer, from the job's creation until it is released: the
    // document may take as long as it takes while the system takes it.
    std::chrono::milliseconds silence{10000};
    // How long a job given up is tried to be cancelled while the system does
    // not answer; it stays held meanwhile, and after.
    std::chrono::milliseconds cancelling{std::chrono::minutes(15)};
};

// The limits in force (PrintSystemHooks.h sets others).
PrintSystemLimits CurrentPrintSystemLimits();

// What the window thread waits beyond a limit that a question's own thread
// keeps itself: that thread gives up first and says why.
constexpr std::chrono::milliseconds kWindowThreadMargin{1000};

// The print system's printers as the print dialog lists them: each queue or
// "queue/instance", in the order the system lists them, and the default one.
struct PrinterList {
    QStringList names;
    QString defaultName;
};

// Asks the print system for its printers on a connection of the program's
// own, within the listing limit. Empty when the system did not answer in
// time, cannot be reached or its library cannot be loaded.
PrinterList ListPrinters();

// Hands the PDF document `pdf` to the print system as one job named `title`
// on the printer `printer` (a queue, or "queue/instance": that queue), on a
// connection of the program's own. The document goes as a stream of the
// bytes given; no file is made for it. The print system's library is loaded
// at the first question, not before.
//
// The job is created held, gets its document, and is released to print only
// once the system has answered the whole document with success and the
// window thread still waits: true then, when the system has answered the
// release too. False, with the reason in `error`, when the queue refused the
// job or its document (not accepting jobs, no such queue, a document too
// large), the system could not be reached, did not answer in time (the job's
// creation by `beforeDocument`; from then on whenever it takes nothing of
// the document and gives no answer for the silence limit), or its library
// cannot be loaded: a wait that a limit ended is a failure, whatever the
// library said after it. A job made for a print that failed or was given up
// gets no more of its document, is never released and is cancelled: at once
// where the system answers, else as soon as it answers again within the
// cancelling limit; so is a job whose creation the system answers only after
// the print was given up.
bool SubmitPrintJob(const QString& printer, const QByteArray& pdf, const QString& title,
                    const std::vector<JobOption>& options, QDeadlineTimer beforeDocument, QString* error = nullptr);

// The print system never asks the calling thread, a question's own, for a
// password: no one could answer there, and the question fails as one the
// system refused.
void RefusePasswordQuestions();
// Runs `step` on the calling thread with the print system out of its reach:
// every question to it fails at once.
void WithoutPrintSystem(const std::function<void()>& step);

}  // namespace preview
