// A point at which a test takes hold of the copies of the working database:
// the program itself sets none.
#pragma once

#include <functional>

// Runs `step` as a copy of the working database reads the file itself (an
// input screen's backup, a save's archive): once the copy's read transaction
// holds the file, just before its bytes are read. Returns the one it
// replaces.
std::function<void()> SetAtCommittedRead(std::function<void()> step);
