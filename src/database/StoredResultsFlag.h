// The analysis flag as the settings store it: "Public/AnalyzeFinish" is
// "True" only while the result tables of a project were computed from its
// model, and beside it, in the same write, the working folder of that
// project: by name ("Public/AnalyzeFolder", the path, links resolved) and by
// what it is ("Public/AnalyzeFolderID", "<device>:<inode>", which a link, a
// bind mount or a rename does not change). Copies of the program in other
// working folders share the settings file, so the flag speaks for one
// project at a time: the one analysed last. A copy reads its results as
// current only from a "True" that names its own folder both ways, and marks
// its own results stale wherever the flag names its folder either way,
// without touching a flag that speaks for another folder. A flag without an
// identity (stored before the flag had one) names no folder.
// The flag is one half of what makes results current; the other is the
// project database's record of the model and the results it holds
// (database/ResultsRecord.h).
#pragma once

#include "platform/Settings.h"

#include <QString>

#include <optional>

namespace resultsflag {

// The results of this folder's project are current, as the settings file
// holds the flag now.
bool Current();

// A run of the analysis ended well: "True", naming this folder; written as
// settings that can wait are. Where the folder's name or identity cannot be
// had, the results are stored stale instead.
void StoreCurrent();

// What marking the results stale found and stored, so that it can be undone.
struct Replaced {
    bool stored = false;                            // the flag was stored False for this folder
    std::optional<QString> flag, folder, identity;  // the values before, none when absent
    QString storedFolder, storedIdentity;           // what was stored beside the False
};

// Marks this project's results stale: "False", naming this folder, where the
// flag names this folder by name or by identity, or names none; a flag that
// speaks for another folder stays as it is (this project's results are not
// current by it either). Written as settings that can wait are.
void StoreStale();
// The same, written at once; `replaced` tells what it did.
reg::WriteResult StoreStaleAtOnce(Replaced* replaced = nullptr);
// Puts back what a StoreStaleAtOnce replaced, only while the file still holds
// exactly what it stored: a flag another copy stored since stays.
void PutBack(const Replaced& replaced);

}  // namespace resultsflag
