// Project open and save through LZH archives and the compaction, driven from
// outside through zelkova-probe; archives checked with the lhasa command.
#include "common/QtPrint.h"
#include "common/TestEnv.h"
#include "core/MakeDatabase.h"
#include "platform/Database.h"
#include "platform/FileIdentity.h"
#include "platform/LzhTestTools.h"
#include "platform/SafeFileFaults.h"
#include "platform/Settings.h"
#include "platform/lzh/LzhArchive.h"
#include "app/ProjectFiles.h"
#include "database/ResultsRecord.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include "common/AnotherProgram.h"
#include "common/FailingReadDisk.h"
#include "common/Hooks.h"
#include "common/Probe.h"
#include "database/RawSqlite.h"

#include <chrono>
#include <optional>

using rt::Variant;
using namespace lzhtest;
using testenv::ReadFile;
using testenv::WriteFile;

using testenv::Matching;
using testenv::RunProbe;
using testenv::Value;

namespace {

// The tables of a project database: the 29 of the schema and the results'
// record of their model.
constexpr int kTablesOfAProject = 30;

using testenv::FilesIn;

// A working folder with a project database made by the program's own layer.
QString MakeProject(const QString& name, const QString& project, int nodes = 3)
{
    // MakeDir gives a fresh folder; the InFolder lives only inside this inner scope, so
    // MakeDatabase builds the schema in that folder, and the database is then reopened below by
    // its full path.
    const QString dir = testenv::MakeDir(name);
    {
        const testenv::InFolder in(dir);
        // MakeDatabase takes its argument by reference, so it needs a named variable; the test
        // only ever passes 0.
        int16_t mode = 0;
        MakeDatabase(mode);
    }
    // One row of 基本データ is added. The probe's "dump" step reports its 工事名 as "project=", which is
    // how the tests below tell one project from another.
    auto db = dao::Database::Open(dir + QStringLiteral("/Zelkova.mdb"));
    auto rs = db->OpenRecordset(QStringLiteral("基本データ"));
    rs->AddNew();
    rs->SetField(QStringLiteral("工事名"), Variant::Text(project));
    rs->SetField(QStringLiteral("設計者"), Variant::Text(QStringLiteral("設計 太郎")));
    // Unit is stored as the text "True", not as a boolean Variant.
    rs->SetField(QStringLiteral("Unit"), Variant::Text(QStringLiteral("True")));
    rs->SetField(QStringLiteral("Case"), Variant::Integer(1));
    rs->Update();
    rs->Close();
    // One row is added to 節点座標1 for each node, numbered from 1. The round trip test (7 nodes) and
    // the older-project test (4 nodes) check this row count after an open.
    auto nodesRs = db->OpenRecordset(QStringLiteral("節点座標1"));
    for (int i = 1; i <= nodes; ++i) {
        nodesRs->AddNew();
        nodesRs->SetField(QStringLiteral("No_"), Variant::Integer(int16_t(i)));
        nodesRs->SetField(QStringLiteral("順"), Variant::Integer(int16_t(i)));
        nodesRs->Update();
    }
    nodesRs->Close();
    // The database is closed before returning, so the probe processes started later find no
    // connection still open on the file.
    db->Close();
    return dir;
}

QString IntegrityCheck(const QString& path) { return rawdb::ReadOne(path, QStringLiteral("PRAGMA integrity_check")); }

// These probe steps print each setting as "setting=Key=value", or "Key=<absent>" when the setting
// is unset. They are appended last, so the values shown are those left after every earlier step.
const QStringList kProjectSettings = {QStringLiteral("setting:Mainmenu/DataPass"), QStringLiteral("setting:Mainmenu/DataName"),
                                      QStringLiteral("setting:Public/AnalyzeFinish")};

}  // namespace

TEST(ProjectFiles, SavedArchiveIsARealLzhFileHoldingTheCompactedDatabase)
{
    // 120 node rows make a project large enough for the size comparisons below to mean something.
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("保存テスト工事"), 120);
    {
        // Space freed inside the file, which the save's compaction gives back.
        auto db = dao::Database::Open(dir + QStringLiteral("/Zelkova.mdb"));
        // Each row holds hex of 2000 random bytes, so about 4000 characters; 100 of them add about
        // 400 KB. Dropping the table leaves that space as free pages, so the file stays large
        // until it is compacted.
        db->Execute(QStringLiteral("CREATE TABLE junk (x TEXT)"));
        for (int i = 0; i < 100; ++i) db->Execute(QStringLiteral("INSERT INTO junk VALUES (hex(randomblob(2000)))"));
        db->Execute(QStringLiteral("DROP TABLE junk"));
        db->Close();
    }
    // The size with the free pages still in it. The save must compact the file to less than half
    // of this.
    const qint64 before = QFileInfo(dir + QStringLiteral("/Zelkova.mdb")).size();
    // The archive goes into 保存データ beside the working folder, reached through "..". This test does
    // not create that folder, so the save has to create it for ListMembers below to succeed.
    const QString archive = dir + QStringLiteral("/../保存データ/P1.lzh");
    // RunProbe runs the program in dir. "save:path" answers the save dialog with that path, and
    // every line the program reports comes back in out.
    const QStringList out = RunProbe(dir, QStringList{QStringLiteral("save:") + archive} + kProjectSettings);
    // The settings store the absolute path, with ".." resolved, so comparisons use this form.
    const QString full = QFileInfo(archive).absoluteFilePath();

    // An empty set of "message=" lines means no message box was shown, which means the save
    // succeeded.
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
    // The dialog starts in 保存データ beside the working folder and proposes the project name.
    EXPECT_EQ(Value(out, QStringLiteral("dialog")),
              QStringLiteral("工事データを保存する|%1|保存テスト工事").arg(QFileInfo(dir + "/../保存データ").absoluteFilePath()));
    // Value gives the first line with the key. DataPass comes first in kProjectSettings, so its
    // value is "Mainmenu/DataPass=" followed by the absolute archive path.
    EXPECT_EQ(Value(out, QStringLiteral("setting")), QStringLiteral("Mainmenu/DataPass=") + full);
    EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataName=P1.lzh")));
    // Zelkova2.mdb must not be left in the working folder after the save.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/Zelkova2.mdb")));
    // The working database itself is the one that shrank, so the compaction works on the file in
    // place before it is archived.
    EXPECT_LT(QFileInfo(dir + QStringLiteral("/Zelkova.mdb")).size(), before / 2);
    EXPECT_EQ(IntegrityCheck(dir + QStringLiteral("/Zelkova.mdb")), QStringLiteral("ok"));

    // The program's own LZH reader must find exactly one member, the project database.
    std::vector<lzh::MemberInfo> members;
    ASSERT_EQ(lzh::ListMembers(full, members), lzh::Status::Ok);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, QStringLiteral("Zelkova.mdb"));

    // Every check above still counts when lhasa is absent; only the checks against that external
    // tool are skipped.
    if (Lhasa().isEmpty()) GTEST_SKIP() << "lhasa is not installed";
    const RunResult t = RunLhasa({QStringLiteral("t"), full});
    // "rror" matches both "Error" and "error" in lhasa's test output.
    EXPECT_TRUE(t.output.contains("Tested") && !t.output.contains("rror")) << t.output.constData();
    EXPECT_EQ(LhasaNames(full), QStringList{QStringLiteral("Zelkova.mdb")});
    // A separate folder keeps lhasa's extraction apart from the working database it is compared
    // with.
    const QString x = testenv::MakeDir(QStringLiteral("x"));
    RunLhasa({QStringLiteral("e"), full}, x);
    // The database lhasa extracts holds the same tables and rows as the compacted working copy, so
    // the archive holds the database as it was after compaction.
    EXPECT_EQ(rawdb::File(x + QStringLiteral("/Zelkova.mdb")).Dump(), rawdb::File(dir + QStringLiteral("/Zelkova.mdb")).Dump());
    EXPECT_LT(QFileInfo(x + QStringLiteral("/Zelkova.mdb")).size(), before / 2);
    EXPECT_EQ(IntegrityCheck(x + QStringLiteral("/Zelkova.mdb")), QStringLiteral("ok"));
}

TEST(ProjectFiles, SaveOpenSaveRoundTripRestoresTheProject)
{
    // Two projects with different names and node counts (7 and 2), so the database that lands in b
    // can be recognised as a's.
    const QString a = MakeProject(QStringLiteral("a"), QStringLiteral("工事Ａ"), 7);
    const QString b = MakeProject(QStringLiteral("b"), QStringLiteral("工事Ｂ"), 2);
    const QString archive = testenv::MakeDir(QStringLiteral("arch")) + QStringLiteral("/A.lzh");
    // A "vpf" of the folder that opens is dropped with the old project.
    ASSERT_TRUE(WriteFile(b + QStringLiteral("/vpf"), "view"));

    // Saving from a compacts a's database and archives it. The dump taken next is what b must hold
    // after the open.
    RunProbe(a, {QStringLiteral("save:") + archive});
    const std::map<QString, QString> saved = rawdb::File(a + QStringLiteral("/Zelkova.mdb")).Dump();
    // "dump" runs before and after the open. Both results appear in order, which is why two
    // "project=" lines are expected: first b's name, then a's.
    const QStringList out = RunProbe(b, QStringList{QStringLiteral("dump"), QStringLiteral("open:") + archive,
                                                    QStringLiteral("dump")} + kProjectSettings);
    EXPECT_EQ(Matching(out, QStringLiteral("project=")),
              (QStringList{QStringLiteral("project=工事Ｂ"), QStringLiteral("project=工事Ａ")}));
    // Both dumps report enabled=1, before and after the open.
    EXPECT_EQ(Matching(out, QStringLiteral("enabled=")), (QStringList{"enabled=1", "enabled=1"}));
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
    // A successful open records the archive as DataPass and its file name as DataName.
    // AnalyzeFinish becomes False because the opened project brings no current results.
    EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataPass=") + archive));
    EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataName=A.lzh")));
    EXPECT_TRUE(out.contains(QStringLiteral("setting=Public/AnalyzeFinish=False")));
    // b's database is replaced by a's, row for row.
    EXPECT_EQ(rawdb::File(b + QStringLiteral("/Zelkova.mdb")).Dump(), saved);
    // The vpf of the folder that opens is removed, and nothing but Zelkova.mdb is left there.
    EXPECT_FALSE(QFileInfo::exists(b + QStringLiteral("/vpf")));
    EXPECT_EQ(FilesIn(b), QStringList{QStringLiteral("Zelkova.mdb")});

    // Saving again from the second folder gives the same project back.
    const QString again = QFileInfo(archive).absolutePath() + QStringLiteral("/A2.lzh");
    // DataPass now names A.lzh, so this save dialog starts at that archive and proposes its file
    // name instead of the project name.
    const QStringList out2 = RunProbe(b, {QStringLiteral("save:") + again});
    // The save dialog starts at the archive last opened and proposes its name.
    EXPECT_EQ(Value(out2, QStringLiteral("dialog")), QStringLiteral("工事データを保存する|%1|A.lzh").arg(archive));
    const QString c = testenv::MakeDir(QStringLiteral("c"));
    // The two-argument ExtractMember writes the project database member to the given path.
    ASSERT_EQ(lzh::ExtractMember(again, c + QStringLiteral("/Zelkova.mdb")), lzh::Status::Ok);
    auto db = dao::Database::Open(c + QStringLiteral("/Zelkova.mdb"));
    auto rs = db->OpenRecordset(QStringLiteral("基本データ"));
    // The project read back from the second save is a's, with a's seven nodes.
    EXPECT_EQ(rs->Field(QStringLiteral("工事名")).toStringOrEmpty(), QStringLiteral("工事Ａ"));
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("節点座標1"))->RecordCount(), 7);
}

TEST(ProjectFiles, SavingKeepsTheArchivesOtherMembers)
{
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("追加保存"));
    const QString archive = testenv::MakeDir(QStringLiteral("arch")) + QStringLiteral("/two.lzh");
    // The fixture archive already holds メモ.txt. The permissions are set so the copy can be written
    // even if the fixture file is read-only.
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("sjis_lv1.lzh")), archive));
    QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
    // Saving into an archive that already exists adds the database to it.
    RunProbe(dir, {QStringLiteral("save:") + archive});
    std::vector<lzh::MemberInfo> members;
    ASSERT_EQ(lzh::ListMembers(archive, members), lzh::Status::Ok);
    // The existing member is kept and stays first; Zelkova.mdb follows it.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, QStringLiteral("メモ.txt"));
    EXPECT_EQ(members[1].name, QStringLiteral("Zelkova.mdb"));
    // The three-argument form extracts the named member to "memo", relative to the current folder.
    ASSERT_EQ(lzh::ExtractMember(archive, QStringLiteral("memo"), QStringLiteral("メモ.txt")), lzh::Status::Ok);
    EXPECT_EQ(ReadFile(QStringLiteral("memo")), QStringLiteral("メモです\n").toUtf8());
}

TEST(ProjectFiles, AFailedSaveChangesNothingAndSaysSo)
{
    // The save target is an existing file that is not an LZH archive, so saving into it has to
    // fail.
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("失敗する保存"));
    const QString arch = testenv::MakeDir(QStringLiteral("arch"));
    const QByteArray notes = "not an archive\n";
    // Only this file is in arch before the save. The last check shows no other file was left
    // there.
    ASSERT_TRUE(WriteFile(arch + QStringLiteral("/notes.lzh"), notes));
    // The "dump" step after the save shows the menu state that the failed save left behind.
    const QStringList out = RunProbe(dir, QStringList{QStringLiteral("save:") + arch + QStringLiteral("/notes.lzh"),
                                                      QStringLiteral("dump")} + kProjectSettings);
    const QStringList messages = Matching(out, QStringLiteral("message="));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("message=exclamation|工事データを保存できませんでした。")));
    EXPECT_EQ(ReadFile(arch + QStringLiteral("/notes.lzh")), notes);
    // A failed save stores neither DataPass nor DataName, so both stay unset.
    EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataPass=<absent>")));
    EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataName=<absent>")));
    EXPECT_EQ(Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
    // No temporary or partial archive is left beside notes.lzh.
    EXPECT_EQ(FilesIn(arch), QStringList{QStringLiteral("notes.lzh")});
}

TEST(ProjectFiles, OnAFullDiskSaveAndOpenKeepEveryFileAndSaySo)
{
    // 100 node rows give a database whose size is known from the archive's member header.
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("満杯"), 100);
    const QString arch = testenv::MakeDir(QStringLiteral("arch"));
    const QString archive = arch + QStringLiteral("/P.lzh");
    RunProbe(dir, {QStringLiteral("save:") + archive});
    const QByteArray saved = ReadFile(archive);
    std::vector<lzh::MemberInfo> members;
    ASSERT_EQ(lzh::ListMembers(archive, members), lzh::Status::Ok);
    // unpackedSize is the size the database takes once extracted. The open below is limited to one
    // byte less than that.
    const qint64 databaseSize = qint64(members.at(0).unpackedSize);
    {
        // More data: the next archive is larger than the one on disk.
        auto db = dao::Database::Open(dir + QStringLiteral("/Zelkova.mdb"));
        // 200 more rows make any archive saved from now on larger than P.lzh on disk.
        for (int i = 0; i < 200; ++i)
            db->Execute(QStringLiteral("INSERT INTO \"節点座標1\" (\"No_\", \"X\", \"順\") VALUES (?, ?, ?)"),
                        {Variant::Integer(int16_t(200 + i)), Variant::Double(i * 0.37), Variant::Integer(int16_t(200 + i))});
        db->Close();
    }
    // size.lzh is saved only to learn how many bytes an archive of the grown project needs.
    RunProbe(dir, {QStringLiteral("save:") + arch + QStringLiteral("/size.lzh")});
    const qint64 archiveSize = QFileInfo(arch + QStringLiteral("/size.lzh")).size();
    // Guards the premise: a limit of archiveSize - 1 must stop a full save over P.lzh as well.
    ASSERT_GT(archiveSize, saved.size());
    // The hash is taken after that save, so it already includes whatever the save did to the
    // database.
    const QString project = testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb"));
    // A probe run with only the setting steps records the settings as they stand before the
    // failing saves.
    const QStringList settings = Matching(RunProbe(dir, kProjectSettings), QStringLiteral("setting="));

    // Saving over the archive and to a new one; the disk is full one byte short.
    QStringList out;
    {
        // While `full` is in scope, writing a file past archiveSize - 1 bytes fails. Each save
        // then runs short by one byte.
        FileSizeLimit full(archiveSize - 1);
        // One save overwrites the existing archive and one creates a new archive. Both have to
        // fail on their own.
        out = RunProbe(dir, QStringList{QStringLiteral("save:") + archive, QStringLiteral("save:") + arch + QStringLiteral("/new.lzh"),
                                        QStringLiteral("dump")} + kProjectSettings);
    }
    const QStringList messages = Matching(out, QStringLiteral("message="));
    ASSERT_EQ(messages.size(), 2) << out.join('\n').toStdString();
    for (const QString& m : messages)
        EXPECT_TRUE(m.startsWith(QStringLiteral("message=exclamation|工事データを保存できませんでした。"))) << m.toStdString();
    // The archive that was being overwritten keeps its old bytes.
    EXPECT_EQ(ReadFile(archive), saved);
    // new.lzh is not left behind, not even in part.
    EXPECT_EQ(FilesIn(arch), (QStringList{QStringLiteral("P.lzh"), QStringLiteral("size.lzh")}));
    EXPECT_EQ(Matching(out, QStringLiteral("setting=")), settings);
    EXPECT_EQ(Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
    // The working database is still the file hashed above.
    EXPECT_EQ(testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb")), project);

    // Opening it where the extracted database does not fit.
    {
        // The limit is one byte below the database's unpacked size, so writing the extracted
        // database fails.
        FileSizeLimit full(databaseSize - 1);
        out = RunProbe(dir, {QStringLiteral("open:") + archive, QStringLiteral("dump")});
    }
    // The probe writes the message's line break as a literal "\n". The second line of the message
    // says the working folder cannot be written.
    EXPECT_EQ(Matching(out, QStringLiteral("message=")),
              QStringList{QStringLiteral("message=exclamation|工事データを読み込めませんでした。\\n作業フォルダに書き込めません。")});
    EXPECT_EQ(testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb")), project);
    // Neither a partly extracted database nor any temporary file remains in the working folder.
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("Zelkova.mdb")});
}

TEST(ProjectFiles, ArchivesOfAnotherToolOpenWithEveryRowAsItWas)
{
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("元の工事"));
    // The fixture's tables and rows as they were, and the results' record
    // table the opening adds, without a record.
    std::map<QString, QString> expected = rawdb::File(FixturePath(QStringLiteral("Zelkova.mdb"))).Dump();
    // The fixture must not already have the results' record table; otherwise the expected dump
    // would not show that the opening added it.
    ASSERT_EQ(expected.count(resultsrecord::RecordTable().name), 0u);
    // This is the record table in Dump's form: its two columns and nothing after them, because the
    // table has no rows.
    expected[resultsrecord::RecordTable().name] = QStringLiteral("ModelDigest TEXT, ResultsDigest TEXT, \n");
    QStringList archives;
    // The fixtures cover header levels 0 to 2 with methods lh0, lh5, lh6 and lh7, plus two
    // archives whose names are Shift-JIS encoded.
    for (const char* f : {"lv0_lh5.lzh", "lv0_lh6.lzh", "lv0_lh7.lzh", "lv1_lh0.lzh", "lv1_lh5.lzh", "lv1_lh6.lzh",
                          "lv1_lh7.lzh", "lv2_lh5.lzh", "lv2_lh6.lzh", "lv2_lh7.lzh", "sjis_lv0.lzh", "sjis_lv1.lzh"})
        archives << FixturePath(QString::fromLatin1(f));
    // Built here: the database stored (-lh0-), grown by free pages past the
    // 256 KiB block in which a stored member is read; and the database
    // behind a first header longer than the first 4 KiB read of an archive.
    const QString built = testenv::MakeDir(QStringLiteral("built"));
    // The copy is grown so that a stored member of it spans more than one 256 KiB read block.
    const QString grown = built + QStringLiteral("/grown.mdb");
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("Zelkova.mdb")), grown));
    // The permissions are set so SQLite can write the copy even if the fixture file is read-only.
    QFile::setPermissions(grown, QFile::ReadOwner | QFile::WriteOwner);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(grown).constData(), &db), SQLITE_OK);
        // 400000 random bytes are inserted and then dropped, so the file keeps them as free pages;
        // the assertion below requires more than 300000 bytes.
        const int done = sqlite3_exec(db, "CREATE TABLE junk (x); INSERT INTO junk VALUES (randomblob(400000)); DROP TABLE junk;",
                                      nullptr, nullptr, nullptr);
        // The handle is closed before the result is asserted, so a failed exec does not leave the
        // connection open.
        sqlite3_close(db);
        ASSERT_EQ(done, SQLITE_OK);
    }
    // The unset name of each BuiltMember still has to be found by the open as the project
    // database, or the loop's checks would fail.
    BuiltMember stored;
    stored.data = ReadFile(grown);
    ASSERT_GT(stored.data.size(), 300000);
    BuiltMember longHeader;
    longHeader.data = ReadFile(FixturePath(QStringLiteral("Zelkova.mdb")));
    // A 6000-byte extended header field pushes the first header past 4096 bytes.
    longHeader.extended = {{0x3F, QByteArray(6000, 'c')}};  // a comment
    // Each built archive holds one member and is added to the list that the loop below opens.
    for (const auto& [name, member] : {std::pair{"stored_over_256KiB.lzh", stored}, std::pair{"header_over_4KiB.lzh", longHeader}}) {
        archives << built + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(WriteFile(archives.back(), BuildArchive({member})));
    }
    // Every archive is opened into the same folder in turn. Each open must replace whatever the
    // previous one left with the fixture's project.
    for (const QString& archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        const QStringList out = RunProbe(dir, {QStringLiteral("open:") + archive, QStringLiteral("dump")});
        EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
        EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("他ツールで圧縮した工事"));
        // The whole database is compared, not only the project name, so a method that loses or
        // alters bytes fails here.
        EXPECT_EQ(rawdb::File(dir + QStringLiteral("/Zelkova.mdb")).Dump(), expected);
    }
}

TEST(ProjectFiles, AFailedOpenLeavesTheProjectAsItWas)
{
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("残る工事"));
    const QString src = testenv::MakeDir(QStringLiteral("src"));
    ASSERT_TRUE(WriteFile(dir + QStringLiteral("/vpf"), "view"));
    // Settings from an earlier save, which a failed open must not change.
    RunProbe(dir, {QStringLiteral("save:") + src + QStringLiteral("/earlier.lzh"), QStringLiteral("analyse")});
    // These settings are the reference that every failed open in the loop must leave unchanged.
    const QStringList settings = Matching(RunProbe(dir, kProjectSettings), QStringLiteral("setting="));
    ASSERT_TRUE(settings.contains(QStringLiteral("setting=Mainmenu/DataPass=") + src + QStringLiteral("/earlier.lzh")));
    const QString hash = testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb"));

    // Archives that yield no project database.
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/text.lzh"), "ZELKOVA notes, not an archive\r\n"));
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/readme.txt"), "read me"));
    // The only member is named readme.txt, so the archive is sound but holds no project database.
    ASSERT_EQ(lzh::AddMember(src + QStringLiteral("/nomember.lzh"), src + QStringLiteral("/readme.txt"),
                             QStringLiteral("readme.txt")), lzh::Status::Ok);
    // One bit of the middle byte of a valid archive is flipped. The open must report the archive
    // as broken.
    QByteArray flipped = ReadFile(FixturePath(QStringLiteral("lv1_lh0.lzh")));
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/flipped.lzh"), flipped));
    // Without a member name, the text file is added under the project database's name. Its
    // expected reason is "not this program's data", not "no project database".
    ASSERT_EQ(lzh::AddMember(src + QStringLiteral("/notsqlite.lzh"), src + QStringLiteral("/readme.txt")), lzh::Status::Ok);
    {
        sqlite3* other = nullptr;
        // A SQLite database whose table has nothing to do with a project. The return codes are not
        // checked.
        sqlite3_open(QFile::encodeName(src + QStringLiteral("/other.db")).constData(), &other);
        sqlite3_exec(other, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    // As above, the member takes the project database's name.
    ASSERT_EQ(lzh::AddMember(src + QStringLiteral("/foreigndb.lzh"), src + QStringLiteral("/other.db")), lzh::Status::Ok);
    {
        // A database with only the basic data of a project.
        auto db = dao::Database::Create(src + QStringLiteral("/basic.db"));
        db->Execute(QStringLiteral("CREATE TABLE \"基本データ\" (\"工事名\" TEXT)"));
        db->Execute(QStringLiteral("INSERT INTO \"基本データ\" VALUES ('別の何か')"));
        db->Close();
    }
    // A database holding 基本データ alone is still refused as a project.
    ASSERT_EQ(lzh::AddMember(src + QStringLiteral("/basiconly.lzh"), src + QStringLiteral("/basic.db")), lzh::Status::Ok);
    // Access databases: the first page of the Jet and of the ACE engine's
    // format; and a text that begins with the format's name, which is none.
    const QByteArray pageType("\x00\x01\x00\x00", 4);
    // jet and ace start with pageType followed by a format name, and are padded with zeros to 4096
    // bytes. named has the name without pageType and is padded with spaces. Only the first two get
    // the Access message.
    for (const auto& [name, bytes] : {std::pair{"jet", pageType + QByteArray("Standard Jet DB\0\x01", 17).leftJustified(4096, '\0')},
                                      std::pair{"ace", pageType + QByteArray("Standard ACE DB\0\x02", 17).leftJustified(4096, '\0')},
                                      std::pair{"named", QByteArray("Standard Jet DB\0", 16).leftJustified(4096, ' ')}}) {
        const QString file = src + QStringLiteral("/%1.mdb").arg(QLatin1String(name));
        ASSERT_TRUE(WriteFile(file, bytes));
        ASSERT_EQ(lzh::AddMember(src + QStringLiteral("/%1.lzh").arg(QLatin1String(name)), file), lzh::Status::Ok);
    }
    // The reason given for jet.lzh and ace.lzh, which differs from the generic "not this program's
    // data".
    const char* access = "選択された圧縮ファイルの工事データ（Zelkova.mdb）は Access 形式のデータベースで、このプログラムでは読み込めません。";

    // Each archive is paired with the text its message must end with.
    struct Case { const char* file; const char* reason; };
    for (const Case& c : {Case{"text.lzh", "圧縮ファイル（LZH形式）ではありません。"},
                          Case{"nomember.lzh", "工事データ（Zelkova.mdb）が含まれていません。"},
                          Case{"flipped.lzh", "壊れています。"},
                          Case{"notsqlite.lzh", "このプログラムの工事データではありません。"},
                          Case{"foreigndb.lzh", "このプログラムの工事データではありません。"},
                          Case{"basiconly.lzh", "このプログラムの工事データではありません。"},
                          Case{"jet.lzh", access},
                          Case{"ace.lzh", access},
                          Case{"named.lzh", "このプログラムの工事データではありません。"}}) {
        SCOPED_TRACE(c.file);
        // Every case is opened in the same folder. Each one must show exactly one message and
        // leave everything else as it was.
        const QStringList out = RunProbe(dir, QStringList{QStringLiteral("open:") + src + "/" + c.file,
                                                          QStringLiteral("dump")} + kProjectSettings);
        const QStringList messages = Matching(out, QStringLiteral("message="));
        ASSERT_EQ(messages.size(), 1) << out.join('\n').toStdString();
        // The first part of the message is the same for every failure; only the reason after the
        // line break differs.
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("message=exclamation|工事データを読み込めませんでした。\\n")));
        EXPECT_TRUE(messages[0].endsWith(QString::fromUtf8(c.reason))) << messages[0].toStdString();
        // The database file is unchanged byte for byte.
        EXPECT_EQ(testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb")), hash);
        EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("残る工事"));
        EXPECT_EQ(Value(out, QStringLiteral("enabled")), QStringLiteral("1"));
        EXPECT_EQ(Matching(out, QStringLiteral("setting=")), settings);
        // Unlike a successful open, a failed open keeps the vpf.
        EXPECT_EQ(FilesIn(dir), (QStringList{QStringLiteral("Zelkova.mdb"), QStringLiteral("vpf")}));
    }
}

// A read error met in the archive, as a disk with a bad spot gives it, is
// not damage: the open says the file cannot be read (an archive that is
// sound may be read again from a sound copy), and the project stays as it
// was. The error comes in the middle of the packed and of the stored data,
// after a first block of the reader went well, and at the header of the
// member wanted.
TEST(ProjectFiles, AReadErrorInTheArchiveSaysTheFileCannotBeRead)
{
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("残る工事"));
    const QString hash = testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb"));
    // 600000 bytes with seed 41. Because the data hardly packs, the packed archive stays above the
    // kBadSpot + 200000 bytes asserted below.
    const QByteArray database = RandomBytes(600000, 41);   // hardly packs: the archive is as large
    // The path is relative, written before the InFolder below changes folders. It is read back by
    // the same relative path in cases[].
    ASSERT_EQ(lzh::AddMemberBytes(QStringLiteral("packed.lzh"), database, QDateTime::currentDateTime()), lzh::Status::Ok);
    BuiltMember stored, before;
    stored.data = database;
    before.name = "memo.txt";
    before.data = RandomBytes(400000, 42);
    // The offset on the failing disk where reads start to fail, with at least 200000 bytes of
    // archive after it.
    constexpr qint64 kBadSpot = 350000;

    struct Case { const char* label; QByteArray archive; };
    // The three archives differ in where the bad spot falls: inside packed data, inside stored
    // data, or, after the 400000-byte memo.txt member, near the header of the member that is
    // wanted.
    const Case cases[] = {
        {"in the packed data", ReadFile(QStringLiteral("packed.lzh"))},
        {"in the stored data", BuildArchive({stored})},
        {"at the header of the member wanted", BuildArchive({before, stored})},
    };
    const QString bad = testenv::MakeDir(QStringLiteral("bad"));
    // From here on, OpenProject works in dir, and relative names like "Zelkova.mdb" refer to it.
    const testenv::InFolder in(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Guards the premise: each archive reaches well past the bad spot, so reads fail after
        // earlier reads went well.
        ASSERT_GT(c.archive.size(), kBadSpot + 200000);
        // The archive is served as bad/P.lzh from a disk that fails reads at kBadSpot.
        const testenv::FailingReadDisk disk(bad, QStringLiteral("P.lzh"), c.archive, kBadSpot);
        // When the failing disk cannot be set up, the test is skipped with the reason the disk
        // gives.
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
        // ResetScript clears the scripted dialogs and the recorded messages. openFiles answers the
        // next open dialog with the archive on the failing disk.
        ui::ScriptedServices& s = testenv::ResetScript();
        s.openFiles.push_back(disk.FilePath());
        OpenProject();
        // At least one failed read proves the error was actually met, not avoided.
        EXPECT_GT(disk.FailedReads(), 0);
        // In this process the message's line break is a real "\r\n". The reason is that the file
        // cannot be opened, not that it is damaged.
        EXPECT_EQ(s.messages, QStringList{QStringLiteral("message=exclamation|工事データを読み込めませんでした。\r\n"
                                                         "選択されたファイルを開けません。")});
        EXPECT_EQ(testenv::FileHash(QStringLiteral("Zelkova.mdb")), hash);
        EXPECT_EQ(FilesIn(), QStringList{QStringLiteral("Zelkova.mdb")});
        // The busy indicator is off again after the failed open.
        EXPECT_FALSE(s.busy);
    }
}

// The project opened brings results that are not current: when the flag
// cannot first be stored False, the project before stays, with its results
// as current as they were, and the user is told.
TEST(ProjectFiles, NoProjectOpensWhileTheResultsFlagCannotBeStored)
{
    const QString other = MakeProject(QStringLiteral("other"), QStringLiteral("開かれない工事"));
    const QString archive = testenv::MakeDir(QStringLiteral("src")) + QStringLiteral("/other.lzh");
    // An archive holding a different project, which must not be opened.
    ASSERT_EQ(lzh::AddMember(archive, other + QStringLiteral("/Zelkova.mdb")), lzh::Status::Ok);
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("残る工事"));
    // OpenProject and the settings work relative to the current folder, so dir is made current.
    QDir::setCurrent(dir);
    const QString hash = testenv::FileHash(QStringLiteral("Zelkova.mdb"));
    // Marks the current project's results as current, and Sync writes that to the settings file
    // before the failure is injected.
    resultsflag::StoreCurrent();
    ASSERT_TRUE(reg::Sync());

    ui::ScriptedServices& s = testenv::ResetScript();
    s.openFiles.push_back(archive);
    {
        // While `full` is in scope, writing the settings file fails at the write step. Storing the
        // results flag as False therefore fails.
        files::InjectedWriteFailure full(files::FailingStep::Write, 0, reg::FilePath());
        // The open has to stop before touching the database, because it cannot first record that
        // the results are no longer current.
        OpenProject();
    }
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(s.messages[0].startsWith(QStringLiteral("message=exclamation|設定を保存できないため、工事データを読み込めません。\r\n")))
        << s.messages[0].toStdString();
    EXPECT_EQ(testenv::FileHash(QStringLiteral("Zelkova.mdb")), hash);
    EXPECT_EQ(testenv::FilesIn(dir), QStringList{QStringLiteral("Zelkova.mdb")});
    // The settings file on disk still says the results are current, and so does the flag read back
    // below.
    EXPECT_EQ(testenv::SettingOnDisk(QStringLiteral("AnalyzeFinish")), QStringLiteral("True"));
    EXPECT_TRUE(resultsflag::Current());
    EXPECT_FALSE(s.busy);
}

TEST(ProjectFiles, CancelledDialogsChangeNothing)
{
    const QString dir = MakeProject(QStringLiteral("work"), QStringLiteral("取消"));
    ASSERT_TRUE(WriteFile(dir + QStringLiteral("/vpf"), "view"));
    const QString hash = testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb"));
    const QStringList out = RunProbe(dir, QStringList{QStringLiteral("open:"), QStringLiteral("save:")} + kProjectSettings);
    EXPECT_EQ(Matching(out, QStringLiteral("dialog=")).size(), 2);
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty());
    EXPECT_EQ(testenv::FileHash(dir + QStringLiteral("/Zelkova.mdb")), hash);
    EXPECT_TRUE(out.contains(QStringLiteral("setting=Mainmenu/DataPass=<absent>")));
    EXPECT_EQ(FilesIn(dir), (QStringList{QStringLiteral("Zelkova.mdb"), QStringLiteral("vpf")}));
}

// ---- the save beside another program --------------------------------------

namespace {

const QString kSaveInUse = QStringLiteral(
    "message=exclamation|工事データを保存できませんでした。\r\n"
    "工事データのデータベース（Zelkova.mdb）を他のプログラムが使用しています。\r\n"
    "そのプログラムでデータベースを閉じてから、もう一度実行して下さい。");

}  // namespace

// 保管 while another program holds the working database so that it cannot be
// read (exclusively, or with a large write already in the file) for longer
// than the wait limit: the message says the database is in use (the
// hourglass gone), no archive is written, and an archive of the same name
// stays byte for byte as it was.
TEST(ProjectFiles, ASaveBesideAnExclusiveHoldSaysTheDatabaseIsInUse)
{
    using testenv::AnotherProgram;
    // A first save, without interference, creates same.lzh and sets DataPass; these are the values
    // the blocked saves must keep.
    const QString dir = MakeProject(QStringLiteral("w"), QStringLiteral("保管できない工事"), 20);
    const testenv::InFolder in(dir);
    const QString arch = testenv::MakeDir(QStringLiteral("arch"));
    const QString archive = arch + QStringLiteral("/same.lzh");
    ui::ScriptedServices& first = testenv::ResetScript();
    // saveFiles answers the next save dialog with the archive path.
    first.saveFiles.push_back(archive);
    SaveProject();
    ASSERT_TRUE(first.messages.isEmpty()) << first.messages.join('\n').toStdString();
    const QByteArray saved = ReadFile(archive);
    // The DataPass stored by the first save. Blocked saves must leave it as it is.
    const QString settings = reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass"));

    // For the scope of this hook, the wait for a held database is cut to 300 ms, so each blocked
    // save gives up quickly.
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(300));
    // The same checks run for an exclusive hold and for a hold with a large write already in the
    // file.
    for (const AnotherProgram::Hold hold : {AnotherProgram::Hold::Exclusive, AnotherProgram::Hold::Spilled}) {
        SCOPED_TRACE(AnotherProgram::NameOf(hold));
        AnotherProgram other(kWorkingDatabase, hold);
        ASSERT_TRUE(other.Holding());
        ui::ScriptedServices& s = testenv::ResetScript();
        bool busyAtMessage = true;
        // Records whether the busy indicator was still on when a message appeared. The check below
        // needs it off by then.
        s.onMessage = [&](const QString&) { busyAtMessage = s.busy; };
        for (const QString& target : {archive, arch + QStringLiteral("/new.lzh")}) {
            s.saveFiles.push_back(target);
            SaveProject();
        }
        // The callback captures the loop-local flag, so it is cleared before that flag goes out of
        // scope.
        s.onMessage = nullptr;
        EXPECT_EQ(s.messages, (QStringList{kSaveInUse, kSaveInUse}));
        EXPECT_FALSE(busyAtMessage);
        EXPECT_EQ(ReadFile(archive), saved);
        EXPECT_EQ(FilesIn(arch), QStringList{QStringLiteral("same.lzh")});
        EXPECT_EQ(reg::GetSetting(QStringLiteral("Mainmenu"), QStringLiteral("DataPass")), settings);
        // No file whose name starts with the saving prefix is left in the working folder.
        EXPECT_TRUE(Matching(FilesIn(), kSavingPrefix).isEmpty()) << FilesIn().join(' ').toStdString();
    }
}

// ---- compaction, in this process ---------------------------------------------

// The compaction rewrites the working database in place, through the engine:
// the file shrinks, stays the same file with its permissions, and holds
// every table and row it held. A file without free pages, one that cannot be
// written, and one that is no database stay byte for byte as they were.
TEST(ProjectFiles, CompactionShrinksTheDatabaseInPlaceKeepingEveryRow)
{
    const QString dir = MakeProject(QStringLiteral("w"), QStringLiteral("圧縮"), 50);
    const testenv::InFolder in(dir);
    {
        auto db = dao::Database::Open(kWorkingDatabase);
        db->Execute(QStringLiteral("CREATE TABLE junk (x TEXT)"));
        for (int i = 0; i < 200; ++i) db->Execute(QStringLiteral("INSERT INTO junk VALUES (hex(randomblob(2000)))"));
        db->Execute(QStringLiteral("DROP TABLE junk"));
        db->Close();
    }
    // An unusual mode is set, so the check below shows that the compaction keeps the file's
    // permissions.
    ASSERT_EQ(::chmod("Zelkova.mdb", 0640), 0);
    const qint64 before = QFileInfo(kWorkingDatabase).size();
    // The identity is taken before compaction. An equal identity afterwards means the file was
    // rewritten in place, not replaced.
    const std::optional<files::FileIdentity> file = files::IdentityOf(kWorkingDatabase);
    const auto contents = rawdb::File(kWorkingDatabase).Dump();

    CompactWorkingDatabase();
    // 200 rows of about 4000 characters, once dropped, leave the file more than twice its
    // compacted size.
    EXPECT_LT(QFileInfo(kWorkingDatabase).size(), before / 2);
    // The file is still the same file on disk.
    EXPECT_EQ(files::IdentityOf(kWorkingDatabase), file);
    struct stat mode {};
    ASSERT_EQ(::stat("Zelkova.mdb", &mode), 0);
    // Only the permission bits (07777) are compared.
    EXPECT_EQ(mode.st_mode & 07777, 0640u);
    EXPECT_EQ(IntegrityCheck(kWorkingDatabase), QStringLiteral("ok"));
    EXPECT_EQ(rawdb::File(kWorkingDatabase).Dump(), contents);
    EXPECT_EQ(FilesIn(), QStringList{QStringLiteral("Zelkova.mdb")});

    // The hash of the compacted file; a second compaction must leave it byte for byte as it is.
    const QString compact = testenv::FileHash(kWorkingDatabase);
    // With no free pages left, the compaction must not rewrite the file.
    CompactWorkingDatabase();
    EXPECT_EQ(testenv::FileHash(kWorkingDatabase), compact) << "a file without free pages is rewritten";

    {
        auto db = dao::Database::Open(kWorkingDatabase);
        db->Execute(QStringLiteral("CREATE TABLE junk (x TEXT)"));
        // One 40000-character row, once dropped, gives the file free pages again, so a compaction
        // would change it if it could write.
        db->Execute(QStringLiteral("INSERT INTO junk VALUES (hex(randomblob(20000)))"));
        db->Execute(QStringLiteral("DROP TABLE junk"));
        db->Close();
    }
    const QString readOnly = testenv::FileHash(kWorkingDatabase);
    // The file is made read-only, so the compaction cannot write it.
    ASSERT_EQ(::chmod("Zelkova.mdb", 0444), 0);
    // Root can write a file whatever its mode, so this check runs only for another user.
    if (::geteuid() != 0) {
        CompactWorkingDatabase();
        EXPECT_EQ(testenv::FileHash(kWorkingDatabase), readOnly);
    }
    // Write permission is restored, so the garbage file below can be written.
    ASSERT_EQ(::chmod("Zelkova.mdb", 0644), 0);

    // A file that is no database must come through the compaction untouched, with no other file
    // left beside it.
    ASSERT_TRUE(WriteFile(kWorkingDatabase, "garbage"));
    CompactWorkingDatabase();
    EXPECT_EQ(ReadFile(kWorkingDatabase), QByteArray("garbage"));
    EXPECT_EQ(FilesIn(), QStringList{QStringLiteral("Zelkova.mdb")});
}

TEST(ProjectFiles, GetProjectFolderFallsBackToTheFolderBesideTheWorkingFolder)
{
    const QString work = testenv::MakeDir(QStringLiteral("w"));
    QDir::setCurrent(work);
    // The fallback is 保存データ beside the working folder, in absolute form.
    const QString fallback = QFileInfo(work + QStringLiteral("/../保存データ")).absoluteFilePath();
    QString path;
    // With no DataPass set, the fallback is returned, and the folder exists afterwards.
    GetProjectFolder(path);
    EXPECT_EQ(path, fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());

    // A DataPass naming an existing file is returned as it is.
    ASSERT_TRUE(WriteFile(fallback + QStringLiteral("/last.lzh"), "x"));
    reg::SaveSetting(QStringLiteral("MainMenu"), QStringLiteral("DataPass"), fallback + QStringLiteral("/last.lzh"));
    GetProjectFolder(path);
    EXPECT_EQ(path, fallback + QStringLiteral("/last.lzh"));
    QFile::remove(fallback + QStringLiteral("/last.lzh"));
    // Once that file is gone, the fallback is returned again.
    GetProjectFolder(path);
    EXPECT_EQ(path, fallback);
}

TEST(ProjectFiles, DialogsOfferLzhArchivesInTheProjectFolder)
{
    const QString work = testenv::MakeDir(QStringLiteral("w"));
    QDir::setCurrent(work);
    const QString folder = QFileInfo(work + QStringLiteral("/../保存データ")).absoluteFilePath();
    ui::ScriptedServices& s = testenv::ResetScript();
    // The script holds no file for either dialog, so both are cancelled and only the dialogs'
    // requests are recorded.
    OpenProject();  // both dialogs cancelled: nothing else happens
    SaveProject();
    ASSERT_EQ(s.dialogs.size(), 2u);
    const ui::FileDialogRequest& open = s.dialogs[0];
    EXPECT_EQ(open.title, QStringLiteral("工事データを読み込む"));
    EXPECT_EQ(open.filter, QStringLiteral("圧縮ファイル|*.lzh"));
    EXPECT_TRUE(open.mustExist);
    // The open dialog starts in 保存データ beside the working folder, and so does the save dialog.
    EXPECT_EQ(open.initialPath, folder);
    const ui::FileDialogRequest& save = s.dialogs[1];
    EXPECT_EQ(save.title, QStringLiteral("工事データを保存する"));
    EXPECT_EQ(save.filter, QStringLiteral("圧縮ファイル|*.lzh"));
    EXPECT_EQ(save.defaultExtension, QStringLiteral("lzh"));
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_EQ(save.initialPath, folder);
    EXPECT_TRUE(s.messages.isEmpty());
    EXPECT_FALSE(s.busy);
    // The cancelled dialogs leave the working folder empty.
    EXPECT_EQ(FilesIn(work), QStringList{});
}

TEST(ProjectFiles, AnOlderProjectGainsTheSectionDesignTablesAndAStaleJournalIsNotPlayedIntoIt)
{
    const QString old = MakeProject(QStringLiteral("older"), QStringLiteral("旧工事"), 4);
    {
        auto db = dao::Database::Open(old + QStringLiteral("/Zelkova.mdb"));
        // These five tables are dropped so the archived database looks like an older project's;
        // the open must add them back.
        for (const char* t : {"VUP01断面設計共通事項", "VUP01荷重名称組合せ", "VUP01鋼材材種強度", "VUP01鉄筋材種強度",
                              "VUP01鉄筋材種サイズ"})
            db->Execute(QStringLiteral("DROP TABLE ") + dao::QuoteIdent(QString::fromUtf8(t)));
        db->Close();
    }
    const QString archive = testenv::MakeDir(QStringLiteral("olderarch")) + QStringLiteral("/old.lzh");
    ASSERT_EQ(lzh::AddMember(archive, old + QStringLiteral("/Zelkova.mdb")), lzh::Status::Ok);

    // The folder that opens it holds a journal left behind by a crash.
    const QString work = MakeProject(QStringLiteral("crashed"), QStringLiteral("今の工事"));
    // A journal left next to the working database. It is filled with one byte, so it is not a
    // valid journal for that database.
    ASSERT_TRUE(WriteFile(work + QStringLiteral("/Zelkova.mdb-journal"), QByteArray(2048, '\x5a')));
    const QStringList out = RunProbe(work, {QStringLiteral("open:") + archive, QStringLiteral("dump")});
    EXPECT_TRUE(Matching(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
    EXPECT_EQ(Value(out, QStringLiteral("project")), QStringLiteral("旧工事"));
    // The journal is gone after the open, and the new database passes the integrity check.
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/Zelkova.mdb-journal")));
    EXPECT_EQ(IntegrityCheck(work + QStringLiteral("/Zelkova.mdb")), QStringLiteral("ok"));
    auto db = dao::Database::Open(work + QStringLiteral("/Zelkova.mdb"));
    // The opened older project has the full set of tables again, and still its own four nodes.
    EXPECT_EQ(db->TableNames().size(), kTablesOfAProject);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("節点座標1"))->RecordCount(), 4);
}
