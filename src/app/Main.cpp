#include "app/Main.h"

#include "core/MakeDatabase.h"
#include "database/MakeDatabase.h"
#include "database/Schema.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "platform/PathText.h"
#include "platform/PrintLeftovers.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "app/WindowRegistry.h"
#include "app/frmMainmenu.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>

#include <memory>
#include <optional>

namespace {

// The first line of every message about the copy an input screen left when
// the program ended.
const QString kCrashedInputScreen = QStringLiteral("前回、入力画面の編集中にプログラムが終了しました。\r\n");

// Runs a pass of MakeDatabase; a failure is reported and ends the start-up.
bool RunMakeDatabase(int16_t mode)
{
    try {
        MakeDatabase(mode);
        return true;
    } catch (...) {
        CloseSharedData();
        ShowDatabaseAccessMessage();
        return false;
    }
}

// A working file that is not a database of ours: offer a new database and
// keep the old file under a new name, or end the program.
bool ReplaceUnreadableDatabase()
{
    CloseSharedData();
    QString aside;
    for (int n = 0; aside.isEmpty() || !IsDatabaseNameFree(aside); ++n) {
        aside = QStringLiteral("Zelkova-%1%2.mdb")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                    .arg(n ? QStringLiteral("-%1").arg(n) : QString());
    }
    ui::Beep();
    Program().MsgResult = ui::MsgBox(QStringLiteral("工事データのデータベース（Zelkova.mdb）を開くことができません。\r\n"
                                          "新しいデータベースを作成しますか？\r\n"
                                          "（現在のファイルは「%1」という名前で残します。）\r\n"
                                          "[いいえ]を選択するとプログラムを終了します。")
                               .arg(aside),
                           ui::Buttons::YesNo | ui::Icon::Exclamation, AppTitle);
    if (Program().MsgResult != ui::Answer::Yes) return false;
    // The file goes aside with its journal, whose changes it may need.
    QString stuck;
    if (!SetWorkingDatabaseAside(aside, &stuck)) {
        ShowStoppingMessage(QStringLiteral("工事データのデータベース（Zelkova.mdb）を「%1」という名前で残せないため、"
                                           "新しいデータベースを作成できません。\r\n"
                                           "%2 の名前を変えられませんでした。\r\n"
                                           "作業フォルダの書き込みの権限を確認してから、もう一度起動して下さい。")
                                .arg(aside, stuck));
        return false;
    }
    return RunMakeDatabase(0);
}

// What the start finds in the working database.
enum class WorkingDatabase { Complete, Incomplete, Unreadable };

bool InUse(const rt::Error& e) { return e.number() == rt::ErrDatabaseInUse; }
bool ReadOnly(const rt::Error& e) { return e.number() == rt::ErrDatabaseReadOnly; }

// Opens the working database and reads every table the start needs;
// ErrDatabaseInUse where another program holds the file past the wait limit,
// ErrDatabaseReadOnly where the file may not be written and the engine must
// first put back a write left unfinished beside it. Neither is damage.
WorkingDatabase CheckWorkingDatabase()
{
    try {
        Program().SharedDatabase = dao::Database::Open(kWorkingDatabase);
    } catch (const rt::Error& e) {
        if (InUse(e) || ReadOnly(e)) throw;
        return WorkingDatabase::Unreadable;
    } catch (...) {
        return WorkingDatabase::Unreadable;
    }
    try {
        for (const QString& table : schema::StartupTableNames()) {
            Program().SharedRecordset = Program().SharedDatabase->OpenRecordset(table);
            Program().SharedRecordset->Close();
            Program().SharedRecordset.reset();
        }
        // A grade table left empty is filled by the upgrade pass.
        for (const schema::DefaultRows* grades : {&schema::SteelGradeRows(), &schema::BarGradeRows()})
            if (IsEmptyGradeTable(*Program().SharedDatabase, *grades)) return WorkingDatabase::Incomplete;
    } catch (const rt::Error& e) {
        if (InUse(e)) throw;
        return WorkingDatabase::Incomplete;
    } catch (...) {
        return WorkingDatabase::Incomplete;
    }
    return WorkingDatabase::Complete;
}

// The working database another program holds: it is in use, not damaged.
// True where the user asks to try again; otherwise the program ends.
bool OfferToOpenHeldDatabaseAgain()
{
    CloseSharedData();
    forms::EndBusyPointers();
    ui::Beep();
    Program().MsgResult = ui::MsgBox(QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しているため、開くことができません。\r\n"
                                          "そのプログラムでデータベースを閉じてから[はい]を選択すると、もう一度開きます。\r\n"
                                          "[いいえ]を選択するとプログラムを終了します。"),
                           ui::Buttons::YesNo | ui::Icon::Exclamation, AppTitle);
    return Program().MsgResult == ui::Answer::Yes;
}

// The working database may not be written, and the journal of a write left
// unfinished lies beside it: the engine must put that write back before the
// file can be read. It is neither damaged nor set aside: true where the user
// asks to try again; otherwise the program ends, nothing moved or made.
bool OfferToOpenReadOnlyDatabaseAgain()
{
    CloseSharedData();
    forms::EndBusyPointers();
    ui::Beep();
    Program().MsgResult = ui::MsgBox(QStringLiteral("工事データのデータベース（Zelkova.mdb）には書き込みが許可されていないため、開くことができません。\r\n"
                                                    "Zelkova.mdb には書き込みの途中で終わった変更が残っていて、それを元に戻すまでは読み込めません。\r\n"
                                                    "作業フォルダの Zelkova.mdb を書き込めるようにしてから[はい]を選択すると、もう一度開きます。\r\n"
                                                    "[いいえ]を選択するとプログラムを終了します。"),
                                     ui::Buttons::YesNo | ui::Icon::Exclamation, AppTitle);
    return Program().MsgResult == ui::Answer::Yes;
}

// The copy a crashed input screen left, which the engine finds damaged or
// cannot read: it can give nothing back. The user is told so, the project
// keeps the edits it held when the program stopped (its results stale), and
// the copy goes.
void DropDamagedBackup()
{
    ShowStoppingMessage(kCrashedInputScreen +
                        DamagedInputCopyMessage(QStringLiteral("編集前のデータに戻せません"),
                                                QStringLiteral("工事データは、プログラムが終了したときの内容のままです。")));
    resultsflag::StoreStale();
    if (!RemoveDatabaseFile(kBackupDatabase)) ShowDatabaseAccessMessage();
}

const QString kEndKeepingTheCopy =
    QStringLiteral("[いいえ]を選択するとプログラムを終了します。コピーは残し、次回の起動時にもう一度確認します。");

// The copy a crashed input screen left, which the engine could not read now:
// another program holds it, or the system would not give it. It is neither
// taken nor dropped: true where the user asks to try again; otherwise the
// program ends, the copy kept for the next start.
bool OfferToReadCopyAgain(CopyCheck found)
{
    forms::EndBusyPointers();
    ui::Beep();
    const QString text =
        found == CopyCheck::Held
            ? InputCopyInUseMessage(QStringLiteral("開くことができません"),
                                    QStringLiteral("そのプログラムでコピーを閉じてから[はい]を選択すると、もう一度開きます。\r\n") +
                                        kEndKeepingTheCopy)
            : QStringLiteral("入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）を読み込めないため、開くことができません。\r\n"
                             "コピーの読み取りの権限とディスクを確認してから[はい]を選択すると、もう一度開きます。\r\n") +
                  kEndKeepingTheCopy;
    Program().MsgResult = ui::MsgBox(kCrashedInputScreen + text, ui::Buttons::YesNo | ui::Icon::Exclamation, AppTitle);
    return Program().MsgResult == ui::Answer::Yes;
}

// The copy an input screen keeps of the database, left behind when the
// program ended while the screen was open: the user decides whether it comes
// back. Only a copy the engine reads and finds damaged, or no database, is
// dropped; one it cannot read now is kept until it can. False where the user
// chose to end the program rather than wait for another program that holds
// the working database or the copy.
bool OfferBackupOfACrashedInputScreen()
{
    if (!QFileInfo(kBackupDatabase).isFile()) return true;
    for (bool checked = false; !checked;) {
        const CopyCheck found = CheckInputCopy(kBackupDatabase);
        switch (found) {
        case CopyCheck::Project: checked = true; break;
        case CopyCheck::Damaged: DropDamagedBackup(); return true;
        // A sound database without the model's tables holds no project to
        // give back.
        case CopyCheck::NoProject: RemoveDatabaseFile(kBackupDatabase); return true;
        case CopyCheck::Held:
        case CopyCheck::Unreadable:
            if (!OfferToReadCopyAgain(found)) return false;
            break;
        }
    }
    ui::Beep();
    Program().MsgResult = ui::MsgBox(kCrashedInputScreen + QStringLiteral("編集前のデータに戻しますか？\r\n"
                                                                          "[いいえ]を選択すると、編集途中のデータをそのまま使います。"),
                                     ui::Buttons::YesNo | ui::Icon::Question, AppTitle);
    if (Program().MsgResult == ui::Answer::Yes) {
        // Where the copy cannot be written back, nothing changed: it stays,
        // and the next start asks again.
        const QString cannot = QStringLiteral("編集前のデータに戻せません。\r\n次回の起動時にもう一度確認します");
        for (;;) {
            switch (WriteIntoWorkingDatabase(kBackupDatabase, SourceCheck::Integrity)) {
            case WorkingFileOutcome::Done: return true;
            case WorkingFileOutcome::Damaged: DropDamagedBackup(); return true;
            case WorkingFileOutcome::ReadOnly: ShowDatabaseReadOnlyMessage(cannot); return true;
            case WorkingFileOutcome::Failed: ShowWorkingFolderWriteMessage(cannot); return true;
            case WorkingFileOutcome::InUse:
                if (!OfferToOpenHeldDatabaseAgain()) return false;
                break;
            case WorkingFileOutcome::CopyInUse:
                if (!OfferToReadCopyAgain(CopyCheck::Held)) return false;
                break;
            case WorkingFileOutcome::CopyUnreadable:
                if (!OfferToReadCopyAgain(CopyCheck::Unreadable)) return false;
                break;
            }
        }
    }
    // The edits stay; results computed before them no longer fit the model.
    resultsflag::StoreStale();
    if (!RemoveDatabaseFile(kBackupDatabase)) ShowDatabaseAccessMessage();
    return true;
}

// The working folder and the settings folder are named by text throughout
// (and Qt's file dialogs could not show them either): where the path of
// either cannot be read as text, the user is told and the program ends
// before it makes, reads or removes anything, the settings included.
bool FoldersCanBeNamed()
{
    const std::optional<QByteArray> working = files::CurrentFolderBytes();
    const reg::SettingsFolder settings = reg::Folder();
    QStringList refusals;
    if (working && !files::IsText(*working))
        refusals << QStringLiteral("作業フォルダ %1 の名前には文字として読めない部分があるため、"
                                   "ZELKOVA はこのフォルダで作業できません。\r\n"
                                   "フォルダの名前を変えるか、別のフォルダで起動して下さい。")
                        .arg(files::ShownName(*working));
    if (!settings.isText) {
        const QString decided = settings.namedBy == QLatin1String("HOME")
                                    ? QStringLiteral("このフォルダは、XDG_CONFIG_HOME が設定されていないため、環境変数 HOME で決まります。")
                                    : QStringLiteral("このフォルダは環境変数 XDG_CONFIG_HOME で決まります。");
        refusals << QStringLiteral("設定ファイルのフォルダ %1 の名前には文字として読めない部分があるため、"
                                   "ZELKOVA は設定を読み書きできません。\r\n%2\r\n"
                                   "フォルダの名前を変えるか、XDG_CONFIG_HOME に別のフォルダを指定して起動して下さい。")
                        .arg(files::ShownName(settings.path), decided);
    }
    if (refusals.isEmpty()) return true;
    ui::Beep();
    Program().MsgResult = ui::MsgBox(refusals.join(QStringLiteral("\r\n")), ui::Icon::Exclamation, AppTitle);
    return false;
}

// Claims the working folder for this copy's run. Where another running copy
// works there, its files (the backup of an open screen among them) are its
// own: this copy tells the user and ends without touching anything.
bool ClaimWorkingFolder()
{
    if (Program().WorkingFolderClaim && Program().WorkingFolderClaim->Covers()) return true;
    files::FolderClaim::Outcome outcome{};
    auto claim = std::make_unique<files::FolderClaim>(outcome);
    if (outcome == files::FolderClaim::Outcome::HeldElsewhere) {
        // The folder by the text of its path, as the system names it now.
        const QString folder = files::WorkingFolderPath().value_or(QStringLiteral("."));
        ui::Beep();
        Program().MsgResult = ui::MsgBox(QStringLiteral("作業フォルダ %1 では、別に起動している ZELKOVA が作業中です。\r\n"
                                                        "一つのフォルダで二つの ZELKOVA を同時に使うことはできません。\r\n"
                                                        "もう一方の ZELKOVA を終了してから起動するか、別のフォルダで起動して下さい。")
                                             .arg(QDir::toNativeSeparators(folder)),
                                         ui::Icon::Exclamation, AppTitle);
        return false;
    }
    // Where the file system keeps no such locks, or the folder cannot be
    // read, the copy works without.
    Program().WorkingFolderClaim = std::move(claim);
    return true;
}

}  // namespace

void InitApplication(QApplication& app)
{
    // Message boxes without a title of their own show the program's name.
    app.setApplicationName(QStringLiteral("ZELKOVA"));
    ui::InstallJapaneseTranslations(app);
    // A Japanese face for the whole program; the fixed-pitch one serves the tables.
    QFont font(QStringLiteral("IPAPGothic"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    app.setFont(font);
    app.setQuitOnLastWindowClosed(false);
    dao::SetHeldFileHandler(forms::ShowWaitForHeldFile);
    RegisterProgramWindows();
}

bool Main()
{
    Program().ProgramVersion = QStringLiteral("1.41");
    Program().WarnOnCancel = false;

    if (!FoldersCanBeNamed()) return false;
    if (!ClaimWorkingFolder()) return false;
    RemoveLeftoverTemporaries();
    files::RemoveLeftoverPrintFiles();
    if (!OfferBackupOfACrashedInputScreen()) return false;

    // A link to a file that is gone counts as a file that cannot be opened.
    const QFileInfo working(kWorkingDatabase);
    if (!working.exists() && !working.isSymLink()) {
        if (!RunMakeDatabase(0)) return false;
    } else {
        WorkingDatabase found = WorkingDatabase::Unreadable;
        for (;;) {
            try {
                found = CheckWorkingDatabase();
                break;
            } catch (const rt::Error& e) {
                if (InUse(e)) {
                    if (!OfferToOpenHeldDatabaseAgain()) return false;
                } else if (ReadOnly(e)) {
                    if (!OfferToOpenReadOnlyDatabaseAgain()) return false;
                } else {
                    throw;
                }
            }
        }
        switch (found) {
        case WorkingDatabase::Unreadable:
            if (!ReplaceUnreadableDatabase()) return false;
            break;
        case WorkingDatabase::Incomplete:
            Program().SharedRecordset.reset();
            if (!RunMakeDatabase(1)) return false;
            break;
        case WorkingDatabase::Complete:
            Program().SharedDatabase->Close();
            Program().SharedDatabase.reset();
            break;
        }
    }
    frmMainmenu& menu = MainMenuForm();
    menu.Load();
    menu.Show();
    return true;
}
