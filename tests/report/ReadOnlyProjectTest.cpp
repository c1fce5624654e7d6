// The report on a project database its user may not write (mode 0444 here;
// another user's file and a read-only mount read the same to the program).
// The frame preview and the results report with its diagrams show the pages
// they show on the same project writable, the stored placements used and a
// diagram without one placed as its first build would place it, and the
// file stays byte for byte as it was, its modification time too, the
// window's close included. The layout mode, which stores placements, does
// not open; a placement command on a file made read-only while the mode is
// open changes nothing; both say why. A file SQLite cannot read without
// writing it first (a journal a crash left) builds nothing and says so.
#include "PreviewWindowSupport.h"

#include "common/FileModes.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "report/PageFormat.h"
#include "report/diagrams/DiagramPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <vector>

using reporttest::PreviewWindow;
using report::PlacementKey;
using report::PlacementRow;

namespace {

// What the two refusals say, as the user reads them.
const QString kLayoutRefused = QStringLiteral(
    "message=exclamation|工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、表示位置を調整できません。\r\n"
    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。");
const QString kPreviewRefused = QStringLiteral(
    "message=exclamation|工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、プレビューを作成できません。\r\n"
    "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。");

// A file as the disk holds it: its bytes and its modification time, and the
// files of the project's names beside it (no journal left, no copy).
struct FileState {
    QString hash;
    long long mtimeSeconds = 0;
    long long mtimeNanoseconds = 0;
    QStringList databases;
    bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& s, std::ostream* os)
{
    *os << s.hash.left(12).toStdString() << " @" << s.mtimeSeconds << "." << s.mtimeNanoseconds << " in ["
        << s.databases.join(u' ').toStdString() << "]";
}

FileState StateOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {testenv::FileHash(path), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
            testenv::FilesIn().filter(QRegularExpression(QStringLiteral("^Zelkova")))};
}

void StorePlacements(const std::vector<PlacementRow>& rows)
{
    const dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    {
        report::PlacementTable table(*db);
        for (const PlacementRow& row : rows) table.Add(row);
    }
    db->Close();
}

std::function<void(frmPreviewInfoSetUp&)> WithBothDiagrams()
{
    return [](frmPreviewInfoSetUp& d) {
        d.chkHnz->setChecked(true);
        d.chkOuz->setChecked(true);
        d.cmdOK->click();
    };
}

// The pages of one opening of the preview, as the user sees them: the
// count it shows and the pages themselves.
struct Shown {
    QString pageCount;
    preview::Document document;
};

struct Case {
    const char* name;
    int16_t screen;
    std::vector<PlacementRow> stored;
    bool severalPages;   // the frame print spreads over several pages (results: not looked at)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"FrameWithoutStoredPlacement", ScreenFramePreview, {}, false},
    {"FrameAtItsStoredPlacement", ScreenFramePreview, {{report::kFramePlacement, 15, 25, 10000}}, true},
    {"FrameCentredAtItsStoredZoom", ScreenFramePreview, {{report::kFramePlacement, -1, -1, 10000}}, true},
    {"ResultDiagramsWithoutStoredPlacements", ScreenResultsPreview, {}, false},
    {"ResultDiagramsAtStoredPlacements", ScreenResultsPreview,
     {{{true, 1}, -1, -1, 10000}, {{false, 2}, 10, 10, 8000}}, true},
};

// Opens the preview of `c` on its project in the folder `name`, the file
// made read-only first where asked, takes what it shows, and closes it
// through its close button, the compaction of the close done for real.
Shown OpenAndClose(const Case& c, const QString& name, bool readOnly, FileState* before, FileState* after)
{
    const testenv::InFolder in(testenv::MakeDir(name));
    PreviewWindow p(reporttest::ProjectOfCases(2), c.screen);
    const testenv::HookFor dialog(SetPreviewInfoDialogRunner, WithBothDiagrams());
    PreviewServices services = CurrentPreviewServices();
    services.compactDatabase = [] { CompactWorkingDatabaseInPlace(); };
    SetPreviewServices(services);
    StorePlacements(c.stored);
    std::optional<testenv::ReadOnlyFile> mode;
    if (readOnly) {
        mode.emplace(kWorkingDatabase);
        EXPECT_TRUE(mode->Made());
    }
    if (before) *before = StateOf(kWorkingDatabase);
    testenv::ResetScript();

    Shown shown;
    EXPECT_TRUE(p.Open());
    if (!p.w()) return shown;
    EXPECT_EQ(p.w()->DocumentMode(), c.screen == ScreenFramePreview ? report::kModeFrame : report::kModeResults);
    shown = {p.w()->lblAP->text(), p.w()->vsp->CurrentDocument()};

    p.w()->cmdClose->click();
    QApplication::processEvents();
    EXPECT_EQ(p.menuShown, 1);
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
    EXPECT_FALSE(testenv::Script().busy);
    if (after) *after = StateOf(kWorkingDatabase);
    return shown;
}

class ReadOnlyProject : public ::testing::TestWithParam<Case> {};

TEST_P(ReadOnlyProject, ThePreviewShowsThePagesOfTheProjectWritableAndChangesNothing)
{
    const Case& c = GetParam();
    const Shown writable = OpenAndClose(c, QStringLiteral("writable"), false, nullptr, nullptr);
    ASSERT_FALSE(writable.pageCount.isEmpty());
    const int pages = writable.pageCount.toInt();
    if (c.screen == ScreenFramePreview) {
        EXPECT_EQ(pages > 1, c.severalPages) << pages;
    }

    FileState before, after;
    const Shown readOnly = OpenAndClose(c, QStringLiteral("read-only"), true, &before, &after);
    EXPECT_EQ(readOnly.pageCount, writable.pageCount);
    EXPECT_TRUE(readOnly.document == writable.document);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Placements, ReadOnlyProject, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Neither the button nor the File menu's item enters the layout mode: the
// preview stays as it was, on its page, and the file too.
TEST(ReadOnlyProject, TheLayoutModeDoesNotOpen)
{
    for (const int16_t screen : {ScreenFramePreview, ScreenResultsPreview}) {
        SCOPED_TRACE(screen == ScreenFramePreview ? "frame print" : "results report");
        const testenv::InFolder in(testenv::MakeDir(QStringLiteral("layout-%1").arg(screen)));
        PreviewWindow p(reporttest::ProjectOfCases(2), screen);
        const testenv::HookFor dialog(SetPreviewInfoDialogRunner, WithBothDiagrams());
        StorePlacements({{report::kFramePlacement, 10, 10, 10000}, {{true, 1}, 10, 10, 10000}});
        const testenv::ReadOnlyFile readOnly(kWorkingDatabase);
        ASSERT_TRUE(readOnly.Made());
        const FileState before = StateOf(kWorkingDatabase);
        ASSERT_TRUE(p.Open());
        frmPreview* w = p.w();
        w->GoToPage(2);
        const preview::Document document = w->vsp->CurrentDocument();
        const QString mode = w->DocumentMode();

        for (const bool fromTheMenu : {false, true}) {
            testenv::ResetScript();
            if (fromTheMenu) w->mnuMentPreview->trigger();
            else w->cmdMentPreview->click();
            EXPECT_EQ(testenv::Script().messages, QStringList{kLayoutRefused});
            EXPECT_FALSE(testenv::Script().busy);
            EXPECT_FALSE(w->InLayoutMode());
            EXPECT_EQ(w->cmdClose->text(), QStringLiteral("閉じる"));
            EXPECT_TRUE(w->Picture1->isHidden());
            EXPECT_FALSE(w->cmdMentPreview->isHidden());
            EXPECT_TRUE(w->isEnabled());
            EXPECT_EQ(w->DocumentMode(), mode);
            EXPECT_TRUE(w->vsp->CurrentDocument() == document);
            EXPECT_EQ(w->vsp->PreviewPage(), 2);
        }
        w->cmdClose->click();
        QApplication::processEvents();
        EXPECT_EQ(StateOf(kWorkingDatabase), before);
    }
}

// The file made read-only while the layout mode is open: each command that
// would store a placement says so and stores nothing, and the mode stays;
// leaving it shows the preview at the placement stored before.
TEST(ReadOnlyProject, APlacementCommandOnAFileMadeReadOnlyStoresNothing)
{
    PreviewWindow p({}, ScreenFramePreview);
    ASSERT_TRUE(p.Open());
    frmPreview* w = p.w();
    // The frame's placement as its first build stored it, centred.
    w->cmdMentPreview->click();
    w->cmdClose->click();
    const preview::Document printed = w->vsp->CurrentDocument();
    w->cmdMentPreview->click();
    ASSERT_TRUE(w->InLayoutMode());
    w->chkSyncPreview->setChecked(false);
    w->UpdateDrawButton();
    const preview::Document picture = w->vsp->CurrentDocument();

    const testenv::ReadOnlyFile readOnly(kWorkingDatabase);
    ASSERT_TRUE(readOnly.Made());
    const FileState before = StateOf(kWorkingDatabase);
    w->txtX->setText(QStringLiteral("40"));
    w->txtY->setText(QStringLiteral("40"));
    w->txtzoom->setText(QStringLiteral("4"));
    for (QAbstractButton* command : std::initializer_list<QAbstractButton*>{w->cmdDRAW, w->cmdMCenter, w->cmdConstZoom}) {
        SCOPED_TRACE(command->objectName().toStdString());
        testenv::ResetScript();
        command->click();
        EXPECT_EQ(testenv::Script().messages, QStringList{kLayoutRefused});
        EXPECT_FALSE(testenv::Script().busy);
        EXPECT_TRUE(w->InLayoutMode());
        EXPECT_TRUE(w->isEnabled());
        EXPECT_TRUE(w->vsp->CurrentDocument() == picture);
        EXPECT_EQ(StateOf(kWorkingDatabase), before);
    }

    testenv::ResetScript();
    w->cmdClose->click();
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
    EXPECT_FALSE(w->InLayoutMode());
    EXPECT_EQ(w->DocumentMode(), report::kModeFrame);
    EXPECT_TRUE(w->vsp->CurrentDocument() == printed);
    EXPECT_EQ(StateOf(kWorkingDatabase), before);
}

// A read-only file put in the project's place with the journal of a write a
// crash cut short: SQLite must put the write back before it reads, which it
// may not do. The display contents' build then says so, the document shown
// stays, and neither file changes.
TEST(ReadOnlyProject, AFileThatMustBeRolledBackFirstIsNotShown)
{
    PreviewWindow p(reporttest::ProjectOfCases(2), ScreenResultsPreview);
    const testenv::HookFor dialog(SetPreviewInfoDialogRunner, WithBothDiagrams());
    // The crashed write: more pages than its cache holds, so that some of
    // them are in the file, copied together with the journal that undoes them.
    const QString crashed = testenv::MakeDir(QStringLiteral("crashed"));
    {
        rawdb::File file(kWorkingDatabase, true);
        file.Exec(QStringLiteral("PRAGMA cache_size = 1"));
        file.Exec(QStringLiteral("BEGIN"));
        file.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                 "INSERT INTO \"PreviewRamenValData\" (\"節点番号\") SELECT hex(randomblob(500)) FROM n"));
        for (const QString& name : {kWorkingDatabase, kWorkingDatabase + QStringLiteral("-journal")})
            ASSERT_TRUE(QFile::copy(name, crashed + u'/' + name)) << name.toStdString();
        file.Exec(QStringLiteral("ROLLBACK"));
    }
    std::optional<testenv::ReadOnlyFile> readOnly(std::in_place, kWorkingDatabase);
    ASSERT_TRUE(readOnly->Made());
    ASSERT_TRUE(p.Open());
    frmPreview* w = p.w();
    const preview::Document document = w->vsp->CurrentDocument();
    const QString pageCount = w->lblAP->text();

    readOnly.reset();
    const QString journal = kWorkingDatabase + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::remove(kWorkingDatabase));
    for (const QString& name : {kWorkingDatabase, journal}) ASSERT_TRUE(QFile::copy(crashed + u'/' + name, name));
    readOnly.emplace(kWorkingDatabase);
    ASSERT_TRUE(readOnly->Made());
    const FileState before = StateOf(kWorkingDatabase);
    const QString journalBytes = testenv::FileHash(journal);

    testenv::ResetScript();
    w->cmdPreviewInfoSetUp->click();
    EXPECT_EQ(testenv::Script().messages, QStringList{kPreviewRefused});
    EXPECT_FALSE(testenv::Script().busy);
    ASSERT_EQ(p.w(), w);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->DocumentMode(), report::kModeResults);
    EXPECT_TRUE(w->vsp->CurrentDocument() == document);
    EXPECT_EQ(w->lblAP->text(), pageCount);
    EXPECT_EQ(StateOf(kWorkingDatabase), before);
    EXPECT_EQ(testenv::FileHash(journal), journalBytes);
    w->cmdClose->click();
    QApplication::processEvents();
}

}  // namespace
