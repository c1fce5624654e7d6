#include "platform/preview/PrintSystem.h"

#include "platform/preview/OffWindowThread.h"
#include "platform/preview/PrintSystemHooks.h"
#include "platform/preview/TestStep.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace preview {

namespace {

using std::chrono::milliseconds;

// The functions of libcups the program uses, typed as its header declares
// them. The program does not link the library: most runs print nothing, and
// the library and all it pulls in would be loaded at every start.
struct CupsLibrary {
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) port = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::cupsSetServer) setServer = nullptr;
    decltype(&::cupsSetPasswordCB2) setPasswordCallback = nullptr;
    decltype(&::httpConnect2) connect = nullptr;
    decltype(&::httpSetTimeout) setTimeout = nullptr;
    decltype(&::httpGetFd) fd = nullptr;
    decltype(&::httpGetPending) pending = nullptr;
    decltype(&::httpFlushWrite) flushWrite = nullptr;
    decltype(&::httpClose) close = nullptr;
    decltype(&::cupsGetDests2) getDests = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsGetOption) getOption = nullptr;
    decltype(&::cupsUser) user = nullptr;
    decltype(&::httpAssembleURI) assembleUri = nullptr;
    decltype(&::ippNewRequest) newRequest = nullptr;
    decltype(&::ippAddString) addString = nullptr;
    decltype(&::ippAddInteger) addInteger = nullptr;
    decltype(&::cupsEncodeOptions2) encodeOptions = nullptr;
    decltype(&::cupsDoRequest) doRequest = nullptr;
    decltype(&::ippFindAttribute) findAttribute = nullptr;
    decltype(&::ippGetInteger) getInteger = nullptr;
    decltype(&::ippGetStatusCode) statusCode = nullptr;
    decltype(&::ippDelete) deleteIpp = nullptr;
    decltype(&::ippLength) length = nullptr;
    decltype(&::cupsSendRequest) sendRequest = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsGetResponse) getResponse = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// libcups, loaded at the first question and kept for the rest of the run;
// null, with the loader's reason in `why`, when it cannot be loaded. Where
// Qt's print support has been asked, it has loaded it already and this finds
// the same library.
const CupsLibrary* Cups(QString& why)
{
    struct Loaded {
        std::optional<CupsLibrary> library;
        QString why;
    };
    static const Loaded loaded = [] {
        Loaded result;
        auto failed = [&result] {
            const char* reason = ::dlerror();
            result.why = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("cannot load libcups");
            return result;
        };
        void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return failed();
        CupsLibrary f;
        if (!Find(handle, "cupsServer", f.server) || !Find(handle, "ippPort", f.port) ||
            !Find(handle, "cupsEncryption", f.encryption) || !Find(handle, "cupsSetServer", f.setServer) ||
            !Find(handle, "cupsSetPasswordCB2", f.setPasswordCallback) || !Find(handle, "httpConnect2", f.connect) ||
            !Find(handle, "httpSetTimeout", f.setTimeout) || !Find(handle, "httpGetFd", f.fd) ||
            !Find(handle, "httpGetPending", f.pending) || !Find(handle, "httpFlushWrite", f.flushWrite) ||
            !Find(handle, "httpClose", f.close) ||
            !Find(handle, "cupsGetDests2", f.getDests) || !Find(handle, "cupsFreeDests", f.freeDests) ||
            !Find(handle, "cupsGetOption", f.getOption) || !Find(handle, "cupsUser", f.user) ||
            !Find(handle, "httpAssembleURI", f.assembleUri) || !Find(handle, "ippNewRequest", f.newRequest) ||
            !Find(handle, "ippAddString", f.addString) || !Find(handle, "ippAddInteger", f.addInteger) ||
            !Find(handle, "cupsEncodeOptions2", f.encodeOptions) || !Find(handle, "cupsDoRequest", f.doRequest) ||
            !Find(handle, "ippFindAttribute", f.findAttribute) || !Find(handle, "ippGetInteger", f.getInteger) ||
            !Find(handle, "ippGetStatusCode", f.statusCode) || !Find(handle, "ippDelete", f.deleteIpp) ||
            !Find(handle, "ippLength", f.length) ||
            !Find(handle, "cupsSendRequest", f.sendRequest) || !Find(handle, "cupsStartDocument", f.startDocument) ||
            !Find(handle, "cupsWriteRequestData", f.writeRequestData) ||
            !Find(handle, "cupsGetResponse", f.getResponse) ||
            !Find(handle, "cupsLastErrorString", f.lastErrorString))
            return failed();
        result.library = f;
        return result;
    }();
    why = loaded.why;
    return loaded.library ? &*loaded.library : nullptr;
}

// The limits in force, and the mutex that guards them.
struct LimitsInForce {
    std::mutex mutex;
    PrintSystemLimits limits;
};
LimitsInForce& Limits()
{
    static LimitsInForce inForce;
    return inForce;
}

// The step a test set for the points of a print job.
TestStep<JobStep>& AtJobSteps()
{
    static TestStep<JobStep> step;
    return step;
}

void AtJobStep(JobStep at) { AtJobSteps().Run(at); }

// The step a test set for a wait a limit ended on a question's own thread.
TestStep<QDeadlineTimer>& AtLimitRanOut()
{
    static TestStep<QDeadlineTimer> step;
    return step;
}

void LimitRanOut(QDeadlineTimer limit) { AtLimitRanOut().Run(limit); }

// How often a wait for the print system looks whether it should go on.
constexpr double kPollSeconds = 0.2;
// How often the wait for the print system to take a request looks.
constexpr milliseconds kTakingPoll{20};
// The pause between two tries to cancel a job given up.
constexpr milliseconds kCancelPause{1000};
// The document goes in pieces of this size: small, because the socket of a
// print system on this machine counts what still waits by whole pieces,
// freeing each only once it has been read whole, and the intake is watched
// by that count.
constexpr qsizetype kChunkBytes = 4 * 1024;

// No one can answer a password question of the print system on a question's
// own thread: the question fails as one the system refused.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// The print system as this thread finds it (CUPS_SERVER, the client
// settings), kept so that a later try reaches the same one.
struct Server {
    QByteArray host;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
};

Server ServerInForce(const CupsLibrary& cups)
{
    return {QByteArray(cups.server()), cups.port(), cups.encryption()};
}

QString NoAnswer() { return QStringLiteral("the print system did not answer in time"); }

// A connection of the program's own to the print system, on which every
// wait ends at the time set (LimitUntil), or as soon as the window thread no
// longer waits for the question it follows (none: it waits on regardless).
// While it watches the print system's intake, a wait ends only once the
// system has taken nothing for the silence limit: each time it has taken
// some of what was written, the limit starts again, and the window thread is
// told to wait as long.
class Connection {
public:
    Connection(const CupsLibrary& cups, const Server& server, QDeadlineTimer until, PendingQuestion* question)
        : cups_(cups), until_(until), question_(question)
    {
        const int ms = static_cast<int>(std::clamp<qint64>(until.remainingTime(), 1, 24 * 3600 * 1000));
        http_ = cups.connect(server.host.constData(), server.port, nullptr, AF_UNSPEC, server.encryption, 1, ms,
                             nullptr);
        if (http_) cups.setTimeout(http_, kPollSeconds, &Connection::KeepWaiting, this);
    }
    ~Connection()
    {
        if (http_) cups_.close(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* Http() const { return http_; }
    void LimitUntil(QDeadlineTimer until) { until_ = until; }
    void Follow(PendingQuestion* question) { question_ = question; }
    // True once a wait has been given up: the step that waited failed for it.
    bool GaveUp() const { return gaveUp_; }

    // From now on the print system's intake is watched, with `silence` as
    // its limit, which starts now.
    void WatchIntake(milliseconds silence)
    {
        silence_ = silence;
        Took();
        LookAtIntake();
    }
    // `bytes` more have been handed to the connection.
    void Wrote(qint64 bytes)
    {
        handed_ += bytes;
        LookAtIntake();
    }
    // Waits until the print system has taken all that was written, within
    // the limit; false when it gave up.
    bool WaitUntilTaken()
    {
        if (cups_.flushWrite(http_) < 0) return false;
        for (;;) {
            const std::optional<qint64> queued = Unsent();
            if (!queued) return false;
            if (*queued == 0) return true;
            if (!KeepWaiting(http_, this)) return false;
            std::this_thread::sleep_for(kTakingPoll);
        }
    }

private:
    static int KeepWaiting(http_t*, void* data)
    {
        auto* self = static_cast<Connection*>(data);
        if (self->silence_) self->LookAtIntake();
        if (!self->gaveUp_ && self->until_.hasExpired()) {
            self->gaveUp_ = true;
            if (self->question_) LimitRanOut(self->until_);
        }
        if (self->question_ && self->question_->Abandoned()) self->gaveUp_ = true;
        return self->gaveUp_ ? 0 : 1;
    }

    // What of the written bytes still waits on this side: in the library's
    // buffer, and in the socket's, not yet taken by the other side (not yet
    // read by the print system on this machine, not yet acknowledged by the
    // machine it runs on). None when the socket cannot say.
    std::optional<qint64> Unsent() const
    {
        int queued = 0;
        if (::ioctl(cups_.fd(http_), SIOCOUTQ, &queued) != 0) return std::nullopt;
        return qint64(queued) + cups_.pending(http_);
    }

    // The print system has taken some of the document when what waits in
    // the socket went down (a write only adds to it), or when what has gone
    // from this side grew (the socket counts its own framing too, never
    // less than the bytes it holds).
    void LookAtIntake()
    {
        const std::optional<qint64> queued = Unsent();
        if (!queued) return;
        const qint64 gone = handed_ - *queued;
        const bool took = (lastQueued_ && *queued < *lastQueued_) || (mostGone_ && gone > *mostGone_);
        lastQueued_ = *queued;
        if (!mostGone_ || gone > *mostGone_) mostGone_ = gone;
        if (took) Took();
    }

    void Took()
    {
        until_ = QDeadlineTimer(*silence_);
        // The window thread waits the margin beyond this very limit.
        if (question_ && !question_->Progress(until_ + kWindowThreadMargin.count())) gaveUp_ = true;
    }

    const CupsLibrary& cups_;
    QDeadlineTimer until_;
    PendingQuestion* question_;
    bool gaveUp_ = false;
    http_t* http_ = nullptr;
    // The intake watch: its limit, the bytes handed over, what waited at the
    // last look, and the most that had gone.
    std::optional<milliseconds> silence_;
    qint64 handed_ = 0;
    std::optional<qint64> lastQueued_, mostGone_;
};

// A request to the print system or its answer, freed at its end unless
// handed to the library (a request cupsDoRequest sends).
class IppMessage {
public:
    IppMessage(const CupsLibrary& cups, ipp_t* ipp) : cups_(cups), ipp_(ipp) {}
    ~IppMessage()
    {
        if (ipp_) cups_.deleteIpp(ipp_);
    }
    IppMessage(const IppMessage&) = delete;
    IppMessage& operator=(const IppMessage&) = delete;

    ipp_t* Get() const { return ipp_; }
    ipp_t* HandOver() { return std::exchange(ipp_, nullptr); }

    // An answer with a success status, not a refusal.
    bool Succeeded() const { return ipp_ && cups_.statusCode(ipp_) < IPP_STATUS_REDIRECTION_OTHER_SITE; }
    // Any answer short of a failure of the system itself (a job that has
    // ended meanwhile cannot be cancelled, and needs no cancelling).
    bool Settled() const { return ipp_ && cups_.statusCode(ipp_) < IPP_STATUS_ERROR_INTERNAL; }
    int Integer(const char* name) const
    {
        ipp_attribute_t* a = ipp_ ? cups_.findAttribute(ipp_, name, IPP_TAG_INTEGER) : nullptr;
        return a ? cups_.getInteger(a, 0) : 0;
    }

private:
    const CupsLibrary& cups_;
    ipp_t* ipp_;
};

// Where the print system takes requests about the queue `queue`.
QByteArray QueueResource(const QByteArray& queue) { return "/printers/" + queue; }

// A request about the queue `queue`, from this user, as the print system's
// own tools make it; null when the library cannot make one.
ipp_t* QueueRequest(const CupsLibrary& cups, ipp_op_t operation, const QByteArray& queue)
{
    char uri[HTTP_MAX_URI];
    if (cups.assembleUri(HTTP_URI_CODING_ALL, uri, static_cast<int>(sizeof uri), "ipp", nullptr, "localhost",
                         cups.port(), QueueResource(queue).constData()) < HTTP_URI_STATUS_OK)
        return nullptr;
    ipp_t* request = cups.newRequest(operation);
    if (!request) return nullptr;
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.user());
    return request;
}

// A request about the job `job` on `queue`; null when the library cannot
// make one.
ipp_t* JobRequest(const CupsLibrary& cups, ipp_op_t operation, const QByteArray& queue, int job)
{
    ipp_t* request = QueueRequest(cups, operation, queue);
    if (request) cups.addInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return request;
}

// Cancels the job `job` given up on `queue`, on a thread of its own: at once
// where the system answers, else tried again until it answers or the
// cancelling limit has passed. Any answer settles it: a job that has ended
// meanwhile needs no cancelling. The job is held until then, and stays held
// where no try reached the system.
void CancelGivenUpJob(const CupsLibrary& cups, const Server& server, const QByteArray& queue, int job)
{
    const PrintSystemLimits limits = CurrentPrintSystemLimits();
    try {
        std::thread([&cups, server, queue, job, limits] {
            cups.setPasswordCallback(NoPassword, nullptr);
            const QDeadlineTimer trying(limits.cancelling);
            for (;;) {
                AtJobStep(JobStep::Cancelling);
                Connection connection(cups, server, QDeadlineTimer(limits.silence), nullptr);
                if (connection.Http()) {
                    if (ipp_t* request = JobRequest(cups, IPP_OP_CANCEL_JOB, queue, job)) {
                        const IppMessage answer(cups, cups.doRequest(connection.Http(), request, "/jobs/"));
                        if (!connection.GaveUp() && answer.Settled()) return;
                    }
                }
                if (trying.hasExpired()) return;
                std::this_thread::sleep_for(kCancelPause);
            }
        }).detach();
    } catch (const std::exception&) {
        // Held, the job prints nothing; the user may remove it.
    }
}

struct Submission {
    bool ok = false;
    QString error;
    // The job printed, cancelled when the answer comes too late for the
    // window thread to take it.
    std::function<void()> cancel;
};

// One print job on the print system, on a connection of the program's own,
// step by step: created held, its document sent, the system's answer to the
// whole document awaited, then released to print. A step that does not end
// well, in time, with the window thread still waiting, leaves the job to be
// given up: it gets nothing more, is never released, and is cancelled.
class PrintJob {
public:
    PrintJob(const CupsLibrary& cups, QByteArray queue, const PrintSystemLimits& limits, PendingQuestion& question)
        : cups_(cups), server_(ServerInForce(cups)), queue_(std::move(queue)), resource_(QueueResource(queue_)),
          limits_(limits), question_(question)
    {
    }

    // A connection, made and used within `beforeDocument`.
    bool Connect(QDeadlineTimer beforeDocument)
    {
        connection_.emplace(cups_, server_, beforeDocument, &question_);
        if (!connection_->Http())
            return RecordFailure(QStringLiteral("cannot reach the print system at %1").arg(QString::fromLocal8Bit(server_.host)));
        // No job is made that no one waits for.
        return connection_->GaveUp() || question_.Abandoned() ? RecordFailure(NoAnswer()) : true;
    }

    // The job, held until it is released, with its name and options.
    bool Create(const QByteArray& title, const std::vector<JobOption>& options)
    {
        IppMessage request(cups_, QueueRequest(cups_, IPP_OP_CREATE_JOB, queue_));
        if (!request.Get()) return RecordFailure();
        cups_.addString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
        cups_.addString(request.Get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "indefinite");
        std::vector<cups_option_t> cupsOptions;
        cupsOptions.reserve(options.size());
        // The library only reads the options.
        for (const JobOption& o : options)
            cupsOptions.push_back({const_cast<char*>(o.name.constData()), const_cast<char*>(o.value.constData())});
        for (const ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB})
            cups_.encodeOptions(request.Get(), static_cast<int>(cupsOptions.size()), cupsOptions.data(), group);
        AtJobStep(JobStep::Creating);
        // Once asked, the system may make the job whenever it answers: its
        // answer is awaited even after the print was given up, for as long
        // as a job given up is cancelled, so that a job made then is
        // cancelled at once, with no document.
        connection_->Follow(nullptr);
        connection_->LimitUntil(QDeadlineTimer(limits_.cancelling));
        bool created = false;
        {
            const IppMessage answer(cups_, cups_.doRequest(connection_->Http(), request.HandOver(), resource_.constData()));
            job_ = answer.Integer("job-id");
            created = answer.Succeeded() && job_ > 0;
        }
        if (!created) return RecordFailure();
        // A job the window thread no longer waits for gets nothing: the
        // reason is that the print system answered too late.
        connection_->Follow(&question_);
        if (question_.Abandoned()) return RecordFailure(NoAnswer());
        // From here on the print system's silence is limited, not the
        // document's length.
        connection_->WatchIntake(limits_.silence);
        return !connection_->GaveUp() || RecordFailure();
    }

    // The job's one document, named `title`, streamed from memory.
    bool Send(const QByteArray& pdf, const QByteArray& title)
    {
        if (cups_.startDocument(connection_->Http(), queue_.constData(), job_, title.constData(), CUPS_FORMAT_PDF, 1) !=
                HTTP_STATUS_CONTINUE ||
            connection_->GaveUp())
            return RecordFailure();
        for (qsizetype at = 0; at < pdf.size(); at += kChunkBytes) {
            if (question_.Abandoned()) return RecordFailure(NoAnswer());
            AtJobStep(JobStep::Sending);
            const auto bytes = static_cast<size_t>(std::min(kChunkBytes, pdf.size() - at));
            if (cups_.writeRequestData(connection_->Http(), pdf.constData() + at, bytes) != HTTP_STATUS_CONTINUE ||
                connection_->GaveUp())
                return RecordFailure();
            connection_->Wrote(static_cast<qint64>(bytes));
        }
        return true;
    }

    // The system's answer to the whole document, read from the answer
    // itself: the library's last status may still be the job's creation's.
    bool Finish()
    {
        AtJobStep(JobStep::Finishing);
        const IppMessage finished(cups_, cups_.getResponse(connection_->Http(), resource_.constData()));
        return (!connection_->GaveUp() && finished.Succeeded()) || RecordFailure();
    }

    // The job released to print. The request is held back by its last byte
    // until the print system has taken all the rest: a release the print
    // was given up before is never whole, and the system never carries it
    // out.
    bool Release()
    {
        AtJobStep(JobStep::Releasing);
        IppMessage request(cups_, JobRequest(cups_, IPP_OP_RELEASE_JOB, queue_, job_));
        if (!request.Get() || question_.Abandoned()) return RecordFailure();
        static const char kLastByte = '\n';
        // The request's length, its last byte included.
        const size_t length = cups_.length(request.Get()) + sizeof kLastByte;
        if (cups_.sendRequest(connection_->Http(), request.Get(), "/jobs/", length) != HTTP_STATUS_CONTINUE ||
            !connection_->WaitUntilTaken() || question_.Abandoned())
            return RecordFailure();
        if (cups_.writeRequestData(connection_->Http(), &kLastByte, sizeof kLastByte) != HTTP_STATUS_CONTINUE)
            return RecordFailure();
        const IppMessage released(cups_, cups_.getResponse(connection_->Http(), "/jobs/"));
        return (!connection_->GaveUp() && released.Succeeded()) || RecordFailure();
    }

    // The job printed; cancelled should the window thread no longer take it.
    Submission Printed() const
    {
        return {true, QString(), [cups = &cups_, server = server_, queue = queue_, job = job_] {
                    CancelGivenUpJob(*cups, server, queue, job);
                }};
    }

    // The print failed: a job made for it is cancelled. The reason is the
    // one of the step that failed, not of the cancelling.
    Submission GiveUp() const
    {
        if (job_ > 0) CancelGivenUpJob(cups_, server_, queue_, job_);
        return {false, why_, {}};
    }

private:
    // Records why the job failed; false, for the step to return.
    bool RecordFailure(const QString& why)
    {
        why_ = why;
        return false;
    }
    // The same with the reason of a step that failed: the wait a limit ended,
    // or what the system said.
    bool RecordFailure()
    {
        return RecordFailure(!connection_ || connection_->GaveUp() || question_.Abandoned()
                        ? NoAnswer()
                        : QString::fromUtf8(cups_.lastErrorString()));
    }

    const CupsLibrary& cups_;
    const Server server_;
    const QByteArray queue_, resource_;
    const PrintSystemLimits limits_;
    PendingQuestion& question_;
    std::optional<Connection> connection_;
    int job_ = 0;
    QString why_;
};

Submission Submit(const QByteArray& queue, const QByteArray& pdf, const QByteArray& title,
                  const std::vector<JobOption>& options, QDeadlineTimer beforeDocument, const PrintSystemLimits& limits,
                  PendingQuestion& question)
{
    QString why;
    const CupsLibrary* cups = Cups(why);
    if (!cups) return {false, why, {}};
    cups->setPasswordCallback(NoPassword, nullptr);
    PrintJob job(*cups, queue, limits, question);
    if (!job.Connect(beforeDocument) || !job.Create(title, options) || !job.Send(pdf, title) || !job.Finish() ||
        !job.Release())
        return job.GiveUp();
    return job.Printed();
}

}  // namespace

PrintSystemLimits CurrentPrintSystemLimits()
{
    std::lock_guard lock(Limits().mutex);
    return Limits().limits;
}

PrintSystemLimits SetPrintSystemLimits(PrintSystemLimits limits)
{
    std::lock_guard lock(Limits().mutex);
    return std::exchange(Limits().limits, limits);
}

std::function<void(JobStep)> SetAtJobStep(std::function<void(JobStep)> step)
{
    return AtJobSteps().Set(std::move(step));
}

std::function<void(QDeadlineTimer)> SetAtLimitRanOut(std::function<void(QDeadlineTimer)> step)
{
    return AtLimitRanOut().Set(std::move(step));
}

PrinterList ListPrinters()
{
    const QDeadlineTimer deadline(CurrentPrintSystemLimits().listing);
    const std::optional<PrinterList> answer = AskOffWindowThread<PrinterList>(
        [deadline](PendingQuestion& question) {
            PrinterList list;
            QString why;
            const CupsLibrary* cups = Cups(why);
            if (!cups) return list;
            cups->setPasswordCallback(NoPassword, nullptr);
            Connection connection(*cups, ServerInForce(*cups), deadline, &question);
            if (!connection.Http()) return list;
            cups_dest_t* dests = nullptr;
            const int count = cups->getDests(connection.Http(), &dests);
            // A listing a limit ended may lack the default or any queue: it
            // lists none.
            for (int i = 0; !connection.GaveUp() && i < count; ++i) {
                const cups_dest_t& d = dests[i];
                // An instance, or a queue of the system: not a name known
                // only from the user's own settings.
                if (!d.instance && !cups->getOption("printer-uri-supported", d.num_options, d.options)) continue;
                QString name = QString::fromLocal8Bit(d.name);
                if (d.instance) name += u'/' + QString::fromLocal8Bit(d.instance);
                list.names << name;
                if (d.is_default) list.defaultName = name;
            }
            cups->freeDests(count, dests);
            return list;
        },
        deadline + kWindowThreadMargin.count());
    return answer.value_or(PrinterList{});
}

bool SubmitPrintJob(const QString& printer, const QByteArray& pdf, const QString& title,
                    const std::vector<JobOption>& options, QDeadlineTimer beforeDocument, QString* error)
{
    // An instance is a set of defaults kept on this side; the job goes to its queue.
    const QByteArray queue = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray name = title.toLocal8Bit();
    const PrintSystemLimits limits = CurrentPrintSystemLimits();
    const std::optional<Submission> outcome = AskOffWindowThread<Submission>(
        [queue, pdf, name, options, beforeDocument, limits](PendingQuestion& question) {
            return Submit(queue, pdf, name, options, beforeDocument, limits, question);
        },
        beforeDocument + kWindowThreadMargin.count(),
        // Released just as the window thread gave the print up: it is no print.
        [](Submission& late) {
            if (late.ok && late.cancel) late.cancel();
        });
    if (!outcome) {
        if (error) *error = NoAnswer();
        return false;
    }
    if (error) *error = outcome->error;
    return outcome->ok;
}

void RefusePasswordQuestions()
{
    QString why;
    if (const CupsLibrary* cups = Cups(why)) cups->setPasswordCallback(NoPassword, nullptr);
}

void WithoutPrintSystem(const std::function<void()>& step)
{
    QString why;
    const CupsLibrary* cups = Cups(why);
    if (!cups) {
        step();
        return;
    }
    // A socket that cannot exist: every question fails at once.
    cups->setServer("/dev/null/no-print-system");
    step();
    // Back to the system in force.
    cups->setServer(nullptr);
}

}  // namespace preview
