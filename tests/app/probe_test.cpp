// Start-up, the main menu and its dispatcher, checked from outside through
// zelkova-probe in folders prepared by the test.
#include "common/AnotherProgram.h"
#include "common/Environment.h"
#include "common/TestEnv.h"
#include "core/MakeDatabase.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "core/ProgramState.h"
#include "database/WorkingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include "common/Probe.h"

using rt::Variant;

using testenv::Matching;
using testenv::RunProbe;
using testenv::Value;

namespace {

// The tables of a project database: the 29 of the schema and the results'
// record of their model.
constexpr int kTablesOfAProject = 30;

// Marks of the 13 items as a string of 0 and 1.
QString Marks(const QStringList& lines)
{
    QString s;
    for (const QString& l : Matching(lines, QStringLiteral("item="))) s += l.section(QLatin1Char('|'), 1, 1);
    return s;
}

// A project folder with a new database, filled by `fill` through our own layer.
class ProjectFolder {
public:
    explicit ProjectFolder(const QString& name) : dir_(testenv::MakeDir(name))
    {
        const testenv::InFolder in(dir_);
        int16_t mode = 0;
        MakeDatabase(mode);
    }
    QString dir() const { return dir_; }
    QString db() const { return dir_ + QStringLiteral("/Zelkova.mdb"); }
    void AddRow(const QString& table, const std::vector<std::pair<QString, Variant>>& values)
    {
        auto d = dao::Database::Open(db());
        auto rs = d->OpenRecordset(table);
        rs->AddNew();
        for (const auto& [f, v] : values) rs->SetField(f, v);
        rs->Update();
        d->Close();
    }
    void Drop(const QString& table)
    {
        auto d = dao::Database::Open(db());
        d->Execute(QStringLiteral("DROP TABLE ") + dao::QuoteIdent(table));
        d->Close();
    }

private:
    QString dir_;
};

const QString kNoProjectMessage = QStringLiteral(
    "message=information|工事データが選択されていません。\\n保管されているデータを読み込むか、または新たに[基本データ]で工事データを作成して下さい。");
const QString kNoResultsMessage = QStringLiteral(
    "message=information|現在工事データが選択されていないか、または選択されている最新の工事データに対して\\n"
    "計算処理が実行されていないので計算結果が表示できません。[解析]を実行して下さい。");
const QString kDamagedMessage = QStringLiteral(
    "message=exclamation|現在の工事データのデータベースの一部が破損しています。\\n"
    "[クリア]を実行して新たにデータベースを作成してください。\\n尚その場合、破損していない入力データもクリアされます。");

}  // namespace

TEST(StartUp, EmptyFolderGetsANewDatabaseAndAMenuWithoutProject)
{
    QString dir = testenv::MakeDir(QStringLiteral("empty"));
    QStringList out = RunProbe(dir, {QStringLiteral("dump"), QStringLiteral("setting:Public/AnalyzeFinish")});
    EXPECT_EQ(Value(out, QStringLiteral("caption")), QStringLiteral("ZELKOVA  ver 1.41　メインメニュー"));
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("**********"));
    EXPECT_EQ(Value(out, QStringLiteral("designer")), QString());
    EXPECT_EQ(Value(out, QStringLiteral("unit")), QStringLiteral("SI"));
    EXPECT_EQ(Marks(out), QStringLiteral("0000000000000"));
    EXPECT_EQ(Value(out, QStringLiteral("selected")), QStringLiteral("0"));
    EXPECT_EQ(Value(out, QStringLiteral("setting")), QStringLiteral("Public/AnalyzeFinish=False"));
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pif")));

    QStringList items = Matching(out, QStringLiteral("item="));
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items[0], QStringLiteral("item=0|0|  1　基本データ"));
    EXPECT_EQ(items[8], QStringLiteral("item=8|0|  9　部 材 端 部 拘 束 条 件 配 置"));
    EXPECT_EQ(items[12], QStringLiteral("item=12|0| 13　荷重の組合せ条件（断面設計用）"));

    auto db = dao::Database::Open(dir + QStringLiteral("/Zelkova.mdb"));
    EXPECT_EQ(db->TableNames().size(), kTablesOfAProject);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("VUP01鋼材材種強度"))->RecordCount(), 19);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("VUP01鉄筋材種強度"))->RecordCount(), 6);
}

TEST(StartUp, MenuShowsTheProjectAndMarksExactlyTheFilledItems)
{
    ProjectFolder p(QStringLiteral("project"));
    p.AddRow(QStringLiteral("基本データ"), {{QStringLiteral("工事名"), Variant::Text(QStringLiteral("テスト工事"))},
                                            {QStringLiteral("設計者"), Variant::Text(QStringLiteral("設計 太郎"))},
                                            {QStringLiteral("Note"), Variant::Text(QStringLiteral(" "))},
                                            {QStringLiteral("Unit"), Variant::Text(QStringLiteral("False"))},
                                            {QStringLiteral("Case"), Variant::Integer(2)}});
    p.AddRow(QStringLiteral("節点座標1"), {{QStringLiteral("No_"), Variant::Integer(1)}});
    p.AddRow(QStringLiteral("要素情報"), {{QStringLiteral("No_"), Variant::Integer(1)}});
    p.AddRow(QStringLiteral("荷重配置"), {{QStringLiteral("No_"), Variant::Integer(1)}});
    p.AddRow(QStringLiteral("VUP01荷重名称組合せ"), {{QStringLiteral("CaseNo"), Variant::Integer(1)}});

    QStringList out = RunProbe(p.dir(), {QStringLiteral("dump")});
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("テスト工事"));
    EXPECT_EQ(Value(out, QStringLiteral("designer")), QStringLiteral("設計 太郎"));
    EXPECT_EQ(Value(out, QStringLiteral("unit")), QStringLiteral("CGS"));
    EXPECT_EQ(Marks(out), QStringLiteral("1100100000101"));
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty());
}

TEST(StartUp, UpgradeAndDamagedDatabases)
{
    // An older file without the section-design tables gains them and keeps its data.
    ProjectFolder old(QStringLiteral("old"));
    old.AddRow(QStringLiteral("節点座標1"), {{QStringLiteral("No_"), Variant::Integer(5)}});
    for (const char* t : {"VUP01断面設計共通事項", "VUP01荷重名称組合せ", "VUP01鋼材材種強度", "VUP01鉄筋材種強度",
                          "VUP01鉄筋材種サイズ"})
        old.Drop(QString::fromUtf8(t));
    QStringList out = RunProbe(old.dir(), {QStringLiteral("dump")});
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty());
    EXPECT_EQ(Marks(out), QStringLiteral("0100000000000"));
    auto db = dao::Database::Open(old.db());
    EXPECT_EQ(db->TableNames().size(), kTablesOfAProject);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("VUP01鋼材材種強度"))->RecordCount(), 19);
    db->Close();

    // Grade tables left empty are filled again.
    ProjectFolder emptied(QStringLiteral("emptied"));
    {
        auto d = dao::Database::Open(emptied.db());
        d->Execute(QStringLiteral("DELETE FROM \"VUP01鋼材材種強度\""));
        d->Execute(QStringLiteral("DELETE FROM \"VUP01鉄筋材種強度\""));
        d->Close();
    }
    out = RunProbe(emptied.dir(), {QStringLiteral("dump")});
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty());
    db = dao::Database::Open(emptied.db());
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("VUP01鋼材材種強度"))->RecordCount(), 19);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("VUP01鉄筋材種強度"))->RecordCount(), 6);
    db->Close();

    // A missing input table is not made again; the menu reports the damage
    // and keeps the marks found before it.
    ProjectFolder damaged(QStringLiteral("damaged"));
    damaged.AddRow(QStringLiteral("節点拘束形状"), {{QStringLiteral("No_"), Variant::Integer(1)}});
    damaged.Drop(QStringLiteral("節点拘束配置"));
    out = RunProbe(damaged.dir(), {QStringLiteral("dump")});
    EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{kDamagedMessage});
    EXPECT_EQ(Marks(out), QStringLiteral("0000010000000"));
    EXPECT_FALSE(dao::Database::Open(damaged.db())->NameInUse(QStringLiteral("節点拘束配置")));

    // A missing table that the menu does not open goes unreported.
    ProjectFolder quiet(QStringLiteral("quiet"));
    quiet.Drop(QStringLiteral("節点座標2"));
    out = RunProbe(quiet.dir(), {QStringLiteral("dump")});
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty());
    EXPECT_EQ(Value(out, QStringLiteral("menu")), QStringLiteral("loaded"));

    // A table that exists but cannot be read is not created again.
    ProjectFolder unreadable(QStringLiteral("unreadable"));
    unreadable.Drop(QStringLiteral("VUP01鉄筋材種サイズ"));
    {
        auto d = dao::Database::Open(unreadable.db());
        d->Execute(QStringLiteral("CREATE VIEW \"VUP01鉄筋材種サイズ\" AS SELECT * FROM \"no such\""));
        d->Close();
    }
    out = RunProbe(unreadable.dir(), {QStringLiteral("dump")});
    EXPECT_EQ(Value(out, QStringLiteral("menu")), QStringLiteral("loaded"));
}

// The load placements as another tool left them. A column named as the rowid
// changes nothing. Where the rows cannot be told apart (every name of the
// rowid taken by a column, the table remade without rowid) or a view stands
// in the table's place, the menu reports the database as damaged; the file
// keeps every byte.
TEST(StartUp, ATableWhoseRowsCannotBeToldApartIsReportedDamaged)
{
    const QString copy = QStringLiteral("CREATE TABLE \"kept\" AS SELECT * FROM \"荷重配置\"; DROP TABLE \"荷重配置\"; ");
    const struct {
        const char* what;
        QString sql;
        bool damaged;
    } cases[] = {
        {"a column named rowid", QStringLiteral("ALTER TABLE \"荷重配置\" ADD COLUMN \"rowid\"; UPDATE \"荷重配置\" SET \"rowid\" = 1"),
         false},
        {"every name of the rowid taken",
         QStringLiteral("ALTER TABLE \"荷重配置\" ADD COLUMN \"rowid\"; ALTER TABLE \"荷重配置\" ADD COLUMN \"oid\"; "
                        "ALTER TABLE \"荷重配置\" ADD COLUMN \"_rowid_\""),
         true},
        {"without rowid",
         copy + QStringLiteral("CREATE TABLE \"荷重配置\" (\"No_\" SMALLINT PRIMARY KEY, \"荷重形状\" SMALLINT) WITHOUT ROWID; "
                               "INSERT INTO \"荷重配置\" SELECT \"No_\", \"荷重形状\" FROM \"kept\""),
         true},
        {"a view in its place", copy + QStringLiteral("CREATE VIEW \"荷重配置\" AS SELECT * FROM \"kept\""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectFolder p(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        p.AddRow(QStringLiteral("節点座標1"), {{QStringLiteral("No_"), Variant::Integer(1)}});
        p.AddRow(QStringLiteral("荷重配置"), {{QStringLiteral("No_"), Variant::Integer(1)}});
        {
            auto d = dao::Database::Open(p.db());
            for (const QString& statement : c.sql.split(QStringLiteral("; "))) d->Execute(statement);
            d->Close();
        }
        const QByteArray before = testenv::ReadFile(p.db());
        const QStringList out = RunProbe(p.dir(), {QStringLiteral("dump")});
        EXPECT_EQ(Matching(out, QStringLiteral("message=")), c.damaged ? QStringList{kDamagedMessage} : QStringList{});
        EXPECT_EQ(Marks(out), c.damaged ? QStringLiteral("0100000000000") : QStringLiteral("0100000000100"));
        EXPECT_EQ(testenv::ReadFile(p.db()), before);
    }
}

TEST(StartUp, AFileThatIsNotOurDatabaseIsKeptAndReplacedOnlyWhenTheUserAgrees)
{
    // A file of another kind, and a link to a file that is gone.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "file");
        const QString dir = testenv::MakeDir(link ? QStringLiteral("link") : QStringLiteral("foreign"));
        const QString db = dir + QStringLiteral("/Zelkova.mdb");
        if (link) {
            ASSERT_TRUE(QFile::link(dir + QStringLiteral("/gone/Zelkova.mdb"), db));
        } else {
            QFile f(db);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'J'));
        }
        const QString before = link ? QFileInfo(db).symLinkTarget() : testenv::FileHash(db);
        auto now = [&](const QString& path) { return link ? QFileInfo(path).symLinkTarget() : testenv::FileHash(path); };

        QStringList out = RunProbe(dir, {QStringLiteral("answer:no"), QStringLiteral("dump")});
        ASSERT_EQ(Matching(out, QStringLiteral("message=")).size(), 1);
        EXPECT_TRUE(out[0].startsWith(QStringLiteral("message=exclamation|工事データのデータベース（Zelkova.mdb）を開くことができません。")));
        EXPECT_EQ(out.last(), QStringLiteral("ended"));
        EXPECT_EQ(now(db), before);

        out = RunProbe(dir, {QStringLiteral("answer:yes"), QStringLiteral("dump")});
        EXPECT_EQ(Matching(out, QStringLiteral("message=")).size(), 1);
        EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("**********"));
        QStringList kept = QDir(dir).entryList({QStringLiteral("Zelkova-*.mdb")}, QDir::Files | QDir::System);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(now(dir + QLatin1Char('/') + kept[0]), before);
        EXPECT_FALSE(QFileInfo(db).isSymLink());
        EXPECT_EQ(dao::Database::Open(db)->TableNames().size(), kTablesOfAProject);
        EXPECT_TRUE(Matching(RunProbe(dir, {QStringLiteral("dump")}), QStringLiteral("message=")).isEmpty());
    }
}

namespace {

// The files `left` and `others` written into the project folder `p`, a start
// there removes `left` without a word, and `others` stay beside the project.
void ExpectTheStartRemovesOnly(const ProjectFolder& p, const QStringList& left, const QStringList& others)
{
    for (const QString& name : left + others) ASSERT_TRUE(testenv::WriteFile(p.dir() + QLatin1Char('/') + name, "left behind"));
    QStringList out = RunProbe(p.dir(), {QStringLiteral("dump")});
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty());
    QStringList expected = others + QStringList{QStringLiteral("Zelkova.mdb")};
    expected.sort();
    EXPECT_EQ(testenv::FilesIn(p.dir()), expected);
}

}  // namespace

TEST(StartUp, TemporaryFilesLeftByACrashAreRemoved)
{
    ProjectFolder p(QStringLiteral("temporaries"));
    // The program's own names, exactly, each with the mark "~zelkova-tmp":
    // the databases being opened or built with the database engine's side
    // files and the safe writer's temporary files of their names, and the
    // safe writer's temporary files of the work files; and the fixed names of
    // a killed compaction's database and a killed print's document.
    const QStringList left{"ZelkovaOpen-a1b2c3d4.~zelkova-tmp",
                           "ZelkovaOpen-a1b2c3d4.~zelkova-tmp.~zelkova-tmp-0f1e2d3c",
                           "ZelkovaOpen-a1b2c3d4.~zelkova-tmp-wal",
                           "ZelkovaOpen-a1b2c3d4.~zelkova-tmp-shm",
                           "ZelkovaNew-0a1b2c3d.~zelkova-tmp",
                           "ZelkovaNew-0a1b2c3d.~zelkova-tmp-journal",
                           "Zelkova2.mdb",
                           "Zelkova2.mdb-journal",
                           "DocFile",
                           "DocFile.~zelkova-tmp-00ff00aa",
                           "pif.~zelkova-tmp-0123abcd",
                           "vpf.~zelkova-tmp-deadbeef"};
    // Names that only look alike are the user's: dated or numbered copies,
    // names without the mark (as temporary files were once named), names with
    // anything more, even a final newline, which a Linux file name can hold.
    const QStringList others{"pif.20250107", "vpf.12345678", "DocFile.00ff00aa", "pif.0123abcd",
                             "Zelkova.mdb.bak", "Zelkova2.mdb.bak", "ZelkovaOpen-0123abcd.tmp",
                             "ZelkovaOpen-0123abcd.tmp\n", "ZelkovaNew-0a1b2c3d.tmp-journal",
                             "ZelkovaOpen-a1b2c3d4.~zelkova-tmp\n", "ZelkovaOpen-a1b2c3d4.~zelkova-tmp-wal\n",
                             "ZelkovaOpen-a1b2c3d4.~zelkova-tmp.~zelkova-tmp-0f1e2d3c\n",
                             "pif.~zelkova-tmp-0123abcd\n", "\npif.~zelkova-tmp-0123abcd",
                             "ZelkovaOpen.txt", "ZelkovaOpen-notes.~zelkova-tmp", "ZelkovaOpen-a1b2c3.~zelkova-tmp",
                             "ZelkovaOpen-A1B2C3D4.~zelkova-tmp", "ZelkovaOpen-a1b2c3d4~zelkova-tmp",
                             "ZelkovaNew-0a1b2c3d.~zelkova-tmp.bak", "ZelkovaNew-0a1b2c3d.~zelkova-tmp-journal.txt",
                             "ZelkovaOpen-a1b2c3d4.~zelkova-tmp.~zelkova-tmp-0f1e2d3c-journal",
                             "ZelkovaOpen-a1b2c3d4.~zelkova-tmp.0f1e2d3c", "pif", "vpf",
                             "docfile", "DocFile.bak", "pif.~zelkova-tmp-0123ABCD", "pif.~zelkova-tmp-0123abc",
                             "vpf.~zelkova-tmp-0123abcde", "pif.~zelkova-tmp0123abcd", "mypif.~zelkova-tmp-0123abcd",
                             "pif.~zelkova-tmp-0123abcd.txt"};
    ExpectTheStartRemovesOnly(p, left, others);
}

// A killed analysis leaves its scratch files, and a cancel that met a held
// file in WAL mode the side files of the screen's copy, which outlive the
// copy: the start removes them by their exact names, and nothing whose name
// only looks alike. A copy a crash left keeps its side files until it is
// offered back, so that a commit in its -wal comes back with it.
TEST(StartUp, ScratchFilesAndTheSideFilesOfACopyThatIsGoneAreRemoved)
{
    ProjectFolder p(QStringLiteral("scratch"));
    const QStringList left{"si", "ka", "eq", "sm", "sk", "ZelkovaMT.mdb-journal", "ZelkovaMT.mdb-wal", "ZelkovaMT.mdb-shm"};
    const QStringList others{"sm.txt", "smx", "SM", "xsk", "si.bak", "eq~", "ka\n", "sk.~zelkova-tmp",
                             "ZelkovaMT.mdb-wal.bak", "ZelkovaMT.mdb-walx", "ZelkovaMT-wal"};
    ExpectTheStartRemovesOnly(p, left, others);

    // A copy whose last commit lies in its -wal: another program wrote it
    // there and was killed.
    const QString backup = p.dir() + QStringLiteral("/ZelkovaMT.mdb");
    ASSERT_TRUE(QFile::copy(p.db(), backup));
    {
        testenv::AnotherProgram other(backup, testenv::AnotherProgram::Hold::Wal);
        ASSERT_TRUE(other.Holding());
        other.Kill();
    }
    ASSERT_TRUE(QFileInfo::exists(backup + QStringLiteral("-wal")));
    for (const QString& name : left.mid(0, 5)) ASSERT_TRUE(testenv::WriteFile(p.dir() + QLatin1Char('/') + name, "left behind"));
    const QStringList out = RunProbe(p.dir(), {QStringLiteral("answer:yes"), QStringLiteral("dump")});
    EXPECT_EQ(Matching(out, QStringLiteral("message=")).size(), 1) << out.join('\n').toStdString();
    EXPECT_EQ(testenv::AnotherProgramsRows(p.db()), QStringLiteral("committed in the wal"));
    QStringList expected = others + QStringList{QStringLiteral("Zelkova.mdb")};
    expected.sort();
    EXPECT_EQ(testenv::FilesIn(p.dir()), expected);
}

// A working folder that can be written but not read (mode 0300) cannot be
// claimed, so another copy may be working there unseen: the start removes
// none of its files, the fixed names of the work files included. The start's
// steps run in a child process as a user other than root, for whom the mode
// holds.
TEST(StartUp, AFolderThatCannotBeListedIsNeitherClaimedNorSwept)
{
    const QString dir = testenv::MakeDir(QStringLiteral("write-only"));
    const QStringList left{"DocFile", "Zelkova2.mdb", "ZelkovaOpen-a1b2c3d4.~zelkova-tmp", "pif.~zelkova-tmp-0123abcd"};
    for (const QString& name : left) ASSERT_TRUE(testenv::WriteFile(dir + QLatin1Char('/') + name, "left behind"));
    const QByteArray folder = QFile::encodeName(dir);
    constexpr uid_t kOtherUser = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(folder.constData(), kOtherUser, kOtherUser), 0);
    }
    ASSERT_EQ(::chmod(folder.constData(), 0300), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.constData()) != 0 || (root && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)))
            ::_exit(100);
        files::FolderClaim::Outcome outcome{};
        const files::FolderClaim claim(outcome);
        RemoveLeftoverTemporaries();
        ::_exit(static_cast<int>(outcome));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(files::FolderClaim::Outcome::NoLocks));
    QStringList expected = left;
    expected.sort();
    EXPECT_EQ(testenv::FilesIn(dir), expected);
}

namespace {

// The names in the folder `folder` (given in bytes), as bytes.
std::set<std::string> NamesIn(const QByteArray& folder)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

bool MakeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, "left behind", 11) == 11;
    if (fd >= 0) ::close(fd);
    return written;
}

}  // namespace

// A print of an earlier version, killed while the print system took its
// file, left that file in the temporary folder, or the safe writer's
// temporary file of it: the next start removes them, in a temporary folder
// whose name is text or not. What stays: other names, however alike, a link
// or a folder of such a name, a file of another user, and the file of a
// print in progress in another process, which holds it open.
TEST(StartUp, PrintFilesLeftByAKilledPrintAreRemoved)
{
    const std::vector<std::string> left{"ZelkovaPrint-0123abcd.~zelkova-tmp",
                                        "ZelkovaPrint-89abcdef.~zelkova-tmp.~zelkova-tmp-00ff00aa"};
    const std::vector<std::string> others{"ZelkovaPrint-0123abcd.pdf",
                                          "ZelkovaPrint-0123ABCD.~zelkova-tmp",
                                          "ZelkovaPrint-0123abc.~zelkova-tmp",
                                          "ZelkovaPrint-0123abcde.~zelkova-tmp",
                                          "ZelkovaPrint-0123abcd.~zelkova-tmp\n",
                                          "ZelkovaPrint-0123abcd.~zelkova-tmp.bak",
                                          "ZelkovaPrint-0123abcd.~zelkova-tmp.~zelkova-tmp-00FF00AA",
                                          "ZelkovaPrint-0123abcd.~zelkova-tmp-00ff00aa",
                                          "MyZelkovaPrint-0123abcd.~zelkova-tmp",
                                          "ZelkovaOpen-0123abcd.~zelkova-tmp"};
    const std::string held = "ZelkovaPrint-feedface.~zelkova-tmp", linkName = "ZelkovaPrint-00000000.~zelkova-tmp",
                      folder = "ZelkovaPrint-11111111.~zelkova-tmp", foreign = "ZelkovaPrint-22222222.~zelkova-tmp";
    const QByteArray work = QFile::encodeName(testenv::WorkDir());
    // What the link points to: a print file's name, in another folder.
    const QByteArray linked = QFile::encodeName(testenv::MakeDir(QStringLiteral("elsewhere"))) + "/" + linkName.c_str();
    ASSERT_TRUE(MakeFile(linked));
    for (const QByteArray& name : {QByteArray("tmp"), QByteArray("tmp-\x8d\x5c\xff")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray temp = work + "/" + name;
        ASSERT_EQ(::mkdir(temp.constData(), 0700), 0);
        auto in = [&temp](const std::string& n) { return temp + "/" + n.c_str(); };
        std::set<std::string> staying{held, linkName, folder};
        for (const std::string& n : left) ASSERT_TRUE(MakeFile(in(n)));
        for (const std::string& n : others) ASSERT_TRUE(MakeFile(in(n))) << n;
        staying.insert(others.begin(), others.end());
        ASSERT_TRUE(MakeFile(in(held)));
        ASSERT_EQ(::symlink(linked.constData(), in(linkName).constData()), 0);
        ASSERT_EQ(::mkdir(in(folder).constData(), 0700), 0);
        if (::geteuid() == 0) {
            ASSERT_TRUE(MakeFile(in(foreign)));
            ASSERT_EQ(::chown(in(foreign).constData(), 65534, 65534), 0);
            staying.insert(foreign);
        }
        // The file of a print in progress: this process holds it open.
        const int holding = ::open(in(held).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holding, 0);

        const testenv::VariableSet temporary("TMPDIR", temp);
        const QStringList out = RunProbe(testenv::MakeDir(QStringLiteral("project-") + QString::fromLatin1(name.toHex())),
                                        {QStringLiteral("dump")});
        ::close(holding);
        EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join(u'\n').toStdString();
        // Qt may make its runtime folder there too.
        std::set<std::string> names = NamesIn(temp);
        std::erase_if(names, [](const std::string& n) { return n.starts_with("runtime-"); });
        EXPECT_EQ(names, staying);
        EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(linked)));
        // Named as text, the folder goes with the test's own.
        ASSERT_EQ(::rename(temp.constData(), (work + "/swept-" + name.toHex()).constData()), 0);
    }
}

// The print system's library is loaded by the first print, not at start:
// neither the program nor the probe needs it, and a copy started up to its
// main menu has not mapped it.
TEST(StartUp, ThePrintSystemsLibraryIsNotLoadedAtStart)
{
    for (const QString& program : {QStringLiteral(ZELKOVA_PROGRAM), QStringLiteral(ZELKOVA_PROBE)}) {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {program});
        ASSERT_TRUE(ldd.waitForFinished(30000));
        const QString needed = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        EXPECT_TRUE(needed.contains(QStringLiteral("libQt6PrintSupport"))) << needed.toStdString();
        EXPECT_FALSE(needed.contains(QStringLiteral("libcups"))) << program.toStdString() << "\n" << needed.toStdString();
    }
    testenv::ProbeSession copy(testenv::MakeDir(QStringLiteral("started")));
    EXPECT_FALSE(Matching(copy.Run(QStringLiteral("dump")), QStringLiteral("caption=")).isEmpty());
    QFile maps(QStringLiteral("/proc/%1/maps").arg(copy.ProcessId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets"));
    EXPECT_FALSE(mapped.contains("libcups"));
}

TEST(StartUp, ABackupLeftByACrashOnAnInputScreenIsOfferedBack)
{
    const QString question = QStringLiteral(
        "message=question|前回、入力画面の編集中にプログラムが終了しました。\\n編集前のデータに戻しますか？\\n"
        "[いいえ]を選択すると、編集途中のデータをそのまま使います。");
    ProjectFolder p(QStringLiteral("crashed"));
    p.AddRow(QStringLiteral("基本データ"), {{QStringLiteral("工事名"), Variant::Text(QStringLiteral("編集前"))}});
    const QString backup = p.dir() + QStringLiteral("/ZelkovaMT.mdb");
    const QByteArray beforeEdit = testenv::ReadFile(p.db());
    const QString beforeEditFile = testenv::WorkDir() + QStringLiteral("/before-edit.mdb");
    ASSERT_TRUE(testenv::WriteFile(beforeEditFile, beforeEdit));
    ASSERT_TRUE(testenv::WriteFile(backup, beforeEdit));
    {
        auto d = dao::Database::Open(p.db());
        d->Execute(QStringLiteral("UPDATE \"基本データ\" SET \"工事名\" = '編集途中'"));
        d->Close();
    }

    // A copy cut short (the safe writer gives no copy its name before it is
    // whole: a fault of the disk) can give nothing back: the start says so
    // instead of asking, and it goes; the project keeps its edits.
    ASSERT_TRUE(testenv::WriteFile(backup, beforeEdit.left(beforeEdit.size() / 2)));
    const QString edited = testenv::FileHash(p.db());
    QStringList out = RunProbe(p.dir(), {QStringLiteral("dump")});
    EXPECT_EQ(Matching(out, QStringLiteral("message=")),
              QStringList{QStringLiteral("message=exclamation|前回、入力画面の編集中にプログラムが終了しました。\\n"
                                         "入力画面を開いたときに作成したコピー（ZelkovaMT.mdb）が破損しているか読み込めないため、"
                                         "編集前のデータに戻せません。\\n"
                                         "工事データは、プログラムが終了したときの内容のままです。")});
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("編集途中"));
    EXPECT_EQ(testenv::FileHash(p.db()), edited);
    EXPECT_FALSE(QFileInfo::exists(backup));

    // No: the backup goes, the edits stay, and the results count as stale.
    ASSERT_TRUE(testenv::WriteFile(backup, beforeEdit));
    out = RunProbe(p.dir(), {QStringLiteral("answer:no"), QStringLiteral("dump"),
                                         QStringLiteral("setting:Public/AnalyzeFinish")});
    EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{question});
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("編集途中"));
    EXPECT_EQ(Value(out, QStringLiteral("setting")), QStringLiteral("Public/AnalyzeFinish=False"));
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(Matching(RunProbe(p.dir(), {QStringLiteral("dump")}), QStringLiteral("message=")).isEmpty());

    // Yes: the backup takes the database's place, also where that is gone.
    for (const bool databaseGone : {false, true}) {
        SCOPED_TRACE(databaseGone ? "database gone" : "database there");
        if (databaseGone) {
            ASSERT_TRUE(QFile::remove(p.db()));
        }
        ASSERT_TRUE(testenv::WriteFile(backup, beforeEdit));
        out = RunProbe(p.dir(), {QStringLiteral("answer:yes"), QStringLiteral("dump")});
        EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{question});
        EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("編集前"));
        EXPECT_EQ(testenv::DatabasePagesHash(p.db()), testenv::DatabasePagesHash(beforeEditFile));
        EXPECT_FALSE(QFileInfo::exists(backup));
    }
}

TEST(MainMenu, DispatchChecksPreconditionsAndKeepsTheMenuWhenNoWindowOpens)
{
    QString dir = testenv::MakeDir(QStringLiteral("dispatch"));
    for (int code : {10202, 10205, 10211, 10401}) {
        QStringList out = RunProbe(dir, {QStringLiteral("dispatch:%1").arg(code), QStringLiteral("dump")});
        EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{kNoProjectMessage}) << code;
        EXPECT_EQ(Value(out, QStringLiteral("menu")), QStringLiteral("loaded"));
    }
    QStringList out = RunProbe(dir, {QStringLiteral("dispatch:10402")});
    EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{kNoResultsMessage});

    // Item 12 has no screen; item 13 without a project stops while it loads:
    // neither unloads the menu.
    out = RunProbe(dir, {QStringLiteral("dispatch:10232"), QStringLiteral("dispatch:10233"), QStringLiteral("dump")});
    QStringList msgs = Matching(out, QStringLiteral("message="));
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_TRUE(msgs[0].startsWith(QStringLiteral("message=information|")));
    EXPECT_EQ(msgs[1], QStringLiteral("message=critical|基本データが正常に読み込めませんでした。処理を中止します。"));
    EXPECT_EQ(Value(out, QStringLiteral("menu")), QStringLiteral("loaded"));
    EXPECT_EQ(Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/ZelkovaMT.mdb")));

    // Item 1 and the analysis are never refused for want of a project.
    out = RunProbe(dir, {QStringLiteral("dispatch:10301"), QStringLiteral("dump")});
    EXPECT_FALSE(Matching(out, QStringLiteral("message=")).contains(kNoProjectMessage));
    EXPECT_EQ(Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
    // Item 1 opens the basic data screen in place of the menu.
    out = RunProbe(dir, {QStringLiteral("dispatch:10201"), QStringLiteral("dump")});
    EXPECT_FALSE(Matching(out, QStringLiteral("message=")).contains(kNoProjectMessage));
    EXPECT_EQ(Value(out, QStringLiteral("menu")), QStringLiteral("unloaded"));
}

TEST(MainMenu, ClearAsksAndThenStartsAnEmptyProject)
{
    ProjectFolder p(QStringLiteral("clear"));
    p.AddRow(QStringLiteral("基本データ"), {{QStringLiteral("工事名"), Variant::Text(QStringLiteral("A"))},
                                            {QStringLiteral("Unit"), Variant::Text(QStringLiteral("True"))}});
    p.AddRow(QStringLiteral("節点座標1"), {{QStringLiteral("No_"), Variant::Integer(1)}});
    QStringList out = RunProbe(p.dir(), {QStringLiteral("clear:no"), QStringLiteral("dump")});
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("A"));
    EXPECT_EQ(Matching(out, QStringLiteral("message=question|クリアを実行すると")).size(), 1);

    out = RunProbe(p.dir(), {QStringLiteral("clear:yes"), QStringLiteral("dump"), QStringLiteral("setting:Mainmenu/DataName")});
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("**********"));
    EXPECT_EQ(Marks(out), QStringLiteral("0000000000000"));
    EXPECT_EQ(Value(out, QStringLiteral("setting")), QStringLiteral("Mainmenu/DataName=<absent>"));
    EXPECT_EQ(Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
}

TEST(MainMenu, ExitQuestionAndRememberedItem)
{
    QString dir = testenv::MakeDir(QStringLiteral("exit"));
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("LstInputIndex"), QStringLiteral("7"));
    reg::Sync();
    QStringList out = RunProbe(dir, {QStringLiteral("dump")});
    EXPECT_EQ(Value(out, QStringLiteral("selected")), QStringLiteral("7"));
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("LstInputIndex"), QStringLiteral("x"));
    reg::Sync();
    out = RunProbe(dir, {QStringLiteral("dump")});
    EXPECT_EQ(Value(out, QStringLiteral("selected")), QStringLiteral("0"));
}

TEST(StartUp, ADatabaseThatCannotBeMadeIsReportedAtStartAndInClear)
{
    const QString access = QStringLiteral(
        "message=exclamation|データベースにアクセスできません。\\n"
        "もしデータベースをオープンしている場合はデータベースを閉じて、もう一度処理を実行して下さい。\\n"
        "それでもエラーが発生する場合はメインメニューで[クリア]を実行して下さい。");
    // A folder in the way of the database's journal makes every write fail.
    QString dir = testenv::MakeDir(QStringLiteral("blocked"));
    QDir(dir).mkpath(QStringLiteral("Zelkova.mdb-journal/x"));
    QStringList out = RunProbe(dir, {QStringLiteral("dump")});
    EXPECT_EQ(Matching(out, QStringLiteral("message=")), QStringList{access});
    EXPECT_EQ(out.last(), QStringLiteral("ended"));

    ProjectFolder p(QStringLiteral("blockedclear"));
    p.AddRow(QStringLiteral("基本データ"), {{QStringLiteral("工事名"), Variant::Text(QStringLiteral("A"))}});
    QStringList args{QStringLiteral("dump")};
    out = RunProbe(p.dir(), args);
    ASSERT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("A"));
    // A settings file of the preview that cannot be deleted stops the clear
    // before anything changed; the message does not advise the clear again.
    QDir(p.dir()).mkpath(QStringLiteral("pif/x"));
    const QString before = testenv::FileHash(p.db());
    out = RunProbe(p.dir(), {QStringLiteral("clear:yes"), QStringLiteral("dump")});
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).contains(QStringLiteral(
        "message=exclamation|作業フォルダに書き込めないため、クリアできません。\\n"
        "作業フォルダの空き容量と書き込みの権限を確認してから、もう一度実行して下さい。")))
        << out.join('\n').toStdString();
    EXPECT_EQ(testenv::FileHash(p.db()), before);
    EXPECT_TRUE(QFileInfo::exists(p.dir() + QStringLiteral("/pif/x")));
    EXPECT_EQ(Value(out, QStringLiteral("menu")), QStringLiteral("loaded"));
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("A"));   // still there
    EXPECT_EQ(Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
}
