// Printing from the preview window on the system's printers, through a print
// scheduler of the test's own: a queue that accepts jobs prints the pages
// asked for; a print to a queue that rejects jobs is a failed print.
#include "PreviewWindowSupport.h"
#include "ReportTestSupport.h"

#include "common/Environment.h"
#include "common/PrintScheduler.h"
#include "platform/preview/Printing.h"
#include "report/frmPrintInfoSetUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cups/ipp.h>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

using reporttest::PreviewWindow;
using testenv::FilesIn;

namespace {

const QString kPrintError = QStringLiteral("message=exclamation|印刷中にエラーが発生しました。");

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
    void Print(const Request& r)
    {
        SetPrintDialogRunner([this, r](frmPrintInfoSetUp& d) {
            printers.clear();
            for (int i = 0; i < d.cboPrinter->count(); ++i) printers << d.cboPrinter->itemText(i);
            if (!r.printer.isEmpty()) d.cboPrinter->setCurrentIndex(d.cboPrinter->findText(r.printer));
            if (r.from || r.to) {
                d.opnSelectPage->setChecked(true);
                d.txtFromPage->setText(QString::number(r.from));
                d.txtToPage->setText(QString::number(r.to));
            }
            d.txtCopy->setText(QString::number(r.copies));
            d.chkStartPage->setChecked(r.startPage != 0);
            d.txtStartPage->setText(QString::number(r.startPage));
            d.cmdOK->click();
        });
        testenv::ResetScript();
        p.w()->cmdPrint->click();
    }
    QString Footer(int page) const { return p.w()->vsp->CurrentDocument().pages[page - 1].settings.footerText; }

    PreviewWindow p;
    QStringList printers;   // as the dialog listed them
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

}  // namespace
