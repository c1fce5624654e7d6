// Marking the results stale before the model or the results may change,
// with the user's message where the flag cannot be stored
// (database/StoredResultsFlag.h keeps the flag itself): it must never stay
// True for this project on disk once they may change, or a restart would
// offer old results as current.
#pragma once

#include "database/StoredResultsFlag.h"

#include <QString>

// Marks this project's results stale and writes the settings at once;
// `replaced` learns what was stored. When they cannot be written, tells the
// user that `refused` ("入力画面を開けません") because the settings cannot be
// saved, and returns false: the caller then changes neither the model nor the
// results, which stay current.
bool MarkResultsStaleOrRefuse(const QString& refused, resultsflag::Replaced* replaced = nullptr);
