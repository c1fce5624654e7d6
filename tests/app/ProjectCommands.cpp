/*
 * Runs a project command as the user would, first queuing on the shared scripted services each
 * answer or file name the command will ask for, so the push must come before the click.
 */
#include "ProjectCommands.h"

#include "app/Main.h"
#include "app/MainMenuCommands.h"
#include "app/frmMainmenu.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "input/ListScreen.h"

namespace apptest {

bool RunCommand(Command command, ListScreen* screen, const QString& archive)
{
    ui::ScriptedServices& script = testenv::Script();
    switch (command) {
    case Command::Analyse: RunMenuCommand(ScreenAnalysis); break;
    case Command::OpenScreen: RunMenuCommand(ScreenNodeCoordinates); break;
    case Command::Open:
        // The open dialog takes this archive from the queue.
        script.openFiles.push_back(archive);
        MainMenuForm().cmdOpen_Click();
        break;
    case Command::Clear:
        script.answers.push_back(ui::Answer::Yes);
        MainMenuForm().cmdClear_Click();
        break;
    case Command::Cancel: screen->cmdCancel_Click(); break;
    case Command::Start: return Main();
    case Command::StartRestore:
        // Answers the start's question about restoring, then passes on Main's result, which is
        // false where the program ended.
        script.answers.push_back(ui::Answer::Yes);
        return Main();
    case Command::Save:
        script.saveFiles.push_back(testenv::WorkDir() + QStringLiteral("/saved.lzh"));
        MainMenuForm().cmdSave_Click();
        break;
    case Command::Report: RunMenuCommand(ScreenResultsPreview); break;
    case Command::FramePreview: RunMenuCommand(ScreenFramePreview); break;
    case Command::MenuRefresh: RefreshMainMenu(); break;
    }
    // Menu, screen and form commands report no outcome.
    return true;
}

}  // namespace apptest
