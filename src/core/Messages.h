// Messages that several windows show with the same words.
#pragma once

#include <QString>

// The analysis results of the project are not current: "[解析]を実行して下さい。"
QString NoCurrentResultsMessage();

// "データベースにアクセスできません。" with its two advice lines, exclamation
// icon, OK; the answer goes to MsgResult. No beep precedes it, and no
// hourglass stays over it. The input screens' message for a project database
// they cannot read or write, another program's hold included, which its
// advice covers.
void ShowDatabaseAccessMessage();

// The text that says another program uses the project database so that
// `cannot` ("プレビューを作成できません"), and what the user may do then: by
// default close the database there and run the command again.
QString DatabaseInUseMessage(const QString& cannot,
                             const QString& then = QStringLiteral("そのプログラムでデータベースを閉じてから、もう一度実行して下さい。"));
// That text with its beep, exclamation icon, OK; no hourglass stays over it.
void ShowDatabaseInUseMessage(const QString& cannot);

// The text that says the project database may be read but not written (its
// permissions, a read-only mount), so that `cannot`, and what the user may do.
QString DatabaseReadOnlyMessage(const QString& cannot);
// That text with its beep, exclamation icon, OK; no hourglass stays over it.
void ShowDatabaseReadOnlyMessage(const QString& cannot);

// The text that says the working folder, the project database in it
// included, could not be written for a cause other than another program or
// the database's permissions (a full disk, the folder's permissions, a file
// in the way), so that `cannot`, and what the user may do. It never advises
// [クリア], which would meet the same cause.
QString WorkingFolderWriteMessage(const QString& cannot);
// That text with its beep, exclamation icon, OK; no hourglass stays over it.
void ShowWorkingFolderWriteMessage(const QString& cannot);

// The text that says the copy an input screen took of the project database
// when it opened ("ZelkovaMT.mdb") is damaged or cannot be read, so that
// `cannot`, and then `then`: what stays, what the user may do. It never
// advises [クリア], which would erase the project the copy cannot replace.
QString DamagedInputCopyMessage(const QString& cannot, const QString& then);
// That text with its beep, exclamation icon, OK; no hourglass stays over it.
void ShowDamagedInputCopyMessage(const QString& cannot, const QString& then);

// The text that says another program uses the copy an input screen took of
// the project database when it opened ("ZelkovaMT.mdb"), so that `cannot`,
// and then `then`: by default close the copy there and run the command
// again.
QString InputCopyInUseMessage(const QString& cannot,
                              const QString& then = QStringLiteral("そのプログラムでコピーを閉じてから、もう一度実行して下さい。"));

// A message about the project database that stops a command: its beep, the
// exclamation icon, OK; no hourglass stays over it. The messages above show
// through it.
void ShowStoppingMessage(const QString& text);

// The main menu's message for a partly damaged database, with its beep.
void ShowDamagedDatabaseMessage();
