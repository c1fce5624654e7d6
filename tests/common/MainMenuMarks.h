// What the main menu shows of the project's input: the marks of its items.
#pragma once

#include "app/frmMainmenu.h"

#include <QList>
#include <QListWidget>

namespace testenv {

// Whether each input item of the main menu is marked, in the menu's order.
inline QList<bool> MainMenuMarks()
{
    QList<bool> marked;
    for (int i = 0; i < MainMenuForm().lstInputMenu->count(); ++i)
        marked << (MainMenuForm().lstInputMenu->item(i)->checkState() == Qt::Checked);
    return marked;
}

}  // namespace testenv
