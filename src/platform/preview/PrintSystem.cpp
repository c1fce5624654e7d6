#include "platform/preview/PrintSystem.h"

#include "platform/Ui.h"

#include <QCoreApplication>

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>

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
            !Find(handle, "httpSetTimeout", f.setTimeout) || !Find(handle, "httpClose", f.close) ||
            !Find(handle, "cupsGetDests2", f.getDests) || !Find(handle, "cupsFreeDests", f.freeDests) ||
            !Find(handle, "cupsGetOption", f.getOption) || !Find(handle, "cupsUser", f.user) ||
            !Find(handle, "httpAssembleURI", f.assembleUri) || !Find(handle, "ippNewRequest", f.newRequest) ||
            !Find(handle, "ippAddString", f.addString) || !Find(handle, "ippAddInteger", f.addInteger) ||
            !Find(handle, "cupsEncodeOptions2", f.encodeOptions) || !Find(handle, "cupsDoRequest", f.doRequest) ||
            !Find(handle, "ippFindAttribute", f.findAttribute) || !Find(handle, "ippGetInteger", f.getInteger) ||
            !Find(handle, "ippGetStatusCode", f.statusCode) || !Find(handle, "ippDelete", f.deleteIpp) ||
            !Find(handle, "cupsStartDocument", f.startDocument) ||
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

std::mutex& LimitsMutex()
{
    static std::mutex mutex;
    return mutex;
}

PrintSystemLimits& Limits()
{
    static PrintSystemLimits limits;
    return limits;
}

std::function<void(JobStep)>& StepHook()
{
    static std::function<void(JobStep)> step;
    return step;
}

void AtJobStep(JobStep at)
{
    const std::function<void(JobStep)> step = [] {
        std::lock_guard lock(LimitsMutex());
        return StepHook();
    }();
    if (step) step(at);
}

// What the window thread waits beyond a limit the question's thread keeps
// itself: that thread gives up first and says why.
constexpr milliseconds kMargin{1000};
// How often a wait for the print system looks whether it should go on.
constexpr double kPollSeconds = 0.2;
// The pause between two tries to cancel a job given up.
constexpr milliseconds kCancelPause{1000};
// The document goes in pieces of this size.
constexpr qsizetype kChunkBytes = 64 * 1024;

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

// A connection of the program's own to the print system, on which every
// wait ends at the time set (LimitUntil), or as soon as the window thread no
// longer waits for the question it follows (none: it waits on regardless).
class Connection {
public:
    Connection(const CupsLibrary& cups, const Server& server, QDeadlineTimer until, const PendingQuestion* question)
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
    void LimitUntil(QDeadlineTimer until)
    {
        std::lock_guard lock(mutex_);
        until_ = until;
    }
    void Follow(const PendingQuestion* question)
    {
        std::lock_guard lock(mutex_);
        question_ = question;
    }
    // True once a wait has been given up: the step that waited failed for it.
    bool GaveUp() const
    {
        std::lock_guard lock(mutex_);
        return gaveUp_;
    }

private:
    static int KeepWaiting(http_t*, void* data)
    {
        auto* self = static_cast<Connection*>(data);
        std::lock_guard lock(self->mutex_);
        if (self->until_.hasExpired() || (self->question_ && self->question_->Abandoned())) self->gaveUp_ = true;
        return self->gaveUp_ ? 0 : 1;
    }

    const CupsLibrary& cups_;
    mutable std::mutex mutex_;
    QDeadlineTimer until_;
    const PendingQuestion* question_;
    bool gaveUp_ = false;
    http_t* http_ = nullptr;
};

QString NoAnswer() { return QStringLiteral("the print system did not answer in time"); }

// An answer of the print system, freed at its end.
class IppAnswer {
public:
    IppAnswer(const CupsLibrary& cups, ipp_t* ipp) : cups_(cups), ipp_(ipp) {}
    ~IppAnswer()
    {
        if (ipp_) cups_.deleteIpp(ipp_);
    }
    IppAnswer(const IppAnswer&) = delete;
    IppAnswer& operator=(const IppAnswer&) = delete;

    bool Came() const { return ipp_ != nullptr; }
    // A success status, not a refusal.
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

// Cancels the job `job` given up on `queue`, on a thread of its own: at once
// where the system answers, else tried again until it answers or the
// cancelling limit has passed. Any answer settles it: a job that has ended
// meanwhile needs no cancelling.
void CancelGivenUpJob(const CupsLibrary& cups, const Server& server, const QByteArray& queue, int job)
{
    const PrintSystemLimits limits = CurrentPrintSystemLimits();
    try {
        std::thread([&cups, server, queue, job, limits] {
            cups.setPasswordCallback(NoPassword, nullptr);
            const QDeadlineTimer trying(limits.cancelling);
            for (;;) {
                Connection connection(cups, server, QDeadlineTimer(limits.silence), nullptr);
                if (connection.Http()) {
                    if (ipp_t* request = QueueRequest(cups, IPP_OP_CANCEL_JOB, queue)) {
                        cups.addInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
                        const IppAnswer answer(cups, cups.doRequest(connection.Http(), request, "/jobs/"));
                        if (!connection.GaveUp() && answer.Settled()) return;
                    }
                }
                if (trying.hasExpired()) return;
                std::this_thread::sleep_for(kCancelPause);
            }
        }).detach();
    } catch (const std::exception&) {
        // Left to the print system's own time-out.
    }
}

struct Submission {
    bool ok = false;
    QString error;
    // The job accepted, cancelled when the answer comes too late for the
    // window thread to take it.
    std::function<void()> cancel;
};

Submission Submit(const QByteArray& queue, const QByteArray& pdf, const QByteArray& title,
                  const std::vector<JobOption>& options, QDeadlineTimer beforeDocument, const PrintSystemLimits& limits,
                  PendingQuestion& question)
{
    QString why;
    const CupsLibrary* cups = Cups(why);
    if (!cups) return {false, why, {}};
    cups->setPasswordCallback(NoPassword, nullptr);
    const Server server = ServerInForce(*cups);
    Connection connection(*cups, server, beforeDocument, &question);
    if (!connection.Http())
        return {false, QStringLiteral("cannot reach the print system at %1").arg(QString::fromLocal8Bit(server.host)),
                {}};
    // No job is made that no one waits for.
    if (connection.GaveUp() || question.Abandoned()) return {false, NoAnswer(), {}};
    auto failed = [cups, &connection] {
        return Submission{false, connection.GaveUp() ? NoAnswer() : QString::fromUtf8(cups->lastErrorString()), {}};
    };
    ipp_t* request = QueueRequest(*cups, IPP_OP_CREATE_JOB, queue);
    if (!request) return failed();
    cups->addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    // The library only reads the options.
    for (const JobOption& o : options)
        cupsOptions.push_back({const_cast<char*>(o.name.constData()), const_cast<char*>(o.value.constData())});
    for (const ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB})
        cups->encodeOptions(request, static_cast<int>(cupsOptions.size()), cupsOptions.data(), group);
    AtJobStep(JobStep::Creating);
    // Once asked, the system may make the job whenever it answers: its
    // answer is awaited even after the print was given up, for as long as a
    // job given up is cancelled, so that a job made then is cancelled at
    // once, with no document.
    connection.Follow(nullptr);
    connection.LimitUntil(QDeadlineTimer(limits.cancelling));
    const QByteArray resource = QueueResource(queue);
    int job = 0;
    bool created = false;
    {
        const IppAnswer answer(*cups, cups->doRequest(connection.Http(), request, resource.constData()));
        job = answer.Integer("job-id");
        created = answer.Succeeded() && job > 0;
    }
    if (job <= 0) return failed();
    // A job that does not get its whole document is not left waiting for
    // it; the reason is the one of the failed step, not of the cancelling.
    auto givenUp = [&] {
        const Submission failure = created ? failed() : Submission{false, NoAnswer(), {}};
        CancelGivenUpJob(*cups, server, queue, job);
        return failure;
    };
    // From here on a silence is limited, not the document's length: each
    // step may wait that long for the system, and the window thread waits
    // as long for the next step; a step the window thread no longer waits
    // for is not taken.
    connection.Follow(&question);
    auto nextStep = [&] {
        connection.LimitUntil(QDeadlineTimer(limits.silence));
        return question.Progress(limits.silence + kMargin);
    };
    if (!created || connection.GaveUp() || !nextStep()) return givenUp();
    // The job's one document, streamed from memory.
    if (cups->startDocument(connection.Http(), queue.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE ||
        connection.GaveUp())
        return givenUp();
    for (qsizetype at = 0; at < pdf.size(); at += kChunkBytes) {
        if (!nextStep()) return givenUp();
        AtJobStep(JobStep::Sending);
        const auto bytes = static_cast<size_t>(std::min(kChunkBytes, pdf.size() - at));
        if (cups->writeRequestData(connection.Http(), pdf.constData() + at, bytes) != HTTP_STATUS_CONTINUE ||
            connection.GaveUp())
            return givenUp();
    }
    // The scheduler's answer to the whole document, read from the answer
    // itself: the library's last status may still be the job's creation's.
    if (!nextStep()) return givenUp();
    const IppAnswer finished(*cups, cups->getResponse(connection.Http(), resource.constData()));
    if (connection.GaveUp() || !finished.Succeeded()) return givenUp();
    return {true, QString(), [cups, server, queue, job] { CancelGivenUpJob(*cups, server, queue, job); }};
}

}  // namespace

PrintSystemLimits CurrentPrintSystemLimits()
{
    std::lock_guard lock(LimitsMutex());
    return Limits();
}

PrintSystemLimits SetPrintSystemLimits(PrintSystemLimits limits)
{
    std::lock_guard lock(LimitsMutex());
    return std::exchange(Limits(), limits);
}

std::function<void(JobStep)> SetAtJobStep(std::function<void(JobStep)> step)
{
    std::lock_guard lock(LimitsMutex());
    return std::exchange(StepHook(), std::move(step));
}

// ---- questions off the window thread ---------------------------------------

bool PendingQuestion::Progress(milliseconds more)
{
    std::lock_guard lock(mutex_);
    if (abandoned_) return false;
    if (deadline_.remainingTimeAsDuration() < more) deadline_ = QDeadlineTimer(more);
    return true;
}

bool PendingQuestion::Abandoned() const
{
    std::lock_guard lock(mutex_);
    return abandoned_;
}

bool PendingQuestion::Await()
{
    // How often window events pass while the answer is awaited.
    constexpr milliseconds kEventsEvery{20};
    ui::Current().SetBusy(true);
    bool answered = false;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            const auto wait = std::min<std::chrono::nanoseconds>(kEventsEvery, deadline_.remainingTimeAsDuration());
            answered_.wait_for(lock, wait, [this] { return done_; });
            if (done_) {
                answered = true;
                break;
            }
            if (deadline_.hasExpired()) {
                abandoned_ = true;
                break;
            }
        }
        // The windows repaint; what the user does waits for the answer.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ui::Current().SetBusy(false);
    return answered;
}

// ---- the print system --------------------------------------------------------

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
        deadline + kMargin.count());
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
        beforeDocument + kMargin.count(),
        // Accepted just as the window thread gave the print up: it is no print.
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
