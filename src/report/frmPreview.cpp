/*
 * Runs the preview window. It builds its controls from a table, opens the working database as the
 * shared connection on load, and fills the preview control with a frame or a results document.
 * From there the user can page, zoom, change the display contents, switch to the layout mode and
 * print. Every build goes through MakePreviewDocument, which reopens the database, runs the build
 * under a progress window and sorts the outcome. AfterCommand then decides whether the window or
 * the whole program must close. The flags formLoading_, building_ and printing_ gate closing, page
 * counts and handlers, and on the results screen every page number shown is one lower than the
 * control's.
 */
#include "report/frmPreview.h"

#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "core/frmAnalyze.h"
#include "diagram/UpDownControl.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/PathText.h"
#include "platform/Runtime.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/preview/PreviewWidget.h"
#include "platform/preview/Printing.h"
#include "report/PageFormat.h"
#include "report/PreviewEntry.h"
#include "report/PreviewSettingsFile.h"
#include "report/WindowControls.h"
#include "report/frmPreviewInfoSetUp.h"
#include "report/frmPrintInfoSetUp.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QScopeGuard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using report::ControlKind;
using report::ControlLayout;

namespace {

// The percent that each zoom-in or zoom-out adds or removes. The control uses it, and so do
// ZoomPreview's limit checks.
constexpr double kZoomStep = 15;
// The window's client size in twips from construction until RestoreWindowPlacement replaces it.
constexpr double kDesignWidth = 12000;
constexpr double kDesignHeight = 9000;
const QString kSettingsSection = QStringLiteral("Preview");

// The window's controls. Frame(0) holds the page and zoom controls, Frame(1)
// (waiting below it, out of view) the choice of the diagram in the layout
// mode; Picture1 is the side panel of the layout mode.
const ControlLayout kControls[] = {
    {ControlKind::Panel, "Picture2", nullptr, nullptr, nullptr, 0, 0, 11800, 1380},
    {ControlKind::Frame, "Frame(0)", "Picture2", " 画面操作 ", nullptr, 0, 0, 8700, 1330},
    {ControlKind::Text, "txtinp", "Frame(0)", "", "表示したいページを入力して右の[表示]ボタンをクリックします", 150, 330, 700, 330},
    {ControlKind::Button, "cmdP指定", "Frame(0)", "表示", "左のテキストボックスに入力したページを表示します", 900, 320, 700, 350},
    {ControlKind::PictureButton, "cmdMF", "Frame(0)", nullptr, "プレビューするページを最初のページに変更します", 1750, 320, 450, 350},
    {ControlKind::PictureButton, "cmdMP", "Frame(0)", nullptr,
     "プレビューするページを、現在のページより1つ前のページに変更します。画面上で直接、[Shift] + [右クリック]でも同様の処理ができます。",
     2220, 320, 450, 350},
    {ControlKind::PictureButton, "cmdMN", "Frame(0)", nullptr,
     "プレビューするページを、現在のページより1つ後のページに変更します。画面上で直接、[Shift] + [左クリック]でも同様の処理ができます。",
     2690, 320, 450, 350},
    {ControlKind::PictureButton, "cmdML", "Frame(0)", nullptr, "最後のページを表示します", 3160, 320, 450, 350},
    {ControlKind::Label, "lblAPCaption", "Frame(0)", "全ページ数", nullptr, 3850, 380, 1000, 240},
    {ControlKind::SunkenLabel, "lblAP", "Frame(0)", "", "全ページ数", 4900, 330, 800, 330},
    {ControlKind::Label, "lblCPCaption", "Frame(0)", "現在のページ", nullptr, 5900, 380, 1100, 240},
    {ControlKind::SunkenLabel, "lblCP", "Frame(0)", "", "現在表示されているページ数", 7050, 330, 800, 330},
    {ControlKind::Button, "cmd基準", "Frame(0)", "基準表示", "画面内にページ枠を基準にしてプレビューを表示します", 150, 830, 1300, 380},
    {ControlKind::Button, "cmd全体(0)", "Frame(0)", "全体表示", "画面内にページ全体を基準にしてプレビューを表示します", 1500, 830, 1300, 380},
    {ControlKind::Button, "cmd拡大(0)", "Frame(0)", "拡大",
     "プレビューを拡大します。画面上で[左ダブルクリック]することにより同様の処理が可能です。", 2850, 830, 1300, 380},
    {ControlKind::Button, "cmd縮小(0)", "Frame(0)", "縮小",
     "プレビューを縮小します。画面上で[右ダブルクリック]することにより同様の処理が可能です。", 4200, 830, 1300, 380},

    {ControlKind::Frame, "Frame(1)", "Picture2", " 表示位置調整", nullptr, 0, 1400, 8700, 1330},
    {ControlKind::Option, "opnHeni", "Frame(1)", "変位図", "変位図を表示します", 150, 300, 1100, 300},
    {ControlKind::Option, "opnOurk", "Frame(1)", "応力図", "応力図を表示します", 150, 650, 1100, 300},
    {ControlKind::Check, "lblchkCase", "Frame(1)", "荷重ケース数", nullptr, 1350, 300, 1400, 300},
    {ControlKind::Text, "txtCase", "Frame(1)", "", nullptr, 2800, 300, 450, 300},
    {ControlKind::Spin, "upnCase", "Frame(1)", nullptr, nullptr, 3260, 300, 240, 300},
    {ControlKind::Button, "cmdCase指定", "Frame(1)", "表示", nullptr, 3600, 285, 700, 330},
    {ControlKind::Button, "cmd全体(1)", "Frame(1)", "全体表示", "図を表示しているプレビュー全体を表示します", 4500, 285, 1300, 330},
    {ControlKind::Button, "cmd拡大(1)", "Frame(1)", "拡大", "図を表示しているプレビューを拡大します", 5850, 285, 1300, 330},
    {ControlKind::Button, "cmd縮小(1)", "Frame(1)", "縮小", "図を表示しているプレビューを縮小します", 7200, 285, 1300, 330},
    {ControlKind::Check, "chkDrawJnt", "Frame(1)", "節点番号", "図に節点Noを記入しない場合はチェックを無効にして下さい", 1350, 700, 1150, 300},
    {ControlKind::Check, "chkDrawEle", "Frame(1)", "部材番号", "図に要素Noを記入しない場合はチェックを無効にして下さい", 2550, 700, 1150, 300},
    {ControlKind::Check, "chkDrawMat", "Frame(1)", "形状番号", "図に形状Noを記入しない場合はチェックを無効にして下さい", 3750, 700, 1150, 300},
    {ControlKind::Check, "chkDrawCoord", "Frame(1)", "座標軸", nullptr, 4950, 700, 1000, 300},
    {ControlKind::Check, "chkDrawEleOnly", "Frame(1)", "ラーメン図のみ",
     "変位図、応力図を表示せずラーメン図のみ表示する場合にチェックを有効にして下さい", 6000, 700, 1700, 300},

    {ControlKind::Button, "cmdPreviewInfoSetUp", "Picture2", "表示内容指定", nullptr, 8850, 90, 1400, 420},
    {ControlKind::Button, "cmdMentPreview", "Picture2", "表示位置調整",
     "変位図や応力図の表示する位置や大きさを、調整する画面に切り換わります", 10330, 90, 1400, 420},
    {ControlKind::Button, "cmdPrint", "Picture2", "印刷", nullptr, 8850, 580, 1400, 420},
    {ControlKind::Button, "cmdClose", "Picture2", "閉じる", "メインメニューに戻ります", 10330, 580, 1400, 420},

    {ControlKind::Panel, "Picture1", nullptr, nullptr, nullptr, 0, 0, 2900, 7200},
    {ControlKind::Frame, "fra表示位置", "Picture1", "表示位置", nullptr, 60, 60, 2760, 1380},
    {ControlKind::Label, "lblX", "fra表示位置", "横方向", nullptr, 120, 300, 1000, 240},
    {ControlKind::Text, "txtX", "fra表示位置", "500", "横方向のラーメン図表示位置を調整します。", 1250, 270, 1000, 300},
    {ControlKind::Spin, "UpDownX", "fra表示位置", nullptr, "図の水平方向調整値を10ずつ変化させます", 2270, 270, 240, 300},
    {ControlKind::Label, "lblY", "fra表示位置", "縦方向", nullptr, 120, 660, 1000, 240},
    {ControlKind::Text, "txtY", "fra表示位置", "500", "縦方向のラーメン図表示位置を調整します。", 1250, 630, 1000, 300},
    {ControlKind::Spin, "UpDownY", "fra表示位置", nullptr, "図の垂直方向調整値を10ずつ変化させます", 2270, 630, 240, 300},
    {ControlKind::Label, "lblzoom", "fra表示位置", "拡大", nullptr, 120, 1020, 1000, 240},
    {ControlKind::Text, "txtzoom", "fra表示位置", "1500", "ラーメン図の表示倍率を調整します。", 1250, 990, 1000, 300},
    {ControlKind::Spin, "UpDownzoom", "fra表示位置", nullptr, "図の表示倍率を1ずつ変化させます", 2270, 990, 240, 300},

    {ControlKind::Frame, "fra座標方向インジケータ", "Picture1", "座標方向インジケータ", nullptr, 60, 1500, 2760, 1380},
    {ControlKind::Label, "lblCoordX", "fra座標方向インジケータ", "横方向", nullptr, 120, 300, 1000, 240},
    {ControlKind::Text, "txtCoordX", "fra座標方向インジケータ", "0", "座標インジケータの横方向表示位置を調整します。", 1250, 270, 1000, 300},
    {ControlKind::Spin, "UpDownCoordX", "fra座標方向インジケータ", nullptr, "座標軸の水平方向調整値を10ずつ変化させます", 2270, 270, 240, 300},
    {ControlKind::Label, "lblCoordY", "fra座標方向インジケータ", "縦方向", nullptr, 120, 660, 1000, 240},
    {ControlKind::Text, "txtCoordY", "fra座標方向インジケータ", "0", "座標インジケータの縦方向表示位置を調整します。", 1250, 630, 1000, 300},
    {ControlKind::Spin, "UpDownCoordY", "fra座標方向インジケータ", nullptr, "座標軸の垂直方向調整値を10ずつ変化させます", 2270, 630, 240, 300},
    {ControlKind::Label, "lblCoordSize", "fra座標方向インジケータ", "拡大", nullptr, 120, 1020, 1000, 240},
    {ControlKind::Text, diagram::kAxisSizeBox, "fra座標方向インジケータ", "1", "座標インジケータのサイズを調整します。", 1250, 990, 1000, 300},
    {ControlKind::Spin, "UpDownCoordSize", "fra座標方向インジケータ", nullptr, "座標軸の表示サイズを1ずつ変化させます", 2270, 990, 240, 300},

    {ControlKind::Frame, "fra視点設定", "Picture1", "視点設定", "3次元球極系において点F(LookFrom)から点A(LookAt)を見ているとします", 60, 2940, 2760, 1380},
    {ControlKind::Label, "lblrf", "fra視点設定", "ｒ （ ＞0 ）", nullptr, 120, 300, 1100, 240},
    {ControlKind::Text, "txtrf", "fra視点設定", "1000", "建物原点から視点までの距離", 1250, 270, 1000, 300},
    {ControlKind::Spin, "UpDownrf", "fra視点設定", nullptr, "左のLookFromのｒ値を100ずつ変化させます", 2270, 270, 240, 300},
    {ControlKind::Label, "lblθf", "fra視点設定", "θ（0～180）", nullptr, 120, 660, 1100, 240},
    {ControlKind::Text, "txtθf", "fra視点設定", "90",
     "目の縦位置を指定します。　真上（Ｚ軸方向）を ０°とし、時計回りで水平方向を ９０°とします。", 1250, 630, 1000, 300},
    {ControlKind::Spin, "UpDownθf", "fra視点設定", nullptr, "左のLookFromのθ値を10ずつ変化させます", 2270, 630, 240, 300},
    {ControlKind::Label, "lblφf", "fra視点設定", "φ（0～360）", nullptr, 120, 1020, 1100, 240},
    {ControlKind::Text, "txtφf", "fra視点設定", "0",
     "目の横位置を指定します。　Ｘ軸方向を ０°とし、上から見て反時計回りでＹ軸方向を ９０°とします。", 1250, 990, 1000, 300},
    {ControlKind::Spin, "UpDownφf", "fra視点設定", nullptr, "左のLookFromのφ値を10ずつ変化させます", 2270, 990, 240, 300},

    {ControlKind::Frame, "fraLookAt", "Picture1", " Look At ", "3次元球極系において点F(LookFrom)から点A(LookAt)を見ているとします", 60, 4380, 2760, 1380},
    {ControlKind::Label, "lblra", "fraLookAt", "ｒ （ ＞0 ）", nullptr, 120, 300, 1100, 240},
    {ControlKind::Text, "txtra", "fraLookAt", "0", "点Aのｒ方向、3次元球極系において点F(LookFrom)から点A(LookAt)を見ているとします", 1250, 270, 1000, 300},
    {ControlKind::Spin, "UpDownra", "fraLookAt", nullptr, "左のLookAtのｒ値を100ずつ変化させます", 2270, 270, 240, 300},
    {ControlKind::Label, "lblθa", "fraLookAt", "θ（0～180）", nullptr, 120, 660, 1100, 240},
    {ControlKind::Text, "txtθa", "fraLookAt", "0", "点Aのθ方向、3次元球極系において点F(LookFrom)から点A(LookAt)を見ているとします", 1250, 630, 1000, 300},
    {ControlKind::Spin, "UpDownθa", "fraLookAt", nullptr, "左のLookAtのθ値を10ずつ変化させます", 2270, 630, 240, 300},
    {ControlKind::Label, "lblφa", "fraLookAt", "φ（0～360）", nullptr, 120, 1020, 1100, 240},
    {ControlKind::Text, "txtφa", "fraLookAt", "0", "点Aのφ方向、3次元球極系において点F(LookFrom)から点A(LookAt)を見ているとします", 1250, 990, 1000, 300},
    {ControlKind::Spin, "UpDownφa", "fraLookAt", nullptr, "左のLookAtのφ値を10ずつ変化させます", 2270, 990, 240, 300},

    {ControlKind::PictureButton, "cmdMCenter", "Picture1", nullptr,
     "ラーメン図、変位図、応力図のすべての表示位置を、センター表示で統一します", 120, 5880, 500, 460},
    {ControlKind::Button, "cmdConstZoom", "Picture1", "現在の倍率に合す",
     "ラーメン図、変位図、応力図のすべての表示倍率を、現在の表示倍率で統一します", 700, 5880, 2100, 460},
    {ControlKind::Button, "cmdDRAW", "Picture1", "再描画", "入力されている調整値に従い、ラーメン図を再描画します", 120, 6440, 1300, 460},
    {ControlKind::Check, "chkSyncPreview", "Picture1", "同時処理",
     "オンにしておくと、上の調整値のいずれかが入力されるたびに、ラーメン図を再描画します", 1520, 6520, 1300, 300},
};

// Range and step of each spin control of the side panel: minimum, maximum,
// and the step of the up arrow.
struct SpinRange {
    const char* name;
    // A negative upStep, as for the Y boxes, makes the up arrow lower the value.
    double minimum, maximum, upStep;
};
const SpinRange kSpinRanges[] = {
    {"UpDownX", -32767, 32767, 10},       {"UpDownY", -32767, 32767, -10},     {"UpDownzoom", 1, 32767, 100},
    {"UpDownCoordX", 0, 32767, 10},       {"UpDownCoordY", 0, 32767, -10},     {"UpDownCoordSize", 0, 32767, 0.1},
    {"UpDownrf", 0, 32767, 100},          {"UpDownθf", 0, 180, -10},           {"UpDownφf", 0, 360, 10},
    {"UpDownra", 0, 32767, 100},          {"UpDownθa", 0, 180, 10},            {"UpDownφa", 0, 360, 10},
    {"upnCase", 1, 16, 1},
};

// The controls whose texts or values make up the window's view boxes.
const char* const kCheckBoxes[] = {"chkSyncPreview", "chkDrawJnt", "chkDrawEle", "chkDrawMat", "chkDrawCoord",
                                   "chkDrawEleOnly"};

QIcon PageIcon(QStyle* style, QStyle::StandardPixmap pixmap) { return style->standardIcon(pixmap); }

// The picture of cmdMCenter: a cross in a circle.
QIcon CentreIcon()
{
    // A 24-pixel transparent square. The circle spans 4 to 20, and the cross lines run from 1 to
    // 23, past the circle on each side.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawEllipse(QRectF(4, 4, 16, 16));
    p.drawLine(QPointF(12, 1), QPointF(12, 23));
    p.drawLine(QPointF(1, 12), QPointF(23, 12));
    return QIcon(pm);
}

// The progress window of a results report build.
class ProgressWindow : public report::BuildProgress {
public:
    // The analysis form serves as the progress window. Its texts and bar are reset before it is
    // shown, and the bar's maximum is set after the first paint.
    void Begin(int maximum) override
    {
        frmAnalyze* f = AnalyzeForm();
        f->Command1->setText(QStringLiteral("ｷｬﾝｾﾙ"));
        f->Label1->setText(QStringLiteral("処理中．．．"));
        f->Bar->setValue(0);
        // No user input gets through while the build waits for the first paint.
        f->ShowAndAwaitFirstPaint(QEventLoop::ExcludeUserInputEvents);
        // Only Bar shows the build's progress.
        f->ProgressBar1->setVisible(false);
        f->ProgressBar2->setVisible(false);
        f->Bar->setMaximum(maximum);
    }
    void Set(int value) override
    {
        frmAnalyze* f = AnalyzeForm();
        // A value beyond the maximum is clamped to it, so the bar never overflows its range.
        f->Bar->setValue(std::min(value, f->Bar->maximum()));
        f->Refresh();
    }
    // Each Begin is matched by End, which releases the analysis form taken in Begin.
    void End() override { ReleaseAnalyzeForm(); }
};

void ShowPrintFailure()
{
    // The answer is kept in MsgResult, as with the program's other message boxes.
    ui::Beep();
    Program().MsgResult =
        static_cast<int16_t>(ui::MsgBox(QStringLiteral("印刷中にエラーが発生しました。"), ui::Icon::Exclamation, AppTitle));
}

}  // namespace

// The order matters. ConnectHandlers connects to the controls that BuildWindow creates and to the
// actions that BuildMenus creates.
frmPreview::frmPreview() : forms::Form(QStringLiteral("frmPreview"))
{
    SetClientSizeTw(kDesignWidth, kDesignHeight);
    BuildWindow();
    BuildMenus();
    ConnectHandlers();
}

void frmPreview::BuildWindow()
{
    // Form_Resize returns early until vsp exists, so it is created first.
    vsp = new preview::PreviewWidget(this);
    vsp->setObjectName(QStringLiteral("vsp"));
    // Creates every entry of kControls. The lookups below find them by object name.
    report::BuildControls(this, kControls);

    Picture1 = report::FindControlOrDie(this, QStringLiteral("Picture1"));
    Picture2 = report::FindControlOrDie(this, QStringLiteral("Picture2"));
    // The page frame and the layout frame each have their own zoom buttons: index 0 belongs to the
    // page view and index 1 to the layout mode. frameTop_ keeps each frame's top as created.
    for (int i = 0; i < 2; ++i) {
        Frame[i] = report::Control<QGroupBox>(this, QStringLiteral("Frame(%1)").arg(i));
        cmd全体[i] = report::Control<QPushButton>(this, QStringLiteral("cmd全体(%1)").arg(i));
        cmd拡大[i] = report::Control<QPushButton>(this, QStringLiteral("cmd拡大(%1)").arg(i));
        cmd縮小[i] = report::Control<QPushButton>(this, QStringLiteral("cmd縮小(%1)").arg(i));
        frameTop_[i] = Frame[i]->y();
    }
    txtinp = report::Control<QLineEdit>(this, QStringLiteral("txtinp"));
    cmdP指定 = report::Control<QPushButton>(this, QStringLiteral("cmdP指定"));
    cmdMF = report::Control<QToolButton>(this, QStringLiteral("cmdMF"));
    cmdMP = report::Control<QToolButton>(this, QStringLiteral("cmdMP"));
    cmdMN = report::Control<QToolButton>(this, QStringLiteral("cmdMN"));
    cmdML = report::Control<QToolButton>(this, QStringLiteral("cmdML"));
    lblAP = report::Control<QLabel>(this, QStringLiteral("lblAP"));
    lblCP = report::Control<QLabel>(this, QStringLiteral("lblCP"));
    cmd基準 = report::Control<QPushButton>(this, QStringLiteral("cmd基準"));
    cmdPrint = report::Control<QPushButton>(this, QStringLiteral("cmdPrint"));
    cmdPreviewInfoSetUp = report::Control<QPushButton>(this, QStringLiteral("cmdPreviewInfoSetUp"));
    cmdMentPreview = report::Control<QPushButton>(this, QStringLiteral("cmdMentPreview"));
    cmdClose = report::Control<QPushButton>(this, QStringLiteral("cmdClose"));
    opnHeni = report::Control<QRadioButton>(this, QStringLiteral("opnHeni"));
    opnOurk = report::Control<QRadioButton>(this, QStringLiteral("opnOurk"));
    lblchkCase = report::Control<QCheckBox>(this, QStringLiteral("lblchkCase"));
    txtCase = report::Control<QLineEdit>(this, QStringLiteral("txtCase"));
    upnCase = report::Control<diagram::UpDownControl>(this, QStringLiteral("upnCase"));
    cmdCase指定 = report::Control<QPushButton>(this, QStringLiteral("cmdCase指定"));
    chkDrawJnt = report::Control<QCheckBox>(this, QStringLiteral("chkDrawJnt"));
    chkDrawEle = report::Control<QCheckBox>(this, QStringLiteral("chkDrawEle"));
    chkDrawMat = report::Control<QCheckBox>(this, QStringLiteral("chkDrawMat"));
    chkDrawCoord = report::Control<QCheckBox>(this, QStringLiteral("chkDrawCoord"));
    chkDrawEleOnly = report::Control<QCheckBox>(this, QStringLiteral("chkDrawEleOnly"));
    chkSyncPreview = report::Control<QCheckBox>(this, QStringLiteral("chkSyncPreview"));
    cmdDRAW = report::Control<QPushButton>(this, QStringLiteral("cmdDRAW"));
    cmdConstZoom = report::Control<QPushButton>(this, QStringLiteral("cmdConstZoom"));
    cmdMCenter = report::Control<QToolButton>(this, QStringLiteral("cmdMCenter"));
    BindLayoutControls();

    QStyle* st = style();
    cmdMF->setIcon(PageIcon(st, QStyle::SP_MediaSkipBackward));
    cmdMP->setIcon(PageIcon(st, QStyle::SP_MediaSeekBackward));
    cmdMN->setIcon(PageIcon(st, QStyle::SP_MediaSeekForward));
    cmdML->setIcon(PageIcon(st, QStyle::SP_MediaSkipForward));
    cmdMCenter->setIcon(CentreIcon());
    // Each spin control takes its step and range from kSpinRanges, looked up by name.
    for (const SpinRange& r : kSpinRanges)
        report::Control<diagram::UpDownControl>(this, QString::fromUtf8(r.name))->SetSteps(r.upStep, r.minimum, r.maximum);
    // txtCase can only be changed by code, never by typing.
    txtCase->setReadOnly(true);
    txtCase->setAlignment(Qt::AlignRight);
    // Keys and clicks in txtinp pass through eventFilter.
    txtinp->installEventFilter(this);
    // The layout panel waits hidden until the layout mode shows it.
    Picture1->setVisible(false);
}

void frmPreview::BuildMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuEdit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // Creates a named action. One with a function key is also added to the window, so its shortcut
    // works while the menu is closed.
    auto item = [this](QMenu* menu, const char* name, const char* caption, Qt::Key key = Qt::Key_unknown) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        if (key != Qt::Key_unknown) {
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);   // the key works while the menu is closed
        }
        return a;
    };
    mnuPreviewInfoSetUp = item(mnuFile, "mnuPreviewInfoSetUp", "表示内容指定");
    mnuMentPreview = item(mnuFile, "mnuMentPreview", "表示位置調整");
    mnuPrint = item(mnuFile, "mnuPrint", "印刷");
    mnuFile->addSeparator();
    mnuBack = item(mnuFile, "mnuBack", "閉じる");

    mnuControl = item(mnuEdit, "mnuControl", "コントロールパネルを表示する");
    // Starts checked, because Picture2 starts shown; mnuControl_Click shows or hides it from the
    // check.
    mnuControl->setCheckable(true);
    mnuControl->setChecked(true);
    mnuEdit->addSeparator();
    // F5 to F8 move between pages, and F1 to F4 below set the zoom.
    mnuMF = item(mnuEdit, "mnuMF", "最初のページへ...", Qt::Key_F5);
    mnuMP = item(mnuEdit, "mnuMP", "前のページへ...", Qt::Key_F6);
    mnuMN = item(mnuEdit, "mnuMN", "次のページへ", Qt::Key_F7);
    mnuML = item(mnuEdit, "mnuML", "最後のページへ...", Qt::Key_F8);
    mnuEdit->addSeparator();
    mnu全体 = item(mnuEdit, "mnu全体", "全体表示", Qt::Key_F1);
    mnu表示 = item(mnuEdit, "mnu表示", "基準表示", Qt::Key_F2);
    mnu拡大 = item(mnuEdit, "mnu拡大", "拡大", Qt::Key_F3);
    mnu縮小 = item(mnuEdit, "mnu縮小", "縮小", Qt::Key_F4);
}

void frmPreview::ConnectHandlers()
{
    connect(cmdP指定, &QPushButton::clicked, this, [this] { cmdP指定_Click(); });
    connect(cmdMF, &QToolButton::clicked, this, [this] { cmdMF_Click(); });
    connect(cmdMP, &QToolButton::clicked, this, [this] { cmdMP_Click(); });
    connect(cmdMN, &QToolButton::clicked, this, [this] { cmdMN_Click(); });
    connect(cmdML, &QToolButton::clicked, this, [this] { cmdML_Click(); });
    connect(cmd基準, &QPushButton::clicked, this, [this] { cmd基準_Click(); });
    // Both frames' zoom buttons reach the same handlers. The frame index is passed, but the
    // handlers do not use it.
    for (int i = 0; i < 2; ++i) {
        connect(cmd全体[i], &QPushButton::clicked, this, [this, i] { cmd全体_Click(i); });
        connect(cmd拡大[i], &QPushButton::clicked, this, [this, i] { cmd拡大_Click(i); });
        connect(cmd縮小[i], &QPushButton::clicked, this, [this, i] { cmd縮小_Click(i); });
    }
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdPreviewInfoSetUp, &QPushButton::clicked, this, [this] { cmdPreviewInfoSetUp_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // Ignored while loading. During the load, LoadSteps calls UpdateDrawButton itself after
    // setting the boxes.
    connect(chkSyncPreview, &QCheckBox::clicked, this, [this] {
        if (!formLoading_) UpdateDrawButton();
    });

    connect(mnuPreviewInfoSetUp, &QAction::triggered, this, [this] { cmdPreviewInfoSetUp_Click(); });
    connect(mnuPrint, &QAction::triggered, this, [this] { cmdPrint_Click(); });
    connect(mnuBack, &QAction::triggered, this, [this] { cmdClose_Click(); });
    connect(mnuControl, &QAction::triggered, this, [this] { mnuControl_Click(); });
    connect(mnuMF, &QAction::triggered, this, [this] { cmdMF_Click(); });
    connect(mnuMP, &QAction::triggered, this, [this] { cmdMP_Click(); });
    connect(mnuMN, &QAction::triggered, this, [this] { cmdMN_Click(); });
    connect(mnuML, &QAction::triggered, this, [this] { cmdML_Click(); });
    // The zoom menu items act as the page frame's buttons, index 0.
    connect(mnu全体, &QAction::triggered, this, [this] { cmd全体_Click(0); });
    connect(mnu表示, &QAction::triggered, this, [this] { cmd基準_Click(); });
    connect(mnu拡大, &QAction::triggered, this, [this] { cmd拡大_Click(0); });
    connect(mnu縮小, &QAction::triggered, this, [this] { cmd縮小_Click(0); });

    ConnectLayoutHandlers();

    // Every page change, by the buttons or by the control's own gestures.
    connect(vsp, &preview::PreviewWidget::PreviewPageChanged, this, [this](int page) { OnPreviewPageChanged(page); });
}

bool frmPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Any other line edit goes first to HandleEntryBoxEvent; an event it handles is consumed
    // there.
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && box != txtinp && HandleEntryBoxEvent(box, event))
        return true;
    if (watched == txtinp && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key whose character FilterNumericKey turns into 0 is swallowed. Keys without a
        // character pass unchanged.
        const int16_t ascii = KeyAsciiOf(key);
        if (ascii != 0 && FilterNumericKey(ascii, true, true) == 0) return true;
    }
    // The release is not consumed: SelectEntryBox runs, then the event goes on as usual.
    if (watched == txtinp && event->type() == QEvent::MouseButtonRelease) SelectEntryBox(txtinp);
    return forms::Form::eventFilter(watched, event);
}

// ---- load and close ---------------------------------------------------------

void frmPreview::Form_Load()
{
    // prpLoaded_ becomes true only after a load that runs to its end.
    prpLoaded_ = false;
    formLoading_ = true;
    Program().PageCounter = 0;
    try {
        LoadSteps();
    } catch (...) {
        // The caller destroys the window and tells the user.
        loadFailed_ = true;
        // Rethrowing inside a nested try lets an rt::Error leave its number in loadFailure_. Other
        // exceptions leave loadFailure_ as it was.
        try {
            throw;
        } catch (const rt::Error& e) {
            loadFailure_ = e.number();
        } catch (...) {
        }
        // The shared connection opened by LoadSteps is closed before the caller destroys the
        // window.
        CloseSharedData();
        return;
    }
    // A stopped load leaves formLoading_ true and prpLoaded_ false.
    if (loadStopped_) return;
    formLoading_ = false;
    prpLoaded_ = true;
}

void frmPreview::LoadSteps()
{
    // The main menu closed the shared data before the window opened: the
    // shared connection is the window's own until CloseSharedData.
    Program().SharedDatabase = dao::Database::Open(kWorkingDatabase);
    // A model lacking nodes or members asks the user. A Yes stops the load and unloads the window.
    if (!CheckModelPresent()) {
        loadStopped_ = true;
        Unload();
        return;
    }
    Picture1->setVisible(false);
    ReadUnitFlag(Program().UnitIsSI);
    ReadLoadCaseCount(Program().LoadCaseCount);
    RestoreWindowPlacement();
    // The view read here is kept in loadedView_ and handed to SaveViewBoxes again when the window
    // closes.
    loadedView_ = diagram::LoadViewParameters(diagram::kPreviewRecord);
    ApplyViewBoxes(diagram::ViewToBoxes(loadedView_, diagram::kPreviewRecord));
    // Runs after the boxes are applied, so the screen decides the case and the diagram-kind
    // choice.
    SetControlsForScreen();
    InitPrintPreviewControl();
    ClearToolTipsIfOff(this);

    // Called directly, because formLoading_ keeps the check box handler from doing it.
    UpdateDrawButton();
    // The resize gives vsp its real size first. That size in twips becomes the fit width and
    // height carried by every build's context.
    Form_Resize();
    fitWidth_ = rt::CLng(forms::Tw(vsp->width()));
    fitHeight_ = rt::CLng(forms::Tw(vsp->height()));

    // The frame screen builds its document at once and offers no display-contents dialog. The
    // results screen opens that dialog, and a build follows only a confirmation.
    if (Program().ScreenCode == ScreenFramePreview) {
        mnuPreviewInfoSetUp->setEnabled(false);
        cmdPreviewInfoSetUp->setEnabled(false);
        SetWindowCaption(ScreenFramePreview, this);
        AfterCommand(MakePreviewDocument(report::kModeFrame));
    } else if (Program().ScreenCode == ScreenResultsPreview) {
        SetWindowCaption(ScreenResultsPreview, this);
        cmdPreviewInfoSetUp_Click();
    }
}

bool frmPreview::CheckModelPresent()
{
    ProgramState& p = Program();
    // Returns a table's record count and closes the recordset again.
    auto lastIndex = [&](const QString& table) {
        dao::RecordsetPtr rs = p.SharedDatabase->OpenRecordset(table);
        const int count = rs->RecordCount();
        rs->Close();
        return count;
    };
    const int nodes = lastIndex(QStringLiteral("節点座標1"));
    const int members = lastIndex(QStringLiteral("要素情報"));
    // Upper indexes are counts minus one, clamped to 0 to 32767. An empty table gives 0, the same
    // as one row.
    p.NodeUpperIndex = static_cast<int16_t>(std::clamp(nodes - 1, 0, 32767));
    p.MemberUpperIndex = static_cast<int16_t>(std::clamp(members - 1, 0, 32767));
    if (nodes > 0 && members > 0) return true;
    ui::Beep();
    p.MsgResult = static_cast<int16_t>(
        ui::MsgBox(QStringLiteral("節点データ、または部材データが登録されていません。このままラーメン図のプレビューの作成を続けると\r\n"
                                  "予期せぬエラーが発生してアプリケーションが終了することもあります。プレビューの作成を終了しますか？"),
                   ui::Icon::Question | ui::Buttons::YesNo, AppTitle));
    // Any answer other than Yes continues the preview.
    return p.MsgResult != ui::Answer::Yes;
}

void frmPreview::SetControlsForScreen()
{
    // The frame screen turns off the case and kind controls. The results screen starts at case 1
    // with the displacement option chosen.
    if (Program().ScreenCode == ScreenFramePreview) {
        txtCase->setText(QString());
        for (QWidget* w : std::initializer_list<QWidget*>{txtCase, lblchkCase, cmdCase指定, upnCase, chkDrawEleOnly, opnHeni, opnOurk})
            w->setEnabled(false);
    } else if (Program().ScreenCode == ScreenResultsPreview) {
        txtCase->setText(QStringLiteral(" 1"));
        opnHeni->setChecked(true);
    }
}

void frmPreview::InitPrintPreviewControl()
{
    vsp->SetPageMargins(1000);
    vsp->SetFontStyleFlags(false, false, false, false);
    vsp->SetHeaderFontSize(11);
    vsp->SetHeaderFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    vsp->SetPageStyle(7);
    vsp->SetPenWidth(0);
    // These limits are the ones ZoomPreview checks before each step.
    vsp->SetZoomMaximum(250);
    vsp->SetZoomMinimum(37);
    vsp->SetZoomStep(kZoomStep);
    // The zoom is restored from the settings, or 95 when none is stored. SaveWindowPlacement
    // writes it back.
    vsp->SetZoomPercent(reg::GetNumber(kSettingsSection, QStringLiteral("VSPrinterZoom"), 95));
}

// A manual redraw is offered only while synchronised drawing is off.
void frmPreview::UpdateDrawButton() { cmdDRAW->setEnabled(!chkSyncPreview->isChecked()); }

void frmPreview::RestoreWindowPlacement()
{
    // By default the window's design size is centred on the screen of the
    // main menu that opens it, then takes that screen's size.
    RestoreSizedPlacement(this, kSettingsSection,
                          {QStringLiteral("PreviewLeft"), QStringLiteral("PreviewTop"), QStringLiteral("PreviewWidth"),
                           QStringLiteral("PreviewHeight")},
                          WorkingScreenArea());
}

void frmPreview::SaveWindowPlacement()
{
    // A minimised window saves nothing, leaving the last normal placement in the settings.
    if (IsMinimized()) return;
    auto save = [](const char* key, double v) {
        reg::SaveSetting(kSettingsSection, QString::fromUtf8(key), rt::CStrSingle(static_cast<float>(v)));
    };
    save("PreviewLeft", LeftTw());
    save("PreviewTop", TopTw());
    save("PreviewWidth", forms::Tw(width()));
    save("PreviewHeight", forms::Tw(height()));
    reg::SaveSetting(kSettingsSection, QStringLiteral("VSPrinterZoom"), rt::CStrDouble(vsp->ZoomPercent()));
}

// Works in twips. vsp fills the width right of Picture1 when that panel shows, and the height
// above Picture2 when that one shows. Picture2 is kept at the bottom right, below vsp.
void frmPreview::Form_Resize()
{
    // The window can be resized while it is still being built, before vsp exists.
    if (!vsp) return;
    const double menuH = forms::Tw(menuBar->sizeHint().height());
    menuBar->setGeometry(0, 0, width(), menuBar->sizeHint().height());
    const double w = forms::Tw(width());
    const double h = forms::Tw(height()) - menuH;
    const double left = !Picture1->isHidden() ? forms::Tw(Picture1->width()) : 0;
    const double vspW = std::max(0.0, w - left - 100);
    double vspH = 0;
    if (!Picture2->isHidden()) {
        vspH = std::max(0.0, h - forms::Tw(Picture2->height()) - 300);
        Picture2->move(forms::Px(std::max(0.0, w - forms::Tw(Picture2->width()) - 200)), forms::Px(menuH + vspH + 50));
    } else {
        vspH = std::max(0.0, h - 100);
    }
    Picture1->move(0, forms::Px(menuH));
    forms::PlaceTw(vsp, left, menuH, vspW, vspH);
    // Scroll steps follow the visible height, a fifth for the large step and a twentieth for the
    // small. For example, 6000 twips gives 1200 and 300.
    vsp->SetScrollStepLarge(vspH / 5);
    vsp->SetScrollStepSmall(vspH / 20);
}

void frmPreview::Form_QueryUnload(bool& cancel, int unloadMode)
{
    // The shared connection may still be open after a stopped or failed load, so it is closed here
    // before anything else.
    if (loadStopped_ || loadFailed_) {
        // The window never took over: the main menu stays as it is.
        CloseSharedData();
        return;
    }
    // A document being built, or a print waiting for the print system while
    // the windows repaint, keeps the window until it ends.
    if (building_ || printing_) {
        cancel = true;
        return;
    }
    // Only the close box closes the shared data and the other forms here. cmdClose_Click does both
    // itself before unloading.
    if (unloadMode == forms::UnloadFromCloseBox) {
        CloseSharedData();
        try { forms::UnloadOtherForms(); } catch (...) {}
    }
    // Each closing step runs in its own try, so one failure does not skip the rest or block the
    // close.
    try {
        if (CurrentPreviewServices().compactDatabase) CurrentPreviewServices().compactDatabase();
    } catch (...) {}
    try { SaveWindowPlacement(); } catch (...) {}
    try { diagram::SaveViewBoxes(diagram::kPreviewRecord, ViewBoxesOfWindow(), loadedView_); } catch (...) {}
    try { ShowMainMenuAgain(); } catch (...) {}
}

void frmPreview::Form_Unload(bool&)
{
    prpLoaded_ = false;
    // The window is deleted once control returns to the event loop, not while its unload is still
    // running.
    deleteLater();
}

void frmPreview::cmdClose_Click()
{
    // Outside the layout mode, closing ends the preview and everything with it. Inside it, closing
    // only leaves the mode.
    if (!InLayoutMode()) {
        CloseSharedData();
        forms::UnloadAllForms();
        return;
    }
    AfterCommand(LeaveLayoutMode());
}

report::BuildOutcome frmPreview::LeaveLayoutMode()
{
    // The mode is left first, so that ScreenMode's document replaces the layout picture.
    SetLayoutMode(false);
    const report::BuildOutcome built = MakePreviewDocument(ScreenMode());
    // The layout picture still shown stays in its mode.
    if (report::KeptFromTheDatabase(built)) SetLayoutMode(true);
    else RestoreViewState();
    return built;
}

void frmPreview::AfterCommand(report::BuildOutcome lastBuild)
{
    // Only two outcomes matter here: a stale result and a database that kept the build out.
    const bool stale = lastBuild == report::BuildOutcome::ResultsNotCurrent;
    if (formLoading_) {
        // The window never takes over: the main menu stays as it is.
        if (stale || report::KeptFromTheDatabase(lastBuild)) {
            loadStopped_ = true;
            Unload();
        }
        return;
    }
    if (!stale) return;
    // No document can be built until the next analysis.
    CloseSharedData();
    forms::UnloadAllForms();
}

// ---- view boxes ---------------------------------------------------------------

diagram::ViewBoxes frmPreview::ViewBoxesOfWindow() const
{
    diagram::ViewBoxes boxes;
    // Collects every line edit of the side panel by object name, then each check box as 1 or 0,
    // then the case text and the diagram kind.
    for (QLineEdit* box : Picture1->findChildren<QLineEdit*>()) boxes.push_back({box->objectName(), box->text()});
    for (const char* name : kCheckBoxes) {
        auto* check = report::Control<QCheckBox>(this, QString::fromUtf8(name));
        boxes.push_back({check->objectName(), check->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    }
    boxes.push_back({QStringLiteral("txtCase"), txtCase->text()});
    boxes.push_back({QStringLiteral("opnHeni"), opnHeni->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    boxes.push_back({QStringLiteral("opnOurk"), opnOurk->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    return boxes;
}

void frmPreview::ApplyViewBoxes(const diagram::ViewBoxes& boxes)
{
    for (const diagram::ViewBox& b : boxes) SetBoxText(b.control, b.text);
}

void frmPreview::SetBoxText(const QString& control, const QString& text)
{
    QWidget* w = findChild<QWidget*>(control);
    // Only line edits inside the side panel take text, and a check box is checked only for the
    // trimmed text 1. Other widgets, including txtCase and the radio buttons, are left as they
    // are.
    if (auto* box = qobject_cast<QLineEdit*>(w); box && box->parentWidget() && Picture1->isAncestorOf(box))
        box->setText(text);
    else if (auto* check = qobject_cast<QCheckBox*>(w))
        check->setChecked(text.trimmed() == QLatin1String("1"));
}

// ---- building the document ----------------------------------------------------

report::ReportContext frmPreview::MakeReportContext()
{
    ProgramState& p = Program();
    // The context refers to vsp and the shared connection. It takes the preview info, the screen
    // code, the window's boxes and the fit size.
    report::ReportContext ctx(*vsp, *p.SharedDatabase);
    ctx.info = p.PreviewInfo;
    ctx.screenCode = p.ScreenCode;
    ctx.boxes = ViewBoxesOfWindow();
    ctx.fitWidth = fitWidth_;
    ctx.fitHeight = fitHeight_;
    return ctx;
}

// Reopens the shared connection, so a build reads the file as it is now.
void frmPreview::FollowTheWorkingDatabase() { Program().SharedDatabase->Reopen(); }

report::BuildOutcome frmPreview::MakePreviewDocument(const QString& mode)
{
    // With no shared connection, the build fails at once and the window is left untouched.
    if (!Program().SharedDatabase) return report::BuildOutcome::Failed;
    SetEnabledState(false);
    SetBusyPointer(true);
    // Until the build returns, building_ blocks closing and the page counts shown on page changes.
    building_ = true;
    // A working database that cannot be opened again fails the build.
    bool following = true;
    // A connection that cannot be reopened skips the build, and the outcome stays Failed.
    try {
        FollowTheWorkingDatabase();
    } catch (const std::exception&) {
        following = false;
    }
    // While another program holds the file, the windows repaint under the
    // hourglass as in every wait for it (dao::SetHeldFileHandler).
    report::ReportContext ctx = MakeReportContext();
    report::BuildResult result;
    result.outcome = report::BuildOutcome::Failed;
    if (following) {
        // The progress window lives only for the build.
        ProgressWindow progress;
        result = report::BuildReportDocument(ctx, mode, &progress, CurrentPreviewServices().chapters);
    }
    building_ = false;

    if (result.outcome == report::BuildOutcome::Succeeded) {
        // documentMode_ names the mode of the document vsp now holds. Page changes are shown only
        // while it matches the screen.
        documentMode_ = mode;
        // The window follows the project the document shows.
        ProgramState& p = Program();
        // The header, units, case count and zoom base follow what the build read from the file.
        p.ReportHeader = ctx.header;
        p.UnitIsSI = ctx.unitIsSI;
        p.LoadCaseCount = ctx.loadCaseCount;
        p.ZoomBaseUnit = ctx.zoomBaseUnit;
        // A layout picture shows the placement it used.
        for (const char* name : {"txtX", "txtY", "txtzoom"}) {
            const QString text = ctx.BoxText(QString::fromUtf8(name));
            // An empty text leaves its box unchanged, so a screen build keeps the layout values
            // shown.
            if (!text.isEmpty()) SetBoxText(QString::fromUtf8(name), text);
        }
        ShowPageCounts(mode);
        SetBusyPointer(false);
        SetEnabledState(true);
        return result.outcome;
    }

    if (result.outcome == report::BuildOutcome::ResultsNotCurrent || report::KeptFromTheDatabase(result.outcome)) {
        // Nothing was built: no document pairs the model with results of
        // another, nor shows a state of the file another program or a crash
        // left half written. The window that opened this one may still show
        // its hourglass: it ends before the message.
        forms::EndBusyPointers();
        SetEnabledState(true);
        report::ShowReportMessage(result.message);
        return result.outcome;
    }
    // From here vsp holds no complete document of any mode.
    documentMode_.clear();
    if (result.outcome == report::BuildOutcome::Cancelled) {
        // A cancelled build drops its partial document and shows the control's counts unshifted.
        vsp->DiscardDocument();
        lblAP->setText(QString::number(vsp->PageCount()));
        lblCP->setText(QString::number(vsp->PreviewPage()));
        SetBusyPointer(false);
        SetEnabledState(true);
        return result.outcome;
    }
    // A failure with a message of its own shows that message before the general one.
    if (!result.message.text.isEmpty()) report::ShowReportMessage(result.message);
    // Also empties the preview and re-enables the window. It returns whether the stored
    // combination could be cleared.
    const bool cleared = ResetPreviewCombination();
    report::ShowReportMessage({report::BuildFailedMessage(), ui::Icon::Information, true});
    if (!cleared) {
        // The next opening of the display contents reads the file, which
        // still holds the combination the build failed with.
        report::ShowReportMessage({report::kContentsNotStored
                                       + QStringLiteral("\r\n次回の表示内容指定には、今回の荷重ケースの組み合わせが残ります。"),
                                   ui::Icon::Exclamation, true});
    }
    return result.outcome;
}

QString frmPreview::ScreenMode() const
{
    if (Program().ScreenCode == ScreenFramePreview) return report::kModeFrame;
    if (Program().ScreenCode == ScreenResultsPreview) return report::kModeResults;
    // Any other screen has no mode: page counts are not shown and no build is made.
    return QString();
}

// The results screen shows each page one lower than the control has it. For example, control page
// 3 shows as 2, and typing 2 goes to control page 3.
int frmPreview::PageShift() { return Program().ScreenCode == ScreenResultsPreview ? 1 : 0; }

void frmPreview::ShowCurrentPage(int page)
{
    if (!ScreenMode().isEmpty()) lblCP->setText(QString::number(page - PageShift()));
}

// Passing through another value makes the control apply the zoom again, rounded to a whole
// percent.
void frmPreview::RefreshZoom()
{
    const double zoom = std::round(vsp->ZoomPercent());
    vsp->SetZoomPercent(43);
    vsp->SetZoomPercent(zoom);
}

void frmPreview::ShowPageCounts(const QString& mode)
{
    // Only the screen's own document numbers the pages; a layout picture
    // leaves the counts as they are.
    if (mode.isEmpty() || mode != ScreenMode()) return;
    lblAP->setText(QString::number(vsp->PageCount() - PageShift()));
    ShowCurrentPage(vsp->PreviewPage());
}

void frmPreview::OnPreviewPageChanged(int page)
{
    // A document being built shows its counts when it is done.
    if (!building_ && documentMode_ == ScreenMode()) ShowCurrentPage(page);
}

bool frmPreview::ResetPreviewCombination()
{
    vsp->DiscardDocument();
    RefreshZoom();
    // The empty control is set back to its first page before its counts are shown.
    vsp->SetPreviewPage(1);
    lblAP->setText(QString::number(vsp->PageCount()));
    lblCP->setText(QString::number(vsp->PreviewPage()));
    SetBusyPointer(false);
    SetEnabledState(true);
    return report::ClearStoredCombination(Program().PreviewInfo);
}

void frmPreview::SaveViewState()
{
    SetEnabledState(false);
    // The page is clamped into 1 to 32767 and the zoom rounded, so both fit their int16_t fields.
    savedPreviewPage_ = static_cast<int16_t>(std::clamp(vsp->PreviewPage(), 1, 32767));
    savedZoomPercent_ = static_cast<int16_t>(std::lround(vsp->ZoomPercent()));
    savedScrollLeft_ = vsp->ScrollLeft();
    savedScrollTop_ = vsp->ScrollTop();
    SetEnabledState(true);
}

void frmPreview::RestoreViewState()
{
    SetEnabledState(false);
    SetBusyPointer(true);
    // A rebuilt document opens on its first page; one that became shorter
    // than the page remembered shows its last page.
    vsp->SetPreviewPage(std::min<int>(savedPreviewPage_, vsp->PageCount()));
    vsp->SetZoomPercent(savedZoomPercent_);
    vsp->SetScrollLeft(savedScrollLeft_);
    vsp->SetScrollTop(savedScrollTop_);
    ShowCurrentPage(vsp->PreviewPage());
    SetBusyPointer(false);
    SetEnabledState(true);
}

// ---- pages and zoom -------------------------------------------------------------

void frmPreview::GoToPage(long long page)
{
    // Any page outside 1 to PageCount beeps and changes nothing, so an empty document refuses
    // every page.
    if (page > vsp->PageCount() || page < 1) {
        ui::Beep();
        return;
    }
    SetEnabledState(false);
    // Another page shows from its top (the control sees to that), scrolled
    // sideways as before: the zoom refresh would centre the old position.
    const double left = vsp->ScrollLeft();
    RefreshZoom();
    vsp->SetPreviewPage(static_cast<int>(page));
    vsp->SetScrollLeft(left);
    ShowCurrentPage(static_cast<int>(page));
    SetEnabledState(true);
}

void frmPreview::cmdP指定_Click()
{
    // Text that is not a number only beeps.
    if (!rt::IsNumeric(txtinp->text())) {
        ui::Beep();
        return;
    }
    const double number = rt::Val(txtinp->text());
    // The box is rewritten with the number formatted as a whole number, the form that is about to
    // be used.
    txtinp->setText(rt::Format(number, QStringLiteral("0")));
    const double rounded = std::round(number);
    // A number no page can carry is refused like any page outside the document.
    if (!(std::fabs(rounded) < 1e15)) {
        ui::Beep();
        return;
    }
    // The typed number is a page as shown. For example, typing 4 on the results screen goes to
    // control page 5.
    const long long page = static_cast<long long>(rounded) + PageShift();
    // A page that does not fit the runtime's integer range beeps like any page outside the
    // document.
    if (!rt::FitsInteger(static_cast<double>(page))) {
        ui::Beep();
        return;
    }
    GoToPage(page);
}

void frmPreview::cmdMF_Click() { GoToPage(1); }
// Computed in long long, so the page before the first and the page after the last fall outside the
// range and beep.
void frmPreview::cmdMP_Click() { GoToPage(static_cast<long long>(vsp->PreviewPage()) - 1); }
void frmPreview::cmdMN_Click() { GoToPage(static_cast<long long>(vsp->PreviewPage()) + 1); }
void frmPreview::cmdML_Click() { GoToPage(vsp->PageCount()); }
// The base view is the page-width zoom, and the whole view below is the whole-page zoom.
void frmPreview::cmd基準_Click() { ZoomPreview(QStringLiteral("PAGEWIDTH")); }
void frmPreview::cmd全体_Click(int) { ZoomPreview(QStringLiteral("WHOLE")); }
void frmPreview::cmd拡大_Click(int) { ZoomPreview(QStringLiteral("PLUS")); }
void frmPreview::cmd縮小_Click(int) { ZoomPreview(QStringLiteral("MINUS")); }

void frmPreview::ZoomPreview(const QString& kind)
{
    // A step past the maximum beeps and settles at the maximum. For example, with a maximum of
    // 250, 240 + 15 gives 250.
    if (kind == QLatin1String("PLUS") && vsp->ZoomPercent() + kZoomStep > vsp->ZoomMaximum()) {
        ui::Beep();
        vsp->SetZoomPercent(vsp->ZoomMaximum());
        return;
    }
    // A step below the minimum beeps and settles at the minimum. For example, with a minimum of
    // 37, 45 - 15 gives 37.
    if (kind == QLatin1String("MINUS") && vsp->ZoomPercent() - kZoomStep < vsp->ZoomMinimum()) {
        ui::Beep();
        vsp->SetZoomPercent(vsp->ZoomMinimum());
        return;
    }
    // The zoom mode is kept. WHOLE and PAGEWIDTH switch modes only to read the percent that mode
    // gives; the old mode then returns with that percent.
    const int mode = vsp->ZoomMode();
    double z = vsp->ZoomPercent();
    if (kind == QLatin1String("WHOLE")) {
        vsp->SetZoomMode(preview::ZoomWholePage);
        z = std::round(vsp->ZoomPercent());
    } else if (kind == QLatin1String("PAGEWIDTH")) {
        vsp->SetZoomMode(preview::ZoomPageWidth);
        z = std::round(vsp->ZoomPercent());
    } else if (kind == QLatin1String("PLUS")) {
        z = std::round(vsp->ZoomPercent() + kZoomStep);
    } else if (kind == QLatin1String("MINUS")) {
        z = std::round(vsp->ZoomPercent() - kZoomStep);
    } else {
        // An unknown kind changes nothing, and the mode was not yet touched.
        return;
    }
    vsp->SetZoomMode(mode);
    vsp->SetZoomPercent(z);
}

void frmPreview::mnuControl_Click()
{
    Picture2->setVisible(mnuControl->isChecked());
    // The resize gives vsp the height the panel freed or needs.
    Form_Resize();
}

// ---- display contents -------------------------------------------------------------

void frmPreview::cmdPreviewInfoSetUp_Click() { AfterCommand(ChangeDisplayContents()); }

report::BuildOutcome frmPreview::ChangeDisplayContents()
{
    // The dialog lists the load cases of the file as it is now, through a
    // connection opened anew as a build reads it: another project may have
    // been put over the file since the document was built. The document
    // shown keeps its own count unless a build follows.
    const int16_t shownCases = Program().LoadCaseCount;
    try {
        FollowTheWorkingDatabase();
        // Taken only once read whole.
        int16_t fileCases = shownCases;
        ReadLoadCaseCount(fileCases);
        Program().LoadCaseCount = fileCases;
    } catch (const rt::Error& e) {
        // Held: the dialog would list cases the file may no longer have, and
        // its build would wait for the file a second time.
        if (e.number() == rt::ErrDatabaseInUse) {
            forms::EndBusyPointers();
            report::ShowDatabaseInUseMessage();
            return report::BuildOutcome::DatabaseInUse;
        }
        // Unreadable: the build that follows says so.
    } catch (const std::exception&) {
    }
    {
        // The dialog lives only in this block and is destroyed before any build starts.
        frmPreviewInfoSetUp dialog(this);
        RunPreviewInfoDialog(dialog);
    }
    const QString mode = ScreenMode();
    report::BuildOutcome built = report::BuildOutcome::Succeeded;
    // Confirmed set to -1 marks a confirmed dialog. Only then, on a screen with a mode, is the
    // document rebuilt, keeping its page, zoom and scroll.
    if (Program().PreviewInfo.Confirmed == -1 && !mode.isEmpty()) {
        SaveViewState();
        built = MakePreviewDocument(mode);
        RestoreViewState();
    }
    // Any other ending restores the case count of the document still shown.
    if (built != report::BuildOutcome::Succeeded || Program().PreviewInfo.Confirmed != -1 || mode.isEmpty())
        Program().LoadCaseCount = shownCases;
    return built;
}

// ---- printing -----------------------------------------------------------------

void frmPreview::InitPrintRequest()
{
    PrintRequestRecord& r = Program().PrintRequest;
    auto labelNumber = [](const QLabel* label) {
        // The label's text is read as a number, rounded and clamped into int16_t.
        const double v = std::round(rt::Val(label->text()));
        return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    };
    r.Confirmed = 0;
    r.TotalPages = labelNumber(lblAP);
    r.CurrentPage = labelNumber(lblCP);
    // The page range and start default to control page 1 in shown numbers, which is 0 on the
    // results screen.
    if (!ScreenMode().isEmpty()) r.FromPage = r.ToPage = r.StartPage = static_cast<int16_t>(1 - PageShift());
    r.Copies = 1;
}

void frmPreview::cmdPrint_Click()
{
    // An empty document has nothing to print and only beeps.
    if (vsp->PageCount() == 0) {
        ui::Beep();
        return;
    }
    AfterCommand(Print());
}

report::BuildOutcome frmPreview::Print()
{
    printing_ = true;
    // printing_ is cleared on every return, including a cancelled dialog.
    const auto printEnded = qScopeGuard([this] { printing_ = false; });
    QString pdfPath;
    // A cancelled dialog or file choice prints nothing and counts as a success, so AfterCommand
    // does nothing.
    if (!ChoosePrintDestination(pdfPath)) return report::BuildOutcome::Succeeded;

    SetEnabledState(false);
    SetBusyPointer(true);
    // The printer the control holds, as it holds it: the system's default
    // stays the default, and the print system is not asked for it.
    const std::optional<QString> device = vsp->ChosenPrinter();
    bool saved = false;
    bool ok = true;
    report::BuildOutcome built = report::BuildOutcome::Succeeded;
    try {
        vsp->SetPrintOption(1);
        // Only printing to a printer chooses the requested device. PDF output goes through
        // ExportPdf.
        if (pdfPath.isEmpty()) vsp->SetChosenPrinter(Program().PrintRequest.PrinterName);
        // A requested start page rebuilds the document with its pages numbered for the print, and
        // only a successful rebuild prints.
        if (Program().PrintRequest.StartPageRequested != 0) {
            built = RenumberForPrint(saved);
            ok = built == report::BuildOutcome::Succeeded;
        }
        ok = ok && PrintDocument(pdfPath);
    } catch (...) {
        // Any exception during printing counts as a failed print and ends in RecoverAfterPrint.
        ok = false;
    }
    // A build that found the results no longer current, or the database
    // kept from it, has told the user why nothing was printed.
    const bool told =
        built == report::BuildOutcome::ResultsNotCurrent || report::KeptFromTheDatabase(built);
    RecoverAfterPrint(saved, ok, told, device);
    return built;
}

bool frmPreview::ChoosePrintDestination(QString& pdfPath)
{
    InitPrintRequest();
    {
        frmPrintInfoSetUp dialog(this);
        RunPrintDialog(dialog);
    }
    const PrintRequestRecord& request = Program().PrintRequest;
    // Confirmed 0 is a cancelled print dialog.
    if (request.Confirmed == 0) return false;
    pdfPath.clear();
    // Any printer other than the PDF destination needs no file name.
    if (request.PrinterName != frmPrintInfoSetUp::PdfDestination()) return true;
    ui::FileDialogRequest ask;
    ask.title = QStringLiteral("PDF ファイルに印刷");
    ask.filter = QStringLiteral("PDF ファイル|*.pdf");
    ask.initialPath = CurrentPreviewServices().archiveFolder ? CurrentPreviewServices().archiveFolder() : QString();
    ask.defaultExtension = QStringLiteral("pdf");
    // Slashes in the project name become underscores, so the default stays a single file name.
    ask.fileName = report::TrimBlanks(Program().ReportHeader.ProjectName).replace(u'/', u'_');
    ask.confirmOverwrite = true;
    pdfPath = ui::Current().GetSaveFile(ask);
    // A name the dialog could not read would write another file: the print
    // fails as one into a file that cannot be written, before anything is done.
    if (!files::IsReadableChosenName(pdfPath)) {
        ShowPrintFailure();
        return false;
    }
    // An empty path is a cancelled file dialog: nothing prints and no message shows.
    return !pdfPath.isEmpty();
}

report::BuildOutcome frmPreview::RenumberForPrint(bool& saved)
{
    // Whatever has the work file's name goes first: a link, not the file it
    // points to.
    QFile::remove(kPrintDocumentFile);
    // The current document is saved first, so RecoverAfterPrint can load it back. A failed save
    // fails the print before anything has changed.
    if (!vsp->SaveDocument(kPrintDocumentFile)) return report::BuildOutcome::Failed;
    saved = true;
    SaveViewState();
    // PageCounter stays -1 during the rebuild and returns to 0 in RecoverAfterPrint.
    Program().PageCounter = -1;
    // A failed rebuild prints nothing.
    const report::BuildOutcome rebuilt = MakePreviewDocument(ScreenMode());
    // MakePreviewDocument re-enabled the window on its return, so it is disabled and busy again
    // until the print ends.
    SetEnabledState(false);
    SetBusyPointer(true);
    return rebuilt;
}

// The preview gets its own document back, whether the print went through or
// not; a document that cannot be read back is a failed print.
void frmPreview::RecoverAfterPrint(bool saved, bool ok, bool told, const std::optional<QString>& printerDevice)
{
    if (saved) {
        // The saved document comes back whatever the print did, and the counts and view follow it.
        if (!vsp->LoadDocument(kPrintDocumentFile)) ok = false;
        documentMode_ = ScreenMode();
        ShowPageCounts(documentMode_);
        RestoreViewState();
    }
    // The work file is removed once it has been read back, and also when the print failed before
    // it was saved.
    if (saved || !ok) QFile::remove(kPrintDocumentFile);
    vsp->SetChosenPrinter(printerDevice);
    if (ok) {
        // Made topmost and then released, which brings the window back above the others without
        // leaving it topmost.
        SetWindowTopMost(this, forms::kTopMost);
        SetWindowTopMost(this, forms::kNotTopMost);
    }
    Program().PageCounter = 0;
    SetEnabledState(true);
    SetBusyPointer(false);
    if (!ok && !told) ShowPrintFailure();
}

// The requested pages, each copy the whole range, on the printer or into
// one PDF file.
bool frmPreview::PrintDocument(const QString& pdfPath)
{
    const PrintRequestRecord& r = Program().PrintRequest;
    // The request holds pages as shown, so adding PageShift gives the control's pages.
    const int first = r.FromPage + PageShift();
    const int last = r.ToPage + PageShift();
    if (pdfPath.isEmpty()) {
        // Each copy prints the whole range before the next one starts, and the first failed copy
        // stops the rest.
        for (int copy = 1; copy <= r.Copies; ++copy)
            if (!vsp->PrintPages(first, last)) return false;
        return true;
    }
    // A PDF takes every copy of the range into one file.
    return preview::ExportPdf(vsp->CurrentDocument(), first, last, r.Copies, pdfPath);
}
