/*
 * Builds the shared message texts and shows them. Each Show wrapper fills a text builder with the
 * caller's `cannot` (and `then`) clauses and hands the text to ShowStoppingMessage. That function
 * ends the busy pointers, beeps and records the answer in MsgResult. The database-access and
 * damaged-database messages show fixed text directly instead.
 */
#include "core/Messages.h"

#include "platform/Forms.h"
#include "platform/Ui.h"
#include "core/ProgramState.h"

QString NoCurrentResultsMessage()
{
    return QStringLiteral("現在工事データが選択されていないか、または選択されている最新の工事データに対して\r\n"
                          "計算処理が実行されていないので計算結果が表示できません。[解析]を実行して下さい。");
}

void ShowDatabaseAccessMessage()
{
    // The busy pointers end before the box so it never sits under an hourglass; unlike the
    // stopping messages, there is no beep.
    forms::EndBusyPointers();
    Program().MsgResult = ui::MsgBox(QStringLiteral("データベースにアクセスできません。\r\n"
                                          "もしデータベースをオープンしている場合はデータベースを閉じて、もう一度処理を実行して下さい。\r\n"
                                          "それでもエラーが発生する場合はメインメニューで[クリア]を実行して下さい。"),
                           ui::Icon::Exclamation, AppTitle);
}

void ShowStoppingMessage(const QString& text)
{
    forms::EndBusyPointers();
    ui::Beep();
    // Every stopping message records its OK answer in the shared MsgResult, overwriting the
    // previous answer.
    Program().MsgResult = ui::MsgBox(text, ui::Icon::Exclamation, AppTitle);
}

QString DatabaseInUseMessage(const QString& cannot, const QString& then)
{
    // %1 gets `cannot` and %2 gets `then`, which starts on its own line after the reason.
    return QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、%1。\r\n%2")
        .arg(cannot, then);
}

void ShowDatabaseInUseMessage(const QString& cannot) { ShowStoppingMessage(DatabaseInUseMessage(cannot)); }

QString DatabaseReadOnlyMessage(const QString& cannot)
{
    // Only `cannot` is inserted here; the advice to make the file writable is fixed.
    return QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、%1。\r\n"
                          "作業フォルダの Zelkova.mdb を書き込めるようにしてから、もう一度実行して下さい。")
        .arg(cannot);
}

void ShowDatabaseReadOnlyMessage(const QString& cannot) { ShowStoppingMessage(DatabaseReadOnlyMessage(cannot)); }

QString WorkingFolderWriteMessage(const QString& cannot)
{
    return QStringLiteral("作業フォルダに書き込めないため、%1。\r\n"
                          "作業フォルダの空き容量と書き込みの権限を確認してから、もう一度実行して下さい。")
        .arg(cannot);
}

void ShowWorkingFolderWriteMessage(const QString& cannot) { ShowStoppingMessage(WorkingFolderWriteMessage(cannot)); }

QString DamagedInputCopyMessage(const QString& cannot, const QString& then)
{
    // The same %1 and %2 layout as the database-in-use text, naming the input screen's copy
    // instead of the database.
    return QStringLiteral("入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）が破損しているか読み込めないため、%1。\r\n%2")
        .arg(cannot, then);
}

QString InputCopyInUseMessage(const QString& cannot, const QString& then)
{
    return QStringLiteral("入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）を他のプログラムが使用しているため、%1。\r\n%2")
        .arg(cannot, then);
}

void ShowDamagedInputCopyMessage(const QString& cannot, const QString& then)
{
    ShowStoppingMessage(DamagedInputCopyMessage(cannot, then));
}

void ShowDamagedDatabaseMessage()
{
    // Unlike ShowStoppingMessage, this leaves any busy pointer in place and only beeps before the
    // box.
    ui::Beep();
    Program().MsgResult = ui::MsgBox(QStringLiteral("現在の工事データのデータベースの一部が破損しています。\r\n"
                                          "[クリア]を実行して新たにデータベースを作成してください。\r\n"
                                          "尚その場合、破損していない入力データもクリアされます。"),
                           ui::Icon::Exclamation, AppTitle);
}
