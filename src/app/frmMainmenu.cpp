/*
 * The main menu window, made once and kept behind a guarded pointer so that a deleted window is
 * made afresh on the next call. Its constructor builds every child at fixed design positions and
 * wires each signal to a handler. Form_Load then fills the window from stored settings with
 * Program().MenuUpdating set, and the handlers return early under that flag, so loading neither
 * stores settings nor acts on the list. The buttons hand the work to RunMenuCommand, OpenProject,
 * SaveProject or MakeDatabase, and the answer of each question goes to Program().MsgResult.
 */
#include "app/frmMainmenu.h"

#include "core/MakeDatabase.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/Runtime.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "app/AboutBox.h"
#include "core/ProgramState.h"
#include "app/InfoPage.h"
#include "app/MainMenuCommands.h"
#include "core/Messages.h"
#include "app/ProjectFiles.h"
#include "core/WindowHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

using forms::PlaceTw;

namespace {

// The list's rows in order. lstInputMenu_DblClick turns a row's index into a command code, so
// inserting or moving an entry changes which screen each row opens.
const char* const kInputItems[] = {
    "  1　基本データ",
    "  2　節 点 座 標",
    "  3　部材形状 1（断面性能直接入力）",
    "  4　部材形状 2（断面形状入力）",
    "  5　部 材 配 置",
    "  6　支 点 条 件",
    "  7　支 点 条 件 配 置",
    "  8　部 材 端 部 拘 束 条 件",
    "  9　部 材 端 部 拘 束 条 件 配 置",
    " 10　荷 重 形 状",
    " 11　荷 重 形 状 配 置",
    " 12　断面設計共通事項（断面設計用）",
    " 13　荷重の組合せ条件（断面設計用）",
};

// Shown in Text1 by Form_Load, with each CRLF turned into a single line feed.
const char* const kCancelWarningText =
    "各入力項目を<ｷｬﾝｾﾙ>ボタンで終える場合は、データに入力、訂正または削除等の修正が加えられていても、その内容は記録されず破棄されます。"
    "\r\n\r\n"
    "ここでは、それぞれの入力項目で<ｷｬﾝｾﾙ>ボタンがクリックされた時に、その旨警告メッセージを表示するかどうかを指定します。"
    "\r\n\r\n"
    "警告メッセージを表示させる場合は「<ｷｬﾝｾﾙ>時警告表示」にチェックを入れてください。";

// QPointer becomes null once the window is deleted, which is how MainMenuForm knows to build a new
// one.
QPointer<frmMainmenu> g_menu;

// The parent owns the new widget. The object name is what the Image1 style sheet selector and
// findChildren lookups see.
template <class W>
W* Make(QWidget* parent, const char* name)
{
    W* w = new W(parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// A null tip leaves the button with no tooltip. The four numbers go to PlaceTw unchanged, as left,
// top, width and height.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip, double l, double t,
                    double wd, double h)
{
    QPushButton* b = Make<QPushButton>(parent, name);
    b->setText(QString::fromUtf8(caption));
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    PlaceTw(b, l, t, wd, h);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption, double l, double t, double wd, double h)
{
    QLabel* lb = Make<QLabel>(parent, name);
    lb->setText(QString::fromUtf8(caption));
    PlaceTw(lb, l, t, wd, h);
    return lb;
}

QGroupBox* Frame(QWidget* parent, const char* name, double l, double t, double wd, double h)
{
    QGroupBox* g = Make<QGroupBox>(parent, name);
    PlaceTw(g, l, t, wd, h);
    return g;
}

}  // namespace

// Builds the window on first use, so the reference returned is never null; building it does not
// load it.
frmMainmenu& MainMenuForm()
{
    if (!g_menu) g_menu = new frmMainmenu();
    return *g_menu;
}

// False both before the window is made and while it exists but is not loaded.
bool MainMenuLoaded() { return g_menu && g_menu->IsLoaded(); }

QStringList frmMainmenu::InputItemTexts()
{
    QStringList out;
    for (const char* t : kInputItems) out << QString::fromUtf8(t);
    return out;
}

frmMainmenu::frmMainmenu() : forms::Form(QStringLiteral("frmMainmenu"))
{
    // setFixedSize just below takes the size set here, so the client size must be set first.
    SetClientSizeTw(11235, 7470);
    // The design size: larger, the window would show the frames that lie
    // beyond it and leave the status bar short.
    setFixedSize(size());

    // A sunken panel behind the project labels; the labels are made translucent below so that its
    // background shows through them.
    Image1 = Make<QFrame>(this, "Image1");
    Image1->setFrameShape(QFrame::Panel);
    Image1->setFrameShadow(QFrame::Sunken);
    Image1->setStyleSheet(QStringLiteral("#Image1 { background: #f4f1e8; }"));
    PlaceTw(Image1, 360, 120, 6135, 1815);

    Label1 = Label(this, "Label1", "工事名　：", 585, 360, 750, 180);
    Label1->setToolTip(QStringLiteral("現在選択されている工事データの工事名"));
    lblConstructionName = Label(this, "lblConstructionName", "", 1560, 360, 4575, 255);
    Label2 = Label(this, "Label2", "設計者　：", 585, 720, 750, 180);
    lblDesign = Label(this, "lblDesign", "", 1560, 735, 4575, 255);
    Label4 = Label(this, "Label4", "備　考　：", 645, 1125, 690, 180);
    lblnote = Label(this, "lblnote", "", 1560, 1125, 4575, 255);
    Label5 = Label(this, "Label5", "単位系　：", 600, 1500, 750, 180);
    lblUnit = Label(this, "lblUnit", "", 1560, 1500, 2415, 255);
    for (QLabel* l : {Label1, Label2, Label4, Label5, lblConstructionName, lblDesign, lblnote, lblUnit})
        l->setAttribute(Qt::WA_TranslucentBackground);
    Label8 = Label(this, "Label8", "入力項目メニュー", 360, 2400, 1350, 180);

    lstInputMenu = Make<QListWidget>(this, "lstInputMenu");
    lstInputMenu->setToolTip(QStringLiteral("ダブルクリックすると、選択されているデータに関する入力画面が表示されます"));
    PlaceTw(lstInputMenu, 360, 2640, 5055, 3210);
    // Lets eventFilter turn Return and Enter on the list into the double-click command.
    lstInputMenu->installEventFilter(this);

    txtInputMenu = Make<QLineEdit>(this, "txtInputMenu");
    txtInputMenu->setToolTip(QStringLiteral("現在選択されている入力項目です"));
    txtInputMenu->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    PlaceTw(txtInputMenu, 8760, 480, 3735, 270);

    cmdInputData = Button(this, "cmdInputData", "入力",
                          "現在選択されている入力項目を入力する画面を表示します。リスト画面をダブルクリックすることもできます。",
                          5640, 3000, 1815, 375);
    cmdRamen = Button(this, "cmdRamen", "フレーム図表示",
                      "現在選択されている工事データのラーメン図を表示します。ラーメン図の印刷もここから実行します", 5640, 3480,
                      1815, 375);
    cmdAnalyze = Button(this, "cmdAnalyze", "応力計算開始", "現在選択されている工事データに対して応力計算を実行します",
                        5640, 3960, 1815, 375);
    cmdPreview = Button(this, "cmdPreview", "結果の表示・印刷",
                        "現在選択されている工事データの計算結果、変位図、応力図を表示します。計算結果や図の印刷もここから実行します。",
                        5640, 4440, 1815, 375);
    cmdMemberDesign = Button(this, "cmdMemberDesign", "断面設計開始", "断面設計はこのバージョンでは使用できません", 5640,
                             5040, 1815, 375);
    cmdMDPreview = Button(this, "cmdMDPreview", "結果の表示・印刷", "断面設計はこのバージョンでは使用できません", 5640,
                          5520, 1815, 375);
    cmdOpen = Button(this, "cmdOpen", "読み込み(&O)", "ZELKOVAが保管したデータを読み込みます", 6720, 600, 1335, 375);
    cmdSave = Button(this, "cmdSave", "保管(&S)", "現在の工事データを保管します", 6720, 1080, 1335, 375);
    cmdClear = Button(this, "cmdClear", "クリア(&N)",
                      "現在選択されているデータをクリアします。保管してあるデータには影響ありません。", 6720, 1560, 1335, 375);
    cmdバージョン情報 = Button(this, "cmdバージョン情報", "ﾊﾞｰｼﾞｮﾝ情報(&V)", "バージョン情報を表示します", 9000, 5880,
                               1935, 375);
    cmdEnd = Button(this, "cmdEnd", "終了(&X)", "アプリケーションを終了します", 9000, 6360, 1935, 375);

    // The one option frame inside the client area; its checkbox edits Program().WarnOnCancel
    // directly rather than a stored setting.
    Frame1 = Frame(this, "Frame1", 7920, 2640, 3015, 2895);
    Text1 = Make<QPlainTextEdit>(Frame1, "Text1");
    Text1->setReadOnly(true);
    PlaceTw(Text1, 120, 720, 2775, 1935);
    chkCancelMesege = Make<QCheckBox>(Frame1, "chkCancelMesege");
    chkCancelMesege->setText(QStringLiteral("<ｷｬﾝｾﾙ>時 警告表示"));
    PlaceTw(chkCancelMesege, 120, 240, 2295, 375);

    // These two frames lie right of the window's client area, as designed.
    Frame2 = Frame(this, "Frame2", 12120, 1560, 3255, 1935);
    chkInputCancel = Make<QCheckBox>(Frame2, "chkInputCancel");
    chkInputCancel->setText(QStringLiteral("ｷｬﾝｾﾙ時に確認ﾒｯｾｰｼﾞを出す"));
    chkInputCancel->setToolTip(
        QStringLiteral("データ入力画面で、キャンセルをクリックした場合、キャンセル処理を実行するかどうか？を選択します"));
    PlaceTw(chkInputCancel, 120, 240, 2655, 255);
    chkInputDelete = Make<QCheckBox>(Frame2, "chkInputDelete");
    chkInputDelete->setText(QStringLiteral("削除時に確認ﾒｯｾｰｼを出す"));
    chkInputDelete->setToolTip(
        QStringLiteral("データ入力時にデータを削除するごとに確認画面を出すかどうか？を選択します"));
    PlaceTw(chkInputDelete, 120, 600, 2535, 180);
    Label7 = Label(Frame2, "Label7",
                   "各入力画面にあるキャンセルボタン及び削除ボタンをクリックしたときに確認メッセージを出すかどうかを指定します。",
                   360, 960, 2775, 735);
    Label7->setWordWrap(true);

    Frame3 = Frame(this, "Frame3", 12120, 120, 2895, 1455);
    chkToolTipText = Make<QCheckBox>(Frame3, "chkToolTipText");
    chkToolTipText->setText(QStringLiteral("簡易説明の自動表示"));
    chkToolTipText->setToolTip(QStringLiteral(
        "オンにしておくと、各コントロール上に一定時間ポインタを置いておくと、そのコントロールに関する簡易説明が表示されます"));
    PlaceTw(chkToolTipText, 120, 240, 1935, 255);
    Label6 = Label(Frame3, "Label6",
                   "ボタン等コントロールにマウスが乗ったときそのコントロールの簡易説明を表示するかしないかを指定します。", 360,
                   600, 2415, 735);
    Label6->setWordWrap(true);

    StatusBar1 = Make<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    PlaceTw(StatusBar1, 0, 7125, 11235, 345);
    // The info panel stretches with factor 1 and the revision panel stays at the right edge. Both
    // are filtered so that a mouse release counts as a panel click.
    infoPanel = Make<QLabel>(StatusBar1, "StatusBar1_Panel1");
    infoPanel->setCursor(Qt::PointingHandCursor);
    infoPanel->installEventFilter(this);
    revisionPanel = Make<QLabel>(StatusBar1, "StatusBar1_Panel2");
    revisionPanel->installEventFilter(this);
    StatusBar1->addWidget(infoPanel, 1);
    StatusBar1->addPermanentWidget(revisionPanel);

    // Also fires while FillInputMenu sets the row; lstInputMenu_Click ignores it while
    // MenuUpdating is set.
    connect(lstInputMenu, &QListWidget::currentRowChanged, this, [this] { lstInputMenu_Click(); });
    connect(lstInputMenu, &QListWidget::itemDoubleClicked, this, [this] { lstInputMenu_DblClick(); });
    // Fires on the program's own check changes as well as the user's. lstInputMenu_ItemCheck tells
    // them apart by MenuUpdating.
    connect(lstInputMenu, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lstInputMenu_ItemCheck(lstInputMenu->row(item)); });
    connect(cmdInputData, &QPushButton::clicked, this, [this] { cmdInputData_Click(); });
    connect(cmdRamen, &QPushButton::clicked, this, [this] { cmdRamen_Click(); });
    connect(cmdAnalyze, &QPushButton::clicked, this, [this] { cmdAnalyze_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { cmdEnd_Click(); });
    connect(cmdバージョン情報, &QPushButton::clicked, this, [this] { cmdバージョン情報_Click(); });
    // setChecked in InitOptionCheckBoxes fires these too. Three handlers return under
    // MenuUpdating, so loading stores nothing; chkCancelMesege_Click does not check the flag.
    connect(chkToolTipText, &QCheckBox::stateChanged, this, [this] { chkToolTipText_Click(); });
    connect(chkInputCancel, &QCheckBox::stateChanged, this, [this] { chkInputCancel_Click(); });
    connect(chkInputDelete, &QCheckBox::stateChanged, this, [this] { chkInputDelete_Click(); });
    connect(chkCancelMesege, &QCheckBox::stateChanged, this, [this] { chkCancelMesege_Click(); });
    // The two section-design buttons have no action.
}

void frmMainmenu::Form_Load()
{
    // Set before any list or checkbox is filled, so that the change signals this triggers neither
    // store settings nor undo check marks; it is cleared only after FillInputMenu.
    Program().MenuUpdating = true;
    SetWindowCaption(ScreenMainMenu, this);
    revisionPanel->setText(QStringLiteral("rev. ") + QStringLiteral("080329"));
    infoPanel->setText(InfoPageTitle());
    RestoreMainMenuPosition();
    InitOptionCheckBoxes();
    ApplyMainMenuToolTips();
    FillInputMenu();
    Program().MenuUpdating = false;
    Program().MainMenuSwitching = false;
    // Both section-design buttons are enabled and captioned here, yet the constructor connects no
    // handler to them.
    cmdMemberDesign->setEnabled(true);
    cmdMDPreview->setEnabled(true);
    cmdMemberDesign->setText(QStringLiteral("断面設計開始"));
    cmdMDPreview->setText(QStringLiteral("結果の表示・印刷"));
    // QPlainTextEdit breaks lines at a line feed, so the CRLF pairs in the stored text are reduced
    // to one.
    Text1->setPlainText(QString::fromUtf8(kCancelWarningText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    {
        // Setting the box must not change the option it shows.
        bool keep = Program().WarnOnCancel;
        chkCancelMesege->setChecked(Program().WarnOnCancel);
        // chkCancelMesege_Click runs even under MenuUpdating and copies the box's state into the
        // option, so the value read before setChecked is written back.
        Program().WarnOnCancel = keep;
    }
    SetEnabledState(true);
    SetBusyPointer(false);
}

void frmMainmenu::RestoreMainMenuPosition()
{
    // By default centred, frame and all, in the part of the primary screen
    // that the panels leave free. A place stored on a monitor that is gone
    // would leave the window out of reach: it is brought onto a screen.
    MoveOnScreenTw(reg::GetNumberIfStored(QStringLiteral("Mainmenu"), QStringLiteral("MainMenuLeft")),
                   reg::GetNumberIfStored(QStringLiteral("Mainmenu"), QStringLiteral("MainMenuTop")),
                   forms::AvailableScreenArea());
}

void frmMainmenu::SaveMainMenuSettings()
{
    // While the window is minimized its place is not stored, and the values saved earlier remain.
    // The row is stored in every case; with no current row it is -1, which FillInputMenu later
    // turns into 0.
    if (!IsMinimized()) {
        reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("MainMenuLeft"), rt::CStrSingle(float(LeftTw())));
        reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("MainMenuTop"), rt::CStrSingle(float(TopTw())));
    }
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("LstInputIndex"),
                     rt::CStrInt(lstInputMenu->currentRow()));
}

void frmMainmenu::InitOptionCheckBoxes()
{
    // Each child's tooltip text is kept in its "tag" property before ApplyMainMenuToolTips runs.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->toolTip().isEmpty()) w->setProperty("tag", w->toolTip());
    }
    // With nothing stored, each option reads as true.
    chkToolTipText->setChecked(reg::GetBool(QStringLiteral("Public"), QStringLiteral("ChkToolTipText"), true));
    chkInputDelete->setChecked(reg::GetBool(QStringLiteral("Public"), QStringLiteral("ChkDelete"), true));
    chkInputCancel->setChecked(reg::GetBool(QStringLiteral("Public"), QStringLiteral("ChkCancel"), true));
}

void frmMainmenu::FillInputMenu()
{
    // Every row is created unchecked and user-checkable; the marks are left to RefreshMainMenu,
    // which runs once the rows exist.
    lstInputMenu->clear();
    for (const QString& text : InputItemTexts()) {
        auto* item = new QListWidgetItem(text, lstInputMenu);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    RefreshMainMenu();
    int index = reg::GetInteger(QStringLiteral("Mainmenu"), QStringLiteral("LstInputIndex"), 0);
    // A stored index outside 0 to 12, such as 13 or -1, selects the first row.
    if (index < 0 || index >= lstInputMenu->count()) index = 0;
    lstInputMenu->setCurrentRow(index);
    ShowSelectedInputItem();
}

void frmMainmenu::ShowSelectedInputItem()
{
    QListWidgetItem* item = lstInputMenu->currentItem();
    QString text = item ? item->text() : QString();
    txtInputMenu->setText(QStringLiteral("      ") + text.mid(1));
}

void frmMainmenu::lstInputMenu_Click()
{
    if (!Program().MenuUpdating) ShowSelectedInputItem();
}

void frmMainmenu::lstInputMenu_DblClick()
{
    int index = lstInputMenu->currentRow();
    if (index < 0) return;
    // Rows 0 to 10 give codes 10201 to 10211. From row 11 the code jumps by 20, so row 11 gives
    // 10232 and row 12 gives 10233.
    int code = index + 10201 + (index > 10 ? 20 : 0);
    RunMenuCommand(int16_t(code));
}

void frmMainmenu::lstInputMenu_KeyPress(int keyAscii)
{
    // 13 is the carriage-return code that eventFilter passes for both Return and Enter.
    if (keyAscii == 13) lstInputMenu_DblClick();
}

void frmMainmenu::lstInputMenu_ItemCheck(int index)
{
    if (Program().MenuUpdating || index < 0) return;
    // Only the program sets the marks: the user's change is undone.
    Program().MenuUpdating = true;
    QListWidgetItem* item = lstInputMenu->item(index);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    Program().MenuUpdating = false;
}

void frmMainmenu::cmdInputData_Click() { lstInputMenu_DblClick(); }
void frmMainmenu::cmdRamen_Click() { RunMenuCommand(ScreenFramePreview); }
void frmMainmenu::cmdAnalyze_Click() { RunMenuCommand(ScreenAnalysis); }
void frmMainmenu::cmdPreview_Click() { RunMenuCommand(ScreenResultsPreview); }
void frmMainmenu::cmdOpen_Click() { OpenProject(); }
void frmMainmenu::cmdSave_Click() { SaveProject(); }
void frmMainmenu::cmdバージョン情報_Click() { ShowAboutBox(); }
void frmMainmenu::cmdEnd_Click() { Unload(); }

void frmMainmenu::cmdClear_Click()
{
    lstInputMenu->setFocus();
    ui::Beep();
    Program().MsgResult = ui::MsgBox(QStringLiteral("クリアを実行すると、保存していないデータは残りません。\r\n"
                                          "クリアを実行してもいいですか？"),
                           ui::Icon::Question | ui::Buttons::YesNo, AppTitle);
    // Any answer other than No goes on with the clear.
    if (Program().MsgResult == ui::Answer::No) return;
    const QString cannot = QStringLiteral("クリアできません");
    // A file that may not be written cannot be cleared: nothing is touched.
    if (dao::IsReadOnlyFile(kWorkingDatabase)) {
        ShowDatabaseReadOnlyMessage(cannot);
        return;
    }
    SetEnabledState(false);
    SetBusyPointer(true);
    CloseSharedData();
    int failure = 0;   // the error number of a clear that failed
    try {
        int16_t mode = 0;
        // Mode 0 rebuilds the project as an empty one, where OpenProject passes 1 to upgrade an
        // existing one.
        MakeDatabase(mode);
    } catch (const rt::Error& e) {
        failure = e.number();
        // After a failed rebuild the shared data is closed again, so no handle is left open on the
        // half-made state.
        CloseSharedData();
    } catch (...) {
        failure = rt::ErrDatabaseIO;
        CloseSharedData();
    }
    // The busy pointer goes before any message shows; the second call further down has no further
    // effect.
    SetBusyPointer(false);
    // A clear that failed has left the old project in place, and the menu
    // shows it; the message says why, and never advises a clear.
    switch (failure) {
    case 0:
        // The menu's cached project is dropped before RefreshMainMenu, as OpenProject does, so
        // that the menu reads the empty project.
        Program().MenuProject.reset();
        RefreshMainMenu();
        break;
    // An in-use failure wrote nothing, so the menu is left as it was and not refreshed.
    case rt::ErrDatabaseInUse: ShowDatabaseInUseMessage(cannot); break;
    case rt::ErrDatabaseReadOnly:
        RefreshMainMenu();
        ShowDatabaseReadOnlyMessage(cannot);
        break;
    default:
        // Any error number other than the in-use and read-only ones, including the ErrDatabaseIO
        // set for a non-runtime exception, is reported as the working folder not being writable.
        RefreshMainMenu();
        ShowWorkingFolderWriteMessage(cannot);
        break;
    }
    SetBusyPointer(false);
    SetEnabledState(true);
}

void frmMainmenu::chkToolTipText_Click()
{
    if (Program().MenuUpdating) return;
    // The option is stored first and then applied to the window's tooltips at once.
    reg::SaveBool(QStringLiteral("Public"), QStringLiteral("ChkToolTiptext"), chkToolTipText->isChecked());
    ApplyMainMenuToolTips();
}

void frmMainmenu::chkInputCancel_Click()
{
    if (Program().MenuUpdating) return;
    reg::SaveBool(QStringLiteral("Public"), QStringLiteral("ChkCancel"), chkInputCancel->isChecked());
}

void frmMainmenu::chkInputDelete_Click()
{
    if (Program().MenuUpdating) return;
    reg::SaveBool(QStringLiteral("Public"), QStringLiteral("ChkDelete"), chkInputDelete->isChecked());
}

// Changes only the in-memory option; nothing is stored, and it does not look at MenuUpdating.
void frmMainmenu::chkCancelMesege_Click() { Program().WarnOnCancel = chkCancelMesege->isChecked(); }

void frmMainmenu::StatusBar1_PanelClick(QLabel* panel)
{
    // Only the info panel acts on a click; a click on the revision panel does nothing.
    if (panel && panel == infoPanel) ShowInfoPage();
}

void frmMainmenu::Form_QueryUnload(bool& cancel, int unloadMode)
{
    // The place and row are stored before the question, so a close the user cancels has still
    // saved them.
    SaveMainMenuSettings();
    // Only a close from the close box or from code asks the question and ends the program. While
    // MainMenuSwitching is set, or for other unload modes, the window unloads without either.
    if ((unloadMode == forms::UnloadFromCloseBox || unloadMode == forms::UnloadFromCode) && !Program().MainMenuSwitching) {
        ui::Beep();
        Program().MsgResult = ui::MsgBox(QStringLiteral("プログラムを終了してもいいですか？"), ui::Icon::Question | ui::Buttons::YesNo,
                               AppTitle);
        if (Program().MsgResult == ui::Answer::No) {
            cancel = true;
            return;
        }
        // Shared data is closed before the settings are synced and the program ends, so nothing is
        // left open when it goes.
        CloseSharedData();
        // The program's end writes what another copy keeps from being written now.
        reg::SyncIfFree();
        forms::EndProgram();
    }
}

bool frmMainmenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstInputMenu && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            lstInputMenu_KeyPress(13);
            // The key is consumed, so the list does not handle Return or Enter itself as well.
            return true;
        }
    }
    if ((watched == infoPanel || watched == revisionPanel) && event->type() == QEvent::MouseButtonRelease) {
        StatusBar1_PanelClick(static_cast<QLabel*>(watched));
        // Returns false so that the label still receives the release after the click is handled.
        return false;
    }
    return forms::Form::eventFilter(watched, event);
}
