// The analysis's access to the project database: the model loader, the load
// tables and the result tables. The result tables are written together, in
// one transaction, once every stage has succeeded.
#pragma once

#include "analysis/AnalysisState.h"
#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

// Opens the working database "Zelkova.mdb" of the current folder.
dao::DatabasePtr OpenWorkingDatabase();

// Reads 基本データ.Case into the model's nCase; an empty table or a count
// outside 1..10 fails the run with its message.
void ReadCaseCountForAnalysis(AnalysisState& run);

// Model loading and checks (nodes, restraints, members, member ends,
// sections with the sections in use), then the band sizes.
void LoadStructureModel(AnalysisState& run);

// Reads 荷重形状 and 荷重配置 into the run's shapes and placements, every
// reference checked before anything is placed.
void ReadLoadTables(AnalysisState& run);

// Condition value of a restraint or member-end component text: "拘束"/"剛"
// 1.0, "自由"/"ピン" 0, a number its value. Returns false for any other text.
bool ConvertConditionValue(const QString& text, double* value);

// Writes every table of a finished run: 材料定数0, Analyze等価節点荷重,
// Analyze部材応力, Analyze節点変位 and Analyze支点反力, and after them the
// record of the model the run read and of those results, all in one
// transaction. Where the writing begins, the file must still hold the model
// the run read (another program may have changed it meanwhile): else nothing
// is written and the run fails with MessageModelNotAsRead. A result table
// another tool defined otherwise is made anew as the program defines it
// first. Results that cannot be recorded are rolled back and the run fails
// with MessageRecordNotWritten.
void WriteResultTables(const AnalysisState& run);

// The message of an analysis whose model the file no longer holds as read
// (anything but AsRead).
QString MessageModelNotAsRead(resultsrecord::ModelCheck check);

// The message of an analysis whose results cannot be recorded (anything but
// Written).
QString MessageRecordNotWritten(const resultsrecord::WriteOutcome& outcome);

// The messages of the model checks.
QString MessageNoNodeData();
QString MessageNoMemberData();
