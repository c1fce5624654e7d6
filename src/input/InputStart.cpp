#include "input/InputStart.h"

#include "input/InputControls.h"
#include "input/InputScreen.h"
#include "database/WorkingFiles.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/MarkResultsStale.h"
#include "core/NotAvailable.h"
#include "core/WindowHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <map>

namespace {

std::map<int16_t, InputScreenDescription>& Screens()
{
    static std::map<int16_t, InputScreenDescription> screens;
    return screens;
}

// The framework's own buttons, on every screen that has them.
struct ToolTip {
    const char* control;
    const char* text;
};

const QString kCannotOpenScreen = QStringLiteral("入力画面を開けません");

const ToolTip kToolTips[] = {
    {"cmdMF", "選択されているデータの並び順を先頭にします"},
    {"cmdMU", "選択されているデータの並び順を、1つ前のデータと入れ換えます"},
    {"cmdMD", "選択されているデータの並び順を1つ後のデータと入れ換えます"},
    {"cmdML", "選択されているデータの並び順を最後にします"},
    {"cmd削除", "選択されているデータを削除します"},
    {"cmd追加", "入力したデータを追加します。[下矢印キー]でも同様の処理ができます。"},
    {"cmd修正", "選択されているデータを、入力したデータに修正します。[矢印キーの上下]でも同様の処理ができます。"},
    {"Cmd登録", "この画面で実行したデータの編集を決定します"},
    {"cmdCancel", "この画面で実行したデータの編集を無効にします"},
    {"cmdReferRAMEN", "現在の入力データを基に、ラーメン図を表示します"},
    {"cmdAllDelete", "現在の入力データを全て削除します"},
};


// Writes the screen's backup: a copy of the working database read through
// the engine's locks, what is committed and never another program's write
// under way, that a cancel and a crash fall back on. It is written by the
// safe writer in the working folder and takes the backup's place only once
// it is whole and synced; a link of the backup's name is replaced, never
// written through. A file another program holds is waited for as every
// command waits; a copy that cannot be made, held beyond the limit or
// failed, leaves the backup as it was. From the copy on, the tables written
// are recorded, so that a cancel writes back those alone.
WorkingFileOutcome WriteInputBackup()
{
    dao::RecordWrites(kWorkingDatabase);
    const WorkingFileOutcome outcome = CopyWorkingDatabase(kBackupDatabase);
    if (outcome != WorkingFileOutcome::Done) dao::StopRecordingWrites();
    return outcome;
}

// A copy that could not be taken: where another program holds the file, the
// message says so (a clear could not help then); otherwise the input
// screens' message for a database they cannot read or write.
void ShowBackupRefused(WorkingFileOutcome outcome, const QString& cannot)
{
    if (outcome == WorkingFileOutcome::InUse) ShowDatabaseInUseMessage(cannot);
    else ShowDatabaseAccessMessage();
}

void ForgetResultsFlag() { Program().ResultsFlagReplaced = {}; }

// The working file is as it was before the screen's first edit: the results
// flag is too, unless another copy stored it since.
void PutResultsFlagBack()
{
    resultsflag::PutBack(Program().ResultsFlagReplaced);
    // Stale on disk is safe: while another copy writes, it is put back later.
    reg::SyncIfFree();
    ForgetResultsFlag();
}

// Writes the backup into the working file in one transaction, so that a
// failure, or a held file the wait gave up on, leaves both files as they are:
// the tables the screen wrote, where the record of its writes tells them
// (none where it wrote nothing), else the whole copy, as the start-up does
// with the copy of a screen that a crash left. Done: the copy is gone, the
// record has ended and the results flag is as it was before the screen.
// Anything else leaves the record of writes and what the flag replaced as
// they were too, so that the cancel can be tried again.
WorkingFileOutcome RestoreInputBackup()
{
    const std::optional<QStringList> written = dao::RecordedWrites();
    WorkingFileOutcome restored = WorkingFileOutcome::Failed;
    if (written && written->isEmpty()) {
        // The working file holds nothing of the screen's: there is nothing
        // to write, and no hold of another program to wait for.
        restored = QFile::remove(kBackupDatabase) ? WorkingFileOutcome::Done : WorkingFileOutcome::Failed;
    } else {
        // The write-back is the program's own, not the screen's.
        const dao::WritesNotRecorded writingBack;
        if (written) restored = WriteTablesIntoWorkingDatabase(kBackupDatabase, *written);
        // The whole copy, where the tables cannot be written back alone;
        // never a copy the engine finds damaged (Damaged, from either).
        if (restored == WorkingFileOutcome::Failed)
            restored = WriteIntoWorkingDatabase(kBackupDatabase, SourceCheck::Integrity);
    }
    if (restored != WorkingFileOutcome::Done) return restored;
    dao::StopRecordingWrites();
    PutResultsFlagBack();
    return WorkingFileOutcome::Done;
}

// A cancel that could not put the copy back: the screen stays open with its
// edits, and the message says why and that they are still there. A copy that
// is damaged will not come right by trying again: [登録] keeps the edits.
void ShowCancelRefused(WorkingFileOutcome outcome)
{
    const QString cannot = QStringLiteral("編集前のデータに戻せません。\r\n入力した内容はこの画面に残っています");
    switch (outcome) {
    case WorkingFileOutcome::InUse: ShowDatabaseInUseMessage(cannot); break;
    case WorkingFileOutcome::CopyInUse: ShowStoppingMessage(InputCopyInUseMessage(cannot)); break;
    case WorkingFileOutcome::ReadOnly: ShowDatabaseReadOnlyMessage(cannot); break;
    case WorkingFileOutcome::Damaged:
    case WorkingFileOutcome::CopyUnreadable:
        ShowDamagedInputCopyMessage(cannot, QStringLiteral("[登録]ボタンをクリックすると、入力した内容をそのまま使います。"));
        break;
    default: ShowWorkingFolderWriteMessage(cannot); break;
    }
}

// A register whose copy cannot be removed: it would outlive the screen, and
// the next start would offer it as a crashed screen's.
void ShowRegisterRefused()
{
    forms::EndBusyPointers();
    ui::Beep();
    Program().MsgResult = ui::MsgBox(QStringLiteral("作業フォルダの入力画面のコピー（ZelkovaMT.mdb）を削除できないため、登録を終えられません。"
                                                    "入力した内容はこの画面に残っています。\r\n"
                                                    "作業フォルダの書き込みの権限を確認してから、もう一度実行して下さい。"),
                                     ui::Icon::Exclamation, AppTitle);
}

// The first box of the Tab order, text selected, so that the first keystroke
// replaces it.
void SelectFirstEntryBox(forms::Form* f)
{
    for (QWidget* w = f->nextInFocusChain(); w && w != f; w = w->nextInFocusChain()) {
        auto* box = qobject_cast<QLineEdit*>(w);
        if (!box || !(box->focusPolicy() & Qt::TabFocus) || !box->isEnabled() || !box->isVisibleTo(f) || box->isReadOnly())
            continue;
        if (box->window() != f) continue;
        f->activateWindow();
        SelectEntryBox(box);
        return;
    }
}

// Stores the flag stale on disk before the screen can change anything,
// recording what it replaced: whatever the screen writes, a crash leaves the
// results stale, and a cancel that puts the backup back restores the flag.
// False, after the message, when the flag cannot be stored.
bool MarkResultsStaleForScreen()
{
    return MarkResultsStaleOrRefuse(kCannotOpenScreen, &Program().ResultsFlagReplaced);
}

bool OwnPlacement()
{
    const InputScreenDescription* entry = FindInputScreen(Program().ScreenCode);
    return entry && entry->ownPlacement;
}

}  // namespace

void RegisterInputScreen(const InputScreenDescription& screen)
{
    Screens()[screen.code] = screen;
    RegisterWindow(screen.code, screen.formName, screen.create);
}

const InputScreenDescription* FindInputScreen(int16_t code)
{
    auto it = Screens().find(code);
    return it == Screens().end() ? nullptr : &it->second;
}


bool InputFormEnding() { return Program().InputEnding; }

bool StartInputForm()
{
    const InputScreenDescription* entry = FindInputScreen(Program().ScreenCode);
    // A code without a screen in this build opens nothing and takes no copy.
    if (!entry || !HasScreenFactory(entry->formName)) {
        ShowWindowNotAvailable(entry ? WindowTitle(entry->code).trimmed() : QStringLiteral("入力画面"));
        return false;
    }

    // A file that may not be written would take no edit: the screen does
    // not open, and nothing is copied or marked.
    if (dao::IsReadOnlyFile(kWorkingDatabase)) {
        ShowDatabaseReadOnlyMessage(kCannotOpenScreen);
        return false;
    }
    if (const WorkingFileOutcome copied = WriteInputBackup(); copied != WorkingFileOutcome::Done) {
        // No copy stays behind: the next start would offer it as a crashed
        // screen's.
        QFile::remove(kBackupDatabase);
        ShowBackupRefused(copied, kCannotOpenScreen);
        return false;
    }
    Program().InputBackupTaken = true;
    if (!MarkResultsStaleForScreen()) {
        ForgetResultsFlag();
        Program().InputBackupTaken = false;
        dao::StopRecordingWrites();
        QFile::remove(kBackupDatabase);
        return false;
    }

    bool failed = false;
    try {
        CreateInputForm();
        if (!Program().CurrentInputForm) rt::Raise(rt::ErrObjectNotFound, entry->formName);
        forms::Form* f = Program().CurrentInputForm.data();
        f->Load();
        // A window that closed itself while loading (after its own message)
        // leaves the caller's window in charge.
        if (f->IsLoaded()) {
            if (!entry->ownPlacement) RestoreInputFormPosition();
            SetupInputGridAndToolTips();
            LimitTabStopsToEntryBoxes();
            f->Show();
            SelectFirstEntryBox(f);
            return true;
        }
    } catch (const std::exception&) {
        failed = true;
    }
    // The screen could not be opened: whatever its load wrote goes with the
    // copy put back, and the caller's window stays in charge.
    if (forms::Form* f = Program().CurrentInputForm.data()) {
        if (auto* s = qobject_cast<InputScreen*>(f)) {
            s->MarkEnding();
            CloseInputRecordsets(s->ScreenDatabase, s->ScreenRecordset);
        }
        Program().InputEnding = true;
        try { if (f->IsLoaded()) f->Unload(); } catch (...) {}
        Program().InputEnding = false;
    }
    Program().CurrentInputForm = nullptr;
    Program().InputBackupTaken = false;
    if (RestoreInputBackup() != WorkingFileOutcome::Done) failed = true;
    ForgetResultsFlag();
    dao::StopRecordingWrites();
    if (failed) ShowDatabaseAccessMessage();
    return false;
}

void CreateInputForm()
{
    const InputScreenDescription* entry = FindInputScreen(Program().ScreenCode);
    if (!entry) return;
    Program().GridRowCount = entry->gridRows;
    Program().InputTableName = entry->table;
    Program().CurrentInputForm = ScreenInstance(entry->formName);
}

void RestoreInputFormPosition()
{
    forms::Form* f = Program().CurrentInputForm.data();
    if (!f) return;
    // A stored value that does not read as a number counts as absent; the
    // values are Singles.
    auto stored = [](const QString& key) -> std::optional<double> {
        const std::optional<double> v = reg::GetNumberIfStored(QStringLiteral("Input"), key);
        return v ? std::optional<double>(static_cast<float>(*v)) : std::nullopt;
    };
    // By default centred on the screen of the main menu that opens it.
    f->MoveOnScreenTw(stored(QStringLiteral("InputLeft")), stored(QStringLiteral("InputTop")), WorkingScreenArea());
}

void SaveInputFormPosition()
{
    forms::Form* f = Program().CurrentInputForm.data();
    if (!f || f->IsMinimized()) return;
    reg::SaveSetting(QStringLiteral("Input"), QStringLiteral("InputLeft"), rt::CStrSingle(static_cast<float>(f->LeftTw())));
    reg::SaveSetting(QStringLiteral("Input"), QStringLiteral("InputTop"), rt::CStrSingle(static_cast<float>(f->TopTw())));
}

void SetupInputGridAndToolTips()
{
    forms::Form* f = Program().CurrentInputForm.data();
    if (!f) return;
    try {
        if (auto* grid = qobject_cast<dao::DataGrid*>(FindControl(f, QStringLiteral("DBGrid"))))
            grid->SetHeightTw(Program().GridRowCount * grid->RowHeight() + 140);
    } catch (...) {}
    bool tips = true;
    try { tips = reg::GetBool(QStringLiteral("Public"), QStringLiteral("ChkToolTipText"), true); } catch (...) {}
    if (!tips) return;
    for (const ToolTip& t : kToolTips) {
        if (QWidget* w = FindControl(f, QString::fromUtf8(t.control))) w->setToolTip(QString::fromUtf8(t.text));
    }
    if (auto* s = qobject_cast<InputScreen*>(f))
        for (const auto& [control, text] : s->OwnToolTips())
            if (QWidget* w = FindControl(f, control)) w->setToolTip(text);
}

namespace {
// Internal parts of composite controls (the edit of a combo box, the viewport
// of a grid) are not controls of the window.
bool IsWindowControl(QWidget* w, QWidget* window)
{
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_"))) return false;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QAbstractItemView*>(p))
            return false;
    return true;
}
}  // namespace

void LimitTabStopsToEntryBoxes()
{
    forms::Form* f = Program().CurrentInputForm.data();
    if (!f) return;
    for (QWidget* w : f->findChildren<QWidget*>()) {
        try {
            if (!IsWindowControl(w, f)) continue;
            const bool entry = (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) &&
                               w->objectName() != QStringLiteral("txtNo");
            SetTabStop(w, entry);
        } catch (...) {}
    }
}

namespace {
// The screen goes before the main menu comes back: for that moment no window
// is loaded, which must not end the program. The handler is set aside and
// called afterwards only if no window took over.
class ReplacingWindows {
public:
    ReplacingWindows() : handler_(forms::GetLastWindowHandler()) { forms::SetLastWindowHandler(nullptr); }
    ~ReplacingWindows()
    {
        forms::SetLastWindowHandler(handler_);
        if (forms::LoadedForms().empty() && handler_) handler_();
    }

private:
    std::function<void()> handler_;
};
}  // namespace

bool SettleInputBackup(bool cancelled)
{
    if (!Program().InputBackupTaken) return true;
    if (cancelled) {
        // Where the screen stands is stored first, so that the settings'
        // write that puts the results flag back stores it too: a cancel
        // writes the file once.
        if (!OwnPlacement()) {
            try { SaveInputFormPosition(); } catch (...) {}
        }
        // Without its copy (removed by hand) the screen has nothing to put
        // back: the edits stay, and with them the stale results.
        const WorkingFileOutcome outcome =
            QFile::exists(kBackupDatabase) ? RestoreInputBackup() : WorkingFileOutcome::Done;
        if (outcome != WorkingFileOutcome::Done) {
            ShowCancelRefused(outcome);
            return false;
        }
    } else if (!RemoveDatabaseFile(kBackupDatabase)) {
        ShowRegisterRefused();
        return false;
    }
    Program().InputBackupTaken = false;
    dao::StopRecordingWrites();
    ForgetResultsFlag();
    return true;
}

bool EndInputForm(bool cancelled)
{
    // The copy is settled while the screen is still open: one that cannot
    // be leaves it open as it was.
    if (!SettleInputBackup(cancelled)) return false;

    ReplacingWindows replacing;
    if (!OwnPlacement()) {
        try { SaveInputFormPosition(); } catch (...) {}
    }

    if (auto* s = qobject_cast<InputScreen*>(Program().CurrentInputForm.data())) s->MarkEnding();
    Program().InputEnding = true;
    forms::UnloadOtherForms();
    Program().InputEnding = false;
    Program().CurrentInputForm = nullptr;

    dao::StopRecordingWrites();
    ForgetResultsFlag();
    if (!cancelled) resultsflag::StoreStale();
    ShowMainMenuAgain();
    return true;
}

void MarkResultsStaleForGood()
{
    // The flag is stale on disk since the screen opened: a cancel puts
    // nothing back.
    ForgetResultsFlag();
}

bool RefreshInputBackup()
{
    if (!Program().InputBackupTaken) return true;
    // The new copy replaces the old one only once it is whole: one cut short
    // leaves the old copy in place.
    if (const WorkingFileOutcome copied = WriteInputBackup(); copied != WorkingFileOutcome::Done) {
        ShowBackupRefused(copied, QStringLiteral("登録できません"));
        return false;
    }
    // The copy holds the edits made so far: a cancel keeps them, and with
    // them the stale results.
    MarkResultsStaleForGood();
    return true;
}

int16_t ConfirmCancelInput(int16_t reason)
{
    if (!reg::GetBool(QStringLiteral("Public"), QStringLiteral("ChkCancel"), true)) return 6;
    if (!Program().WarnOnCancel) return 0;
    QString text;
    if (reason == 0)
        text = QStringLiteral("コントロール メニューの<閉じる>がクリックされました。\r\n"
                              "<ｷｬﾝｾﾙ>ボタンと同様に、ここで入力したデータは全て保存されません。"
                              "よろしいですか？");
    else
        text = QStringLiteral("<ｷｬﾝｾﾙ>ボタンがクリックされたので\r\n"
                              "ここで入力したデータは全て保存されません。よろしいですか？");
    ui::Beep();
    return static_cast<int16_t>(ui::MsgBox(text, ui::Icon::Question | ui::Buttons::YesNo, AppTitle));
}

void CloseInputRecordsets(dao::DatabasePtr& db, dao::RecordsetPtr& rs)
{
    try { if (rs) rs->Close(); } catch (...) {}
    rs.reset();
    try { if (Program().WorkRecordset) Program().WorkRecordset->Close(); } catch (...) {}
    Program().WorkRecordset.reset();
    try { if (db) db->Close(); } catch (...) {}
    db.reset();
}

// ---- InputScreen -----------------------------------------------------------

// The screen's connection stays open while its copy is settled (it holds
// no lock between statements): where the copy cannot be, the screen is as it
// was, and reads nothing again of a file another program may still hold.
bool InputScreen::EndInput(bool cancelled)
{
    if (!SettleInputBackup(cancelled)) return false;
    MarkEnding();
    CloseInputRecordsets(ScreenDatabase, ScreenRecordset);
    EndInputForm(cancelled);
    return true;
}

void InputScreen::CancelInput()
{
    if (ConfirmCancelInput(1) == 7) return;
    EndInput(true);
}

void InputScreen::CommitInput() { EndInput(false); }

void InputScreen::Form_QueryUnload(bool& cancel, int unloadMode)
{
    if (unloadMode != forms::UnloadFromCloseBox || ending_) return;
    if (ConfirmCancelInput(0) == 7 || !EndInput(true)) cancel = true;
}

void InputScreen::Form_Unload(bool& cancel)
{
    if (ending_ || Program().InputEnding) return;
    // Gone by neither of its own paths (the session ends): whatever was
    // written stays, so the results are stale; the files stay as they are.
    ending_ = true;
    CloseInputRecordsets(ScreenDatabase, ScreenRecordset);
    try {
        resultsflag::StoreStale();
    } catch (...) {}
}
