// Messages that several windows show with the same words.
#pragma once

#include <QString>

// The analysis results of the project are not current: "[解析]を実行して下さい。"
QString NoCurrentResultsMessage();

// "データベースにアクセスできません。" with its two advice lines, exclamation
// icon, OK; the answer goes to MsgResult. No beep precedes it, and no
// hourglass stays over it. It is also the message for a project database
// another program holds, which its advice covers.
void ShowDatabaseAccessMessage();

// The main menu's message for a partly damaged database, with its beep.
void ShowDamagedDatabaseMessage();
