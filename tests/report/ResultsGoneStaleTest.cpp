// The results report checks that its results are current in the transaction
// that reads them, at every build of its document: the first one after the
// display-contents dialog, and every rebuild (the dialog again, leaving the
// layout mode, a layout picture, a print with a start page). A model or its
// results changed by another tool in between never reach a document: the
// document shown stays as it was, the user is told that the results are not
// current, nothing is printed or written, and the window closes (while it
// loads, it stops, and the main menu stays).
#include "PreviewWindowSupport.h"
#include "ReportTestSupport.h"

#include "common/Hooks.h"
#include "database/RawSqlite.h"
#include "database/StoredResultsFlag.h"
#include "report/PageFormat.h"
#include "report/frmPrintInfoSetUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>

using reporttest::PreviewWindow;

namespace {

const QString kNoResults = QStringLiteral(
    "message=information|現在工事データが選択されていないか、または選択されている最新の工事データに対して\r\n"
    "計算処理が実行されていないので計算結果が表示できません。[解析]を実行して下さい。");

// Another tool changes the project database while the preview has it open.
void EditWithAnotherTool(const QString& sql) { rawdb::File(kWorkingDatabase, true).Exec(sql); }

// A node moved (the model), or a displacement changed (the results).
const QString kMoveNode = QStringLiteral("UPDATE \"節点座標1\" SET \"Z\" = \"Z\" + 1.5 WHERE \"No_\" = 2");
const QString kChangeResult = QStringLiteral("UPDATE \"Analyze節点変位\" SET \"⊿X\" = \"⊿X\" + 1 WHERE rowid = 1");

// The steps of the user that rebuild the open report's document.
struct Rebuild {
    const char* what;
    std::function<void(frmPreview&)> before;   // on the open report, before the edit
    std::function<void(frmPreview&)> step;     // after it
};

void PrintFromPage(frmPreview& w, const QString& printer)
{
    SetPrintDialogRunner([printer](frmPrintInfoSetUp& d) {
        d.cboPrinter->setCurrentIndex(d.cboPrinter->findText(printer));
        d.chkStartPage->setChecked(true);
        d.txtStartPage->setText(QStringLiteral("3"));
        d.cmdOK->click();
    });
    w.cmdPrint_Click();
}

}  // namespace

// The edit comes while the display-contents dialog of the opening is shown:
// the report never opens, and the main menu stays.
TEST(ResultsGoneStale, AnEditWhileTheFirstDialogIsShownOpensNoReport)
{
    for (const QString& edit : {kMoveNode, kChangeResult}) {
        SCOPED_TRACE(edit.toStdString());
        PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
        testenv::HookFor<std::function<void(frmPreviewInfoSetUp&)>> dialog(SetPreviewInfoDialogRunner,
                                                                            [&edit](frmPreviewInfoSetUp& d) {
                                                                                EditWithAnotherTool(edit);
                                                                                d.cmdOK->click();
                                                                            });
        testenv::ResetScript();
        EXPECT_FALSE(p.Open());
        EXPECT_EQ(testenv::Script().messages, QStringList{kNoResults});
        QApplication::processEvents();
        EXPECT_EQ(p.w(), nullptr);
        EXPECT_EQ(p.menuShown, 0);
    }
}

// The edit comes with the report open: each step that rebuilds its document
// keeps the document shown, tells the user, prints and writes nothing, and
// closes the window. Without the edit the same steps rebuild as ever.
TEST(ResultsGoneStale, ARebuildAfterAnEditKeepsTheDocumentAndClosesTheWindow)
{
    const QString pdf = QStringLiteral("report.pdf");
    const Rebuild rebuilds[] = {
        {"表示内容指定", nullptr, [](frmPreview& w) { w.cmdPreviewInfoSetUp->click(); }},
        {"leaving the layout mode", [](frmPreview& w) { w.cmdMentPreview->click(); },
         [](frmPreview& w) { w.cmdClose->click(); }},
        {"a layout picture", [](frmPreview& w) { w.cmdMentPreview->click(); },
         [](frmPreview& w) { w.opnOurk->click(); }},
        {"a print from a start page", nullptr, [](frmPreview& w) { PrintFromPage(w, QStringLiteral("Office")); }},
        {"a print from a start page into a PDF file", nullptr,
         [&pdf](frmPreview& w) {
             testenv::Script().saveFiles.push_back(testenv::WorkDir() + u'/' + pdf);
             PrintFromPage(w, frmPrintInfoSetUp::PdfDestination());
         }},
    };
    for (const Rebuild& r : rebuilds) {
        for (const QString& edit : {QString(), kMoveNode, kChangeResult}) {
            SCOPED_TRACE(std::string(r.what) + (edit.isEmpty() ? ", no edit" : ", " + edit.toStdString()));
            QFile::remove(pdf);
            PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
            auto target = std::make_shared<reporttest::CountingPrintTarget>();
            testenv::HookFor<std::shared_ptr<preview::PrintTarget>> printTarget(preview::SetPrintTarget, target);
            testenv::HookFor<std::function<void(frmPrintInfoSetUp&)>> printDialog(SetPrintDialogRunner, nullptr);
            ASSERT_TRUE(p.Open());
            if (r.before) r.before(*p.w());
            const preview::Document shown = p.w()->vsp->CurrentDocument();
            // The window closed goes only once events pass.
            const QPointer<frmPreview> window = p.w();
            testenv::ResetScript();
            if (!edit.isEmpty()) EditWithAnotherTool(edit);
            r.step(*window);
            if (edit.isEmpty()) {
                EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
                QApplication::processEvents();
                ASSERT_NE(p.w(), nullptr);
                EXPECT_EQ(p.menuShown, 0);
                continue;
            }
            EXPECT_EQ(testenv::Script().messages, QStringList{kNoResults});
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(window->vsp->CurrentDocument(), shown);
            EXPECT_EQ(target->jobs, 0);
            EXPECT_FALSE(QFile::exists(pdf));
            EXPECT_FALSE(QFile::exists(QStringLiteral("DocFile")));
            QApplication::processEvents();
            EXPECT_EQ(p.w(), nullptr);
            EXPECT_EQ(p.menuShown, 1);
        }
    }
}

// The frame print shows no results: its layout picture is built whether the
// results are current or not, the settings' flag off or the model changed
// since the analysis, with no message, and the window stays.
TEST(ResultsGoneStale, ALayoutPictureOfTheFramePrintNeedsNoResults)
{
    for (const bool flagOff : {true, false}) {
        SCOPED_TRACE(flagOff ? "the flag off" : "a node moved");
        PreviewWindow p({}, ScreenFramePreview);
        if (flagOff)
            resultsflag::StoreStale();
        else
            EditWithAnotherTool(kMoveNode);
        testenv::ResetScript();
        ASSERT_TRUE(p.Open());
        p.w()->cmdMentPreview->click();
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
        QApplication::processEvents();
        ASSERT_NE(p.w(), nullptr);
        EXPECT_TRUE(p.w()->InLayoutMode());
        EXPECT_EQ(p.w()->DocumentMode(), report::kModeLayout);
        EXPECT_EQ(p.Pages(), 1);
        EXPECT_EQ(p.menuShown, 0);
    }
}
