/*
 * Runs a CUPS scheduler of the test's own, and two print servers that stand in front of it or in
 * its place. PrintScheduler writes a configuration into a temporary folder and starts cupsd on a
 * Unix socket there. It waits until a connection succeeds, then points CUPS_SERVER and the library
 * at that socket. Queues are added with lpadmin, and jobs and logs are read back for checks.
 * SlowPrintServer relays each connection to the scheduler's socket on a thread of its own,
 * throttling the client's bytes, while SilentPrintServer only listens. SetRightAfter calls a
 * callback after a delay unless it is destroyed first.
 */
#include "common/PrintScheduler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/un.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

namespace {

// The scheduler and its tools live in the system's program folders, which a
// user's PATH may lack.
QString Program(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    // PATH is searched first, and the three system folders only when it finds nothing; an empty
    // result means the tool is absent.
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"}) : found;
}

bool WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    // Opening truncates any earlier file; only a failed open or a write that returns -1 gives
    // false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A printer driver for a printer that takes PDF, as the scheduler's filters
// make it from a job: A4 or letter sheets, letter unless the job asks for
// another, printable to their edges.
const char* const kPdfPrinterDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTPDF.PPD"
*Manufacturer: "Test"
*Product: "(Test PDF Printer)"
*ModelName: "Test PDF Printer"
*ShortNickName: "Test PDF Printer"
*NickName: "Test PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "0 0 612 792"
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
)ppd";

// A connection to the scheduler at `socket`, or none.
http_t* Connect(const QString& socket)
{
    // The socket path is given as the host, which the library treats as a local socket, so port 0
    // goes unused; the connect blocks for at most 1000 ms.
    return httpConnect2(QFile::encodeName(socket).constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000,
                        nullptr);
}

// Run as root, the scheduler runs its filters as the user "lp", who must
// reach its folder: /tmp is open to all, a temporary folder of root's own
// may not be.
QString SchedulerFolderTemplate()
{
    // QTemporaryDir replaces the XXXXXX with a unique part, so each scheduler gets a folder of its
    // own.
    return (::geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath()) + QStringLiteral("/zelkova-cups-XXXXXX");
}

}  // namespace

// Each failed step sets why_ and returns with running_ still false, so the destructor leaves the
// library's server alone and stops only a cupsd that was started.
PrintScheduler::PrintScheduler(Settings settings) : dir_(SchedulerFolderTemplate())
{
    const QString cupsd = Program(QStringLiteral("cupsd"));
    if (cupsd.isEmpty() || Program(QStringLiteral("lpadmin")).isEmpty()) {
        why_ = QStringLiteral("no CUPS scheduler on this machine (cupsd and lpadmin, Debian's cups)");
        return;
    }
    if (!dir_.isValid()) {
        why_ = QStringLiteral("cannot make a folder for the scheduler: %1").arg(dir_.errorString());
        return;
    }
    const QString root = dir_.path();
    socket_ = root + QStringLiteral("/cups.sock");
    // The filters (run as "lp" under root) reach the folder and write their
    // temporary files.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Each folder named in the configuration below must exist before cupsd reads it. spool/tmp
    // gets mode 01777 (sticky, writable by all) so that filters running as another user can make
    // files there.
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out"}) QDir(root).mkpath(sub);
    ::chmod(QFile::encodeName(root + "/spool/tmp").constData(), 01777);
    const bool files =
        WriteText(root + "/conf/cups-files.conf",
                  QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\nPrintcap %1/state/printcap\nFileDevice Yes\n"
                                 "SystemGroup root\n")
                      .arg(root)) &&
        // Only its own socket, no browsing, and every request allowed: the
        // socket's folder is the test's. A job that fails is aborted rather
        // than stopping its queue.
        WriteText(root + "/conf/cupsd.conf",
                  QStringLiteral("Listen %1\nBrowsing No\nWebInterface No\nLogLevel info\nErrorPolicy abort-job\n"
                                 "MaxRequestSize %2\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                                 "</Policy>\n")
                      .arg(socket_)
                      .arg(settings.maxRequestBytes));
    if (!files) {
        why_ = QStringLiteral("cannot write the scheduler's configuration in %1").arg(root);
        return;
    }
    cupsd_ = std::make_unique<QProcess>();
    cupsd_->setProgram(cupsd);
    // -f keeps cupsd in the foreground as this QProcess's child, so its exit shows in state(); -c
    // and -s name the two files written above.
    cupsd_->setArguments({"-f", "-c", root + "/conf/cupsd.conf", "-s", root + "/conf/cups-files.conf"});
    cupsd_->setStandardOutputFile(root + "/log/cupsd.out");
    cupsd_->setStandardErrorFile(root + "/log/cupsd.out");
    // It ends with this process, however this process ends.
    cupsd_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    cupsd_->start();
    if (!cupsd_->waitForStarted(10000)) {
        why_ = QStringLiteral("cannot start %1: %2").arg(cupsd, cupsd_->errorString());
        return;
    }
    // The pid is kept for Stop and Continue, which signal it directly.
    pid_ = cupsd_->processId();
    QElapsedTimer waited;
    waited.start();
    // Tries a connection every 50 ms for up to 15 s; a cupsd that has exited ends the wait at
    // once.
    while (!running_ && waited.elapsed() < 15000) {
        if (cupsd_->state() != QProcess::Running) break;
        if (http_t* http = Connect(socket_)) {
            httpClose(http);
            running_ = true;
        } else {
            QThread::msleep(50);
        }
    }
    if (!running_) {
        why_ = QStringLiteral("the scheduler did not start: %1").arg(Log().right(2000));
        return;
    }
    // The variable reaches programs this process starts; cupsSetServer sets the server the library
    // uses for the calling thread.
    server_.emplace("CUPS_SERVER", QFile::encodeName(socket_));
    cupsSetServer(QFile::encodeName(socket_).constData());
}

PrintScheduler::~PrintScheduler()
{
    // LetGo comes first, so a stopped cupsd is continued and its socket put back before it is
    // asked to end.
    LetGo();
    if (running_) {
        server_.reset();
        // The next use reads the server anew.
        cupsSetServer(nullptr);
    }
    // SIGTERM first; after 10 s without an exit, SIGKILL and a further wait of up to 5 s.
    if (cupsd_ && cupsd_->state() != QProcess::NotRunning) {
        cupsd_->terminate();
        if (!cupsd_->waitForFinished(10000)) {
            cupsd_->kill();
            cupsd_->waitForFinished(5000);
        }
    }
}

// Every tool gets -h with this socket, so it asks only this scheduler. Success needs a finish
// within 30 s, a normal exit and code 0. Otherwise error gets the command line and the tool's
// output, or Qt's error string when the tool printed nothing.
bool PrintScheduler::Run(const QString& program, const QStringList& arguments, QString* error) const
{
    QProcess p;
    p.setProgram(Program(program));
    p.setArguments(QStringList{"-h", socket_} + arguments);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    const bool done = p.waitForFinished(30000);
    const QString said = QString::fromLocal8Bit(p.readAll());
    if (done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    if (error) *error = QStringLiteral("%1 %2: %3").arg(program, arguments.join(u' '), said.isEmpty() ? p.errorString() : said);
    return false;
}

bool PrintScheduler::AddQueue(const QString& name, bool accepting, QString* error)
{
    // The driver file is written once per folder and shared by every later queue.
    const QString ppd = dir_.path() + QStringLiteral("/pdf-printer.ppd");
    if (!QFile::exists(ppd) && !WriteText(ppd, QString::fromLatin1(kPdfPrinterDriver))) {
        if (error) *error = QStringLiteral("cannot write %1").arg(ppd);
        return false;
    }
    // -E enables the queue and makes it accept jobs, so cupsreject runs only when accepting is
    // false, and only after lpadmin succeeded.
    return Run(QStringLiteral("lpadmin"),
               {"-p", name, "-E", "-v", QStringLiteral("file://") + Output(name), "-P", ppd}, error) &&
           (accepting || Run(QStringLiteral("cupsreject"), {name}, error));
}

bool PrintScheduler::SetDefault(const QString& name, QString* error)
{
    return Run(QStringLiteral("lpadmin"), {"-d", name}, error);
}

QString PrintScheduler::Output(const QString& name) const { return dir_.path() + QStringLiteral("/out/") + name; }

std::vector<PrintScheduler::Job> PrintScheduler::Jobs() const
{
    std::vector<Job> jobs;
    // No connection gives an empty list, not an error; CUPS_WHICHJOBS_ALL includes finished jobs.
    http_t* http = Connect(socket_);
    if (!http) return jobs;
    cups_job_t* list = nullptr;
    const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        jobs.push_back({list[i].id, QString::fromUtf8(list[i].dest), QString::fromUtf8(list[i].title), list[i].state});
    cupsFreeJobs(count, list);
    httpClose(http);
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return jobs;
}

bool PrintScheduler::WaitUntilIdle(int ms) const
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool busy = false;
        // States below canceled are pending, held, processing and stopped, so a held or stopped
        // job also counts as busy.
        for (const Job& job : Jobs()) busy = busy || job.state < IPP_JSTATE_CANCELED;
        if (!busy) return true;
        // Checks every 100 ms. A scheduler that cannot be reached yields no jobs, and so counts as
        // idle.
        if (waited.elapsed() > ms) return false;
        QThread::msleep(100);
    }
}

QString PrintScheduler::Log() const
{
    // cupsd's own output comes first, then its error_log; a file not yet made adds nothing.
    QFile out(dir_.path() + QStringLiteral("/log/cupsd.out"));
    QFile log(dir_.path() + QStringLiteral("/log/error_log"));
    QString text;
    if (out.open(QIODevice::ReadOnly)) text += QString::fromLocal8Bit(out.readAll());
    if (log.open(QIODevice::ReadOnly)) text += QString::fromLocal8Bit(log.readAll());
    return text;
}

// The closing bracket keeps job 3 from matching an entry for job 31.
bool PrintScheduler::Released(int job) const
{
    // "I [date] [Job 3] Released by "root"."
    return Log().contains(QStringLiteral("[Job %1] Released by").arg(job));
}

void PrintScheduler::Stop()
{
    // Only a scheduler that came up is stopped; stopped_ tells LetGo that a SIGCONT is owed.
    if (!running_ || pid_ <= 0) return;
    stopped_ = true;
    ::kill(static_cast<pid_t>(pid_), SIGSTOP);
}

void PrintScheduler::LetGo()
{
    // exchange makes the rename back happen once, even though LetGo runs again from the
    // destructor.
    if (socketAside_.exchange(false))
        ::rename(QFile::encodeName(socket_ + QStringLiteral(".aside")).constData(), QFile::encodeName(socket_).constData());
    if (!stopped_.exchange(false)) return;
    Continue();
}

void PrintScheduler::Continue() const
{
    // Changes no flag, so another thread may call it. stopped_ stays true, and a later LetGo sends
    // SIGCONT again, which a running process ignores.
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGCONT);
}

void PrintScheduler::MoveSocketAside()
{
    // Renaming the socket file leaves cupsd's bound socket listening, so open connections keep
    // working while a connect by path finds nothing.
    if (!running_ || socketAside_) return;
    if (::rename(QFile::encodeName(socket_).constData(), QFile::encodeName(socket_ + QStringLiteral(".aside")).constData()) == 0)
        socketAside_ = true;
}

// thread_ is the last member, so the mutex, condition and flags exist before the thread uses them.
// wait_for returns true only when the destructor set ending_, and that skips setRight. Otherwise
// setRight runs with mutex_ held, so the destructor waits for it.
SetRightAfter::SetRightAfter(int ms, std::function<void()> setRight)
    : thread_([this, ms, setRight = std::move(setRight)] {
          std::unique_lock lock(mutex_);
          if (ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ending_; })) return;
          called_ = true;
          setRight();
      })
{
}

// ending_ is set under the lock, so the thread cannot miss it between its check and its wait.
SetRightAfter::~SetRightAfter()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ended_.notify_all();
    thread_.join();
}

SilentPrintServer::SilentPrintServer()
{
    // Port 0 on loopback lets the system pick a free port, which getsockname reads back.
    // Connections complete in the kernel's backlog of 64 and wait there, never accepted or read.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On failure address_ stays empty, so Listening() is false and the destructor changes
        // nothing.
        if (fd >= 0) ::close(fd);
        return;
    }
    fd_ = fd;
    address_ = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    server_.emplace("CUPS_SERVER", address_.toLatin1());
    // The print system's library keeps the server for each thread once
    // asked: this one is told anew.
    threadServerBefore_ = cupsServer();
    cupsSetServer(address_.toLatin1().constData());
}

SilentPrintServer::~SilentPrintServer()
{
    if (!Listening()) return;
    server_.reset();
    cupsSetServer(threadServerBefore_.constData());
    Close();
}

void SilentPrintServer::Close()
{
    // exchange closes the descriptor only once, whichever thread comes first.
    if (const int fd = fd_.exchange(-1); fd >= 0) ::close(fd);
}

namespace {

// At most sizeof sun_path - 1 bytes are copied, so the zeroed address always ends in a zero byte.
sockaddr_un UnixAddress(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    return address;
}

// Writes all of `bytes` to `fd`; false when it cannot.
bool WriteAll(int fd, const char* bytes, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; EINTR
        // retries, and a partial send advances through the rest.
        const ssize_t n = ::send(fd, bytes, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= n;
    }
    return true;
}

}  // namespace

SlowPrintServer::SlowPrintServer(const PrintScheduler& scheduler, qint64 bytesPerSecond, Reached reached)
    : scheduler_(scheduler.Socket()), bytesPerSecond_(bytesPerSecond)
{
    // Every thread polls this eventfd and leaves once the destructor writes to it.
    end_ = ::eventfd(0, EFD_CLOEXEC);
    int fd = -1;
    if (reached == Reached::Locally) {
        socket_ = scheduler.Folder() + QStringLiteral("/slow.sock");
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = UnixAddress(socket_);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            address_ = QFile::encodeName(socket_);
    } else {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            address_ = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port)).toLatin1();
    }
    // Any failure leaves listening_ at -1, so no thread starts and the destructor only closes
    // end_.
    if (fd < 0 || end_ < 0 || address_.isEmpty() || ::listen(fd, 64) != 0) {
        if (fd >= 0) ::close(fd);
        return;
    }
    listening_ = fd;
    // The socket already listens, so a client arriving before the acceptor runs waits in the
    // backlog.
    accepting_ = std::thread([this] { Accept(); });
    server_.emplace("CUPS_SERVER", address_);
    threadServerBefore_ = cupsServer();
    cupsSetServer(address_.constData());
}

SlowPrintServer::~SlowPrintServer()
{
    // The eventfd is never read, so it stays readable for every polling thread.
    if (end_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(end_, &one, sizeof one);
    }
    // The acceptor is joined first, so no pass thread is added to passing_ while those are joined.
    if (accepting_.joinable()) accepting_.join();
    for (std::thread& t : passing_) t.join();
    if (Listening()) {
        server_.reset();
        cupsSetServer(threadServerBefore_.constData());
        ::close(listening_);
        if (!socket_.isEmpty()) ::unlink(QFile::encodeName(socket_).constData());
    }
    if (end_ >= 0) ::close(end_);
}

void SlowPrintServer::Accept()
{
    for (;;) {
        pollfd fds[2] = {{end_, POLLIN, 0}, {listening_, POLLIN, 0}};
        // The end event is checked before accepting, so a pending client is left unaccepted once
        // ending.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents & POLLIN) return;
        const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Each client gets a fresh connection to the scheduler's Unix socket; when that fails, the
        // client is closed and the loop goes on.
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = UnixAddress(scheduler_);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0) ::close(server);
            continue;
        }
        std::lock_guard lock(mutex_);
        // links_ is a std::list, so the Link a pass thread holds stays valid as more are added.
        Link& link = links_.emplace_back();
        link.client = client;
        passing_.emplace_back([this, &link, server] { Pass(link, server); });
    }
}

// A link counts as held back when it has not ended and FIONREAD reports unread client bytes; held_
// is cleared only after the marking.
void SlowPrintServer::LetGo()
{
    std::lock_guard lock(mutex_);
    // Each client's socket stays open while the lock is held.
    for (Link& link : links_) {
        int waiting = 0;
        link.heldBack = !link.ended && ::ioctl(link.client, FIONREAD, &waiting) == 0 && waiting > 0;
    }
    held_ = false;
}

int SlowPrintServer::HeldBack()
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(links_.begin(), links_.end(), [](const Link& l) { return l.heldBack; }));
}

bool SlowPrintServer::WaitUntilHeldBackPassedOn(int ms)
{
    std::unique_lock lock(mutex_);
    // Each pass thread notifies as its link ends; with no held-back link the predicate holds at
    // once.
    return linkEnded_.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return std::all_of(links_.begin(), links_.end(), [](const Link& l) { return !l.heldBack || l.ended; });
    });
}

void SlowPrintServer::Pass(Link& link, int server)
{
    const int client = link.client;
    // The client's bytes go at the pace set, counted from the connection's
    // start; the scheduler's as they come.
    QElapsedTimer since;
    since.start();
    qint64 passed = 0;
    char buffer[4096];
    // Once the client has closed its side, the scheduler is told so, and
    // its answer is still read, until it closes its side too.
    bool clientSending = true;
    for (bool open = true; open;) {
        // The byte budget so far, less what has passed, capped at the buffer: at 1000 bytes/s,
        // after 2.5 s with 2000 passed, 2500 − 2000 = 500.
        const qint64 allowed = std::min<qint64>(bytesPerSecond_ * since.nsecsElapsed() / 1000000000 - passed,
                                                sizeof buffer);
        const bool taking = clientSending && !held_ && allowed > 0;
        // A client not read from is not looked at: one that has closed its
        // side would end each look at once.
        pollfd fds[3] = {{end_, POLLIN, 0}, {server, POLLIN, 0}, {taking ? client : -1, POLLIN, 0}};
        // With a client to read, poll blocks; otherwise it wakes every 10 ms, so a grown budget or
        // a lifted hold is seen.
        if (::poll(fds, 3, taking ? -1 : 10) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) break;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            // A client gone takes no answer; the scheduler's is read all the same.
            open = n > 0 && (WriteAll(client, buffer, n) || !clientSending);
        }
        // Held while it waited: nothing more is taken from now on.
        if (open && taking && !held_ && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            // At most allowed bytes are taken, so the pace holds even when more waits.
            const ssize_t n = ::recv(client, buffer, static_cast<size_t>(allowed), 0);
            if (n > 0) {
                open = WriteAll(server, buffer, n);
                passed += n;
            } else {
                // A zero or failed read means the client is done; shutting the write side lets the
                // scheduler see the request end.
                clientSending = false;
                open = ::shutdown(server, SHUT_WR) == 0;
            }
        }
    }
    ::close(server);
    // The client is closed under the lock because LetGo reads FIONREAD on it while holding that
    // lock.
    std::lock_guard lock(mutex_);
    ::close(client);
    link.ended = true;
    linkEnded_.notify_all();
}

}  // namespace testenv
