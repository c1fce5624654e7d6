/*
 * Drives the main menu. RunMenuCommand checks a screen code with CanRunMenuCommand and copies the
 * shown project into the report header. It then hands control to an input screen, the analysis or
 * a preview, and unloads the menu only where that screen took over. RefreshMainMenu reads the
 * basic data and each item table through the shared database and recordset, labels the project and
 * checks every input item whose table has rows, then stores what it shows in MenuProject. Where
 * the file is held elsewhere, or read-only beside an unfinished write, that stored record is shown
 * again rather than an empty project.
 */
#include "app/MainMenuCommands.h"

#include "app/ProjectFiles.h"
#include "app/RunAnalysis.h"
#include "database/ResultsRecord.h"
#include "database/StoredResultsFlag.h"
#include "input/InputStart.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "report/PreviewEntry.h"
#include "report/ReportDriver.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/WindowHelpers.h"
#include "app/frmMainmenu.h"

#include <QLabel>
#include <QListWidget>
#include <QCheckBox>

namespace {

// The tables whose rows mark the input items, in item order.
const char* const kItemTables[] = {
    "基本データ", "節点座標1", "材料定数1", "材料定数2", "要素情報", "節点拘束形状", "節点拘束配置",
    "要素端部形状", "要素端部配置", "荷重形状", "荷重配置", "VUP01断面設計共通事項", "VUP01荷重名称組合せ",
};

// Input codes run from 10201 upward, one per list row, so the list's length bounds them; 13 rows
// give 10201 to 10213.
int InputItemCount() { return MainMenuForm().lstInputMenu->count(); }

bool IsInputCode(int16_t code)
{
    // The two design codes count as input beside the numbered range; RunMenuCommand answers the
    // common-items code with a message before it reaches this test.
    return (code >= 10201 && code <= 10200 + InputItemCount()) || code == ScreenDesignCommonItems
           || code == ScreenDesignLoadCombinations;
}

void ShowNoScreenForItem(const QString& item)
{
    ui::Beep();
    Program().MsgResult = ui::MsgBox(QStringLiteral("「%1」を入力する画面はありません。").arg(item), ui::Icon::Information, AppTitle);
}

}  // namespace

void ShowEmptyProject(frmMainmenu& menu)
{
    // Blank labels and the SI unit stand for no project, and the stored results are marked stale
    // with it.
    menu.lblConstructionName->setText(kNoProjectName);
    menu.lblnote->setText(QString());
    menu.lblDesign->setText(QString());
    menu.lblUnit->setText(QStringLiteral("SI"));
    resultsflag::StoreStale();
}

namespace {

MenuProjectRecord MenuProjectShown(const frmMainmenu& menu)
{
    // The last member starts empty and gets one check flag per list row, in row order.
    MenuProjectRecord shown{menu.lblConstructionName->text(), menu.lblnote->text(), menu.lblDesign->text(),
                            menu.lblUnit->text(), {}};
    for (int i = 0; i < menu.lstInputMenu->count(); ++i)
        shown.marked.push_back(menu.lstInputMenu->item(i)->checkState() == Qt::Checked);
    return shown;
}

void ShowMenuProject(frmMainmenu& menu, const MenuProjectRecord& shown)
{
    menu.lblConstructionName->setText(shown.name);
    menu.lblnote->setText(shown.note);
    menu.lblDesign->setText(shown.designer);
    menu.lblUnit->setText(shown.unit);
    for (int i = 0; i < menu.lstInputMenu->count(); ++i)
        menu.lstInputMenu->item(i)->setCheckState(size_t(i) < shown.marked.size() && shown.marked[size_t(i)] ? Qt::Checked
                                                                                                         : Qt::Unchecked);
}

void RestoreMenu(frmMainmenu& menu)
{
    // Undoes the busy state of a command after which the menu stays in charge.
    menu.SetBusyPointer(false);
    ui::Current().SetBusy(false);
    menu.SetEnabledState(true);
}

}  // namespace

void RunMenuCommand(int16_t code)
{
    // A refused command has already told the user why.
    if (!CanRunMenuCommand(code)) return;
    // Taken from the labels before any screen unloads the menu.
    CaptureReportHeader();
    frmMainmenu& menu = MainMenuForm();
    if (code == ScreenDesignCommonItems) {
        // No screen edits the common items of section design.
        ShowNoScreenForItem(QStringLiteral("断面設計共通事項"));
        return;
    }
    if (IsInputCode(code)) {
        menu.SetBusyPointer(true);
        // The shared database and recordset are closed before another screen takes the file.
        CloseSharedData();
        Program().ScreenCode = code;
        bool opened = false;
        try {
            opened = StartInputForm();
        } catch (...) {
            opened = false;
        }
        if (!opened) {
            // No screen took over: the menu stays in charge.
            RestoreMenu(menu);
            return;
        }
        // Set before Unload, so the flag is in place while the menu unloads.
        Program().MainMenuSwitching = true;
        menu.Unload();
        return;
    }
    if (code == ScreenAnalysis) {
        menu.SetEnabledState(false);
        menu.SetBusyPointer(true);
        try {
            // A failing analysis is passed over; the menu comes back either way.
            RunAnalysis();
        } catch (...) {
        }
        // Setting and then clearing top-most raises the menu above other windows without leaving
        // it pinned there.
        SetWindowTopMost(&menu, forms::kTopMost);
        SetWindowTopMost(&menu, forms::kNotTopMost);
        RestoreMenu(menu);
        return;
    }
    if (code == ScreenFramePreview || code == ScreenResultsPreview) {
        // From here on a failing step is passed over: the menu stays usable.
        menu.SetBusyPointer(true);
        CloseSharedData();
        Program().ScreenCode = code;
        PreviewServices services = CurrentPreviewServices();
        services.compactDatabase = CompactWorkingDatabase;
        // The project folder is looked up each time the preview asks, not fixed now.
        services.archiveFolder = [] {
            QString folder;
            GetProjectFolder(folder);
            return folder;
        };
        SetPreviewServices(std::move(services));
        // The preview shows itself without blocking; its prpLoaded says
        // whether it took over or stopped while loading.
        bool prpLoaded = false;
        try {
            prpLoaded = ShowPreviewWindow();
        } catch (...) {
            prpLoaded = false;
        }
        if (prpLoaded) {
            Program().MainMenuSwitching = true;
            menu.Unload();
        } else {
            RestoreMenu(menu);
        }
    }
}

bool CanRunMenuCommand(int16_t code)
{
    frmMainmenu& menu = MainMenuForm();
    // The range starts at 10202: the basic data item (10201) is where a project is made, so it
    // opens without one.
    if ((code >= 10202 && code <= 10200 + InputItemCount()) || code == ScreenFramePreview) {
        QString name = menu.lblConstructionName->text();
        if (name.isEmpty() || name == kNoProjectName) {
            ui::Beep();
            Program().MsgResult = ui::MsgBox(QStringLiteral("工事データが選択されていません。\r\n"
                                                  "保管されているデータを読み込むか、または新たに[基本データ]で工事データを作成して下さい。"),
                                   ui::Icon::Information | ui::Buttons::OK, AppTitle);
            return false;
        }
        return true;
    }
    if (code == ScreenResultsPreview) {
        // Current only where the flag says so and the database shows that
        // its results came from the model it holds now; a file another
        // program holds tells neither, nor does one that may not be written
        // beside the journal of a write left unfinished.
        bool current = false;
        try {
            current = resultsrecord::ResultsAreCurrent();
        } catch (const rt::Error& e) {
            // Any other error is rethrown rather than read as stale results.
            if (e.number() == rt::ErrDatabaseInUse) report::ShowDatabaseInUseMessage();
            else if (e.number() == rt::ErrDatabaseReadOnly) report::ShowDatabaseReadOnlyMessage();
            else throw;
            return false;
        }
        if (!current) {
            ui::Beep();
            Program().MsgResult = ui::MsgBox(NoCurrentResultsMessage(), ui::Icon::Information, AppTitle);
            return false;
        }
        return true;
    }
    return true;
}

void CaptureReportHeader()
{
    frmMainmenu& menu = MainMenuForm();
    // Each label is held to a width of 50 by rt::FixedText before it goes into the header.
    Program().ReportHeader.ProjectName = rt::FixedText(menu.lblConstructionName->text(), 50);
    Program().ReportHeader.Designer = rt::FixedText(menu.lblDesign->text(), 50);
    Program().ReportHeader.Remarks = rt::FixedText(menu.lblnote->text(), 50);
}

void RefreshMainMenu()
{
    frmMainmenu& menu = MainMenuForm();
    // Stays true until finish runs; every path out of this function calls finish, the failure
    // paths through fail.
    Program().MenuUpdating = true;
    // The selected row is put back after the check states change.
    const int selected = menu.lstInputMenu->currentRow();
    auto finish = [&] {
        if (selected >= 0) menu.lstInputMenu->setCurrentRow(selected);
        Program().MenuUpdating = false;
    };

    // The basic data: a file that cannot be read shows as an empty project.
    // A file another program holds is not damaged: it holds the project the
    // menu showed last, which it shows again with its results as they were,
    // and the message asks to close the file there. So does a file that may
    // not be written beside the journal of a write left unfinished, which
    // the engine must put back before the file can be read.
    bool readable = true;
    bool inUse = false;
    bool readOnly = false;
    // Sorts the exception being handled by rethrowing it, so it may only be called inside a catch
    // block; an error that is not rt::Error leaves both flags false.
    auto noteFailure = [&inUse, &readOnly] {
        try {
            throw;
        } catch (const rt::Error& e) {
            inUse = e.number() == rt::ErrDatabaseInUse;
            readOnly = e.number() == rt::ErrDatabaseReadOnly;
        } catch (...) {
        }
    };
    try {
        Program().SharedDatabase = dao::Database::Open(kWorkingDatabase);
        Program().SharedRecordset = Program().SharedDatabase->OpenRecordset(QStringLiteral("基本データ"));
        // BOF and EOF both true means the table has no rows.
        if (Program().SharedRecordset->BOF() && Program().SharedRecordset->EOF_()) {
            ShowEmptyProject(menu);
        } else {
            menu.lblConstructionName->setText(Program().SharedRecordset->Field(QStringLiteral("工事名")).toStringOrEmpty());
            menu.lblnote->setText(Program().SharedRecordset->Field(QStringLiteral("Note")).toStringOrEmpty());
            menu.lblDesign->setText(Program().SharedRecordset->Field(QStringLiteral("設計者")).toStringOrEmpty());
            bool si = true;
            try {
                // True shows SI; a Unit field that cannot be read as a bool also falls back to SI.
                si = Program().SharedRecordset->Field(QStringLiteral("Unit")).toBool();
            } catch (const rt::Error&) {
                si = true;
            }
            menu.lblUnit->setText(si ? QStringLiteral("SI") : QStringLiteral("CGS"));
        }
    } catch (...) {
        readable = false;
        noteFailure();
    }

    // Every mark is cleared first, because MarkInputItem only ever adds marks.
    for (int i = 0; i < menu.lstInputMenu->count(); ++i) menu.lstInputMenu->item(i)->setCheckState(Qt::Unchecked);

    // Held or read-only files show the last stored project; an unreadable basic data table shows
    // an empty one; a failure in the item tables keeps the labels just read. The message comes
    // after finish, with the list already restored.
    auto fail = [&] {
        if (inUse || readOnly) {
            CloseSharedData();
            ShowMenuProject(menu, Program().MenuProject.value_or(MenuProjectRecord{kNoProjectName, {}, {}, QStringLiteral("SI"), {}}));
        } else if (!readable) {
            ShowEmptyProject(menu);
        }
        finish();
        const QString cannot = QStringLiteral("メインメニューの表示を更新できません");
        if (inUse) ShowDatabaseInUseMessage(cannot);
        else if (readOnly) ShowDatabaseReadOnlyMessage(cannot);
        else ShowDamagedDatabaseMessage();
    };
    if (!readable) {
        fail();
        return;
    }

    try {
        // 13 is the length of kItemTables; table index i marks list row i, and the previous
        // recordset is closed before the next one opens.
        for (int16_t index = 0; index < 13; ++index) {
            if (Program().SharedRecordset) Program().SharedRecordset->Close();
            Program().SharedRecordset = Program().SharedDatabase->OpenRecordset(QString::fromUtf8(kItemTables[index]));
            MarkInputItem(index);
        }
    } catch (...) {
        noteFailure();
        fail();
        return;
    }
    CloseSharedData();
    // Stored only after every table was read, so the fallback is always a complete view.
    Program().MenuProject = MenuProjectShown(menu);
    finish();
}

void MarkInputItem(int16_t index)
{
    QListWidgetItem* item = MainMenuForm().lstInputMenu->item(index);
    if (!item) return;
    // With no recordset open, the item counts as having no rows.
    bool hasRows = Program().SharedRecordset && !(Program().SharedRecordset->BOF() && Program().SharedRecordset->EOF_());
    // An item already checked stays checked whatever its table holds.
    bool marked = item->checkState() == Qt::Checked || hasRows;
    item->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

void ApplyMainMenuToolTips()
{
    frmMainmenu& menu = MainMenuForm();
    // The menu stays disabled while the tips change.
    menu.SetEnabledState(false);
    // Tooltips are on unless the setting says otherwise.
    bool on = reg::GetBool(QStringLiteral("Public"), QStringLiteral("ChkToolTipText"), true);
    for (QWidget* w : menu.findChildren<QWidget*>()) {
        QVariant tag = w->property("tag");
        if (!tag.isValid()) continue;
        // The tag property holds each widget's tip; widgets without one are left as they are.
        w->setToolTip(on ? tag.toString() : QString());
    }
    // The switch keeps its own tip even when tips are off, so the user can still find it.
    menu.chkToolTipText->setToolTip(menu.chkToolTipText->property("tag").toString());
    menu.SetEnabledState(true);
}
