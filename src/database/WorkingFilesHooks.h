// Points at which a test takes hold of the copies and the compaction of the
// working database: the program itself sets none.
#pragma once

#include <functional>

// Runs `step` as a copy of the working database reads the file itself (an
// input screen's backup, a save's archive): once the copy's read transaction
// holds the file, just before its bytes are read. Returns the one it
// replaces.
std::function<void()> SetAtCommittedRead(std::function<void()> step);

// Runs `step` as the compaction of a working database in a rollback journal
// mode has made its rebuild, just before writing it back into the file: the
// compaction holds the file alone there, as from before the rebuild to the
// write-back's commit. Returns the one it replaces.
std::function<void()> SetAtCompactionRebuilt(std::function<void()> step);
