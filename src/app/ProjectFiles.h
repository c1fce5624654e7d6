// Project open and save through LZH archives, and the compaction of the
// working database.
#pragma once

#include "platform/lzh/LzhCore.h"
#include "core/ProgramState.h"

#include <QString>

// The main menu's open and save commands. The save compacts the working
// database as CompactWorkingDatabase does and archives it as read through the
// database engine's locks (a compacted copy where the file itself could not
// be compacted), only where it checks sound; the open writes the archive's
// database into the working one (WriteIntoWorkingDatabase). While another program holds the
// file so that they cannot go on, they wait under the hourglass, the windows
// repainting, up to the wait limit every command keeps for a held file
// (dao::HeldFileWaitLimit), and then say the database is in use: the archive
// and the project are as they were.
void OpenProject();
void SaveProject();

// The initial folder of the file dialogs: the archive last opened or saved
// while it exists, else the folder 保存データ beside the working folder
// (created when missing). Never fails.
void GetProjectFolder(QString& path);

// The archiver: "a" adds `workFile` of the working folder to the archive as
// its member "Zelkova.mdb" (replacing a member of that name, keeping the
// others, creating the archive when missing); "e" extracts the member
// "Zelkova.mdb" into `workFile`, a scratch file (not synced) that the open
// reads and removes. The status also goes to MsgResult (0 = done).
lzh::Status RunLhaCommand(const QString& archive, const QString& command,
                          const QString& workFile = kWorkingDatabase);

// Makes `path` the current folder; a failure is ignored.
void ChangeToFolder(const QString& path);

// Compacts "Zelkova.mdb" in place (CompactWorkingDatabaseInPlace), as the
// report's close does. Housekeeping: returns normally in every case, at once
// and without a message where another program holds the file; the database
// then stays as it was.
void CompactWorkingDatabase();
