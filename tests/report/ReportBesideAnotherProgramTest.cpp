// The report beside another program that has the project database open: a
// database browser or a backup tool that holds a transaction on it, or a
// copy of another project put over it. A report that only reads is built
// beside any transaction of another program, at once; one that writes its
// diagrams' work tables waits for the file under the hourglass, the windows
// repainting, and gives up at its limit with a message that says the file is
// in use, the document shown kept. Whatever the file holds, a document shows
// one state of it: the project's name, units and cases with its tables.
#include "PreviewWindowSupport.h"
#include "ReportTestSupport.h"

#include "common/AnotherProgram.h"
#include "common/DocumentText.h"
#include "common/Hooks.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/Forms.h"
#include "platform/Settings.h"
#include "report/PageFormat.h"
#include "report/diagrams/DiagramPlacement.h"
#include "report/frmPrintInfoSetUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

using reporttest::PreviewWindow;
using testenv::AnotherProgram;
using Hold = testenv::AnotherProgram::Hold;

namespace {

const QString kInUse = QStringLiteral(
    "message=exclamation|工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、プレビューを作成できません。\r\n"
    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。");

// The display contents the dialog of the opening confirms: with the
// displacement diagrams (a build that writes) or without diagrams.
std::function<void(frmPreviewInfoSetUp&)> Contents(bool diagrams)
{
    return [diagrams](frmPreviewInfoSetUp& d) {
        d.chkHnz->setChecked(diagrams);
        d.chkOuz->setChecked(false);
        d.cmdOK->click();
    };
}

// Opening the report is refused with the in-use message alone, without an
// hourglass; the window does not open and the main menu stays.
void ExpectRefusedAsInUse(PreviewWindow& p)
{
    testenv::ResetScript();
    EXPECT_FALSE(p.Open());
    EXPECT_EQ(testenv::Script().messages, QStringList{kInUse});
    EXPECT_FALSE(testenv::Script().busy);
    QApplication::processEvents();
    EXPECT_EQ(p.w(), nullptr);
    EXPECT_EQ(p.menuShown, 0);
}

// In the layout mode, the case arrow goes from the case `from` up to `cases`
// and stops there; then the window leaves the layout mode and closes.
void ExpectTheCaseArrowToStopAt(PreviewWindow& p, int from, int cases)
{
    p.w()->txtCase->setText(QStringLiteral(" %1").arg(from));
    for (int c = from + 1; c <= cases + 1; ++c) {
        p.w()->upnCase_UpClick();
        EXPECT_EQ(p.w()->txtCase->text(), QStringLiteral(" %1").arg(std::min(c, cases)));
    }
    for (int step = 0; step < 2 && p.w(); ++step) {
        p.w()->cmdClose->click();
        QApplication::processEvents();
    }
}

}  // namespace

// A results report without diagrams reads only: it opens beside another
// program's read or write transaction without waiting for it (a wait limit
// of nothing at all), and shows what it shows when no one else has the file.
TEST(ReportBesideAnotherProgram, AReportThatOnlyReadsOpensAtOnce)
{
    preview::Document alone;
    {
        PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
        const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(false));
        ASSERT_TRUE(p.Open());
        alone = p.w()->vsp->CurrentDocument();
        p.w()->cmdClose->click();
        QApplication::processEvents();
    }
    for (const Hold hold : {Hold::Reading, Hold::Writing}) {
        SCOPED_TRACE(AnotherProgram::NameOf(hold));
        PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
        const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(false));
        const testenv::HookFor noWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(0));
        AnotherProgram other(kWorkingDatabase, hold);
        ASSERT_TRUE(other.Holding());
        testenv::ResetScript();
        ASSERT_TRUE(p.Open()) << testenv::Script().messages.join('\n').toStdString();
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
        EXPECT_EQ(p.w()->vsp->CurrentDocument(), alone);
        p.w()->cmdClose->click();
        QApplication::processEvents();
    }
}

// A build that writes (the results report with diagrams, the frame print)
// while another program reads or writes the file: the report waits for it,
// then at its limit says the file is in use, and nothing else; the window
// does not open and the main menu stays. A rebuild of an open report that
// finds the file held keeps the document shown and the window open.
TEST(ReportBesideAnotherProgram, ABuildThatWritesSaysTheFileIsInUse)
{
    struct Case {
        const char* what;
        int16_t screen;
    };
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(300));
    for (const Hold hold : {Hold::Reading, Hold::Writing}) {
        for (const auto& [what, screen] : {Case{"results report with diagrams", ScreenResultsPreview},
                                           Case{"frame print", ScreenFramePreview}}) {
            SCOPED_TRACE(std::string(AnotherProgram::NameOf(hold)) + ", " + what);
            PreviewWindow p(reporttest::ProjectOfCases(2), screen);
            const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
            std::optional<AnotherProgram> other(std::in_place, kWorkingDatabase, hold);
            ASSERT_TRUE(other->Holding());
            ExpectRefusedAsInUse(p);

            // Open while no one holds the file, then rebuilt while it is held.
            other.reset();
            ASSERT_TRUE(p.Open());
            const preview::Document shown = p.w()->vsp->CurrentDocument();
            other.emplace(kWorkingDatabase, hold);
            ASSERT_TRUE(other->Holding());
            testenv::ResetScript();
            if (screen == ScreenResultsPreview)
                p.w()->cmdPreviewInfoSetUp->click();
            else
                p.w()->cmdMentPreview->click();
            EXPECT_EQ(testenv::Script().messages, QStringList{kInUse});
            QApplication::processEvents();
            ASSERT_NE(p.w(), nullptr);
            EXPECT_EQ(p.w()->vsp->CurrentDocument(), shown);
            EXPECT_FALSE(p.w()->InLayoutMode());
            EXPECT_TRUE(p.w()->isEnabled());
            other.reset();
            p.w()->cmdClose->click();
            QApplication::processEvents();
        }
    }
}

// While the build waits for the file, the hourglass shows and the window
// repaints; once the other program lets go, the build goes on and the
// document is built, with no message. The other program lets go when the
// window has repainted during the wait, so a window that does not repaint
// waits to its limit and says the file is in use.
TEST(ReportBesideAnotherProgram, TheWindowRepaintsWhileTheBuildWaits)
{
    const testenv::HookFor longWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(20000));
    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
    ASSERT_TRUE(p.Open());
    frmPreview* w = p.w();

    // Once the hourglass shows while events pass, asks the window to
    // repaint; the repaint that follows lets the other program go.
    class Watch : public QObject {
    public:
        Watch(QWidget* window, AnotherProgram& other) : window_(window), other_(other)
        {
            window->installEventFilter(this);
            connect(&look_, &QTimer::timeout, this, [this] {
                if (looked || !testenv::Script().busy) return;
                looked = true;
                window_->update();
            });
            look_.start(0);
        }
        ~Watch() override { window_->removeEventFilter(this); }
        bool looked = false, repainted = false;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (looked && !repainted && event->type() == QEvent::Paint) {
                repainted = true;
                look_.stop();
                other_.LetGo();
            }
            return false;
        }

    private:
        QWidget* window_;
        AnotherProgram& other_;
        QTimer look_;
    };
    for (const Hold hold : {Hold::Reading, Hold::Writing}) {
        SCOPED_TRACE(AnotherProgram::NameOf(hold));
        AnotherProgram other(kWorkingDatabase, hold);
        ASSERT_TRUE(other.Holding());
        const Watch watch(w, other);
        testenv::ResetScript();
        w->cmdPreviewInfoSetUp->click();
        EXPECT_TRUE(watch.looked);
        EXPECT_TRUE(watch.repainted);
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
        EXPECT_FALSE(testenv::Script().busy);
        EXPECT_EQ(w->DocumentMode(), report::kModeResults);
        EXPECT_GT(p.Pages(), 5);
    }
}

namespace {

// SQLite's answer to "has the file changed since this connection read it":
// bytes 24 to 39 of its header (the change counter, the size in pages, the
// free list's first page and its length). A connection that read the file
// keeps the pages and the schema it read for as long as they are equal.
constexpr qint64 kChangeMarks = 24;
constexpr qint64 kChangeMarksSize = 16;
constexpr qint64 kSizeValidFor = 92;   // the in-header size counts where this equals the change counter

QByteArray HeaderBytes(const QString& path, qint64 at, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(at)) return {};
    return file.read(size);
}

// `path`'s header made to carry the change marks `marks` of another file, as
// two projects made from one base by the same number of writes do: the size
// in pages it names is then set aside (its file's length counts), so the
// free list must be empty in both.
bool CarryChangeMarks(const QString& path, const QByteArray& marks)
{
    if (marks.size() != kChangeMarksSize || marks.mid(8) != QByteArray(8, '\0')) return false;
    if (HeaderBytes(path, kChangeMarks + 8, 8) != QByteArray(8, '\0')) return false;
    QByteArray notValid = marks.left(4);
    notValid[3] = static_cast<char>(notValid[3] + 1);
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(kChangeMarks) && file.write(marks) == kChangeMarksSize
           && file.seek(kSizeValidFor) && file.write(notValid) == 4;
}

// A print target that keeps the document it was given.
class KeepingPrintTarget : public preview::PrintTarget {
public:
    preview::PrinterList Printers() override { return {{QStringLiteral("Office")}, QStringLiteral("Office")}; }
    bool Print(const preview::Document& doc, int, int, const QString&) override
    {
        printed = doc;
        ++jobs;
        return true;
    }
    preview::Document printed;
    int jobs = 0;
};

QString FrontText(const preview::Document& doc)
{
    return testenv::PageLines(doc, 1).join(u'\n') + testenv::PageLines(doc, 0).join(u'\n');
}

}  // namespace

// A build waits for the file as long as every command does: the wait in
// force is the database layer's (whose shipped 10 s its own test pins),
// whether it was set there or through the report. Set to nothing at all, a
// build that writes beside another program's write gives up at once,
// without a single wait, and says the file is in use.
TEST(ReportBesideAnotherProgram, ABuildWaitsAsLongAsEveryCommand)
{
    using Setter = std::chrono::milliseconds (*)(std::chrono::milliseconds);
    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
    ASSERT_TRUE(p.Open());
    for (const auto& [where, set] : {std::pair<const char*, Setter>{"every command's limit", dao::SetHeldFileWaitLimit},
                                     std::pair<const char*, Setter>{"the report's limit", report::SetDatabaseWaitLimit}}) {
        SCOPED_TRACE(where);
        const testenv::HookFor noWait(set, std::chrono::milliseconds(0));
        EXPECT_EQ(report::DatabaseWaitLimit(), std::chrono::milliseconds(0));
        EXPECT_EQ(dao::HeldFileWaitLimit(), std::chrono::milliseconds(0));
        AnotherProgram other(kWorkingDatabase, Hold::Writing);
        ASSERT_TRUE(other.Holding());
        int waits = 0;
        const testenv::HookFor<dao::HeldFileHandler> watch(dao::SetHeldFileHandler, [&waits](bool held) {
            forms::ShowWaitForHeldFile(held);
            if (held) ++waits;
        });
        testenv::ResetScript();
        p.w()->cmdPreviewInfoSetUp->click();
        EXPECT_EQ(testenv::Script().messages, QStringList{kInUse});
        EXPECT_EQ(waits, 0);
    }
    p.w()->cmdClose->click();
    QApplication::processEvents();
}

// Another program that holds the file exclusively, or whose large write has
// already put its pages into the file: in the file's journal mode nothing
// can read it then, so even a report that only reads cannot open. Either
// report says the file is in use, and nothing else (not that it could not
// open, not that there are no results); the main menu stays.
TEST(ReportBesideAnotherProgram, NoReportOpensBesideAnExclusiveHold)
{
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(150));
    for (const Hold hold : {Hold::Exclusive, Hold::Spilled}) {
        for (const int16_t screen : {ScreenResultsPreview, ScreenFramePreview}) {
            SCOPED_TRACE(std::string(AnotherProgram::NameOf(hold)) + (screen == ScreenFramePreview ? ", frame print" : ", results report"));
            PreviewWindow p(reporttest::ProjectOfCases(2), screen);
            const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(false));
            AnotherProgram other(kWorkingDatabase, hold);
            ASSERT_TRUE(other.Holding());
            ExpectRefusedAsInUse(p);
        }
    }
}

// The placement commands of the layout mode write the placement rows: beside
// another program's write they wait as a build waits and then say, as a
// build says, that the file is in use, the hourglass gone before the message;
// the window stays in the layout mode.
TEST(ReportBesideAnotherProgram, APlacementCommandSaysTheFileIsInUse)
{
    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
    ASSERT_TRUE(p.Open());
    p.w()->cmdMentPreview->click();
    ASSERT_TRUE(p.w()->InLayoutMode());
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(150));
    AnotherProgram other(kWorkingDatabase, Hold::Writing);
    ASSERT_TRUE(other.Holding());
    testenv::ResetScript();
    bool busyAtMessage = true, busyWhileWaiting = false;
    testenv::Script().onMessage = [&](const QString&) {
        busyAtMessage = testenv::Script().busy || p.w()->cursor().shape() == Qt::WaitCursor;
    };
    const testenv::HookFor<dao::HeldFileHandler> watch(dao::SetHeldFileHandler, [&](bool held) {
        forms::ShowWaitForHeldFile(held);
        if (held) busyWhileWaiting = busyWhileWaiting || testenv::Script().busy;
    });
    p.w()->cmdCase指定->click();
    EXPECT_EQ(testenv::Script().messages, QStringList{kInUse});
    EXPECT_TRUE(busyWhileWaiting);
    EXPECT_FALSE(busyAtMessage);
    EXPECT_FALSE(testenv::Script().busy);
    ASSERT_NE(p.w(), nullptr);
    EXPECT_TRUE(p.w()->InLayoutMode());
    EXPECT_TRUE(p.w()->isEnabled());
    other.LetGo();
    p.w()->cmdClose->click();
    p.w()->cmdClose->click();
    QApplication::processEvents();
}

// Another analysed project's database put over the working one while the
// report is open, copied over it or renamed into its place: a print from a
// start page (which builds the document anew) prints the new project, and
// the next build shows a document wholly of the new file (its name, units,
// cases, nodes and results), the very document a report opened on that file
// shows. So it does where the new file's header carries the change marks of
// the old one, and even its length and modification time as `cp -p` keeps
// them: nothing the system tells of a file copied over another tells that
// its contents changed, so every build reads through a connection opened
// for it.
TEST(ReportBesideAnotherProgram, AProjectPutOverTheFileIsShownWhole)
{
    struct Case {
        const char* how;
        bool renamed;
        bool sameMarks;
        bool sameTime;
    };
    for (const auto& [how, renamed, sameMarks, sameTime] :
         {Case{"copied over it", false, false, false},
          Case{"copied over it, with the old file's change marks", false, true, false},
          Case{"copied over it as cp -p does, with the old file's change marks", false, true, true},
          Case{"renamed into its place", true, false, false},
          Case{"renamed into its place, with the old file's change marks", true, true, false}}) {
        SCOPED_TRACE(how);
        testenv::ReportProjectSetup other;
        other.name = QStringLiteral("別工事");
        other.si = false;
        other.cases = 3;
        other.nodes = 30;
        other.members = 29;
        const QString otherDir = testenv::MakeDir(QStringLiteral("other"));
        testenv::WriteReportProject(other, otherDir);
        const QString source = otherDir + u'/' + kWorkingDatabase;

        testenv::ReportProjectSetup first = reporttest::ProjectOfCases(2);
        first.name = QStringLiteral("最初の工事");
        preview::Document rebuilt;
        {
            // Written last, the first project's results are the current ones.
            PreviewWindow p(first, ScreenResultsPreview);
            auto target = std::make_shared<KeepingPrintTarget>();
            const testenv::HookFor<std::shared_ptr<preview::PrintTarget>> printTarget(preview::SetPrintTarget, target);
            const testenv::HookFor<std::function<void(frmPrintInfoSetUp&)>> printDialog(
                SetPrintDialogRunner, [](frmPrintInfoSetUp& d) {
                    d.cboPrinter->setCurrentIndex(d.cboPrinter->findText(QStringLiteral("Office")));
                    d.chkStartPage->setChecked(true);
                    d.txtStartPage->setText(QStringLiteral("3"));
                    d.cmdOK->click();
                });
            if (sameMarks) {
                // No free pages in either file.
                rawdb::File(kWorkingDatabase, true).Exec(QStringLiteral("VACUUM"));
                rawdb::File(source, true).Exec(QStringLiteral("VACUUM"));
            }
            ASSERT_TRUE(p.Open());
            const QString incoming = QStringLiteral("incoming.mdb");
            ASSERT_TRUE(QFile::copy(source, incoming));
            if (sameMarks) {
                const QByteArray marks = HeaderBytes(kWorkingDatabase, kChangeMarks, kChangeMarksSize);
                ASSERT_TRUE(CarryChangeMarks(incoming, marks));
                ASSERT_EQ(HeaderBytes(incoming, kChangeMarks, kChangeMarksSize), marks);
            }
            struct stat before {};
            ASSERT_EQ(::stat("Zelkova.mdb", &before), 0);
            if (renamed) {
                ASSERT_EQ(std::rename("incoming.mdb", "Zelkova.mdb"), 0);
            } else {
                QFile in(incoming), out(kWorkingDatabase);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                ASSERT_TRUE(out.open(QIODevice::ReadWrite));
                ASSERT_TRUE(out.resize(0));
                ASSERT_EQ(out.write(in.readAll()), in.size());
            }
            if (sameTime) {
                const timespec times[2] = {before.st_atim, before.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, "Zelkova.mdb", times, 0), 0);
            }
            testenv::ResetScript();
            p.w()->cmdPrint_Click();
            EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
            ASSERT_EQ(target->jobs, 1);
            EXPECT_TRUE(FrontText(target->printed).contains(QStringLiteral("別工事"))) << FrontText(target->printed).toStdString();
            EXPECT_FALSE(FrontText(target->printed).contains(QStringLiteral("最初の工事")));

            testenv::ResetScript();
            p.w()->cmdPreviewInfoSetUp->click();
            EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
            ASSERT_NE(p.w(), nullptr);
            rebuilt = p.w()->vsp->CurrentDocument();
            p.w()->cmdClose->click();
            QApplication::processEvents();
        }
        EXPECT_TRUE(FrontText(rebuilt).contains(QStringLiteral("別工事"))) << FrontText(rebuilt).toStdString();
        EXPECT_FALSE(FrontText(rebuilt).contains(QStringLiteral("最初の工事"))) << FrontText(rebuilt).toStdString();

        // A report opened on the file as it is now.
        testenv::PreviewOpener fresh(ScreenResultsPreview);
        ASSERT_TRUE(fresh.Open());
        EXPECT_EQ(rebuilt, fresh.w()->vsp->CurrentDocument());
        fresh.w()->cmdClose->click();
        QApplication::processEvents();
        QFile::remove(QStringLiteral("incoming.mdb"));
        ASSERT_TRUE(QDir(otherDir).removeRecursively());
    }
}

// The wait for a file another program holds: a build that writes beside
// another program's write waits until the limit in force has run out, not
// less (and, on a busy machine, not much more), then says the file is in use.
TEST(ReportBesideAnotherProgram, TheWaitForAHeldFileLastsItsLimit)
{
    const std::chrono::milliseconds limit(3000);
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, limit);
    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
    ASSERT_TRUE(p.Open());
    AnotherProgram other(kWorkingDatabase, Hold::Writing);
    ASSERT_TRUE(other.Holding());
    testenv::ResetScript();
    QElapsedTimer clock;
    clock.start();
    p.w()->cmdPreviewInfoSetUp->click();
    const std::chrono::milliseconds waited(clock.elapsed());
    EXPECT_EQ(testenv::Script().messages, QStringList{kInUse});
    EXPECT_GE(waited, limit);
    EXPECT_LE(waited, 2 * limit + std::chrono::seconds(10));
    other.LetGo();
    p.w()->cmdClose->click();
    QApplication::processEvents();
}

// A build that only reads refuses every write, so that no chapter can change
// the file beside other programs: one that tries fails the build, and the
// file keeps every value. The connection writes again once the build ended.
TEST(ReportBesideAnotherProgram, ABuildThatOnlyReadsWritesNothing)
{
    reporttest::HeadlessBuild b(reporttest::ProjectOfCases(2));
    report::ReportChapters chapters = reporttest::WithoutTables();
    const QString rename = QStringLiteral("UPDATE \"基本データ\" SET \"工事名\" = '書き換え'");
    chapters.printFrontCover = [&rename](report::ReportContext& ctx) { ctx.db.Execute(rename); };
    const auto before = rawdb::File(kWorkingDatabase).Dump();
    EXPECT_EQ(b.Run(report::kModeResults, nullptr, chapters).outcome, report::BuildOutcome::Failed);
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), before);
    EXPECT_NO_THROW(b.db().Execute(rename));
    EXPECT_EQ(b.db().RowsAffected(), 1);
}

// The layout mode left while another program holds the file: the build of
// the report says the file is in use, and the window stays in the layout
// mode with the picture it shows; once the file is free, it leaves it.
TEST(ReportBesideAnotherProgram, TheLayoutModeLeftWhileTheFileIsHeldStays)
{
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(300));
    for (const int16_t screen : {ScreenResultsPreview, ScreenFramePreview}) {
        SCOPED_TRACE(screen == ScreenResultsPreview ? "results report with diagrams" : "frame print");
        PreviewWindow p(reporttest::ProjectOfCases(2), screen);
        const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
        ASSERT_TRUE(p.Open());
        p.w()->cmdMentPreview->click();
        ASSERT_TRUE(p.w()->InLayoutMode());
        const preview::Document picture = p.w()->vsp->CurrentDocument();
        std::optional<AnotherProgram> other(std::in_place, kWorkingDatabase, Hold::Writing);
        ASSERT_TRUE(other->Holding());
        testenv::ResetScript();
        p.w()->cmdClose->click();
        EXPECT_EQ(testenv::Script().messages, QStringList{kInUse});
        QApplication::processEvents();
        ASSERT_NE(p.w(), nullptr);
        EXPECT_TRUE(p.w()->InLayoutMode());
        EXPECT_EQ(p.w()->DocumentMode(), report::kModeLayout);
        EXPECT_EQ(p.w()->vsp->CurrentDocument(), picture);

        other.reset();
        testenv::ResetScript();
        p.w()->cmdClose->click();
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
        ASSERT_NE(p.w(), nullptr);
        EXPECT_FALSE(p.w()->InLayoutMode());
        EXPECT_NE(p.w()->DocumentMode(), report::kModeLayout);
        p.w()->cmdClose->click();
        QApplication::processEvents();
    }
}

// Another project put over the file, with three cases where the first had
// two: the display-contents dialog first opened after it lists its three
// cases, read from the file as it is now, and in the layout mode the case
// chosen goes up to its third.
TEST(ReportBesideAnotherProgram, TheCaseCountFollowsTheProjectPutOverTheFile)
{
    testenv::ReportProjectSetup other = reporttest::ProjectOfCases(3);
    const QString otherDir = testenv::MakeDir(QStringLiteral("other"));
    testenv::WriteReportProject(other, otherDir);

    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    int lines = -1;
    const testenv::HookFor<std::function<void(frmPreviewInfoSetUp&)>> dialog(
        SetPreviewInfoDialogRunner, [&lines](frmPreviewInfoSetUp& d) {
            lines = d.lstCaseZoom->count();
            d.chkHnz->setChecked(false);
            d.chkOuz->setChecked(false);
            d.cmdOK->click();
        });
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(lines, 2);
    ASSERT_TRUE(QFile::remove(kWorkingDatabase));
    ASSERT_TRUE(QFile::copy(otherDir + u'/' + kWorkingDatabase, kWorkingDatabase));
    p.w()->cmdPreviewInfoSetUp->click();
    EXPECT_EQ(lines, 3);

    p.w()->cmdMentPreview->click();
    ASSERT_TRUE(p.w()->InLayoutMode());
    ExpectTheCaseArrowToStopAt(p, 2, 3);
}

// In the layout mode, another project copied over the file with the old
// file's change marks: a placement stored then goes into the new file as it
// is, which stays sound and keeps the new project's model.
TEST(ReportBesideAnotherProgram, APlacementStoredAfterAProjectWasCopiedOverTheFileDamagesNothing)
{
    testenv::ReportProjectSetup other = reporttest::ProjectOfCases(3);
    other.name = QStringLiteral("別工事");
    other.nodes = 30;
    other.members = 29;
    const QString otherDir = testenv::MakeDir(QStringLiteral("other"));
    testenv::WriteReportProject(other, otherDir);
    const QString incoming = otherDir + u'/' + kWorkingDatabase;
    rawdb::File(incoming, true).Exec(QStringLiteral("VACUUM"));

    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
    ASSERT_TRUE(p.Open());
    p.w()->cmdMentPreview->click();
    ASSERT_TRUE(p.w()->InLayoutMode());
    // The layout picture's work tables written, no page is left free.
    ASSERT_EQ(HeaderBytes(kWorkingDatabase, kChangeMarks + 8, 8), QByteArray(8, '\0'));
    ASSERT_TRUE(CarryChangeMarks(incoming, HeaderBytes(kWorkingDatabase, kChangeMarks, kChangeMarksSize)));
    const auto model = rawdb::File(incoming).Dump();
    {
        QFile in(incoming), out(kWorkingDatabase);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        ASSERT_TRUE(out.resize(0));
        ASSERT_EQ(out.write(in.readAll()), in.size());
    }
    testenv::ResetScript();
    p.w()->txtX->setText(QStringLiteral("10"));
    p.w()->txtY->setText(QStringLiteral("15"));
    p.w()->txtzoom->setText(QStringLiteral("3"));
    p.w()->cmdConstZoom->click();
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();

    rawdb::File file(kWorkingDatabase);
    EXPECT_EQ(file.Query(QStringLiteral("PRAGMA integrity_check")), (std::vector<QStringList>{{QStringLiteral("text:ok")}}));
    auto now = file.Dump();
    for (const QString& table : {QStringLiteral("基本データ"), QStringLiteral("節点座標1"), QStringLiteral("Analyze節点変位")})
        EXPECT_EQ(now[table], model.at(table)) << table.toStdString();
    // Out of the layout mode, then closed.
    for (int step = 0; step < 2 && p.w(); ++step) {
        p.w()->cmdClose->click();
        QApplication::processEvents();
    }
}

// The display-contents dialog beside another program's exclusive hold: the
// case count cannot be read, so the dialog does not open on a count the file
// may no longer have; the in-use message shows once, after one wait, and the
// document shown stays with its own count.
TEST(ReportBesideAnotherProgram, TheContentsDialogBesideAHeldFileSaysItIsInUse)
{
    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    int dialogs = 0;
    const testenv::HookFor<std::function<void(frmPreviewInfoSetUp&)>> dialog(
        SetPreviewInfoDialogRunner, [&dialogs](frmPreviewInfoSetUp& d) {
            ++dialogs;
            Contents(false)(d);
        });
    ASSERT_TRUE(p.Open());
    ASSERT_EQ(dialogs, 1);
    const int pages = p.w()->vsp->PageCount();
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(150));
    AnotherProgram other(kWorkingDatabase, Hold::Exclusive);
    ASSERT_TRUE(other.Holding());
    int waits = 0;
    const testenv::HookFor<dao::HeldFileHandler> watch(dao::SetHeldFileHandler, [&](bool held) {
        forms::ShowWaitForHeldFile(held);
        if (!held) ++waits;
    });
    testenv::ResetScript();
    p.w()->cmdPreviewInfoSetUp->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(testenv::Script().messages, QStringList{kInUse});
    EXPECT_FALSE(testenv::Script().busy);
    EXPECT_EQ(Program().LoadCaseCount, 2);
    EXPECT_EQ(p.w()->vsp->PageCount(), pages);
    other.LetGo();
    p.w()->cmdClose->click();
    QApplication::processEvents();
}

// Another project put over the file, with three cases where the document
// shown has two, and the display-contents dialog then changing nothing: it
// is cancelled, it cannot read the file another program holds for itself,
// or its build fails (beside another program's read, or on the new
// project's diagrams, stored at a zoom too large to be drawn). The case
// count stays the shown document's: in the layout mode, which the new
// project's layout picture fails to fill in the same way, the case chosen
// goes up to the second and no further.
TEST(ReportBesideAnotherProgram, TheCaseCountStaysTheShownDocumentsWhenTheContentsDialogChangesNothing)
{
    const QString kBuildFailed = QStringLiteral(
        "message=information|ドキュメントを作成中にエラーが発生したのでプレビューの作成を中止します。\r\n"
        "入力したデータを確認してみて下さい。また、変位図や応力図の表示倍率などが\r\n大き過ぎないかどうか確認して下さい。");
    const QString otherDir = testenv::MakeDir(QStringLiteral("other"));
    testenv::WriteReportProject(reporttest::ProjectOfCases(3), otherDir);
    {
        const dao::DatabasePtr db = dao::Database::Open(otherDir + u'/' + kWorkingDatabase);
        report::PlacementTable placements(*db);
        const auto tooLarge = [&placements](report::PlacementKey key) {
            placements.Add({key, report::kCentreMarker, report::kCentreMarker, 1e30f});
        };
        tooLarge(report::kFramePlacement);
        for (const bool displacement : {false, true})
            for (int16_t caseNo = 0; caseNo <= 3; ++caseNo) tooLarge({displacement, caseNo});
    }
    enum class Change { Cancelled, HeldForItself, BuiltBesideARead, BuildFails };
    struct Case {
        const char* what;
        Change change;
        QString message;
    };
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(150));
    for (const auto& [what, change, message] :
         {Case{"cancelled", Change::Cancelled, QString()},
          Case{"the file held for another program alone", Change::HeldForItself, kInUse},
          Case{"built beside another program's read", Change::BuiltBesideARead, kInUse},
          Case{"its build failed", Change::BuildFails, kBuildFailed}}) {
        SCOPED_TRACE(what);
        PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
        std::function<void(frmPreviewInfoSetUp&)> answer = Contents(false);
        const testenv::HookFor<std::function<void(frmPreviewInfoSetUp&)>> dialog(
            SetPreviewInfoDialogRunner, [&answer](frmPreviewInfoSetUp& d) { answer(d); });
        ASSERT_TRUE(p.Open());
        ASSERT_TRUE(QFile::remove(kWorkingDatabase));
        ASSERT_TRUE(QFile::copy(otherDir + u'/' + kWorkingDatabase, kWorkingDatabase));

        answer = change == Change::Cancelled ? [](frmPreviewInfoSetUp& d) { d.cmdCancel->click(); } : Contents(true);
        std::optional<AnotherProgram> other;
        if (change == Change::HeldForItself) other.emplace(kWorkingDatabase, Hold::Exclusive);
        if (change == Change::BuiltBesideARead) other.emplace(kWorkingDatabase, Hold::Reading);
        if (other) {
            ASSERT_TRUE(other->Holding());
        }
        testenv::ResetScript();
        p.w()->cmdPreviewInfoSetUp->click();
        EXPECT_EQ(testenv::Script().messages, message.isEmpty() ? QStringList() : QStringList{message});
        other.reset();
        ASSERT_NE(p.w(), nullptr);

        testenv::ResetScript();
        p.w()->cmdMentPreview->click();
        EXPECT_EQ(testenv::Script().messages, QStringList{kBuildFailed});
        ASSERT_TRUE(p.w()->InLayoutMode());
        ExpectTheCaseArrowToStopAt(p, 1, 2);
    }
}
