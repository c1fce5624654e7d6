// The syncs a process asks of the system, counted on their way there: every
// fsync and fdatasync of this process, the database engine's and the
// program's own alike, folder syncs included. A test program or benchmark
// that includes this counts its syncs; the calls go on to the system as
// they would.
#pragma once

#include <functional>

namespace testenv {

// The syncs of a stretch of work: all of them, and those of the settings
// (their file, its temporary file, their folder); the rest are the project's.
struct Syncs {
    int all = 0;
    int settings = 0;
    int Project() const { return all - settings; }
};

// The syncs made so far, the settings' among them as the settings folder
// of this test (XDG_CONFIG_HOME) names them from the first call on.
Syncs SyncsSoFar();

// The syncs of `command`: what the settings held pending is written first,
// and what the command stored is written within.
Syncs SyncsOf(const std::function<void()>& command);

}  // namespace testenv
