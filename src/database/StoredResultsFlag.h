// The analysis flag in the settings: "Public/AnalyzeFinish" is "True" only
// while the result tables of a project were computed from its model, and
// "Public/AnalyzeFolder" beside it names that project's working folder
// (links resolved), written in the same write. Copies of the program in other
// working folders share the settings file, so the flag speaks for one project
// at a time: the one analysed last. A copy reads its results as current only
// from a "True" that names its own folder, and marks its own results stale
// without touching a flag that speaks for another folder.
#pragma once

#include "platform/Settings.h"

#include <QString>

#include <optional>

namespace resultsflag {

// The working folder as the flag names it: the current folder, links resolved.
QString ProjectFolder();

// The results of this folder's project are current, as the settings file
// holds the flag now.
bool Current();

// A run of the analysis ended well: "True", naming this folder; written as
// settings that can wait are.
void StoreCurrent();

// What marking the results stale found and stored, so that it can be undone.
struct Replaced {
    bool stored = false;                  // the flag was stored False for this folder
    std::optional<QString> flag, folder;  // the values before, none when absent
};

// Marks this project's results stale: "False", naming this folder, where the
// flag names this folder or none; a flag that speaks for another folder stays
// as it is (this project's results are not current by it either). Written as
// settings that can wait are.
void StoreStale();
// The same, written at once; `replaced` tells what it did.
reg::WriteResult StoreStaleAtOnce(Replaced* replaced = nullptr);
// Puts back what a StoreStaleAtOnce replaced, only while the file still holds
// what it stored: a flag another copy stored since stays.
void PutBack(const Replaced& replaced);

}  // namespace resultsflag
