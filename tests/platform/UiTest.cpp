/*
 * Tests the ui layer in two modes: scripted services that record every message, dialog request and
 * program start and answer from queued values, and real services that open Qt dialogs. Each
 * scripted test starts from testenv::ResetScript and reads back what the returned object recorded.
 * Each real-dialog test sets a zero-delay timer before the blocking call. The timer fires inside
 * the modal loop, inspects the active modal widget, then closes it so the call returns. The values
 * it captured by reference are checked afterwards, so the timer has to be set before the call.
 */
#include "platform/Ui.h"
#include "common/QtPrint.h"

#include "common/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>
#include <gtest/gtest.h>

#include <functional>

// Only the icon part of a flag combination is named: Question|YesNo gives "question", and a value
// carrying buttons alone gives "none".
TEST(Ui, IconNames)
{
    EXPECT_EQ(ui::IconName(ui::Icon::Information), "information");
    EXPECT_EQ(ui::IconName(ui::Icon::Question | ui::Buttons::YesNo), "question");
    EXPECT_EQ(ui::IconName(ui::Icon::Exclamation), "exclamation");
    EXPECT_EQ(ui::IconName(ui::Icon::Critical), "critical");
    EXPECT_EQ(ui::IconName(ui::Buttons::OK), "none");
}

TEST(Ui, ScriptedMessagesAreRecordedAndAnswered)
{
    // MsgBox's records land in this object, and the onMessage hook copies each one into seen, so
    // both paths can be compared.
    ui::ScriptedServices& s = testenv::ResetScript();
    QStringList seen;
    s.onMessage = [&](const QString& m) { seen << m; };

    // With no answers queued: Yes for a Yes/No box, OK otherwise.
    EXPECT_EQ(ui::MsgBox("保存しますか？", ui::Icon::Question | ui::Buttons::YesNo), ui::Answer::Yes);
    EXPECT_EQ(ui::MsgBox("入力が不正です。", ui::Icon::Information), ui::Answer::OK);
    // Queued answers are taken in turn by every box.
    s.answers = {ui::Answer::No, ui::Answer::OK};
    // With {No, OK} queued, "a" takes No and "b" takes OK. "c" finds the queue empty and falls
    // back to Yes for its Yes/No box.
    EXPECT_EQ(ui::MsgBox("a", ui::Buttons::YesNo), ui::Answer::No);
    EXPECT_EQ(ui::MsgBox("b", ui::Icon::Critical), ui::Answer::OK);
    EXPECT_EQ(ui::MsgBox("c", ui::Buttons::YesNo), ui::Answer::Yes);
    // Each record is "message=", the icon name, '|' and the text; boxes built from buttons alone
    // record "none".
    const QStringList want = {"message=question|保存しますか？", "message=information|入力が不正です。",
                              "message=none|a", "message=critical|b", "message=none|c"};
    EXPECT_EQ(s.messages, want);
    EXPECT_EQ(seen, want);

    // Beep and SetBusy reach the same scripted object: one beep is counted and busy is left true.
    ui::Beep();
    ui::Current().SetBusy(true);
    EXPECT_EQ(s.beeps, 1);
    EXPECT_TRUE(s.busy);
}

TEST(Ui, ScriptedDialogsPopTheirQueues)
{
    ui::ScriptedServices& s = testenv::ResetScript();
    // Open and save answers come from separate queues. An empty string queued for save reads the
    // same as a cancel from an empty queue.
    s.openFiles = {"/x/a.lzh"};
    s.saveFiles = {"/x/b.lzh", ""};
    ui::FileDialogRequest r;
    r.title = "開く";
    r.filter = "LZH|*.lzh";
    EXPECT_EQ(ui::Current().GetOpenFile(r), "/x/a.lzh");
    EXPECT_EQ(ui::Current().GetOpenFile(r), "");  // queue empty: cancelled
    EXPECT_EQ(ui::Current().GetSaveFile(r), "/x/b.lzh");
    EXPECT_EQ(ui::Current().GetSaveFile(r), "");
    // Every call is recorded as a dialog request, including calls answered from an empty queue, so
    // four calls give four entries in call order.
    ASSERT_EQ(s.dialogs.size(), 4u);
    EXPECT_EQ(s.dialogs[0].title, "開く");
    EXPECT_EQ(s.dialogs[3].filter, "LZH|*.lzh");

    // StartProgram returns false until startSucceeds is set, yet every attempt, failed or not, is
    // kept in startedPrograms in order.
    EXPECT_FALSE(ui::Current().StartProgram("/bin/msinfo"));
    s.startSucceeds = true;
    EXPECT_TRUE(ui::Current().StartProgram("/bin/other"));
    EXPECT_EQ(s.startedPrograms, QStringList({"/bin/msinfo", "/bin/other"}));
}

TEST(Ui, RealMessageBoxShowsJapaneseYesNo)
{
    ui::RealServices real;
    QString icon, yes, no, title;
    // The timer runs inside the modal loop that MsgBox starts, so the box is the active modal
    // widget; clicking No is what lets MsgBox return No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon() == QMessageBox::Question ? "question" : "other";
        yes = box->button(QMessageBox::Yes)->text();
        no = box->button(QMessageBox::No)->text();
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    // The third argument becomes the window title; startsWith allows extra text after はい and いいえ
    // on the buttons.
    EXPECT_EQ(real.MsgBox("削除しますか？", ui::Icon::Question | ui::Buttons::YesNo, "題"), ui::Answer::No);
    EXPECT_EQ(icon, "question");
    EXPECT_TRUE(yes.startsWith("はい")) << yes.toStdString();
    EXPECT_TRUE(no.startsWith("いいえ")) << no.toStdString();
    EXPECT_EQ(title, "題");

    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Exclamation shows as QMessageBox::Warning, and a box without YesNo has no Yes button,
        // only OK.
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->button(QMessageBox::Yes), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(real.MsgBox("接続できません。", ui::Icon::Exclamation, ""), ui::Answer::OK);
}

namespace {

// Once the message box about to open is laid out, hands it and its text's
// label to `look`, then answers it with OK.
void WhenTheBoxIsLaidOut(std::function<void(QMessageBox*, QLabel*)> look)
{
    // look is moved into the timer's lambda because WhenTheBoxIsLaidOut returns before the timer
    // fires; processEvents lets pending layout run so sizes are final before look measures them.
    QTimer::singleShot(0, [look = std::move(look)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        QCoreApplication::processEvents();
        look(box, label);
        box->button(QMessageBox::Ok)->click();
    });
}

}  // namespace

// Lines the program breaks itself stay whole: the box is as wide as its
// longest line and no word is broken across two lines.
TEST(Ui, RealMessageBoxKeepsEachLineWhole)
{
    ui::RealServices real;
    // The text holds three lines split by \r\n, and longest is the widest of them; each break must
    // show as a line break, never as a wrap.
    const QString longest = "ヤング係数にゼロを入力すると［基本データ］で入力されているヤング係数に置き換わりますが";
    const QString text = "ヤング係数が不正です。\r\n" + longest + "\r\nそちらもゼロが入力されています。<ｷｬﾝｾﾙ>";
    int labelWidth = 0, lineWidth = 0, lineHeight = 0, labelHeight = 0;
    QString shown;
    WhenTheBoxIsLaidOut([&](QMessageBox* box, QLabel* label) {
        labelWidth = label->contentsRect().width();
        labelHeight = label->contentsRect().height();
        lineWidth = label->fontMetrics().horizontalAdvance(longest);
        lineHeight = label->fontMetrics().lineSpacing();
        shown = box->text();
    });
    EXPECT_EQ(real.MsgBox(text, ui::Icon::Information, ""), ui::Answer::OK);
    EXPECT_GE(labelWidth, lineWidth);
    // Three whole lines take about three line spacings; any wrap would add a fourth and reach 4 ×
    // lineSpacing.
    EXPECT_LT(labelHeight, 4 * lineHeight);   // three lines, none wrapped
    // The angle-bracketed text must survive as text, either escaped for rich text or kept as it is
    // in plain text.
    EXPECT_TRUE(shown.contains("&lt;ｷｬﾝｾﾙ&gt;") || shown.contains("<ｷｬﾝｾﾙ>")) << shown.toStdString();
}

// A line wider than any box the screen allows is wrapped inside the box,
// never cut off at its edge.
TEST(Ui, RealMessageBoxWrapsALineTooWideForTheScreen)
{
    ui::RealServices real;
    QString tooWide;
    // The line grows by whole sentences until it is at least three screen widths wide, so no box
    // the screen allows can hold it unwrapped.
    while (QFontMetrics(QApplication::font()).horizontalAdvance(tooWide) < 3 * QGuiApplication::primaryScreen()->availableGeometry().width())
        tooWide += "工事データのデータベースを他のプログラムが使用しています。";
    int labelWidth = 0, textWidth = 0;
    WhenTheBoxIsLaidOut([&](QMessageBox* box, QLabel* label) {
        labelWidth = label->contentsRect().width();
        // The box text is laid out again with the label's font, no margin and the label's width.
        // idealWidth is then the widest laid-out line, so textWidth <= labelWidth means every line
        // fits inside the label.
        QTextDocument laidOut;
        laidOut.setDefaultFont(label->font());
        laidOut.setDocumentMargin(0);
        laidOut.setHtml(box->text());
        laidOut.setTextWidth(labelWidth);
        textWidth = qCeil(laidOut.idealWidth());
    });
    EXPECT_EQ(real.MsgBox("書き込めません。\r\n" + tooWide, ui::Icon::Exclamation, ""), ui::Answer::OK);
    EXPECT_GT(labelWidth, 0);
    EXPECT_LE(textWidth, labelWidth);
}

TEST(Ui, RealBusyPointerIsAState)
{
    ui::RealServices real;
    // Two trues followed by one false must clear the override cursor, so busy is a state, not a
    // count of nested calls; a further false leaves no cursor.
    real.SetBusy(true);
    real.SetBusy(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    real.SetBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    real.SetBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Ui, RealFileDialogTakesFilterAndInitialPath)
{
    ui::RealServices real;
    const QString dir = testenv::MakeDir("保存データ");
    ui::FileDialogRequest r;
    r.title = "工事データを保存";
    // Description and pattern alternate, split by '|'. Patterns joined by ';' become one Qt name
    // filter with spaces, as "LZH ファイル (*.lzh *.LZH)".
    r.filter = "LZH ファイル|*.lzh;*.LZH|すべてのファイル|*.*";
    // Given a file path as initialPath, the dialog opens in that file's folder.
    r.initialPath = dir + "/Zelkova.lzh";
    r.defaultExtension = "lzh";
    QStringList filters;
    QString shownDir, title, suffix;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        filters = d->nameFilters();
        shownDir = d->directory().absolutePath();
        title = d->windowTitle();
        suffix = d->defaultSuffix();
        // Rejecting the dialog gives the empty string as GetSaveFile's cancel answer.
        d->reject();
    });
    EXPECT_EQ(real.GetSaveFile(r), "");
    EXPECT_EQ(filters, QStringList({"LZH ファイル (*.lzh *.LZH)", "すべてのファイル (*.*)"}));
    EXPECT_EQ(shownDir, dir);
    EXPECT_EQ(title, "工事データを保存");
    EXPECT_EQ(suffix, "lzh");

    // A folder as the initial path; accepting gives the chosen file.
    r.initialPath = dir;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shownDir = d->directory().absolutePath();
        // Selecting "new" with default suffix "lzh" yields new.lzh in the folder shown.
        d->selectFile("new");
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(real.GetSaveFile(r), dir + "/new.lzh");
    EXPECT_EQ(shownDir, dir);
}

TEST(Ui, JapaneseCatalogueTranslatesStandardButtons)
{
    // When no Japanese catalogue is loaded, translate returns the source text unchanged, and the
    // test is skipped rather than failed.
    ui::InstallJapaneseTranslations(*QCoreApplication::instance());
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    if (yes == "&Yes") GTEST_SKIP() << "qtbase_ja is not installed";
    EXPECT_TRUE(yes.contains("はい")) << yes.toStdString();
}
