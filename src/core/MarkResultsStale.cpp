/*
 * Stores the stale-results flag at once and, when the write does not succeed, picks the message
 * that matches the write result. It then beeps and shows that message with the settings file path.
 * The caller goes on only when this returns true.
 */
#include "core/MarkResultsStale.h"

#include "core/ProgramState.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

bool MarkResultsStaleOrRefuse(const QString& refused, resultsflag::Replaced* replaced)
{
    // Only Written lets the caller go on; every other result ends in a message and false.
    const reg::WriteResult result = resultsflag::StoreStaleAtOnce(replaced);
    if (result == reg::WriteResult::Written) return true;
    QString message;
    switch (result) {
    case reg::WriteResult::Busy:
        message = QStringLiteral("別に起動している ZELKOVA が設定ファイル %2 を使用中のため、%1。\r\n"
                                 "しばらく待ってから、もう一度実行して下さい。");
        break;
    case reg::WriteResult::NotAFile:
        message = QStringLiteral("設定ファイル %2 がファイルではない（フォルダやパイプなどである）ため、%1。\r\n"
                                 "その名前のものを別の場所に移してから、もう一度実行して下さい。");
        break;
    case reg::WriteResult::LinkLoop:
        message = QStringLiteral("設定ファイル %2 のリンクが輪になっていて、ファイルにたどり着けないため、%1。\r\n"
                                 "リンクを直してから、もう一度実行して下さい。");
        break;
    case reg::WriteResult::LinkNotText:
        message = QStringLiteral("設定ファイル %2 のリンク先の名前には文字として読めない部分があるため、%1。\r\n"
                                 "リンクを直してから、もう一度実行して下さい。");
        break;
    // The general advice about free space and write permission covers a write that failed for any
    // cause not named above.
    case reg::WriteResult::Failed:
    case reg::WriteResult::Written:
        message = QStringLiteral("設定を保存できないため、%1。\r\n"
                                 "設定ファイル %2 のあるフォルダの空き容量と書き込みの権限を確認して下さい。");
        break;
    }
    ui::Beep();
    // %1 takes the caller's `refused` clause and %2 the settings file path; the box's answer is
    // kept in MsgResult as with other messages.
    Program().MsgResult = ui::MsgBox(message.arg(refused, reg::FilePath()), ui::Icon::Exclamation, AppTitle);
    return false;
}
