// The commands that work on the project database, run as the user runs
// them, for the tests that meet them with a database that cannot be written
// or that another program holds.
#pragma once

#include <QString>

class ListScreen;

namespace apptest {

enum class Command { Analyse, OpenScreen, Open, Clear, Cancel, Start, StartRestore, Save, Report, FramePreview, MenuRefresh };

// Runs `command`: a cancel on `screen`, an open (呼出) of `archive`, a save
// (保管) to "saved.lzh" in the test's folder; the question of クリア and of
// the start's restore answered [はい]; the start (Start) without a copy. False where the program ends (the
// start gave up), true otherwise.
bool RunCommand(Command command, ListScreen* screen, const QString& archive);

}  // namespace apptest
