#include "platform/preview/PrintSystem.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <optional>

namespace preview {

namespace {

// The functions of libcups a job needs, typed as its header declares them.
// The program does not link the library: most runs print nothing, and the
// library and all it pulls in would be loaded at every start.
struct CupsLibrary {
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// libcups, loaded at the first job and kept for the rest of the run; null,
// with the loader's reason in `why`, when it cannot be loaded. Where the
// print dialog has listed the printers, Qt's print support has loaded it
// already and this finds the same library.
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
        if (!Find(handle, "cupsCreateJob", f.createJob) || !Find(handle, "cupsStartDocument", f.startDocument) ||
            !Find(handle, "cupsWriteRequestData", f.writeRequestData) ||
            !Find(handle, "cupsFinishDocument", f.finishDocument) || !Find(handle, "cupsCancelJob2", f.cancelJob) ||
            !Find(handle, "cupsLastErrorString", f.lastErrorString))
            return failed();
        result.library = f;
        return result;
    }();
    why = loaded.why;
    return loaded.library ? &*loaded.library : nullptr;
}

// The document goes in pieces of this size.
constexpr qsizetype kChunkBytes = 64 * 1024;

}  // namespace

bool SubmitPrintJob(const QString& printer, const QByteArray& pdf, const QString& title,
                    const std::vector<JobOption>& options, QString* error)
{
    QString why;
    const CupsLibrary* cups = Cups(why);
    if (!cups) {
        if (error) *error = why;
        return false;
    }
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    // The library only reads the options.
    for (const JobOption& o : options)
        cupsOptions.push_back({const_cast<char*>(o.name.constData()), const_cast<char*>(o.value.constData())});
    // An instance is a set of defaults kept on this side; the job goes to its queue.
    const QByteArray queue = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray name = title.toLocal8Bit();
    auto failed = [cups, error] {
        if (error) *error = QString::fromUtf8(cups->lastErrorString());
        return false;
    };
    const int job = cups->createJob(CUPS_HTTP_DEFAULT, queue.constData(), name.constData(),
                                    static_cast<int>(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data());
    if (job <= 0) return failed();
    // The job's one document, streamed from memory.
    bool sent = cups->startDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, name.constData(), CUPS_FORMAT_PDF, 1) ==
                HTTP_STATUS_CONTINUE;
    for (qsizetype at = 0; sent && at < pdf.size(); at += kChunkBytes)
        sent = cups->writeRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + at,
                                      static_cast<size_t>(std::min(kChunkBytes, pdf.size() - at))) == HTTP_STATUS_CONTINUE;
    // The scheduler's answer to the whole document: a success status.
    if (sent && cups->finishDocument(CUPS_HTTP_DEFAULT, queue.constData()) < IPP_STATUS_REDIRECTION_OTHER_SITE)
        return true;
    // A job that did not get its whole document is not left waiting for it;
    // the reason is the one of the failed step, not of the cancelling.
    failed();
    cups->cancelJob(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
    return false;
}

}  // namespace preview
