// How long the program takes to answer when the print system does not: the
// time from "印刷" in the preview until the print dialog is shown, and from
// the dialog's "印刷" until the print has answered, for a print server that
// takes connections and never answers, a scheduler stopped (SIGSTOP) once the
// dialog has listed its queues, just before the job is created, as the
// document of a report of ordinary size (tens of KB, on its way whole in the
// connection's buffers) goes, in a long one (megabytes), once the whole
// document has gone and its answer is awaited, or just as the job is
// released, and the scheduler let go again; and what became of each job
// given up once the scheduler went on (7 cancelled, 9 printed, 3 to 5 still
// waiting or held). Then the time a print server that takes the largest
// model's report (about 1 MB) slowly but steadily, at 40, 60 and 100 KB/s
// across the network (127.0.0.1) and at 60 KB/s on this machine (a local
// socket), takes to print it, and whether it did. The program's own time limits are
// in force. Where the program waits without end, the print system is set
// right after a minute (the server goes away, the scheduler is let go) and
// the time says so.
// Run by hand: bench_print_answers; prints one figure per line.
#include "common/Hooks.h"
#include "common/PrintScheduler.h"
#include "platform/preview/PrintSystemHooks.h"
#include "report/PreviewWindowSupport.h"
#include "report/ReportTestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <functional>
#include <optional>

namespace {

constexpr int kSetRightAfterMs = 60000;

struct Times {
    qint64 dialogMs = -1, answerMs = -1;
    QStringList printers;
    bool failed = false;
};

// Presses "印刷" in the preview; in the dialog, `whileShown` runs once it has
// listed the printers, then "Accepting" is printed on when listed, else the
// dialog is cancelled.
Times PrintOnAccepting(frmPreview* w, const std::function<void()>& whileShown = {})
{
    Times t;
    QElapsedTimer clock;
    SetPrintDialogRunner([&](frmPrintInfoSetUp& d) {
        t.dialogMs = clock.elapsed();
        for (int i = 0; i < d.cboPrinter->count(); ++i) t.printers << d.cboPrinter->itemText(i);
        if (whileShown) whileShown();
        const int index = d.cboPrinter->findText(QStringLiteral("Accepting"));
        clock.restart();
        if (index < 0) {
            d.cmdCancel->click();
            return;
        }
        d.cboPrinter->setCurrentIndex(index);
        d.cmdOK->click();
    });
    testenv::ResetScript();
    clock.start();
    w->cmdPrint->click();
    t.answerMs = clock.elapsed();
    t.failed = !testenv::Script().messages.isEmpty();
    SetPrintDialogRunner(nullptr);
    return t;
}

void Line(const char* shape, const char* what, qint64 ms, bool rescued, const QString& outcome)
{
    std::printf("%-44s %-26s %7.1f s%s  %s\n", shape, what, ms / 1000.0, rescued ? " (set right)" : "",
                outcome.toUtf8().constData());
    std::fflush(stdout);
}

QString Outcome(const Times& t)
{
    return t.failed ? QStringLiteral("print error") : QStringLiteral("printed");
}

// The jobs after the first `before`, as id:state, once none has changed for
// 3 s (a job given up and never cancelled waits for a quarter of an hour).
QString JobsSince(const testenv::PrintScheduler& scheduler, size_t before)
{
    QString states, last;
    for (int still = 0; still < 30; QThread::msleep(100)) {
        states.clear();
        const auto jobs = scheduler.Jobs();
        for (size_t k = before; k < jobs.size(); ++k) states += QStringLiteral("%1:%2 ").arg(jobs[k].id).arg(jobs[k].state);
        still = states == last ? still + 1 : 0;
        last = states;
    }
    return states.trimmed();
}

// A print on "Accepting" while the scheduler does what `stop` makes it do,
// then the scheduler let go, the next print, and the jobs' states.
void StoppedScheduler(frmPreview* w, testenv::PrintScheduler& scheduler, const char* shape,
                      const std::function<void()>& stop)
{
    const size_t before = scheduler.Jobs().size();
    std::optional<testenv::SetRightAfter> rescue;
    const Times t = PrintOnAccepting(w, [&] {
        stop();
        rescue.emplace(kSetRightAfterMs, [&scheduler] { scheduler.Continue(); });
    });
    Line(shape, "print button to answer", t.answerMs, rescue->Called(), Outcome(t));
    rescue.reset();
    scheduler.LetGo();
    const Times next = PrintOnAccepting(w);
    Line("scheduler let go", "print button to answer", next.answerMs, false, Outcome(next));
    std::printf("jobs (id:state, 7 cancelled, 9 printed, 3-5 waiting): %s\n",
                JobsSince(scheduler, before).toUtf8().constData());
    std::fflush(stdout);
}

TEST(PrintAnswers, WhenThePrintSystemDoesNotAnswer)
{
    testenv::PrintScheduler scheduler;
    if (!scheduler.Running()) GTEST_SKIP() << scheduler.Why().toStdString();
    ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Accepting"), true));
    ASSERT_TRUE(scheduler.SetDefault(QStringLiteral("Accepting")));
    reporttest::PreviewWindow p(reporttest::ProjectOfCases(10), ScreenResultsPreview, true, reporttest::WithoutTables());
    ASSERT_TRUE(p.Open());

    {
        testenv::SilentPrintServer silent;
        ASSERT_TRUE(silent.Listening());
        const testenv::SetRightAfter rescue(kSetRightAfterMs, [&silent] { silent.Close(); });
        const Times t = PrintOnAccepting(p.w());
        Line("silent server (CUPS_SERVER)", "印刷 to dialog", t.dialogMs, rescue.Called(), t.printers.join(u','));
    }
    {
        std::optional<testenv::SilentPrintServer> silent;
        std::optional<testenv::SetRightAfter> rescue;
        const Times t = PrintOnAccepting(p.w(), [&] {
            silent.emplace();
            rescue.emplace(kSetRightAfterMs, [&silent] { silent->Close(); });
        });
        Line("silent server after the listing", "print button to answer", t.answerMs, rescue->Called(), Outcome(t));
    }
    StoppedScheduler(p.w(), scheduler, "scheduler stopped after the listing", [&] { scheduler.Stop(); });
    {
        // Once: the next print goes through.
        testenv::HookFor<std::function<void(preview::JobStep)>> atStep(
            preview::SetAtJobStep,
            [&scheduler, once = std::make_shared<std::atomic<bool>>(false)](preview::JobStep step) {
                if (step == preview::JobStep::Creating && !once->exchange(true)) scheduler.Stop();
            });
        StoppedScheduler(p.w(), scheduler, "scheduler stopped as the job is created", [] {});
    }
    // Once the job is made, as its document goes: whole into the
    // connection's buffers; once it has gone whole; as the job is released.
    for (const auto& [shape, at] :
         {std::pair{"stopped as an ordinary document goes", preview::JobStep::Sending},
          std::pair{"stopped as the answer to it is awaited", preview::JobStep::Finishing},
          std::pair{"stopped as the job is released", preview::JobStep::Releasing}}) {
        testenv::HookFor<std::function<void(preview::JobStep)>> atStep(
            preview::SetAtJobStep,
            [&scheduler, at, once = std::make_shared<std::atomic<bool>>(false)](preview::JobStep step) {
                if (step == at && !once->exchange(true)) scheduler.Stop();
            });
        StoppedScheduler(p.w(), scheduler, shape, [] {});
    }
    {
        // At the fourth piece of a long document: the scheduler has begun
        // to read it.
        testenv::HookFor<std::function<void(preview::JobStep)>> atStep(
            preview::SetAtJobStep, [&scheduler, pieces = std::make_shared<std::atomic<int>>(0)](preview::JobStep step) {
                if (step == preview::JobStep::Sending && ++*pieces == 4) scheduler.Stop();
            });
        reporttest::MakeTheDocumentLong(*p.w()->vsp);
        StoppedScheduler(p.w(), scheduler, "stopped in a long document", [] {});
    }
}

TEST(PrintAnswers, WhenThePrintSystemTakesTheDocumentSlowly)
{
    testenv::PrintScheduler scheduler;
    if (!scheduler.Running()) GTEST_SKIP() << scheduler.Why().toStdString();
    ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("Accepting"), true));
    ASSERT_TRUE(scheduler.SetDefault(QStringLiteral("Accepting")));
    testenv::ReportProjectSetup largest;
    largest.cases = 10;
    largest.nodes = 300;
    largest.members = 500;
    reporttest::PreviewWindow p(largest, ScreenResultsPreview, true);
    ASSERT_TRUE(p.Open());
    std::printf("the largest model's report: %d pages\n", p.w()->vsp->PageCount());
    using Reached = testenv::SlowPrintServer::Reached;
    for (const auto& [kbPerSecond, reached] :
         {std::pair{40, Reached::OverTheNetwork}, std::pair{60, Reached::OverTheNetwork},
          std::pair{100, Reached::OverTheNetwork}, std::pair{60, Reached::Locally}}) {
        const size_t before = scheduler.Jobs().size();
        const testenv::SlowPrintServer slow(scheduler, kbPerSecond * 1024, reached);
        ASSERT_TRUE(slow.Listening());
        const Times t = PrintOnAccepting(p.w());
        const QString shape = QStringLiteral("taken at %1 KB/s, %2")
                                  .arg(kbPerSecond)
                                  .arg(reached == Reached::Locally ? QStringLiteral("local") : QStringLiteral("TCP"));
        Line(shape.toUtf8().constData(), "print button to answer", t.answerMs, false, Outcome(t));
        std::printf("jobs (id:state, 7 cancelled, 9 printed, 3-5 waiting): %s\n",
                    JobsSince(scheduler, before).toUtf8().constData());
        std::fflush(stdout);
    }
}

}  // namespace
