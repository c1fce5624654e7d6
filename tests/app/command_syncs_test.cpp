// The syncs each command that writes the whole working database or compacts
// it asks of the system, counted as this process makes them
// (common/SyncCount.h): exactly those its writes need, the project's files
// and folders apart from the settings file. A sync costs the user a wait on
// every disk, and many on a slow one: one more than the command needs is a
// fault.
#include "app/ProjectFiles.h"
#include "app/WindowRegistry.h"
#include "app/frmMainmenu.h"
#include "common/Hooks.h"
#include "common/NewProject.h"
#include "common/SyncCount.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

enum class Command { Save, Compaction, Open, Clear };

struct Case {
    const char* name;
    Command command;
    int project;    // the syncs of the project's files and folders
    int settings;   // those of the settings file and its folder
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandSyncs : public ::testing::TestWithParam<Case> {};

// The command on a project of about 1 MB with free pages (so that the
// compaction has work to do), whose results are current; 呼出 opens an
// archive of that project.
TEST_P(CommandSyncs, AreThoseItsWritesNeed)
{
    const Case& c = GetParam();
    RegisterProgramWindows();
    const testenv::HookFor<std::function<void()>> menu(SetShowMainMenuHandler, [] {});
    const QString dir = testenv::MakeDir(QStringLiteral("w"));
    const testenv::InFolder in(dir);
    testenv::WriteNamedProject(QStringLiteral("同期の数"), 50);
    testenv::AddFreePages();
    const QString archive = dir + QStringLiteral("/../project.lzh");
    ASSERT_EQ(lzh::AddMember(archive, kWorkingDatabase), lzh::Status::Ok);
    resultsflag::StoreCurrent();
    ASSERT_TRUE(resultsflag::Current());

    ui::ScriptedServices& script = testenv::ResetScript();
    testenv::Syncs syncs;
    switch (c.command) {
    case Command::Save:
        script.saveFiles.push_back(dir + QStringLiteral("/../saved.lzh"));
        syncs = testenv::SyncsOf(SaveProject);
        break;
    case Command::Compaction: syncs = testenv::SyncsOf(CompactWorkingDatabase); break;
    case Command::Open:
        script.openFiles.push_back(archive);
        syncs = testenv::SyncsOf(OpenProject);
        break;
    case Command::Clear:
        script.answers.push_back(ui::Answer::Yes);
        syncs = testenv::SyncsOf([] { MainMenuForm().cmdClear_Click(); });
        break;
    }
    QStringList messages = script.messages;
    if (c.command == Command::Clear) messages.removeFirst();   // the question
    EXPECT_EQ(messages, QStringList{});
    EXPECT_EQ(syncs.Project(), c.project);
    EXPECT_EQ(syncs.settings, c.settings);
}

// A write into the working file in its rollback journal syncs it four
// times: the journal, the folder that gained it, the journal's header, the
// file. A settings write syncs the new file and its folder.
const Case kCases[] = {
    // The compaction's write, then the archive: its new file and its folder;
    // the settings take the archive's name.
    {"Save", Command::Save, 6, 2},
    {"Compaction", Command::Compaction, 4, 0},
    // The archive's project written into the working file; the settings take
    // the flag stale before it, then the archive's name.
    {"Open", Command::Open, 4, 4},
    // The new project written into the working file; the settings take the
    // flag stale before it.
    {"Clear", Command::Clear, 4, 2},
};

std::string NameOf(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Commands, CommandSyncs, ::testing::ValuesIn(kCases), NameOf);

}  // namespace
