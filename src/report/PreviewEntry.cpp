/*
 * Opens the preview window and runs its two setup dialogs, and holds the preview services that
 * callers read and tests replace. At most one preview window is tracked: each opening deletes the
 * earlier one and reports a failed load with a message chosen by its cause. A dialog is answered
 * by the user modally unless a runner is set for its kind. In that case it is loaded and handed to
 * the runner instead, which lets code drive it without showing it.
 */
#include "report/PreviewEntry.h"

#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "platform/Ui.h"
#include "report/frmPreview.h"
#include "report/frmPreviewInfoSetUp.h"
#include "report/frmPrintInfoSetUp.h"

#include <QPointer>

#include <utility>

namespace {

PreviewServices& Services()
{
    static PreviewServices services;
    return services;
}

// A guarded pointer: it turns null when the window is deleted, so CurrentPreviewWindow never hands
// out a deleted one.
QPointer<frmPreview> g_preview;
std::function<void(frmPreviewInfoSetUp&)> g_infoRunner;
std::function<void(frmPrintInfoSetUp&)> g_printRunner;

// Loads the dialog and lets the user, or the runner, answer it.
template <class Dialog>
void RunDialog(Dialog& dialog, const std::function<void(Dialog&)>& runner)
{
    // Centred on the window it belongs to, or on that window's screen while
    // the window is not shown yet.
    CentreOver(&dialog, dialog.parentWidget());
    if (!runner) {
        dialog.ShowModal();
        return;
    }
    dialog.Load();
    // A dialog that failed to load is not given to the runner.
    if (!dialog.IsLoaded()) return;
    runner(dialog);
    // The runner may have closed the dialog already; it is closed only if still loaded.
    if (dialog.IsLoaded()) dialog.close();
}

}  // namespace

PreviewServices SetPreviewServices(PreviewServices services) { return std::exchange(Services(), std::move(services)); }

const PreviewServices& CurrentPreviewServices() { return Services(); }

bool ShowPreviewWindow()
{
    if (g_preview) {
        // A window left from an earlier opening never serves a new one.
        delete g_preview.data();
    }
    auto* window = new frmPreview();
    g_preview = window;
    window->Show();
    if (window->LoadFailed()) {
        const int failure = window->LoadFailure();
        // Deleting the window also clears g_preview through its guarded pointer.
        delete window;
        if (failure == rt::ErrDatabaseInUse) {
            report::ShowDatabaseInUseMessage();
            return false;
        }
        if (failure == rt::ErrDatabaseReadOnly) {
            report::ShowDatabaseReadOnlyMessage();
            return false;
        }
        ui::Beep();
        Program().MsgResult = static_cast<int16_t>(
            ui::MsgBox(QStringLiteral("プレビューを開けませんでした。"), ui::Icon::Exclamation, AppTitle));
        return false;
    }
    return window->prpLoaded();
}

frmPreview* CurrentPreviewWindow() { return g_preview && g_preview->IsLoaded() ? g_preview.data() : nullptr; }

std::function<void(frmPreviewInfoSetUp&)> SetPreviewInfoDialogRunner(std::function<void(frmPreviewInfoSetUp&)> runner)
{
    return std::exchange(g_infoRunner, std::move(runner));
}

std::function<void(frmPrintInfoSetUp&)> SetPrintDialogRunner(std::function<void(frmPrintInfoSetUp&)> runner)
{
    return std::exchange(g_printRunner, std::move(runner));
}

void RunPreviewInfoDialog(frmPreviewInfoSetUp& dialog) { RunDialog(dialog, g_infoRunner); }

void RunPrintDialog(frmPrintInfoSetUp& dialog) { RunDialog(dialog, g_printRunner); }
