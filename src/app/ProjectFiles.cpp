#include "app/ProjectFiles.h"

#include "core/MakeDatabase.h"
#include "core/MarkResultsStale.h"
#include "core/Messages.h"
#include "database/WorkingFiles.h"

#include "platform/Database.h"
#include "platform/PathText.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/lzh/LzhArchive.h"
#include "app/MainMenuCommands.h"
#include "app/frmMainmenu.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <sys/stat.h>

#include <optional>
#include <utility>


namespace {

const QString kSaveFolderName = QStringLiteral("保存データ");
// The dialog shows the pattern after the description, once.
const QString kArchiveFilter = QStringLiteral("圧縮ファイル|*.lzh");

// The default archive folder: 保存データ in the parent of the working folder,
// as the working folder reaches it.
const QString kDefaultProjectFolder = QStringLiteral("../") + kSaveFolderName;

// The default archive folder as the file dialogs show it.
QString DefaultProjectFolder()
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(kDefaultProjectFolder));
}

void ShowProjectFileMessage(const QString& text)
{
    ui::Beep();
    Program().MsgResult = static_cast<int16_t>(ui::MsgBox(text, ui::Icon::Exclamation, AppTitle));
}

QString OpenFailureText(lzh::Status status)
{
    const QString head = QStringLiteral("工事データを読み込めませんでした。\r\n");
    switch (status) {
    case lzh::Status::NotAnArchive:
        return head + QStringLiteral("選択されたファイルは圧縮ファイル（LZH形式）ではありません。");
    case lzh::Status::NoSuchMember:
        return head + QStringLiteral("選択された圧縮ファイルには工事データ（Zelkova.mdb）が含まれていません。");
    case lzh::Status::Damaged:
    case lzh::Status::CrcError:
        return head + QStringLiteral("選択された圧縮ファイルは壊れています。");
    case lzh::Status::UnsupportedMethod:
        return head + QStringLiteral("選択された圧縮ファイルの圧縮形式には対応していません。");
    case lzh::Status::CannotOpen:
        return head + QStringLiteral("選択されたファイルを開けません。");
    case lzh::Status::TooLarge:
        return head + QStringLiteral("選択された圧縮ファイルの工事データが大きすぎます。");
    default:
        return head + QStringLiteral("作業フォルダに書き込めません。");
    }
}

QString SaveFailureText(lzh::Status status)
{
    const QString head = QStringLiteral("工事データを保存できませんでした。\r\n");
    switch (status) {
    case lzh::Status::NotAnArchive:
    case lzh::Status::Damaged:
        return head + QStringLiteral("保存先のファイルは圧縮ファイル（LZH形式）ではないか、壊れています。\r\n"
                                     "このファイルは書き換えていません。別のファイル名で保存して下さい。");
    case lzh::Status::CannotOpen:
        return head + QStringLiteral("保存先のファイル、または現在の工事データを読み込めません。");
    case lzh::Status::TooLarge:
        return head + QStringLiteral("工事データ、または保存先のファイルが大きすぎます。");
    default:
        return head + QStringLiteral("保存先のフォルダに書き込めません。");
    }
}

// An open or a save that another program kept from the working database:
// `head` says which.
QString InUseText(const QString& head)
{
    return head + QStringLiteral("工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しています。\r\n"
                                 "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。");
}

// A save whose project database fails the engine's integrity check.
QString DamagedText()
{
    return QStringLiteral("工事データを保存できませんでした。\r\n"
                          "現在の工事データのデータベース（Zelkova.mdb）の一部が破損しています。\r\n"
                          "保存先のファイルは書き換えていません。");
}

// Compacts the working database in place, as housekeeping that another
// program's hold or a file the user may not write skips, and adds to the
// archive `path` the database read through the engine's locks, never the
// file as it lies on disk, where another program may be midway through a
// write: a file held so waits as every command does. What goes into the
// archive is a compacted copy where the file itself could not be compacted,
// and only ever one that checks sound. The message of a failure, or none;
// after a failure the archive is as it was.
std::optional<QString> ArchiveWorkingDatabase(const QString& path)
{
    const bool compacted = CompactWorkingDatabaseInPlace() == WorkingFileOutcome::Done;
    QByteArray database;
    switch (ReadWorkingDatabaseForArchive(compacted ? CopyForm::Pages : CopyForm::Compacted, &database)) {
    case ArchiveRead::Done: break;
    case ArchiveRead::InUse: return InUseText(QStringLiteral("工事データを保存できませんでした。\r\n"));
    case ArchiveRead::Damaged: return DamagedText();
    case ArchiveRead::Failed: return SaveFailureText(lzh::Status::CannotOpen);
    }
    const lzh::Status status = lzh::AddMemberBytes(path, database, QDateTime::currentDateTime());
    Program().MsgResult = static_cast<int16_t>(status);
    if (status != lzh::Status::Ok) return SaveFailureText(status);
    return std::nullopt;
}

// The menu is disabled with the hourglass while a command's file steps run.
class MenuBusy {
public:
    MenuBusy()
    {
        MainMenuForm().SetEnabledState(false);
        ui::Current().SetBusy(true);
    }
    ~MenuBusy()
    {
        ui::Current().SetBusy(false);
        MainMenuForm().SetEnabledState(true);
    }
};

}  // namespace

void GetProjectFolder(QString& path)
{
    const QString fallback = DefaultProjectFolder();
    try {
        // Made by the name that leads there from the working folder, so that
        // it is made where the dialogs then show it; one there already stays.
        ::mkdir(QFile::encodeName(kDefaultProjectFolder).constData(), 0777);
        path = reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass"), fallback);
        if (!QFileInfo(path).isFile()) path = fallback;
    } catch (...) {
        path = fallback;
    }
}

lzh::Status RunLhaCommand(const QString& archive, const QString& command, const QString& workFile)
{
    lzh::Status status = lzh::Status::BadCommand;
    const QString letter = command.trimmed();
    if (letter == QLatin1String("a")) {
        status = lzh::AddMember(archive, workFile, lzh::kProjectMember);
    } else if (letter == QLatin1String("e")) {
        // The database extracted is read into the working one and removed:
        // a scratch file, not synced.
        status = lzh::ExtractMember(archive, workFile, lzh::kProjectMember, files::Durability::Throwaway);
    }
    Program().MsgResult = static_cast<int16_t>(status);
    return status;
}

void ChangeToFolder(const QString& path)
{
    QDir::setCurrent(path);
}

void CompactWorkingDatabase()
{
    CompactWorkingDatabaseInPlace();
}

void OpenProject()
{
    QString folder;
    GetProjectFolder(folder);

    ui::FileDialogRequest request;
    request.title = QStringLiteral("工事データを読み込む");
    request.filter = kArchiveFilter;
    request.mustExist = true;
    request.initialPath = folder;
    const QString chosen = ui::Current().GetOpenFile(request);
    if (chosen.isEmpty()) return;
    // A name the dialog could not read would open another file: refused
    // before the project is touched.
    if (!files::IsReadableChosenName(chosen)) {
        ShowProjectFileMessage(OpenFailureText(lzh::Status::CannotOpen));
        return;
    }
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const QString name = QFileInfo(chosen).fileName();
    // A working database that may not be written cannot take the project:
    // nothing is extracted, marked or changed.
    const QString cannotOpen = QStringLiteral("工事データを読み込めません");
    if (dao::IsReadOnlyFile(kWorkingDatabase)) {
        ShowDatabaseReadOnlyMessage(cannotOpen);
        return;
    }

    // The working folder stays where it is: the project is the database there.
    MenuBusy busy;
    CloseSharedData();

    // The archive's database goes to a temporary file first; only a complete,
    // verified project database replaces the working one.
    const QString opening = UnusedTemporaryName(kOpeningPrefix);
    lzh::Status status = RunLhaCommand(path, QStringLiteral("e"), opening);
    if (status == lzh::Status::Ok && !IsProjectDatabase(opening)) {
        // An Access database may be a sound project, in a format this
        // program does not read: the message says so.
        const QString cause =
            IsAccessDatabase(opening)
                ? QStringLiteral("選択された圧縮ファイルの工事データ（Zelkova.mdb）は Access 形式のデータベースで、"
                                 "このプログラムでは読み込めません。")
                : QStringLiteral("選択された圧縮ファイルの Zelkova.mdb はこのプログラムの工事データではありません。");
        QFile::remove(opening);
        ShowProjectFileMessage(QStringLiteral("工事データを読み込めませんでした。\r\n") + cause);
        return;
    }
    // The results of the project before are not those of the one opened: the
    // flag says so on disk before the database is replaced.
    resultsflag::Replaced flagBefore;
    if (status == lzh::Status::Ok && !MarkResultsStaleOrRefuse(cannotOpen, &flagBefore)) {
        QFile::remove(opening);
        return;
    }
    const WorkingFileOutcome written =
        status == lzh::Status::Ok ? WriteIntoWorkingDatabase(opening) : WorkingFileOutcome::Failed;
    if (written != WorkingFileOutcome::Done) {
        QFile::remove(opening);
        // The file holds the project before, as its results: the flag is
        // put back, unless another copy stored one since.
        resultsflag::PutBack(flagBefore);
        reg::SyncIfFree();
        if (written == WorkingFileOutcome::InUse) {
            ShowProjectFileMessage(InUseText(QStringLiteral("工事データを読み込めませんでした。\r\n")));
            return;
        }
        if (written == WorkingFileOutcome::ReadOnly) {
            ShowDatabaseReadOnlyMessage(cannotOpen);
            return;
        }
        ShowProjectFileMessage(OpenFailureText(status == lzh::Status::Ok ? lzh::Status::WriteError : status));
        return;
    }

    // A project saved before the section-design tables existed gains them
    // here, as it would at the next start, instead of reading as damaged.
    try {
        int16_t upgrade = 1;
        MakeDatabase(upgrade);
    } catch (...) {
        CloseSharedData();
    }
    Program().MenuProject.reset();
    RefreshMainMenu();
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass"), path);
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName"), name);
    if (QFileInfo::exists(kViewParameterFile)) QFile::remove(kViewParameterFile);
}

void SaveProject()
{
    QString folder;
    GetProjectFolder(folder);

    ui::FileDialogRequest request;
    request.title = QStringLiteral("工事データを保存する");
    request.defaultExtension = QStringLiteral("lzh");
    request.fileName = reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataName"),
                                       MainMenuForm().lblConstructionName->text().trimmed());
    request.filter = kArchiveFilter;
    request.confirmOverwrite = true;
    request.initialPath = folder;
    const QString chosen = ui::Current().GetSaveFile(request);
    if (chosen.isEmpty()) return;
    // A name the dialog could not read would write another file: refused
    // before the project is touched.
    if (!files::IsReadableChosenName(chosen)) {
        ShowProjectFileMessage(SaveFailureText(lzh::Status::WriteError));
        return;
    }
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const QString name = QFileInfo(chosen).fileName();

    std::optional<QString> failure;
    {
        MenuBusy busy;
        CloseSharedData();
        failure = ArchiveWorkingDatabase(path);
    }
    // The hourglass is gone before the message shows.
    if (failure) {
        ShowProjectFileMessage(*failure);
        return;
    }
    reg::SaveSetting(QStringLiteral("MainMenu"), QStringLiteral("DataPass"), path);
    reg::SaveSetting(QStringLiteral("MainMenu"), QStringLiteral("DataName"), name);
}
