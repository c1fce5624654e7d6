// An input screen's cancel writes back from its copy what the screen wrote:
// the tables whose rows it wrote, or, where something else of the file
// changed through the program (a table made, a setting of the file), the
// whole copy.
#include "input/InputStart.h"
#include "input/InputTestSupport.h"
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "screens/NodeScreen.h"
#include "core/WindowHelpers.h"

#include <QFile>
#include <QLineEdit>

using namespace inputtest;

namespace {

// The node screen opened on the project in the working folder, a fourth
// node added on it.
frm節点座標1* NodeScreenWithANodeAdded()
{
    Program().ScreenCode = ScreenNodeCoordinates;
    if (!StartInputForm()) return nullptr;
    auto* s = dynamic_cast<frm節点座標1*>(Program().CurrentInputForm.data());
    if (!s) return nullptr;
    s->Box("txtNo")->setText("4");
    s->Box("txtX")->setText("1.5");
    s->cmd追加_Click();
    return s;
}

}  // namespace

TEST(CancelWriteBack, PutsBackWhatTheScreenChangedWhateverItWas)
{
    const testenv::HookFor<std::function<void()>> menu(SetShowMainMenuHandler, [] {});
    Program().WarnOnCancel = false;
    const struct {
        const char* what;
        const char* alsoThroughTheScreen;   // besides a node added
    } cases[] = {
        {"rows alone", nullptr},
        {"a table made", "CREATE TABLE \"made by the screen\" (x)"},
        {"a setting of the file", "PRAGMA user_version = 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testenv::InFolder in(testenv::MakeDir(QString::fromUtf8(c.what)));
        testenv::ResetScript();
        MakeEmptyDatabase();
        AddNodes(3);
        const auto before = rawdb::File(kWorkingDatabase).Dump();
        const auto version = rawdb::File(kWorkingDatabase).Query(QStringLiteral("PRAGMA user_version"));
        auto* s = NodeScreenWithANodeAdded();
        ASSERT_NE(s, nullptr);
        if (c.alsoThroughTheScreen) s->ScreenDatabase->Execute(QString::fromUtf8(c.alsoThroughTheScreen));
        ASSERT_EQ(Rows("節点座標1", {"No_"}).size(), 4);
        s->cmdCancel_Click();
        EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
        EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), before);
        EXPECT_EQ(rawdb::File(kWorkingDatabase).Query(QStringLiteral("PRAGMA user_version")), version);
        EXPECT_FALSE(QFile::exists(kBackupDatabase));
    }
}

// Another program added a column to the table the screen wrote: the table
// cannot be written back row for row, so the cancel writes back the whole
// copy (the column goes with the edits) and the screen closes without a
// message.
TEST(CancelWriteBack, ATableAnotherProgramRedefinedSendsTheWholeCopyBack)
{
    const testenv::HookFor<std::function<void()>> menu(SetShowMainMenuHandler, [] {});
    Program().WarnOnCancel = false;
    testenv::ResetScript();
    MakeEmptyDatabase();
    AddNodes(3);
    const auto before = rawdb::File(kWorkingDatabase).Dump();
    auto* s = NodeScreenWithANodeAdded();
    ASSERT_NE(s, nullptr);
    {
        testenv::AnotherProgram other(kWorkingDatabase, testenv::AnotherProgram::Hold::Idle);
        ASSERT_TRUE(other.Holding());
        ASSERT_EQ(other.Exec(QStringLiteral("ALTER TABLE \"節点座標1\" ADD COLUMN \"another program's\" TEXT")), "ok");
    }
    s->cmdCancel_Click();
    EXPECT_TRUE(testenv::Script().messages.isEmpty()) << testenv::Script().messages.join('\n').toStdString();
    EXPECT_FALSE(s->IsLoaded());
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), before);
    EXPECT_FALSE(QFile::exists(kBackupDatabase));
}
