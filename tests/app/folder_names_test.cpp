// Folders and files whose names cannot be read as text (a folder named in
// Shift-JIS on a Windows disk, say): the program cannot name them, so it
// refuses them with a message and makes, changes and removes nothing, there
// or under a name that reads alike. Each copy is a real process, started in
// its folder by the folder's bytes.
#include "common/ByteNames.h"
#include "common/Environment.h"
#include "common/NewProject.h"
#include "common/Probe.h"
#include "common/TestEnv.h"
#include "platform/lzh/LzhArchive.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace {

// Runs the probe with the folder `folder` as its working folder, by its
// bytes, and the environment of this process; its output lines.
QStringList RunProbeIn(const QByteArray& folder, const QStringList& args)
{
    QProcess p;
    p.setChildProcessModifier([folder] {
        if (::chdir(folder.constData()) != 0) ::_exit(126);
    });
    p.start(QStringLiteral(ZELKOVA_PROBE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString WorkingFolderRefused(const QString& shown)
{
    return QStringLiteral("作業フォルダ %1 の名前には文字として読めない部分があるため、ZELKOVA はこのフォルダで作業できません。\\n"
                          "フォルダの名前を変えるか、別のフォルダで起動して下さい。")
        .arg(shown);
}

QString SettingsFolderRefused(const QString& shown, bool byHome)
{
    return QStringLiteral("設定ファイルのフォルダ %1 の名前には文字として読めない部分があるため、ZELKOVA は設定を読み書きできません。\\n"
                          "%2\\nフォルダの名前を変えるか、XDG_CONFIG_HOME に別のフォルダを指定して起動して下さい。")
        .arg(shown, byHome ? QStringLiteral("このフォルダは、XDG_CONFIG_HOME が設定されていないため、環境変数 HOME で決まります。")
                           : QStringLiteral("このフォルダは環境変数 XDG_CONFIG_HOME で決まります。"));
}

const QByteArray kUsersSettings = "; mine\n[Public]\nAnalyzeFinish=True\n[Mainmenu]\nDataName=P.lzh\n";

// What a killed run leaves, of every kind a start that goes on removes: in
// the working folder, the work files of fixed names and the temporary and
// scratch files of the program's own; in the temporary folder, an earlier
// version's print files.
const QByteArrayList kWorkingLeftovers = {
    "DocFile", "DocFile.~zelkova-tmp-00ff00aa", "Zelkova2.mdb", "Zelkova2.mdb-journal",
    "ZelkovaOpen-a1b2c3d4.~zelkova-tmp", "ZelkovaOpen-a1b2c3d4.~zelkova-tmp-wal",
    "ZelkovaNew-0a1b2c3d.~zelkova-tmp.~zelkova-tmp-0f1e2d3c", "pif.~zelkova-tmp-0123abcd",
    "vpf.~zelkova-tmp-deadbeef", "ZelkovaMT.mdb.~zelkova-tmp-89abcdef"};
const QByteArrayList kTemporaryLeftovers = {"ZelkovaPrint-0123abcd.~zelkova-tmp",
                                            "ZelkovaPrint-89abcdef.~zelkova-tmp.~zelkova-tmp-00ff00aa"};

// The runtime folder Qt makes in the temporary folder `temporary` where
// XDG_RUNTIME_DIR is not set, before the program's own code runs, as
// FolderTree lists it.
QString QtRuntimeFolder(const QByteArray& temporary)
{
    const passwd* user = ::getpwuid(::geteuid());
    return files::ShownName(temporary + "/runtime-" + (user ? QByteArray(user->pw_name) : QByteArray::number(::geteuid()))) +
           QLatin1Char('/');
}

}  // namespace

// A working folder or a settings folder whose path is not text, in any part:
// the start says so in one message and ends having made nothing, inside the
// folders or beside them; the user's settings file stays byte for byte, and
// no leftover is swept, in the settings folder, the working folder or the
// temporary folder. Only Qt, which shows the message, makes its runtime
// folder, as at any start where XDG_RUNTIME_DIR is not set.
TEST(FolderNames, AStartWhereAFoldersPathIsNotTextSaysSoAndMakesNothing)
{
    const struct {
        const char* what;
        QByteArray working;                 // in the case's folder
        std::optional<QByteArray> config;   // XDG_CONFIG_HOME in the case's folder, none: unset
        QByteArray home;                    // HOME in the case's folder
        const char* workingShown;           // the working folder as the message shows it, none: not refused
        const char* settingsShown;          // the settings folder so, none: not refused
    } cases[] = {
        {"a working folder with the byte 0xFF", "/w\xff", "/config", "/home", "/w\\xFF", nullptr},
        {"a working folder named in Shift-JIS", "/\x8d\x5c\x91\xa2", "/config", "/home", "/\\x8D\\x5C\\x91\\xA2", nullptr},
        {"a UTF-8 folder inside a Shift-JIS one", "/\x8d\x5c\x91\xa2/工事", "/config", "/home",
         "/\\x8D\\x5C\\x91\\xA2/工事", nullptr},
        {"a settings folder by XDG_CONFIG_HOME", "/w", "/config\xff", "/home", nullptr, "/config\\xFF/ZELKOVA"},
        {"a settings folder by HOME", "/w", std::nullopt, "/home\x8d\x5c", nullptr, "/home\\x8D\\x5C/.config/ZELKOVA"},
        {"both", "/\x8d\x5c\x91\xa2", "/config\xff", "/home", "/\\x8D\\x5C\\x91\\xA2", "/config\\xFF/ZELKOVA"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray root = QFile::encodeName(testenv::MakeDir(QStringLiteral("case-%1").arg(++n)));
        const QByteArray settings = root + (c.config ? *c.config : c.home + "/.config") + "/ZELKOVA";
        ASSERT_TRUE(testenv::MakeFolders(root + c.working));
        ASSERT_TRUE(testenv::WriteBytes(root + c.working + "/memo.txt", "the user's own file\n"));
        for (const QByteArray& name : kWorkingLeftovers) ASSERT_TRUE(testenv::WriteBytes(root + c.working + "/" + name, "left behind"));
        ASSERT_TRUE(testenv::MakeFolders(root + "/tmp"));
        for (const QByteArray& name : kTemporaryLeftovers) ASSERT_TRUE(testenv::WriteBytes(root + "/tmp/" + name, "left behind"));
        ASSERT_TRUE(testenv::MakeFolders(root + c.home));
        ASSERT_TRUE(testenv::MakeFolders(settings));
        ASSERT_TRUE(testenv::WriteBytes(settings + "/ZELKOVA.conf", kUsersSettings));
        ASSERT_TRUE(testenv::WriteBytes(settings + "/ZELKOVA.conf.~zelkova-tmp-0123abcd", kUsersSettings));
        const testenv::VariableSet config("XDG_CONFIG_HOME", c.config ? std::optional<QByteArray>(root + *c.config) : std::nullopt);
        const testenv::VariableSet home("HOME", root + c.home);
        const testenv::VariableSet temporary("TMPDIR", root + "/tmp");
        const testenv::VariableSet runtime("XDG_RUNTIME_DIR", std::nullopt);
        const QStringList before = testenv::FolderTree(root);

        const QStringList out = RunProbeIn(root + c.working, {QStringLiteral("dump")});
        QStringList refusals;
        const QString shownRoot = QFile::decodeName(root);
        if (c.workingShown) refusals << WorkingFolderRefused(shownRoot + QString::fromUtf8(c.workingShown));
        if (c.settingsShown) refusals << SettingsFolderRefused(shownRoot + QString::fromUtf8(c.settingsShown), !c.config);
        EXPECT_EQ(out, (QStringList{QStringLiteral("message=exclamation|") + refusals.join(QStringLiteral("\\n")),
                                    QStringLiteral("ended")}));
        QStringList after = testenv::FolderTree(root);
        after.removeOne(QtRuntimeFolder("/tmp"));
        EXPECT_EQ(after, before);
    }
}

// A name from a file dialog that holds U+FFFD, as a desktop's dialog gives a
// name it could not read, names another file than the one chosen: a save to
// it or an opening of it is refused with the message for a file that cannot
// be written or opened, before anything is done. Nothing is written, the
// look-alike file or folder that the name would reach included, the working
// database stays byte for byte and the archive is not remembered.
TEST(FolderNames, ANameTheFileDialogCouldNotReadIsRefused)
{
    const QString work = testenv::MakeDir(QStringLiteral("w"));
    const QString other = testenv::MakeDir(QStringLiteral("other"));
    for (const auto& [folder, name] : {std::pair{work, QStringLiteral("作業中の工事")}, std::pair{other, QStringLiteral("別の工事")}}) {
        const testenv::InFolder in(folder);
        testenv::NewProject({.name = name})->Close();
    }
    // The user's archive, whose name the dialog could not read, and one
    // whose name reads as the dialog gives it, holding another project.
    const QByteArray arch = QFile::encodeName(testenv::MakeDir(QStringLiteral("arch")));
    ASSERT_EQ(lzh::AddMember(QFile::decodeName(arch) + QStringLiteral("/\uFFFD.lzh"), other + QStringLiteral("/Zelkova.mdb")),
              lzh::Status::Ok);
    ASSERT_TRUE(testenv::WriteBytes(arch + "/\xff.lzh", testenv::ReadFile(QFile::decodeName(arch) + QStringLiteral("/\uFFFD.lzh"))));
    ASSERT_TRUE(testenv::MakeFolders(arch + "/folder\xff"));
    ASSERT_TRUE(testenv::MakeFolders(arch + "/folder\xef\xbf\xbd"));
    // The dialogs' folder beside the working folder, made by the first dialog.
    testenv::MakeDir(QStringLiteral("保存データ"));
    RunProbeIn(QFile::encodeName(work), {QStringLiteral("dump")});

    const QString saveRefused = QStringLiteral("message=exclamation|工事データを保存できませんでした。\\n保存先のフォルダに書き込めません。");
    const QString openRefused = QStringLiteral("message=exclamation|工事データを読み込めませんでした。\\n選択されたファイルを開けません。");
    const struct {
        const char* what;
        const char* command;
        const char* chosen;   // in the archives' folder
        const QString& message;
    } cases[] = {
        {"a save over the archive", "save", "/\uFFFD.lzh", saveRefused},
        {"a save into the folder", "save", "/folder\uFFFD/P.lzh", saveRefused},
        {"an opening of the archive", "open", "/\uFFFD.lzh", openRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = testenv::FolderTree(QFile::encodeName(testenv::WorkDir()));
        const QStringList out =
            RunProbeIn(QFile::encodeName(work),
                       {QString::fromUtf8(c.command) + QLatin1Char(':') + QFile::decodeName(arch) + QString::fromUtf8(c.chosen),
                        QStringLiteral("dump"), QStringLiteral("setting:Mainmenu/DataPass"), QStringLiteral("setting:Mainmenu/DataName")});
        EXPECT_EQ(testenv::Matching(out, QStringLiteral("message=")), QStringList{c.message});
        EXPECT_EQ(testenv::Value(out, QStringLiteral("project")), QStringLiteral("作業中の工事"));
        EXPECT_EQ(testenv::Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
        EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataPass=<absent>")));
        EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataName=<absent>")));
        EXPECT_EQ(testenv::FolderTree(QFile::encodeName(testenv::WorkDir())), before);
    }
}
