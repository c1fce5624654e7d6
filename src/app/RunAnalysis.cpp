#include "app/RunAnalysis.h"

#include "analysis/AnalysisTables.h"
#include "analysis/LoadVectors.h"
#include "analysis/ScratchFiles.h"
#include "analysis/SolveFrame.h"
#include "core/ProgramState.h"
#include "database/StoredResultsFlag.h"
#include "core/MarkResultsStale.h"
#include "core/Messages.h"
#include "database/WorkingFiles.h"
#include "core/frmAnalyze.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "platform/Runtime.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

void AnalysisProgressWindow::Milestone() { AnalyzeForm()->AdvanceBar(ProgressStep); }
void AnalysisProgressWindow::Bar1(int max, int value) { AnalyzeForm()->SetBar1(max, value); }
void AnalysisProgressWindow::Bar2(bool visible, int max, int value) { AnalyzeForm()->SetBar2(visible, max, value); }

AnalysisProgressWindow& AnalysisProgress()
{
    static AnalysisProgressWindow window;
    return window;
}

namespace {
bool ScriptedInterface() { return dynamic_cast<ui::ScriptedServices*>(&ui::Current()) != nullptr; }
}

void ShowAnalysisProgress(const QString& phase)
{
    if (phase == QStringLiteral("START")) {
        frmAnalyze* f = AnalyzeForm();
        f->Command1->setText(QStringLiteral("キャンセル"));
        f->ClearCancel();
        f->Label1->setText(QStringLiteral("計算中．．．"));
        // A report build may have left other bar settings behind.
        f->Bar->setMaximum(200);
        f->Bar->setValue(0);
        f->ProgressBar1->setValue(0);
        f->ShowAndAwaitFirstPaint(QEventLoop::AllEvents, true);
        f->ProgressBar2->setVisible(false);
        AnalysisProgress().ProgressStep = rt::CInt(f->Bar->maximum() / 25.0);
    } else if (phase == QStringLiteral("FINISH")) {
        frmAnalyze* f = AnalyzeForm();
        ui::Beep();
        f->Command1->setText(QStringLiteral("OK"));
        f->Label1->setText(QStringLiteral("計算終了。[OK]ボタンをクリックして下さい。"));
        f->Bar->setValue(f->Bar->maximum());
        f->Refresh(true);
        Program().FinishAck = false;
        if (ScriptedInterface()) f->Command1_Click();   // the script answers OK
        while (!Program().FinishAck) {
            forms::DoEvents();
            if (!f->isVisible()) break;   // the window went away: nothing left to confirm
            if (!Program().FinishAck) QThread::msleep(10);   // the user's turn: do not spin
        }
    }
}

void FinishAnalysis()
{
    DeleteScratchFiles();
    Program().NodeNo.clear();
    Program().MemberNo.clear();
    Program().NodeRow.fill(0);
    Program().MemberRow.fill(0);
    ReleaseAnalyzeForm();
}

void ShowAnalysisFailure(const AnalysisFailure& failure)
{
    if (failure.beep) ui::Beep();
    if (failure.icon == AnalysisFailure::Icon::Information)
        Program().MsgResult = static_cast<int16_t>(ui::MsgBox(failure.text, ui::Icon::Information, AppTitle));
    else
        ui::MsgBox(failure.text, ui::Icon::Exclamation, AppTitle);
}

namespace {

QString AnalysisFailedText() { return QStringLiteral("計算中にエラーが発生したので計算を終了します"); }

QString DatabaseInUseReason()
{
    return QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、計算を実行できません。\r\n"
                          "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。");
}

// For as long as it lives, a wait for a file another program holds lets the
// progress window take the user's clicks, and ends as soon as キャンセル has
// been clicked: the statement that waited fails as one whose wait ran out,
// and the run ends with it. The handler it wraps still runs (the hourglass,
// the windows repainting).
class CancelEndsHeldFileWaits {
public:
    CancelEndsHeldFileWaits() : before_(dao::SetHeldFileHandler([this](bool held) { WhileHeld(held); })) {}
    ~CancelEndsHeldFileWaits() { dao::SetHeldFileHandler(std::move(before_)); }
    CancelEndsHeldFileWaits(const CancelEndsHeldFileWaits&) = delete;
    CancelEndsHeldFileWaits& operator=(const CancelEndsHeldFileWaits&) = delete;

private:
    void WhileHeld(bool held) const
    {
        if (before_) before_(held);
        if (!held) return;
        frmAnalyze* f = AnalyzeForm();
        forms::DoEventsFor(f);
        if (f->CancelClicked()) dao::EndHeldFileWait();
    }

    dao::HeldFileHandler before_;
};

}  // namespace

void RunAnalysis()
{
    const QString cannot = QStringLiteral("計算を実行できません");
    // A file that may not be written could take no result: the run does not
    // begin, and the results are as current as they were.
    if (dao::IsReadOnlyFile(kWorkingDatabase)) {
        ShowDatabaseReadOnlyMessage(cannot);
        return;
    }
    // The result tables are rewritten from here on: until the run ends well
    // they are not current, also after a crash.
    resultsflag::Replaced replaced;
    if (!MarkResultsStaleOrRefuse(cannot, &replaced)) return;
    ShowAnalysisProgress(QStringLiteral("START"));
    bool finished = false;
    const auto cancelled = [] { return AnalyzeForm()->CancelClicked(); };
    try {
        const CancelEndsHeldFileWaits cancelEndsWaits;
        AnalysisState run;
        run.progress = &AnalysisProgress();
        ReadCaseCountForAnalysis(run);
        LoadStructureModel(run);
        BuildLoadVectors(run);
        SolveFrame(run);
        finished = true;
    } catch (const AnalysisFailure& failure) {
        ShowAnalysisFailure(failure);
    } catch (const rt::Error& e) {
        if (e.number() == rt::ErrDatabaseInUse) {
            // Nothing was written: the results the file holds are as
            // current as they were before the run. A run the user cancelled
            // while it waited for the file ends without a word.
            resultsflag::PutBack(replaced);
            forms::EndBusyPointers();
            if (!cancelled())
                ui::MsgBox(AnalysisFailedText() + QStringLiteral("\r\n") + DatabaseInUseReason(), ui::Icon::Exclamation);
        } else if (e.number() == rt::ErrDatabaseReadOnly) {
            // Made read-only while the run computed: nothing was written.
            resultsflag::PutBack(replaced);
            forms::EndBusyPointers();
            ui::MsgBox(AnalysisFailedText() + QStringLiteral("\r\n") + DatabaseReadOnlyMessage(cannot), ui::Icon::Exclamation);
        } else {
            ui::MsgBox(AnalysisFailedText() + QStringLiteral("\r\n") + e.description(), ui::Icon::Exclamation);
        }
    } catch (const std::exception& e) {
        ui::MsgBox(AnalysisFailedText() + QStringLiteral("\r\n")
                       + QString::fromLocal8Bit(e.what()),
                   ui::Icon::Exclamation);
    }
    if (finished) {
        resultsflag::StoreCurrent();
        ShowAnalysisProgress(QStringLiteral("FINISH"));
    }
    FinishAnalysis();
}
