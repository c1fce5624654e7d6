// The analysis flag (database/ResultsFlagSetting.h): it must never stay True
// for this project on disk once the model or the results may change, or a
// restart would offer old results as current.
#pragma once

#include "database/ResultsFlagSetting.h"

#include <QString>

// Marks this project's results stale and writes the settings at once;
// `replaced` learns what was stored. When they cannot be written, tells the
// user that `refused` ("入力画面を開けません") because the settings cannot be
// saved, and returns false: the caller then changes neither the model nor the
// results, which stay current.
bool StoreResultsStale(const QString& refused, resultsflag::Replaced* replaced = nullptr);
