// The print system (CUPS) as the program meets it: its printers, and a
// document handed over as one job. Every question to it has a time limit and
// is asked off the window thread: the windows repaint while the window thread
// waits for the answer, with the hourglass shown and the user's input held
// back, and an answer that comes too late is dropped.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace preview {

// One option of a job, as the print system names it ("media", "sides").
struct JobOption {
    QByteArray name, value;
    bool operator==(const JobOption&) const = default;
};

// How long the program waits for the print system.
struct PrintSystemLimits {
    // The printer list and the default printer, asked together.
    std::chrono::milliseconds listing{10000};
    // A print's questions before its document (the printer's page sizes and
    // options, the connection, the job's creation) together, from the start
    // of the print.
    std::chrono::milliseconds beforeDocument{20000};
    // The longest the print system may stay silent once the document goes:
    // the document may take as long as it takes while the system takes it.
    std::chrono::milliseconds silence{10000};
    // How long a job given up is tried to be cancelled while the system does
    // not answer; the print system drops it itself later.
    std::chrono::milliseconds cancelling{std::chrono::minutes(15)};
};

// The limits in force; setting others returns the ones they replace.
PrintSystemLimits CurrentPrintSystemLimits();
PrintSystemLimits SetPrintSystemLimits(PrintSystemLimits limits);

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
// at the first question, not before. True only when the system has accepted
// the job: it has a job number and took the whole document, and answered
// every step in time. False, with the reason in `error`, when the queue
// refused it (not accepting jobs, no such queue), the system could not be
// reached, did not answer within the limits (the job's creation by
// `beforeDocument`, each step of the document within the silence limit) or
// its library cannot be loaded: a wait that a limit ended is a failure,
// whatever the library said after it. A job made for a print that failed or
// was given up gets no more of its document and is cancelled, at once where
// the system answers, else as soon as it answers again within the
// cancelling limit; so is a job whose creation the system answers only
// after the print was given up.
bool SubmitPrintJob(const QString& printer, const QByteArray& pdf, const QString& title,
                    const std::vector<JobOption>& options, QDeadlineTimer beforeDocument, QString* error = nullptr);

// The points of a print job's own thread at which a step set for them runs.
enum class JobStep {
    Creating,   // just before the print system is asked to create the job
    Sending,    // just before each piece of the document goes
};
// Runs `step` on a print job's own thread at each of those points (none:
// nothing); returns the one it replaces.
std::function<void(JobStep)> SetAtJobStep(std::function<void(JobStep)> step);

// The print system never asks the calling thread, a question's own, for a
// password: no one could answer there, and the question fails as one the
// system refused.
void RefusePasswordQuestions();
// Runs `step` on the calling thread with the print system out of its reach:
// every question to it fails at once.
void WithoutPrintSystem(const std::function<void()>& step);

// ---- questions off the window thread ---------------------------------------

// What a question's own thread and the window thread waiting for it share.
// The window thread either takes the answer or abandons the question, never
// both: the question's thread learns which when it delivers the answer, and
// undoes what no one takes.
class PendingQuestion {
public:
    explicit PendingQuestion(QDeadlineTimer deadline) : deadline_(deadline) {}
    virtual ~PendingQuestion() = default;
    PendingQuestion(const PendingQuestion&) = delete;
    PendingQuestion& operator=(const PendingQuestion&) = delete;

    // On the question's thread: the print system has answered a part; the
    // window thread waits up to `more` from now for the rest. False when it
    // waits no longer: the question is abandoned.
    bool Progress(std::chrono::milliseconds more);
    // True once the window thread waits no longer: the question's thread
    // asks nothing more.
    bool Abandoned() const;

    // On the window thread: lets window events through, user input held back
    // and the hourglass shown, until the answer has come (true) or the
    // deadline has passed (false: the question is abandoned).
    bool Await();

protected:
    // On the question's thread, with the mutex held: whether the window
    // thread still waits; if so, the answer is there once the lock is given
    // back (Answered).
    bool TakenLocked() const { return !abandoned_; }
    void AnsweredLocked() { done_ = true; }
    void Answered() { answered_.notify_all(); }
    mutable std::mutex mutex_;

private:
    std::condition_variable answered_;
    QDeadlineTimer deadline_;
    bool done_ = false;
    bool abandoned_ = false;
};

// Runs `question` on a thread of its own and waits for its answer on the
// window thread until `deadline` (which the question may push on with
// Progress). None when it did not answer in time, threw or no thread could
// be started. An answer that comes when the window thread waits no longer is
// handed to `unwanted` on the question's thread (to undo what it did), then
// dropped. The thread is never waited for: the program ends normally while
// it still waits for the print system.
template <typename Answer>
std::optional<Answer> AskOffWindowThread(std::function<Answer(PendingQuestion&)> question, QDeadlineTimer deadline,
                                         std::function<void(Answer&)> unwanted = {})
{
    struct Shared : PendingQuestion {
        using PendingQuestion::PendingQuestion;
        // True when the window thread takes `a`.
        bool Give(std::optional<Answer>& a)
        {
            {
                std::lock_guard lock(mutex_);
                if (!TakenLocked()) return false;
                answer = std::move(a);
                AnsweredLocked();
            }
            Answered();
            return true;
        }
        std::optional<Answer> Take()
        {
            std::lock_guard lock(mutex_);
            return std::move(answer);
        }
        std::optional<Answer> answer;
    };
    auto shared = std::make_shared<Shared>(deadline);
    try {
        std::thread([shared, question = std::move(question), unwanted = std::move(unwanted)] {
            std::optional<Answer> answer;
            try {
                answer = question(*shared);
            } catch (...) {
            }
            if (!shared->Give(answer) && answer && unwanted) {
                try {
                    unwanted(*answer);
                } catch (...) {
                }
            }
        }).detach();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!shared->Await()) return std::nullopt;
    return shared->Take();
}

}  // namespace preview
