/*
 * Opens the node screen by its menu command, types 9 into txtNo and 4.5 into txtX, and clicks add;
 * returns null when the current input form is no ListScreen.
 */
#include "common/NodeScreen.h"

#include "app/MainMenuCommands.h"
#include "core/ProgramState.h"
#include "input/ListScreen.h"

#include <QLineEdit>

namespace testenv {

ListScreen* OpenNodeScreenWithANodeAdded()
{
    RunMenuCommand(ScreenNodeCoordinates);
    auto* screen = dynamic_cast<ListScreen*>(Program().CurrentInputForm.data());
    if (!screen) return nullptr;
    screen->Box(QStringLiteral("txtNo"))->setText(QStringLiteral("9"));
    screen->Box(QStringLiteral("txtX"))->setText(QStringLiteral("4.5"));
    screen->cmd追加_Click();
    return screen;
}

}  // namespace testenv
