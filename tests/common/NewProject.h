// The start every written test project shares: a fresh "Zelkova.mdb" made by
// the program's own MakeDatabase, holding the row of 基本データ.
#pragma once

#include "platform/Database.h"

#include <QString>

namespace testenv {

struct BasicData {
    QString name;
    QString designer = QStringLiteral(" ");
    QString note = QStringLiteral(" ");
    bool si = true;
    int cases = 1;
    double e = 20500;
    double gamma = 7900;
};

// Makes the database in the current folder and writes `basic` into it; the
// database is left open for the rest of the project.
dao::DatabasePtr NewProject(const BasicData& basic);

// A project made by NewProject in the current folder, named `name`, with the
// nodes 1 to `nodes` (X their number), closed.
void WriteNamedProject(const QString& name, int nodes);

// About 400 KB of free pages in the working database, which a compaction
// gives back.
void AddFreePages();

// For a project whose result tables a test wrote by hand: records them as
// computed from the model the database in the current folder holds, as a
// finished analysis does, and stores the flag that names them current.
void MarkWrittenResultsCurrent();

}  // namespace testenv
