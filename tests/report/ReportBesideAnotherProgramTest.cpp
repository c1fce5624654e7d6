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

#include "common/DocumentText.h"
#include "common/Hooks.h"
#include "common/LockHolder.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/Forms.h"
#include "platform/Settings.h"
#include "report/PageFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using reporttest::PreviewWindow;

namespace {

const QString kInUse = QStringLiteral(
    "message=exclamation|工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、プレビューを作成できません。\r\n"
    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。");

// How another program holds the project database.
enum class Holding { Reading, Writing };

// Another program's connection holding a transaction on the working
// database until it ends or lets go.
class AnotherProgram {
public:
    explicit AnotherProgram(Holding holding) : file_(std::make_unique<rawdb::File>(kWorkingDatabase, true))
    {
        // A read transaction holds the file from its first read on.
        file_->Exec(holding == Holding::Reading ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        if (holding == Holding::Reading) file_->Query(QStringLiteral("SELECT count(*) FROM \"節点座標1\""));
    }
    void LetGo() { file_.reset(); }

private:
    std::unique_ptr<rawdb::File> file_;
};

const char* NameOf(Holding h) { return h == Holding::Reading ? "another program reads" : "another program writes"; }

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
    for (const Holding holding : {Holding::Reading, Holding::Writing}) {
        SCOPED_TRACE(NameOf(holding));
        PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
        const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(false));
        const testenv::HookFor noWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(0));
        AnotherProgram other(holding);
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
    for (const Holding holding : {Holding::Reading, Holding::Writing}) {
        for (const auto& [what, screen] : {Case{"results report with diagrams", ScreenResultsPreview},
                                           Case{"frame print", ScreenFramePreview}}) {
            SCOPED_TRACE(std::string(NameOf(holding)) + ", " + what);
            PreviewWindow p(reporttest::ProjectOfCases(2), screen);
            const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(true));
            std::optional<AnotherProgram> other(holding);
            ExpectRefusedAsInUse(p);

            // Open while no one holds the file, then rebuilt while it is held.
            other.reset();
            ASSERT_TRUE(p.Open());
            const preview::Document shown = p.w()->vsp->CurrentDocument();
            other.emplace(holding);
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
    for (const Holding holding : {Holding::Reading, Holding::Writing}) {
        SCOPED_TRACE(NameOf(holding));
        AnotherProgram other(holding);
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

// The shipped wait: a build waits for the file as long as every command does.
TEST(ReportBesideAnotherProgram, ABuildWaitsTenSeconds)
{
    EXPECT_EQ(report::DatabaseWaitLimit(), std::chrono::milliseconds(10000));
    EXPECT_EQ(report::DatabaseWaitLimit(), dao::HeldFileWaitLimit());
}

// Another program that holds the file exclusively, or whose large write has
// already put its pages into the file: in the file's journal mode nothing
// can read it then, so even a report that only reads cannot open. Either
// report says the file is in use, and nothing else (not that it could not
// open, not that there are no results); the main menu stays.
TEST(ReportBesideAnotherProgram, NoReportOpensBesideAnExclusiveHold)
{
    const testenv::HookFor shortWait(report::SetDatabaseWaitLimit, std::chrono::milliseconds(150));
    using Shape = testenv::DatabaseHolder::Shape;
    for (const Shape shape : {Shape::Exclusive, Shape::Spilled}) {
        for (const int16_t screen : {ScreenResultsPreview, ScreenFramePreview}) {
            SCOPED_TRACE(std::string(testenv::NameOf(shape)) + (screen == ScreenFramePreview ? ", frame print" : ", results report"));
            PreviewWindow p(reporttest::ProjectOfCases(2), screen);
            const testenv::HookFor dialog(SetPreviewInfoDialogRunner, Contents(false));
            testenv::DatabaseHolder other(kWorkingDatabase, shape);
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
    testenv::DatabaseHolder other(kWorkingDatabase, testenv::DatabaseHolder::Shape::Writing);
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
// report is open, copied over it or renamed into its place: the next build
// shows a document wholly of the new file (its name, units, cases, nodes and
// results), the very document a report opened on that file shows.
TEST(ReportBesideAnotherProgram, AProjectPutOverTheFileIsShownWhole)
{
    struct Case {
        const char* how;
        bool renamed;
    };
    for (const auto& [how, renamed] : {Case{"copied over it", false}, Case{"renamed into its place", true}}) {
        SCOPED_TRACE(how);
        testenv::ReportProjectSetup other;
        other.name = QStringLiteral("別工事");
        other.si = false;
        other.cases = 3;
        other.nodes = 30;
        other.members = 29;
        const QString otherDir = testenv::MakeDir(QStringLiteral("other"));
        testenv::WriteReportProject(other, otherDir);

        testenv::ReportProjectSetup first = reporttest::ProjectOfCases(2);
        first.name = QStringLiteral("最初の工事");
        preview::Document rebuilt;
        {
            // Written last, the first project's results are the current ones.
            PreviewWindow p(first, ScreenResultsPreview);
            ASSERT_TRUE(p.Open());
            const QString source = otherDir + u'/' + kWorkingDatabase;
            if (renamed) {
                ASSERT_TRUE(QFile::copy(source, QStringLiteral("incoming.mdb")));
                ASSERT_EQ(std::rename("incoming.mdb", "Zelkova.mdb"), 0);
            } else {
                QFile in(source), out(kWorkingDatabase);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                ASSERT_TRUE(out.open(QIODevice::ReadWrite));
                ASSERT_TRUE(out.resize(0));
                ASSERT_EQ(out.write(in.readAll()), in.size());
            }
            testenv::ResetScript();
            p.w()->cmdPreviewInfoSetUp->click();
            EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
            ASSERT_NE(p.w(), nullptr);
            rebuilt = p.w()->vsp->CurrentDocument();
            p.w()->cmdClose->click();
            QApplication::processEvents();
        }
        const QString text = testenv::PageLines(rebuilt, 1).join(u'\n') + testenv::PageLines(rebuilt, 0).join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("別工事"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("最初の工事"))) << text.toStdString();

        // A report opened on the file as it is now.
        testenv::PreviewOpener fresh(ScreenResultsPreview);
        ASSERT_TRUE(fresh.Open());
        EXPECT_EQ(rebuilt, fresh.w()->vsp->CurrentDocument());
        fresh.w()->cmdClose->click();
        QApplication::processEvents();
        ASSERT_TRUE(QDir(otherDir).removeRecursively());
    }
}
