// Printing from the preview window on the system's printers, through a print
// scheduler of the test's own: a queue that accepts jobs prints the pages
// asked for; a print to a queue that rejects jobs is a failed print; a print
// system that does not answer makes the dialog and the print answer within
// their time limits, and the program goes on.
#include "PreviewWindowSupport.h"
#include "ReportTestSupport.h"

#include "common/Environment.h"
#include "common/Hooks.h"
#include "common/PrintScheduler.h"
#include "common/Probe.h"
#include "common/ReportProject.h"
#include "platform/Forms.h"
#include "platform/Settings.h"
#include "platform/preview/DocumentBuilder.h"
#include "platform/preview/PreviewWidget.h"
#include "platform/preview/PrintSystemHooks.h"
#include "platform/preview/Printing.h"
#include "report/frmPrintInfoSetUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cups/ipp.h>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using reporttest::PreviewWindow;
using testenv::FilesIn;

namespace {

const QString kPrintError = QStringLiteral("message=exclamation|印刷中にエラーが発生しました。");

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest the program may take to answer once a wait of `limit` began:
// twice the limit and 10 s more, which a busy machine under the sanitizers,
// every core running something else beside the test, keeps. The limit in
// force is checked as a value; the clock shows only that the wait ended
// because a limit ran out, not before it, nor without end.
qint64 BusyBoundMs(milliseconds limit) { return (2 * limit + std::chrono::seconds(10)).count(); }

// A wait of `waitedMs` that began as `limit` began to run ended because it
// ran out.
void ExpectEndedByLimit(qint64 waitedMs, milliseconds limit)
{
    EXPECT_GE(waitedMs, limit.count()) << "ended before its limit of " << limit.count() << " ms ran out";
    EXPECT_LE(waitedMs, BusyBoundMs(limit)) << "a limit of " << limit.count() << " ms";
}

qint64 MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<milliseconds>(to - from).count();
}

// One page as poppler reads it: its size ("595 x 842 pts (A4)") and its text.
struct PrintedPage {
    QString size, text;
    bool operator==(const PrintedPage&) const = default;
};
void PrintTo(const PrintedPage& p, std::ostream* os) { *os << p.size.toStdString() << "\n" << p.text.toStdString(); }

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << arguments.join(u' ').toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::vector<PrintedPage> PagesOf(const QString& pdf)
{
    std::vector<PrintedPage> pages;
    const QString info = Run(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "100000", pdf});
    static const QRegularExpression size(QStringLiteral("(?m)^Page +\\d+ size: +(.*)$"));
    for (auto it = size.globalMatch(info); it.hasNext();) pages.push_back({it.next().captured(1).trimmed(), {}});
    // Pages end with a form feed.
    const QStringList texts = Run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}).split(u'\f');
    for (size_t k = 0; k < pages.size() && k < static_cast<size_t>(texts.size()); ++k) pages[k].text = texts[k];
    return pages;
}

// The names made in some folders (not in their subfolders) while it lasts.
class MadeNames {
public:
    explicit MadeNames(const QStringList& folders) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(fd_, 0);
        for (const QString& f : folders)
            EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(f).constData(), IN_CREATE | IN_MOVED_TO), 0)
                << f.toStdString();
    }
    ~MadeNames() { ::close(fd_); }
    MadeNames(const MadeNames&) = delete;
    MadeNames& operator=(const MadeNames&) = delete;
    QStringList Names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len) names << QFile::decodeName(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return names;
    }

private:
    int fd_;
};

// What the user does in the print dialog before pressing "印刷".
struct Request {
    QString printer;   // empty: the one the dialog chooses
    int from = 0, to = 0;   // 0, 0: all pages
    int copies = 1;
    int startPage = 0;   // 0: the pages keep their numbers
};

// The results report of 10 cases (the cover and 12 numbered pages) in the
// preview window, printed on the system's printers as the user prints it.
struct Preview {
    Preview() : p(reporttest::ProjectOfCases(10), ScreenResultsPreview, true, reporttest::WithoutTables())
    {
        EXPECT_TRUE(p.Open());
    }
    // Presses "印刷", and in the dialog it shows "印刷" again when the
    // printer asked for is listed, else "ｷｬﾝｾﾙ.". `whileShown` runs while the
    // dialog is shown, once it has listed the printers.
    void Print(const Request& r, const std::function<void()>& whileShown = {})
    {
        QElapsedTimer clock;
        SetPrintDialogRunner([this, r, whileShown, &clock](frmPrintInfoSetUp& d) {
            dialogAfterMs = clock.elapsed();
            printers.clear();
            for (int i = 0; i < d.cboPrinter->count(); ++i) printers << d.cboPrinter->itemText(i);
            chosenAtFirst = d.cboPrinter->currentText();
            if (whileShown) whileShown();
            if (!r.printer.isEmpty() && d.cboPrinter->findText(r.printer) < 0) {
                d.cmdCancel->click();
                return;
            }
            if (!r.printer.isEmpty()) d.cboPrinter->setCurrentIndex(d.cboPrinter->findText(r.printer));
            if (r.from || r.to) {
                d.opnSelectPage->setChecked(true);
                d.txtFromPage->setText(QString::number(r.from));
                d.txtToPage->setText(QString::number(r.to));
            }
            d.txtCopy->setText(QString::number(r.copies));
            d.chkStartPage->setChecked(r.startPage != 0);
            d.txtStartPage->setText(QString::number(r.startPage));
            clock.restart();
            d.cmdOK->click();
        });
        testenv::ResetScript();
        dialogAfterMs = -1;
        clock.start();
        p.w()->cmdPrint->click();
        answerAfterMs = clock.elapsed();
        answeredAt = Clock::now();
    }
    QString Footer(int page) const { return p.w()->vsp->CurrentDocument().pages[page - 1].settings.footerText; }

    PreviewWindow p;
    QStringList printers;   // as the dialog listed them
    QString chosenAtFirst;  // the printer the dialog had chosen when shown
    // From "印刷" in the preview until the dialog was shown (-1: it was not),
    // and from the dialog's "印刷" (or from the preview's when the dialog
    // was cancelled) until the program answered.
    qint64 dialogAfterMs = -1, answerAfterMs = -1;
    Clock::time_point answeredAt;   // when the program answered
};

// A wait for the print system that has not ended by then waits without end
// (beyond the busy machine's bound of any limit a test waits for, the
// program's own 20 s included): the print system is set right for it, and
// the checks fail.
constexpr int kSetRightAfterMs = 60000;

// Short time limits, so that a print system that does not answer costs the
// test seconds.
preview::PrintSystemLimits ShortLimits()
{
    preview::PrintSystemLimits limits;
    limits.listing = milliseconds(2000);
    limits.beforeDocument = milliseconds(4000);
    limits.silence = milliseconds(2000);
    limits.cancelling = milliseconds(30000);
    return limits;
}

// How the program goes on once the scheduler has stopped.
struct AfterTheStop {
    // With its socket moved aside: a new connection fails at once.
    bool unreachable = false;
    // Each of the next pieces of the document (more than the connection's
    // buffers take) goes this long after the one before: the program writes
    // steadily into buffers no one reads.
    milliseconds piecesEvery{0};
};

// Stops the scheduler at a step of a print job of the program's own, the
// `nth` time a job comes to it, and notes when, and when the job's creation
// was asked for.
class StopAtStep {
public:
    StopAtStep(testenv::PrintScheduler& scheduler, preview::JobStep step, int nth = 1, AfterTheStop after = {})
        : shared_(std::make_shared<Shared>()),
          hook_(preview::SetAtJobStep, [&scheduler, step, nth, after, shared = shared_](preview::JobStep at) {
              // More than the buffers of a connection to the scheduler take
              // (tens of KB), in pieces of 4 KB.
              constexpr int kPacedPieces = 80;
              {
                  std::lock_guard lock(shared->mutex);
                  if (at == preview::JobStep::Creating && !shared->creatingAt) shared->creatingAt = Clock::now();
              }
              if (at == preview::JobStep::Sending && after.piecesEvery > milliseconds(0) && shared->stopped &&
                  shared->paced < kPacedPieces) {
                  ++shared->paced;
                  std::this_thread::sleep_for(after.piecesEvery);
              }
              if (at != step || ++shared->came != nth) return;
              scheduler.Stop();
              if (after.unreachable) scheduler.MoveSocketAside();
              shared->stopped = true;
              std::lock_guard lock(shared->mutex);
              shared->stoppedAt = Clock::now();
          })
    {
    }
    // When it stopped the scheduler, if it did.
    std::optional<Clock::time_point> StoppedAt() const
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->stoppedAt;
    }
    // When the job's creation was first asked for, if it was.
    std::optional<Clock::time_point> CreatingAt() const
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->creatingAt;
    }
    // The job's steps go on untouched from now.
    void PutBack() { hook_.PutBack(); }

private:
    struct Shared {
        std::atomic<int> came{0};
        std::atomic<bool> stopped{false};
        std::atomic<int> paced{0};
        std::mutex mutex;
        std::optional<Clock::time_point> stoppedAt, creatingAt;
    };
    std::shared_ptr<Shared> shared_;
    testenv::HookFor<std::function<void(preview::JobStep)>> hook_;
};

// A print given up for the silence of a print system stopped at `stop`
// ended because the silence limit ran out: that limit began once the job was
// made, after its creation was asked for, and no later than the program's
// first look after the stop at what the system took; the window thread waits
// the program's margin beyond it.
void ExpectEndedBySilence(const StopAtStep& stop, Clock::time_point answeredAt, milliseconds silence)
{
    ASSERT_TRUE(stop.CreatingAt() && stop.StoppedAt());
    EXPECT_GE(MsBetween(*stop.CreatingAt(), answeredAt), silence.count()) << "ended before the silence limit ran out";
    EXPECT_LE(MsBetween(*stop.StoppedAt(), answeredAt), BusyBoundMs(silence + preview::kWindowThreadMargin));
}

// What the user sees while the window thread waits for the print system,
// looked at once after `afterMs`: whether the hourglass shows, and whether
// `window` repaints what it is asked to.
class WhileWaiting : public QObject {
public:
    WhileWaiting(QWidget* window, int afterMs) : window_(window)
    {
        window->installEventFilter(this);
        QTimer::singleShot(afterMs, this, [this] {
            looked = true;
            hourglass = testenv::Script().busy;
            paintsBefore_ = paints_;
            window_->update();
        });
    }
    ~WhileWaiting() override { window_->removeEventFilter(this); }
    // Painted after it was asked to, while the wait went on.
    bool Repainted() const { return looked && paints_ > paintsBefore_; }

    bool looked = false, hourglass = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints_;
        return false;
    }

private:
    QWidget* window_;
    int paints_ = 0, paintsBefore_ = 0;
};

// A scheduler with a queue that accepts jobs, the default printer, and one
// that rejects them; the temporary folder is one of the test's own.
class SystemPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!scheduler.Running()) GTEST_SKIP() << "no print scheduler can run here: " << scheduler.Why().toStdString();
        QString error;
        ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Accepting"), true, &error)) << error.toStdString();
        ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Refusing"), false, &error)) << error.toStdString();
        ASSERT_TRUE(scheduler.SetDefault(QStringLiteral("Accepting"), &error)) << error.toStdString();
        temporary.emplace("TMPDIR", QFile::encodeName(temp));
    }
    // The scheduler's log, for the message of a failed check.
    std::string Log() const { return scheduler.Log().right(3000).toStdString(); }
    // The one job the scheduler has, made for a print given up, ends
    // cancelled, never released, and nothing comes out of the printer.
    void ExpectTheOneJobGivenUp() const
    {
        ASSERT_TRUE(scheduler.WaitUntilIdle(20000)) << Log();
        const auto jobs = scheduler.Jobs();
        ASSERT_EQ(jobs.size(), 1u) << Log();
        EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED) << Log();
        EXPECT_FALSE(scheduler.Released(jobs[0].id)) << Log();
        EXPECT_FALSE(QFile::exists(scheduler.Output(QStringLiteral("Accepting"))));
    }

    testenv::PrintScheduler scheduler;
    const QString temp = testenv::MakeDir(QStringLiteral("tmp"));
    std::optional<testenv::VariableSet> temporary;   // TMPDIR, the test's own
};

// The print system refuses the job ("not-accepting-jobs"): the user hears
// the beep and reads that the print failed, no job exists, the preview has
// its own document back and nothing of the print is left, in the working
// folder or the temporary one. The copies after a refused one are not tried.
TEST_F(SystemPrinter, ARefusedJobIsAFailedPrint)
{
    Preview preview;
    const QString footer = preview.Footer(4);
    const QStringList workBefore = FilesIn();
    preview.Print({QStringLiteral("Refusing"), 3, 5, 2, 10});
    ASSERT_TRUE(preview.printers.contains(QStringLiteral("Refusing"))) << preview.printers.join(u',').toStdString();
    EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
    EXPECT_EQ(testenv::Script().beeps, 1);
    EXPECT_TRUE(scheduler.Jobs().empty()) << Log();
    EXPECT_EQ(preview.Footer(4), footer);
    EXPECT_EQ(FilesIn(), workBefore);
    EXPECT_TRUE(FilesIn(temp).isEmpty()) << FilesIn(temp).join(u',').toStdString();
    EXPECT_TRUE(preview.p.w()->isEnabled());
}

// An accepting queue prints the pages of the "PDF ファイル" output: the whole
// report as one job, and a renumbered range as one job for each copy.
TEST_F(SystemPrinter, AnAcceptedJobPrintsThePagesAskedFor)
{
    Preview preview;
    const QString exported = testenv::WorkDir() + QStringLiteral("/report.pdf");
    ASSERT_TRUE(preview::ExportPdf(preview.p.w()->vsp->CurrentDocument(), exported));
    const std::vector<PrintedPage> report = PagesOf(exported);
    ASSERT_EQ(report.size(), 13u);

    preview.Print({});
    EXPECT_EQ(preview.printers.value(0), QStringLiteral("Accepting"));
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
    ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
    auto jobs = scheduler.Jobs();
    ASSERT_EQ(jobs.size(), 1u) << Log();
    EXPECT_EQ(jobs[0].queue, QStringLiteral("Accepting"));
    EXPECT_EQ(jobs[0].title, QStringLiteral("ZELKOVA"));
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED) << Log();
    EXPECT_EQ(PagesOf(scheduler.Output(QStringLiteral("Accepting"))), report);

    // Pages 3 to 5 numbered from 10, twice: two jobs of three pages.
    preview.Print({QString(), 3, 5, 2, 10});
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
    ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
    jobs = scheduler.Jobs();
    ASSERT_EQ(jobs.size(), 3u) << Log();
    for (const auto& job : jobs) EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << job.id << Log();
    const std::vector<PrintedPage> range = PagesOf(scheduler.Output(QStringLiteral("Accepting")));
    ASSERT_EQ(range.size(), 3u);
    // The footer "|-   10 -|" as poppler spaces it; the rest of the page is
    // that of the report, word for word (poppler spaces a page by its widest
    // line).
    auto footer = [](const QString& number) { return QRegularExpression(QStringLiteral("\\n *- *%1 *- *\\n").arg(number)); };
    auto words = [&footer](QString text) {
        return text.remove(footer(QStringLiteral("\\d+"))).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(range[k].size, report[3 + k].size);
        EXPECT_TRUE(range[k].text.contains(footer(QString::number(10 + k)))) << range[k].text.toStdString();
        EXPECT_EQ(words(range[k].text), words(report[3 + k].text)) << range[k].text.toStdString();
    }
    EXPECT_EQ(preview.Footer(4), QStringLiteral("|-   3 -|"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("DocFile")));
    EXPECT_TRUE(FilesIn(temp).isEmpty()) << FilesIn(temp).join(u',').toStdString();
}

// A print makes no file of its own: with the temporary folder missing, or
// naming a file, the whole report is printed as one accepted job, and no
// file is made in the temporary folder, the working folder, /tmp or /.
TEST_F(SystemPrinter, APrintNeedsNoTemporaryFolder)
{
    Preview preview;
    const QString exported = testenv::MakeDir(QStringLiteral("export")) + QStringLiteral("/report.pdf");
    ASSERT_TRUE(preview::ExportPdf(preview.p.w()->vsp->CurrentDocument(), exported));
    const std::vector<PrintedPage> report = PagesOf(exported);
    ASSERT_TRUE(testenv::WriteFile(temp + QStringLiteral("/file"), "a file"));
    for (const QString& tmpdir : {temp + QStringLiteral("/missing"), temp + QStringLiteral("/file")}) {
        SCOPED_TRACE(tmpdir.toStdString());
        const testenv::VariableSet setting("TMPDIR", QFile::encodeName(tmpdir));
        const QStringList workBefore = FilesIn();
        const size_t jobsBefore = scheduler.Jobs().size();
        const MadeNames made({QStringLiteral("/"), QStringLiteral("/tmp"), temp, testenv::WorkDir()});
        preview.Print({});
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
        ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
        const auto jobs = scheduler.Jobs();
        ASSERT_EQ(jobs.size(), jobsBefore + 1) << Log();
        EXPECT_EQ(jobs.back().state, IPP_JSTATE_COMPLETED) << Log();
        EXPECT_EQ(PagesOf(scheduler.Output(QStringLiteral("Accepting"))), report);
        EXPECT_EQ(FilesIn(), workBefore);
        EXPECT_EQ(FilesIn(temp), QStringList{QStringLiteral("file")});
        const QStringList printFiles = made.Names().filter(QStringLiteral("ZelkovaPrint"));
        EXPECT_TRUE(printFiles.isEmpty()) << printFiles.join(u',').toStdString();
    }
}

// A print server that takes connections and never answers. The dialog opens
// within the listing limit with "PDF ファイル" alone, the hourglass shown and
// the windows repainting meanwhile; a server that falls silent once the
// dialog has listed its queues makes a print to one of them fail with the
// print error within the limit of the questions before the document; the
// preview keeps its document, and the program goes on: the next print, the
// server answering again, goes through.
TEST_F(SystemPrinter, APrintServerThatNeverAnswersGivesAnswersInTime)
{
    testenv::HookFor<preview::PrintSystemLimits> shortLimits(preview::SetPrintSystemLimits, ShortLimits());
    Preview preview;
    const QString footer = preview.Footer(4);
    {
        testenv::SilentPrintServer silent;
        ASSERT_TRUE(silent.Listening());
        const testenv::SetRightAfter rescue(kSetRightAfterMs, [&silent] { silent.Close(); });
        const WhileWaiting seen(preview.p.w(), 500);
        preview.Print({QStringLiteral("Accepting")});
        EXPECT_FALSE(rescue.Called());
        EXPECT_EQ(preview.printers, QStringList{frmPrintInfoSetUp::PdfDestination()});
        ExpectEndedByLimit(preview.dialogAfterMs, ShortLimits().listing);
        EXPECT_TRUE(seen.looked);
        EXPECT_TRUE(seen.hourglass);
        EXPECT_TRUE(seen.Repainted());
        EXPECT_FALSE(testenv::Script().busy);
    }
    // The user closes the preview while the print waits: it stays until the
    // print has ended.
    std::optional<testenv::SilentPrintServer> silent;
    std::optional<testenv::SetRightAfter> rescue;
    bool closeAsked = false;
    preview.Print({QStringLiteral("Accepting")}, [&] {
        silent.emplace();
        rescue.emplace(kSetRightAfterMs, [&silent] { silent->Close(); });
        QTimer::singleShot(300, preview.p.w(), [&] {
            closeAsked = true;
            preview.p.w()->close();
        });
    });
    ASSERT_TRUE(preview.printers.contains(QStringLiteral("Accepting"))) << preview.printers.join(u',').toStdString();
    EXPECT_TRUE(closeAsked);
    EXPECT_TRUE(preview.p.w()->isVisible());
    EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
    ExpectEndedByLimit(preview.answerAfterMs, ShortLimits().beforeDocument);
    EXPECT_FALSE(rescue->Called());
    rescue.reset();
    EXPECT_EQ(preview.Footer(4), footer);
    EXPECT_TRUE(preview.p.w()->isEnabled());
    EXPECT_FALSE(testenv::Script().busy);
    EXPECT_TRUE(scheduler.Jobs().empty()) << Log();

    silent.reset();
    shortLimits.PutBack();
    preview.Print({QStringLiteral("Accepting")});
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
    ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
    const auto jobs = scheduler.Jobs();
    ASSERT_EQ(jobs.size(), 1u) << Log();
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED) << Log();
}

// Where the scheduler stops during a print.
enum class StopAt {
    AfterTheListing,           // once the dialog has listed its queues
    JobCreation,               // just as the job is created
    OrdinaryDocument,          // as a report of ordinary size goes
    LongDocumentUnreachable,   // in a long document, its socket moved aside
    LongDocumentWrittenOn,     // in a long document the program goes on writing
    DocumentsAnswer,           // the whole document gone, its answer awaited
    Release,                   // just as the job is released
};

// The scheduler stops (a hung or paused one): once the dialog has listed its
// queues; just as the job is created; as the document of a report of
// ordinary size goes (tens of KB: it goes whole into the connection's
// buffers, and the scheduler holds it whole once let go); in a long document
// (megabytes), its socket moved aside so that the first tries to cancel the
// job fail; at the first piece of a long document that the program then
// goes on writing steadily into the connection's buffers while they take
// it, a piece every two thirds of the silence limit, so that it writes for
// several times the limit (the silence counts from what the system took,
// not from the program's writes); once the whole document has gone and its
// answer is awaited; or just as the job is released. Each print fails with the print error because its limit ran out,
// the one before the document counted from the print and the silence from
// the job's creation and the stop, and the preview keeps its document. Let
// go again, the scheduler prints none of the jobs given up: each stays held
// until it is cancelled, one it creates only after the print was given up
// included, and nothing comes out of the printer; the release of a job given
// up as it was released never reaches the scheduler whole, so it carries out
// none. The next print goes through, and nothing of the prints is left in
// the temporary folder or the working folder.
TEST_F(SystemPrinter, AStoppedSchedulerGivesThePrintErrorInTime)
{
    using preview::JobStep;
    struct Case {
        const char* shape;
        StopAt at;
    };
    Preview preview;
    const QStringList workBefore = FilesIn();
    const QString footer = preview.Footer(4);
    const QString printed = scheduler.Output(QStringLiteral("Accepting"));
    const preview::PrintSystemLimits limits = ShortLimits();
    for (const auto& [shape, at] : {Case{"stopped after the listing", StopAt::AfterTheListing},
                                    Case{"stopped as the job is created", StopAt::JobCreation},
                                    Case{"stopped as an ordinary document goes", StopAt::OrdinaryDocument},
                                    Case{"stopped as the document's answer is awaited", StopAt::DocumentsAnswer},
                                    Case{"stopped as the job is released", StopAt::Release},
                                    Case{"stopped in a long document, unreachable", StopAt::LongDocumentUnreachable},
                                    Case{"stopped in a long document written on", StopAt::LongDocumentWrittenOn}}) {
        SCOPED_TRACE(shape);
        // The buffers hold a few pieces: written on, they take the program
        // longer than the busy machine's bound of a longer silence limit.
        preview::PrintSystemLimits caseLimits = limits;
        if (at == StopAt::LongDocumentWrittenOn) caseLimits.silence = milliseconds(6000);
        testenv::HookFor<preview::PrintSystemLimits> shortLimits(preview::SetPrintSystemLimits, caseLimits);
        const size_t jobsBefore = scheduler.Jobs().size();
        QFile::remove(printed);
        const testenv::SetRightAfter rescue(kSetRightAfterMs, [this] { scheduler.Continue(); });
        // In the long document, at its fourth piece: the first ones have
        // gone into the connection's buffers, and the scheduler has begun to
        // read them.
        const JobStep step = at == StopAt::JobCreation        ? JobStep::Creating
                             : at == StopAt::DocumentsAnswer ? JobStep::Finishing
                             : at == StopAt::Release         ? JobStep::Releasing
                                                             : JobStep::Sending;
        const bool longDocument = at == StopAt::LongDocumentUnreachable || at == StopAt::LongDocumentWrittenOn;
        std::optional<StopAtStep> stop;
        if (at == StopAt::LongDocumentUnreachable)
            stop.emplace(scheduler, step, 4, AfterTheStop{.unreachable = true});
        else if (at == StopAt::LongDocumentWrittenOn)
            stop.emplace(scheduler, step, 1, AfterTheStop{.piecesEvery = caseLimits.silence * 2 / 3});
        else if (at != StopAt::AfterTheListing)
            stop.emplace(scheduler, step);
        if (longDocument) reporttest::MakeTheDocumentLong(*preview.p.w()->vsp);
        const preview::Document shown = preview.p.w()->vsp->CurrentDocument();
        // After the listing, pages 3 to 5 numbered from 10: the preview gets
        // its own document back from "DocFile".
        const Request request = at == StopAt::AfterTheListing ? Request{QStringLiteral("Accepting"), 3, 5, 1, 10}
                                                              : Request{QStringLiteral("Accepting")};
        preview.Print(request, [this, at] {
            if (at == StopAt::AfterTheListing) scheduler.Stop();
        });
        if (at == StopAt::AfterTheListing)
            EXPECT_EQ(preview.Footer(4), footer);
        else
            EXPECT_EQ(preview.p.w()->vsp->CurrentDocument(), shown);
        EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
        // Before the document, the limit runs from the print: Qt's question
        // for the printer's description has no limit of its own, and the
        // window thread gives it up; the job's creation is given up by the
        // window thread the program's margin beyond the limit, its own thread
        // waiting on for a job made late. From the job's creation on, the
        // silence runs, after the stop from what the scheduler took last.
        if (at == StopAt::AfterTheListing)
            ExpectEndedByLimit(preview.answerAfterMs, limits.beforeDocument);
        else if (at == StopAt::JobCreation)
            ExpectEndedByLimit(preview.answerAfterMs, limits.beforeDocument + preview::kWindowThreadMargin);
        else
            ExpectEndedBySilence(*stop, preview.answeredAt, caseLimits.silence);
        EXPECT_FALSE(rescue.Called());
        EXPECT_TRUE(preview.p.w()->isEnabled());

        if (stop) stop->PutBack();
        shortLimits.PutBack();
        scheduler.LetGo();
        // The job given up ends cancelled, with nothing printed.
        ASSERT_TRUE(scheduler.WaitUntilIdle(20000)) << Log();
        EXPECT_FALSE(QFile::exists(printed));
        preview.Print({QStringLiteral("Accepting")});
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
        ASSERT_TRUE(scheduler.WaitUntilIdle(20000)) << Log();
        const auto jobs = scheduler.Jobs();
        const bool jobGivenUp = at != StopAt::AfterTheListing;
        ASSERT_EQ(jobs.size(), jobsBefore + (jobGivenUp ? 2 : 1)) << Log();
        if (jobGivenUp) {
            EXPECT_EQ(jobs[jobsBefore].state, IPP_JSTATE_CANCELED) << Log();
            EXPECT_FALSE(scheduler.Released(jobs[jobsBefore].id)) << Log();
        }
        EXPECT_EQ(jobs.back().state, IPP_JSTATE_COMPLETED) << Log();
        EXPECT_EQ(FilesIn(), workBefore);
        EXPECT_TRUE(FilesIn(temp).isEmpty()) << FilesIn(temp).join(u',').toStdString();
    }
}

// A print server on this machine that stops reading as the job is released,
// and reads again once the print has been given up: the release it then
// reads, the connection closed meanwhile, is not whole, so it carries out
// none. The job's cancel goes only once the server has passed on all it held
// of that connection and the scheduler has answered or closed it: a release
// that went whole would have been carried out before the cancel came. The job
// stays held until it is cancelled, and nothing comes out of the printer.
TEST_F(SystemPrinter, AReleaseGivenUpIsNeverCarriedOut)
{
    const testenv::HookFor<preview::PrintSystemLimits> shortLimits(preview::SetPrintSystemLimits, ShortLimits());
    Preview preview;
    testenv::SlowPrintServer server(scheduler, 1024 * 1024 * 1024, testenv::SlowPrintServer::Reached::Locally);
    ASSERT_TRUE(server.Listening());
    // Set once the release has reached the scheduler as far as it goes; a
    // test that ends before lets the cancel go all the same.
    std::promise<void> releaseSettled;
    testenv::HookFor<std::function<void(preview::JobStep)>> atStep(
        preview::SetAtJobStep,
        [&server, settled = releaseSettled.get_future().share()](preview::JobStep step) {
            if (step == preview::JobStep::Releasing) server.Hold();
            if (step == preview::JobStep::Cancelling) settled.wait_for(milliseconds(kSetRightAfterMs));
        });
    const testenv::SetRightAfter rescue(kSetRightAfterMs, [&server] { server.LetGo(); });
    preview.Print({QStringLiteral("Accepting")});
    EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
    EXPECT_FALSE(rescue.Called());
    server.LetGo();
    // The release's connection, and none but it.
    EXPECT_EQ(server.HeldBack(), 1);
    EXPECT_TRUE(server.WaitUntilHeldBackPassedOn(kSetRightAfterMs));
    releaseSettled.set_value();
    atStep.PutBack();
    ExpectTheOneJobGivenUp();
}

// A print server that takes the document slowly but steadily prints it
// whole, whether it is reached as one on this machine is (10 KB/s, a
// document of about 150 KB) or across the network (60 KB/s, about 600 KB):
// either way the whole document fits in the connection's buffers, so that
// the program's last write comes long before the print system has taken it
// all. The silence limit, 4 s, counts from the last bytes the print system
// took, not from the program's last write: what lies in the buffers takes
// more than twice as long at that pace, and the print takes the time the
// print system takes. (A print system across the network on this machine's
// loopback takes bytes in pieces of up to 64 KB, and says so only then: the
// limit is longer than such a piece takes.)
TEST_F(SystemPrinter, ASlowPrintServerThatKeepsTakingTheDocumentPrintsIt)
{
    using Reached = testenv::SlowPrintServer::Reached;
    struct Case {
        const char* shape;
        Reached reached;
        qint64 bytesPerSecond;
        int linesOnAPage;
    };
    // Several seconds: a busy machine gives the relay the processor sooner.
    constexpr milliseconds kSilence{4000};
    Preview preview;
    for (const auto& [shape, reached, bytesPerSecond, linesOnAPage] :
         {Case{"on this machine", Reached::Locally, 10 * 1024, 450},
          Case{"across the network", Reached::OverTheNetwork, 60 * 1024, 1800}}) {
        SCOPED_TRACE(shape);
        preview::PrintSystemLimits limits = ShortLimits();
        limits.silence = kSilence;
        const testenv::HookFor<preview::PrintSystemLimits> shortLimits(preview::SetPrintSystemLimits, limits);
        reporttest::MakeTheDocumentLong(*preview.p.w()->vsp, linesOnAPage);
        const QString exported = testenv::MakeDir(QStringLiteral("export")) + QStringLiteral("/report.pdf");
        ASSERT_TRUE(preview::ExportPdf(preview.p.w()->vsp->CurrentDocument(), exported));
        const size_t jobsBefore = scheduler.Jobs().size();
        const testenv::SlowPrintServer slow(scheduler, bytesPerSecond, reached);
        ASSERT_TRUE(slow.Listening());
        const testenv::SetRightAfter rescue(kSetRightAfterMs, [] {});
        preview.Print({QStringLiteral("Accepting")});
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
        EXPECT_FALSE(rescue.Called());
        EXPECT_GT(preview.answerAfterMs, 2 * kSilence.count());
        ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
        const auto jobs = scheduler.Jobs();
        ASSERT_EQ(jobs.size(), jobsBefore + 1) << Log();
        EXPECT_EQ(jobs.back().state, IPP_JSTATE_COMPLETED) << Log();
        EXPECT_EQ(PagesOf(scheduler.Output(QStringLiteral("Accepting"))).size(), PagesOf(exported).size());
    }
}

// A print system that refuses the document once it has accepted the job (a
// document larger than it takes) makes the print fail with the print error:
// the job is cancelled, and nothing comes out of the printer.
TEST(SystemPrinterRefusingDocuments, ADocumentRefusedAfterTheJobIsAFailedPrint)
{
    testenv::PrintScheduler scheduler({.maxRequestBytes = 16 * 1024});
    if (!scheduler.Running()) GTEST_SKIP() << "no print scheduler can run here: " << scheduler.Why().toStdString();
    ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Accepting"), true));
    const testenv::HookFor<preview::PrintSystemLimits> shortLimits(preview::SetPrintSystemLimits, ShortLimits());
    Preview preview;
    const QString footer = preview.Footer(4);
    const testenv::SetRightAfter rescue(kSetRightAfterMs, [] {});
    preview.Print({QStringLiteral("Accepting")});
    EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
    EXPECT_FALSE(rescue.Called());
    EXPECT_EQ(preview.Footer(4), footer);
    ASSERT_TRUE(scheduler.WaitUntilIdle(20000)) << scheduler.Log().right(3000).toStdString();
    const auto jobs = scheduler.Jobs();
    ASSERT_EQ(jobs.size(), 1u) << scheduler.Log().right(3000).toStdString();
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED) << scheduler.Log().right(3000).toStdString();
    EXPECT_FALSE(QFile::exists(scheduler.Output(QStringLiteral("Accepting"))));
}

// A job given up on a print system that stays unreachable is tried to be
// cancelled over the whole cancelling limit in force, not once: a try comes
// at its end still, and the first try that reaches the system again cancels
// the job, which has stayed held meanwhile and printed nothing.
TEST_F(SystemPrinter, AJobGivenUpIsTriedToBeCancelledOverTheCancellingLimit)
{
    using preview::JobStep;
    preview::PrintSystemLimits limits = ShortLimits();
    limits.cancelling = milliseconds(6000);
    const testenv::HookFor<preview::PrintSystemLimits> shortLimits(preview::SetPrintSystemLimits, limits);
    // How near the end of the limit a try must come.
    static constexpr milliseconds kNearTheEnd{2000};
    struct Tries {
        std::mutex mutex;
        std::optional<Clock::time_point> first, reachedAt;
        QSemaphore reached;
    };
    const auto tries = std::make_shared<Tries>();
    const testenv::HookFor<std::function<void(JobStep)>> atStep(
        preview::SetAtJobStep, [this, tries, limits](JobStep step) {
            if (step == JobStep::Sending) {
                scheduler.Stop();
                scheduler.MoveSocketAside();
                return;
            }
            if (step != JobStep::Cancelling) return;
            std::lock_guard lock(tries->mutex);
            const Clock::time_point now = Clock::now();
            if (!tries->first) tries->first = now;
            // Near the end of the limit, this try reaches the system.
            if (!tries->reachedAt && now - *tries->first >= limits.cancelling - kNearTheEnd) {
                tries->reachedAt = now;
                scheduler.LetGo();
                tries->reached.release();
            }
        });
    const testenv::SetRightAfter rescue(kSetRightAfterMs, [this] { scheduler.LetGo(); });
    Preview preview;
    preview.Print({QStringLiteral("Accepting")});
    EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
    ASSERT_TRUE(tries->reached.tryAcquire(1, static_cast<int>(BusyBoundMs(limits.cancelling))))
        << "no try near the end of the cancelling limit";
    ExpectTheOneJobGivenUp();
    EXPECT_FALSE(rescue.Called());
}

// The window thread waits for a question to the print system the program's
// margin beyond the limit the question's own thread keeps, and then gives it
// up: the deadline it gives up at is that limit and the margin, to the
// nanosecond. The question's own thread, held where its limit ran out until
// the window thread has given the question up, answers too late. So it is
// for the printers' listing; for the job's creation, where the limit is the
// one before the document that the print is handed, and the job's own thread
// waits on for a job made late; and for the silence of a print system that
// stopped as the document went, a limit that what it took pushed on. The
// question given up, the print system answers nothing in its place, and a
// job made for it is cancelled, never released.
TEST_F(SystemPrinter, TheWindowThreadWaitsTheMarginBeyondTheLimit)
{
    enum class Question { Listing, JobCreation, Silence };
    struct Case {
        const char* shape;
        Question question;
    };
    // Where the limits ran out, each as the thread that waited saw it.
    struct GivenUp {
        std::mutex mutex;
        std::condition_variable ranOut;
        std::optional<QDeadlineTimer> questionsLimit, windowsDeadline;
    };
    // The silence limit longer than the one before the document and the
    // margin beyond it, so that the silence alone decides the window
    // thread's deadline once the job is made.
    preview::PrintSystemLimits limits = ShortLimits();
    limits.silence = limits.beforeDocument + 2 * preview::kWindowThreadMargin;
    const testenv::HookFor<preview::PrintSystemLimits> shortLimits(preview::SetPrintSystemLimits, limits);
    // A document of ordinary size: it goes whole into the connection's buffers.
    const QByteArray document(16 * 1024, ' ');
    for (const auto& [shape, question] : {Case{"the printers' listing", Question::Listing},
                                          Case{"the job's creation", Question::JobCreation},
                                          Case{"the silence as the document goes", Question::Silence}}) {
        SCOPED_TRACE(shape);
        const auto givenUp = std::make_shared<GivenUp>();
        const testenv::HookFor<std::function<void(QDeadlineTimer)>> questionsThread(
            preview::SetAtLimitRanOut, [givenUp](QDeadlineTimer limit) {
                std::unique_lock lock(givenUp->mutex);
                if (!givenUp->questionsLimit) givenUp->questionsLimit = limit;
                givenUp->ranOut.notify_all();
                givenUp->ranOut.wait_for(lock, milliseconds(kSetRightAfterMs),
                                         [&givenUp] { return givenUp->windowsDeadline.has_value(); });
            });
        const testenv::HookFor<std::function<void(QDeadlineTimer)>> windowThread(
            preview::SetAtQuestionGivenUp, [givenUp](QDeadlineTimer deadline) {
                std::lock_guard lock(givenUp->mutex);
                if (!givenUp->windowsDeadline) givenUp->windowsDeadline = deadline;
                givenUp->ranOut.notify_all();
            });
        // The question's own thread may come to its limit only after the
        // window thread gave the question up, where it did not wait the
        // margin beyond it: that is awaited before the print system answers.
        auto questionsLimitRanOut = [&givenUp] {
            std::unique_lock lock(givenUp->mutex);
            givenUp->ranOut.wait_for(lock, milliseconds(kSetRightAfterMs),
                                     [&givenUp] { return givenUp->questionsLimit.has_value(); });
        };
        const size_t jobsBefore = scheduler.Jobs().size();
        // The limit the question's own thread keeps, where the test hands it.
        std::optional<QDeadlineTimer> handedLimit;
        milliseconds limit{0};
        QElapsedTimer clock;
        qint64 waitedMs = -1;
        if (question == Question::Listing) {
            testenv::SilentPrintServer silent;
            ASSERT_TRUE(silent.Listening());
            const testenv::SetRightAfter rescue(kSetRightAfterMs, [&silent] { silent.Close(); });
            limit = limits.listing;
            clock.start();
            EXPECT_TRUE(preview::ListPrinters().names.isEmpty());
            waitedMs = clock.elapsed();
            questionsLimitRanOut();
            EXPECT_FALSE(rescue.Called());
        } else {
            const testenv::SetRightAfter rescue(kSetRightAfterMs, [this] { scheduler.Continue(); });
            StopAtStep stop(scheduler,
                            question == Question::JobCreation ? preview::JobStep::Creating : preview::JobStep::Sending);
            limit = question == Question::JobCreation ? limits.beforeDocument : limits.silence;
            clock.start();
            handedLimit = QDeadlineTimer(limits.beforeDocument);
            QString error;
            EXPECT_FALSE(preview::SubmitPrintJob(QStringLiteral("Accepting"), document, preview::PrintJobTitle(), {},
                                                 *handedLimit, &error));
            waitedMs = clock.elapsed();
            EXPECT_EQ(error, QStringLiteral("the print system did not answer in time"));
            if (question == Question::Silence) questionsLimitRanOut();
            EXPECT_FALSE(rescue.Called());
            EXPECT_TRUE(stop.StoppedAt());
            stop.PutBack();
            scheduler.LetGo();
        }
        ExpectEndedByLimit(waitedMs, limit + preview::kWindowThreadMargin);
        {
            std::lock_guard lock(givenUp->mutex);
            const std::optional<QDeadlineTimer> reference =
                question == Question::JobCreation ? handedLimit : givenUp->questionsLimit;
            ASSERT_TRUE(reference) << "the question's own thread gave up by no limit";
            ASSERT_TRUE(givenUp->windowsDeadline) << "the window thread did not give the question up";
            EXPECT_EQ(givenUp->windowsDeadline->deadlineNSecs() - reference->deadlineNSecs(),
                      std::chrono::nanoseconds(preview::kWindowThreadMargin).count());
        }
        ASSERT_TRUE(scheduler.WaitUntilIdle(20000)) << Log();
        const auto jobs = scheduler.Jobs();
        ASSERT_EQ(jobs.size(), jobsBefore + (question == Question::Listing ? 0 : 1)) << Log();
        if (question != Question::Listing) {
            EXPECT_EQ(jobs.back().state, IPP_JSTATE_CANCELED) << Log();
            EXPECT_FALSE(scheduler.Released(jobs.back().id)) << Log();
        }
    }
    EXPECT_FALSE(QFile::exists(scheduler.Output(QStringLiteral("Accepting"))));
}

// A report project of two cases in a folder of its own, "project".
QString ReportOfTwoCases()
{
    const QString dir = testenv::MakeDir(QStringLiteral("project"));
    testenv::ReportProjectSetup setup;
    setup.cases = 2;
    testenv::WriteReportProject(setup, dir);
    return dir;
}

// The program's own limits, not shorter ones of a test's, are the ones the
// README states: the printers listed within 10 s, and the print dialog open
// within 11 s with the margin the window thread waits beyond that, the
// questions before the document within 20 s, 10 s of silence once the job
// is made, and a job given up tried to be cancelled for 15 minutes. A print
// server that falls silent once the dialog has listed its queues gives the
// print error once the limit before the document has run out; meanwhile a
// copy of the program (the probe) that has that server as its print system
// from its start shows the dialog once the listing limit has run out, with
// "PDF ファイル" alone. A scheduler that stops as a report of ordinary size
// goes gives the print error once the silence limit has run out, and let go
// again, it prints nothing of it: the job is cancelled, never released.
TEST_F(SystemPrinter, TheProgramsOwnLimitsHold)
{
    using testenv::Matching;
    using testenv::Value;
    using std::chrono::minutes;
    using std::chrono::seconds;
    const preview::PrintSystemLimits shipped = preview::CurrentPrintSystemLimits();
    EXPECT_EQ(shipped, (preview::PrintSystemLimits{seconds(10), seconds(20), seconds(10), minutes(15)}));
    EXPECT_EQ(shipped.listing + preview::kWindowThreadMargin, seconds(11));
    const QString dir = ReportOfTwoCases();
    ASSERT_TRUE(reg::Sync());
    // The copy has settings of its own: this program's preview marks the
    // results of its own project.
    const QString copyConfig = testenv::MakeDir(QStringLiteral("copy-config"));
    ASSERT_TRUE(QDir().mkpath(copyConfig + QStringLiteral("/ZELKOVA")));
    ASSERT_TRUE(QFile::copy(testenv::SettingsFilePath(), copyConfig + QStringLiteral("/ZELKOVA/ZELKOVA.conf")));
    Preview preview;

    // The copy, on a thread of the test's own.
    QSemaphore copyStarted;
    QStringList copyOpened, copySaid;
    qint64 copyMs = -1;
    std::unique_ptr<QThread> copy(QThread::create([&] {
        testenv::ProbeSession probe(dir);
        copyStarted.release();
        copyOpened = probe.Run(QStringLiteral("preview:10402"));
        QElapsedTimer clock;
        clock.start();
        copySaid = probe.Run(QStringLiteral("print:Accepting"));
        copyMs = clock.elapsed();
    }));
    const auto copyEnds = qScopeGuard([&copy] { copy->wait(); });
    {
        std::optional<testenv::SilentPrintServer> silent;
        std::optional<testenv::SetRightAfter> rescue;
        preview.Print({QStringLiteral("Accepting")}, [&] {
            silent.emplace();
            rescue.emplace(kSetRightAfterMs, [&silent] { silent->Close(); });
            const testenv::VariableSet settings("XDG_CONFIG_HOME", QFile::encodeName(copyConfig));
            copy->start();
            // Started, the copy has its environment.
            EXPECT_TRUE(copyStarted.tryAcquire(1, 2 * kSetRightAfterMs));
        });
        EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
        ExpectEndedByLimit(preview.answerAfterMs, shipped.beforeDocument);
        EXPECT_FALSE(rescue->Called());
        ASSERT_TRUE(copy->wait(2 * kSetRightAfterMs));
        EXPECT_EQ(Value(copyOpened, QStringLiteral("pages")), QStringLiteral("5")) << copyOpened.join(u'\n').toStdString();
        EXPECT_EQ(Value(copySaid, QStringLiteral("printers")), QStringLiteral("PDF ファイル|PDF ファイル"))
            << copySaid.join(u'\n').toStdString();
        ExpectEndedByLimit(copyMs, shipped.listing);
        EXPECT_FALSE(rescue->Called());
    }

    const testenv::SetRightAfter rescue(kSetRightAfterMs, [this] { scheduler.Continue(); });
    StopAtStep stop(scheduler, preview::JobStep::Sending);
    preview.Print({QStringLiteral("Accepting")});
    EXPECT_EQ(testenv::Script().messages, QStringList{kPrintError});
    ExpectEndedBySilence(stop, preview.answeredAt, shipped.silence);
    EXPECT_FALSE(rescue.Called());
    stop.PutBack();
    scheduler.LetGo();
    ExpectTheOneJobGivenUp();
}

// A document that the program hands over slowly, each piece taken well
// within the silence limit, may take longer than the limit of the questions
// before the document: each piece the system takes gives the print more
// time, and it goes through.
TEST_F(SystemPrinter, ASlowDocumentThatKeepsComingIsPrinted)
{
    preview::PrintSystemLimits limits = ShortLimits();
    limits.beforeDocument = milliseconds(3000);
    limits.silence = milliseconds(3000);
    const testenv::HookFor<preview::PrintSystemLimits> slowLimits(preview::SetPrintSystemLimits, limits);
    // The first twelve pieces each go 500 ms after the one before: 6 s in
    // all, beyond the 3 s before the document and the margin beyond it.
    const testenv::HookFor<std::function<void(preview::JobStep)>> atStep(
        preview::SetAtJobStep, [pieces = std::make_shared<std::atomic<int>>(0)](preview::JobStep step) {
            if (step == preview::JobStep::Sending && ++*pieces <= 12)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
        });
    Preview preview;
    reporttest::MakeTheDocumentLong(*preview.p.w()->vsp);
    preview.Print({QStringLiteral("Accepting")});
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
    EXPECT_GT(preview.answerAfterMs, 6000);
    ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
    const auto jobs = scheduler.Jobs();
    ASSERT_EQ(jobs.size(), 1u) << Log();
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED) << Log();
}

// The system's default printer need not be the first one listed: the dialog
// has it chosen when it opens, a print that keeps that choice goes to it,
// and the preview, asked for its printer, names it.
TEST_F(SystemPrinter, TheDefaultPrinterNeedNotBeTheFirstListed)
{
    QString error;
    ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Second"), true, &error)) << error.toStdString();
    ASSERT_TRUE(scheduler.SetDefault(QStringLiteral("Second"), &error)) << error.toStdString();
    Preview preview;
    preview.Print({});
    EXPECT_EQ(preview.printers, (QStringList{QStringLiteral("Accepting"), QStringLiteral("Refusing"),
                                             QStringLiteral("Second"), frmPrintInfoSetUp::PdfDestination()}));
    EXPECT_EQ(preview.chosenAtFirst, QStringLiteral("Second"));
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join(u',').toStdString();
    ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
    const auto jobs = scheduler.Jobs();
    ASSERT_EQ(jobs.size(), 1u) << Log();
    EXPECT_EQ(jobs[0].queue, QStringLiteral("Second"));
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED) << Log();
    EXPECT_EQ(preview.p.w()->vsp->AskPrinterDevice(), QStringLiteral("Second"));
}

// The probe answers the print dialog as a user does: it says what the dialog
// lists and has chosen, prints on the printer asked for with the copies and
// the start page given, and says when that printer is not listed; a failed
// print gives its message. With a print server that never answers and the
// program's own limits in force, the dialog lists "PDF ファイル" alone within
// the listing limit of "印刷".
TEST_F(SystemPrinter, TheProbeAnswersThePrintDialog)
{
    using testenv::Matching;
    using testenv::Value;
    const QString dir = ReportOfTwoCases();
    {
        testenv::ProbeSession copy(dir);
        ASSERT_EQ(Value(copy.Run(QStringLiteral("preview:10402")), QStringLiteral("pages")), QStringLiteral("5"));
        // The four numbered pages twice, the cover numbered 3.
        QStringList out = copy.Run(QStringLiteral("print:Accepting,2,3"));
        EXPECT_EQ(Value(out, QStringLiteral("printers")),
                  QStringLiteral("Accepting,Refusing,PDF ファイル|Accepting"));
        EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join(u'\n').toStdString();
        ASSERT_TRUE(scheduler.WaitUntilIdle()) << Log();
        auto jobs = scheduler.Jobs();
        ASSERT_EQ(jobs.size(), 2u) << Log();
        for (const auto& job : jobs) EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << job.id << Log();
        const std::vector<PrintedPage> pages = PagesOf(scheduler.Output(QStringLiteral("Accepting")));
        ASSERT_EQ(pages.size(), 5u);
        const QRegularExpression fourth(QStringLiteral("\\n *- *4 *- *\\n"));
        EXPECT_TRUE(pages[1].text.contains(fourth)) << pages[1].text.toStdString();

        out = copy.Run(QStringLiteral("print:Nowhere"));
        EXPECT_EQ(Value(out, QStringLiteral("printer")), QStringLiteral("missing"));
        EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join(u'\n').toStdString();
        out = copy.Run(QStringLiteral("print:Refusing"));
        EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{kPrintError});
        EXPECT_EQ(scheduler.Jobs().size(), 2u) << Log();
    }
    testenv::SilentPrintServer silent;
    ASSERT_TRUE(silent.Listening());
    testenv::ProbeSession copy(dir);
    copy.Run(QStringLiteral("preview:10402"));
    QElapsedTimer clock;
    clock.start();
    const QStringList out = copy.Run(QStringLiteral("print:Accepting"));
    ExpectEndedByLimit(clock.elapsed(), preview::CurrentPrintSystemLimits().listing);
    EXPECT_EQ(Value(out, QStringLiteral("printers")), QStringLiteral("PDF ファイル|PDF ファイル"));
    EXPECT_EQ(Value(out, QStringLiteral("printer")), QStringLiteral("missing"));
    EXPECT_FALSE(copy.Ended());
}

// In this test program started anew: a print of one page on "Accepting"
// that the print system does not answer in time.
void PrintGivenUp()
{
    testenv::HookFor<preview::PrintSystemLimits> limits(preview::SetPrintSystemLimits, ShortLimits());
    preview::DocumentBuilder document;
    document.StartDocument();
    document.PrintParagraph(QStringLiteral("one"));
    document.EndDocument();
    preview::SystemPrintTarget system;
    EXPECT_FALSE(system.Print(document.CurrentDocument(), 1, 1, QStringLiteral("Accepting")));
}

// Starts this test program anew for the test `test` alone, with the
// environment variable `variable` set, which tells it to run its own part.
void StartThisTestAnew(QProcess& process, const char* variable, const QString& test)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
}

// Waits for this test program started anew to end, normally and with code 0;
// false, with it killed, when it has not ended within a minute.
bool EndedNormally(QProcess& process)
{
    const bool ended = process.waitForFinished(60000);
    if (!ended) process.kill();
    EXPECT_TRUE(ended) << "the program does not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    return ended;
}

// The program ends normally while a question to the print system is still
// unanswered: it does not wait for the answer, and the thread that still
// waits for it does not make it abort. The question is asked by this test
// program started anew, which then ends as a program does: its windows, its
// application and all else that ends with it go.
TEST(PrintingAtTheEnd, TheProgramEndsWithAQuestionUnanswered)
{
    const char* const kAsking = "ZELKOVA_TEST_UNANSWERED_PRINT";
    if (qEnvironmentVariableIsSet(kAsking)) {
        PrintGivenUp();
        std::printf("unanswered\n");
        std::fflush(stdout);
        return;
    }
    testenv::SilentPrintServer silent;
    ASSERT_TRUE(silent.Listening());
    QProcess asking;
    StartThisTestAnew(asking, kAsking, QStringLiteral("PrintingAtTheEnd.TheProgramEndsWithAQuestionUnanswered"));
    // Else it waits for the print system at its end.
    ASSERT_TRUE(EndedNormally(asking));
    EXPECT_TRUE(asking.readAllStandardOutput().contains("unanswered"));
}

// The program ends normally while Qt's print support still waits for the
// print system to describe the printer of a print given up, and the answer
// comes as it ends, its application object gone: the answer makes nothing,
// and does not make it abort. The print is made by this test program started
// anew with the scheduler stopped; as it ends, it has the scheduler let go
// and waits for the answer to come.
TEST(PrintingAtTheEnd, TheProgramEndsAsAPrintersDescriptionComes)
{
    const char* const kAsking = "ZELKOVA_TEST_LATE_DESCRIPTION";
    if (qEnvironmentVariableIsSet(kAsking)) {
        PrintGivenUp();
        // Past the application object, before the rest of the program goes.
        std::atexit([] {
            std::printf("ending\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::seconds(3));
        });
        return;
    }
    testenv::PrintScheduler scheduler;
    if (!scheduler.Running()) GTEST_SKIP() << "no print scheduler can run here: " << scheduler.Why().toStdString();
    ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Accepting"), true));
    scheduler.Stop();
    QProcess asking;
    StartThisTestAnew(asking, kAsking, QStringLiteral("PrintingAtTheEnd.TheProgramEndsAsAPrintersDescriptionComes"));
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("ending") && waited.elapsed() < 60000 && asking.state() != QProcess::NotRunning)
        if (asking.waitForReadyRead(1000)) said += asking.readAllStandardOutput();
    EXPECT_TRUE(said.contains("ending")) << said.toStdString();
    scheduler.LetGo();
    EndedNormally(asking);
}

// The program ends as it does when the user leaves it: through its own end
// handler, which exits there and then, the application object left as it
// is. From then on Qt's print support is asked nothing: a print that comes
// as the program ends fails at once and reaches no print system. The end
// comes in this test program started anew; the print comes as it exits.
TEST(PrintingAtTheEnd, TheProgramsOwnEndAsksThePrintSupportNothingMore)
{
    const char* const kEnding = "ZELKOVA_TEST_PRINT_AS_IT_ENDS";
    if (qEnvironmentVariableIsSet(kEnding)) {
        static preview::DocumentBuilder document;
        document.StartDocument();
        document.PrintParagraph(QStringLiteral("one"));
        document.EndDocument();
        std::atexit([] {
            preview::SystemPrintTarget system;
            const bool printed = system.Print(document.CurrentDocument(), 1, 1, QStringLiteral("Accepting"));
            std::printf("%s\n", printed ? "printed as it ended" : "refused as it ended");
            std::fflush(stdout);
        });
        forms::ExitProgram();
    }
    testenv::PrintScheduler scheduler;
    if (!scheduler.Running()) GTEST_SKIP() << "no print scheduler can run here: " << scheduler.Why().toStdString();
    ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Accepting"), true));
    // The program's own end leaves what it holds to the system, its
    // application object included: a leak check at that exit (a build with
    // the sanitizers) sees it all.
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    const testenv::VariableSet noLeakCheck("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "detect_leaks=0");
    QProcess ending;
    StartThisTestAnew(ending, kEnding, QStringLiteral("PrintingAtTheEnd.TheProgramsOwnEndAsksThePrintSupportNothingMore"));
    ASSERT_TRUE(EndedNormally(ending));
    const QByteArray said = ending.readAllStandardOutput();
    EXPECT_TRUE(said.contains("refused as it ended")) << said.toStdString();
    EXPECT_TRUE(scheduler.Jobs().empty()) << scheduler.Log().right(3000).toStdString();
}

}  // namespace
