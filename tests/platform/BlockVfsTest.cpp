// The file layer that reads and writes databases in blocks: what it writes
// is byte for byte what SQLite's default layer writes, and so is what each
// file holds at each of its syncs (what a crash cannot undo), a write the
// system refuses fails the statement that needed it, a read sees what
// another connection committed, and a file of any name is reached through
// its URI.
#include "platform/BlockVfs.h"

#include "common/FullDisk.h"
#include "common/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// A connection to the file `name`, through the block layer where `blocks`
// asks, taking URIs; null when it cannot be opened.
sqlite3* Open(const QString& name, bool blocks)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(QFile::encodeName(name).constData(), &db, flags, blocks ? dao::BlockVfsName() : nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

int Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Every row of every table of the file `name`, read afresh through the
// default layer (a journal a failed write left is played back first), and
// the integrity check's answer.
std::string Contents(const QString& name)
{
    sqlite3* db = Open(name, false);
    std::string text;
    sqlite3_stmt* st = nullptr;
    for (const char* sql : {"PRAGMA integrity_check", "SELECT id, x FROM t ORDER BY id", "SELECT a, b FROM u ORDER BY rowid"}) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return std::string("<no ") + sql + ">";
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                text += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + "|";
        sqlite3_finalize(st);
        text += "\n";
    }
    sqlite3_close(db);
    return text;
}

// A database of two tables and an index, about `rows` × 1.5 KB, of which a
// dropped table left a tenth free.
void MakeDatabase(const QString& name, int rows)
{
    sqlite3* db = Open(name, false);
    ASSERT_NE(db, nullptr);
    const std::string n = std::to_string(rows);
    ASSERT_EQ(Exec(db, "BEGIN;"
                       "CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT);"
                       "CREATE TABLE u (a TEXT, b REAL);"
                       "CREATE INDEX ua ON u (a);"
                       "CREATE TABLE dropped (x TEXT);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") "
                       "INSERT INTO t SELECT i, hex(randomblob(500)) FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") "
                       "INSERT INTO u SELECT hex(randomblob(100)), i * 0.5 FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + " / 10) "
                       "INSERT INTO dropped SELECT hex(randomblob(750)) FROM n;"
                       "DROP TABLE dropped;"
                       "COMMIT"),
              SQLITE_OK);
    sqlite3_close(db);
}

// Rebuilds the database `from` into the new file `into` as the compaction
// does (the source held alone, nothing synced, a small cache so that pages
// go out early and some are written twice), through the block layer where
// `blocks` asks; SQLite's answer.
int Rebuild(const QString& from, const QString& into, bool blocks)
{
    sqlite3* db = Open(from, false);
    if (!db) return SQLITE_CANTOPEN;
    int rc = Exec(db, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA synchronous = OFF; PRAGMA cache_size = 20");
    const QByteArray target = blocks ? dao::BlockVfsUri(into) : QFile::encodeName(into);
    if (rc == SQLITE_OK) rc = Exec(db, "VACUUM INTO '" + target.toStdString() + "'");
    sqlite3_close(db);
    return rc;
}

// Copies every page of `from` into the existing database `into` in one
// transaction, both through the block layer where `blocks` asks; `into`
// with a small cache, so that its journal is synced and pages are written
// before the commit; SQLite's answer.
int CopyInto(const QString& from, const QString& into, bool blocks)
{
    sqlite3* source = Open(from, blocks);
    sqlite3* target = Open(into, blocks);
    int rc = source && target ? Exec(target, "PRAGMA cache_size = 20") : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
        const int finished = sqlite3_backup_finish(backup);
        rc = rc == SQLITE_DONE ? finished : rc;
    }
    sqlite3_close(source);
    sqlite3_close(target);
    return rc;
}


// ---- a layer below that takes a picture of each file at each sync ---------

// Each sync a file of the layer below made: the file's name within its
// folder, and what the file then held.
std::vector<std::pair<QByteArray, QByteArray>>& Pictures()
{
    static std::vector<std::pair<QByteArray, QByteArray>> pictures;
    return pictures;
}

struct PictureFile {
    sqlite3_file base;
    sqlite3_file* real;
    QByteArray name;
};

sqlite3_vfs* Default() { return sqlite3_vfs_find("unix"); }
sqlite3_file* RealOf(sqlite3_file* f) { return reinterpret_cast<PictureFile*>(f)->real; }

int PictureSync(sqlite3_file* file, int flags)
{
    auto* f = reinterpret_cast<PictureFile*>(file);
    sqlite3_int64 size = 0;
    QByteArray held;
    if (f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK) {
        held.resize(qsizetype(size));
        if (size > 0 && f->real->pMethods->xRead(f->real, held.data(), int(size), 0) != SQLITE_OK) held = "<unread>";
    }
    Pictures().emplace_back(f->name, held);
    return f->real->pMethods->xSync(f->real, flags);
}

int PictureClose(sqlite3_file* file)
{
    auto* f = reinterpret_cast<PictureFile*>(file);
    const int rc = f->real->pMethods->xClose(f->real);
    sqlite3_free(f->real);
    f->name.~QByteArray();
    return rc;
}

const sqlite3_io_methods kPictureMethods = {
    1,
    PictureClose,
    [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return RealOf(f)->pMethods->xRead(RealOf(f), out, n, at); },
    [](sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
        return RealOf(f)->pMethods->xWrite(RealOf(f), in, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return RealOf(f)->pMethods->xTruncate(RealOf(f), size); },
    PictureSync,
    [](sqlite3_file* f, sqlite3_int64* size) { return RealOf(f)->pMethods->xFileSize(RealOf(f), size); },
    [](sqlite3_file* f, int level) { return RealOf(f)->pMethods->xLock(RealOf(f), level); },
    [](sqlite3_file* f, int level) { return RealOf(f)->pMethods->xUnlock(RealOf(f), level); },
    [](sqlite3_file* f, int* out) { return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg); },
    [](sqlite3_file* f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); },
    [](sqlite3_file* f) { return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f)); },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int PictureOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<PictureFile*>(file);
    f->base.pMethods = nullptr;
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(Default()->szOsFile));
    std::memset(f->real, 0, size_t(Default()->szOsFile));
    const int rc = Default()->xOpen(Default(), name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        sqlite3_free(f->real);
        return rc;
    }
    new (&f->name) QByteArray(name ? QFileInfo(QString::fromUtf8(name)).fileName().toUtf8() : QByteArray());
    f->base.pMethods = &kPictureMethods;
    return SQLITE_OK;
}

// While it lives, the default layer is one that takes the pictures, over
// SQLite's own (the block layer goes over whichever is the default).
class PicturesAtSyncs {
public:
    PicturesAtSyncs()
    {
        vfs_ = *Default();
        vfs_.zName = "pictures-at-syncs";
        vfs_.szOsFile = int(sizeof(PictureFile));
        vfs_.xOpen = PictureOpen;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~PicturesAtSyncs()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(Default(), 1);
    }

private:
    sqlite3_vfs vfs_{};
};
}  // namespace

// A rebuild, a copy into an existing file and a transaction rolled back,
// each through the layer and through the default layer: the files come out
// byte for byte alike, the one rolled back as it was.
TEST(BlockVfs, WritesEveryFileByteForByteAsTheDefaultLayer)
{
    MakeDatabase(QStringLiteral("source.db"), 3000);
    const QByteArray source = testenv::ReadFile(QStringLiteral("source.db"));
    ASSERT_GT(source.size(), 4'000'000);

    ASSERT_EQ(Rebuild(QStringLiteral("source.db"), QStringLiteral("plain.db"), false), SQLITE_OK);
    ASSERT_EQ(Rebuild(QStringLiteral("source.db"), QStringLiteral("blocks.db"), true), SQLITE_OK);
    const QByteArray rebuilt = testenv::ReadFile(QStringLiteral("plain.db"));
    EXPECT_LT(rebuilt.size(), source.size());
    EXPECT_TRUE(testenv::ReadFile(QStringLiteral("blocks.db")) == rebuilt) << "the rebuilds differ";

    ASSERT_TRUE(testenv::WriteFile(QStringLiteral("into-plain.db"), source));
    ASSERT_TRUE(testenv::WriteFile(QStringLiteral("into-blocks.db"), source));
    ASSERT_EQ(CopyInto(QStringLiteral("plain.db"), QStringLiteral("into-plain.db"), false), SQLITE_OK);
    ASSERT_EQ(CopyInto(QStringLiteral("blocks.db"), QStringLiteral("into-blocks.db"), true), SQLITE_OK);
    const QByteArray copied = testenv::ReadFile(QStringLiteral("into-plain.db"));
    EXPECT_EQ(copied.size(), rebuilt.size());
    EXPECT_TRUE(testenv::ReadFile(QStringLiteral("into-blocks.db")) == copied) << "the copies differ";
    EXPECT_EQ(Contents(QStringLiteral("into-blocks.db")), Contents(QStringLiteral("source.db")));

    // Pages written into the file before the rollback, and read back from it.
    sqlite3* db = Open(QStringLiteral("into-blocks.db"), true);
    ASSERT_EQ(Exec(db, "PRAGMA cache_size = 20; BEGIN; UPDATE t SET x = lower(x); DELETE FROM u WHERE b > 500;"
                       "INSERT INTO u SELECT a || 'x', b FROM u; SELECT count(*) FROM t WHERE x > 'a'; ROLLBACK"),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(testenv::ReadFile(QStringLiteral("into-blocks.db")) == copied) << "the rollback left a change";
}

// What a crash leaves of a write is what its files held at their last
// syncs. A copy into an existing file and a transaction of many pages, with a
// small cache so that the journal is synced and pages spill before the
// commit, each through the layer and through the default layer, the
// engine's random numbers the same: the same files are synced in the same
// order, and each holds at each sync the same bytes.
TEST(BlockVfs, AtEachSyncEachFileHoldsWhatTheDefaultLayerWouldHave)
{
    MakeDatabase(QStringLiteral("source.db"), 1500);
    const QByteArray source = testenv::ReadFile(QStringLiteral("source.db"));
    ASSERT_EQ(Rebuild(QStringLiteral("source.db"), QStringLiteral("rebuilt.db"), false), SQLITE_OK);
    std::vector<std::pair<QByteArray, QByteArray>> pictures[2];
    ASSERT_EQ(sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SAVE), SQLITE_OK);
    for (const bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "through the blocks" : "through the default layer");
        const QString folder = testenv::MakeDir(blocks ? QStringLiteral("blocks") : QStringLiteral("plain"));
        const QString target = folder + QStringLiteral("/project.db");
        ASSERT_TRUE(testenv::WriteFile(target, source));
        sqlite3_test_control(SQLITE_TESTCTRL_PRNG_RESTORE);
        {
            const PicturesAtSyncs layer;
            Pictures().clear();
            EXPECT_EQ(CopyInto(QStringLiteral("rebuilt.db"), target, blocks), SQLITE_OK);
            sqlite3* db = Open(target, blocks);
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(Exec(db, "PRAGMA cache_size = 20; BEGIN; UPDATE t SET x = lower(x) WHERE id % 3 = 0;"
                               "DELETE FROM u WHERE b > 600; INSERT INTO u SELECT a || 'x', b FROM u; COMMIT"),
                      SQLITE_OK);
            sqlite3_close(db);
            pictures[blocks] = std::move(Pictures());
        }
    }
    ASSERT_GT(pictures[0].size(), 6u);
    ASSERT_EQ(pictures[1].size(), pictures[0].size());
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        ASSERT_EQ(pictures[1][i].first, pictures[0][i].first) << "sync " << i;
        ASSERT_TRUE(pictures[1][i].second == pictures[0][i].second)
            << "sync " << i << " of " << pictures[0][i].first.constData() << ": " << pictures[1][i].second.size()
            << " bytes through the blocks, " << pictures[0][i].second.size() << " through the default layer";
    }
}

// Where the disk fills up under a write held in the block, the statement or
// commit that needed it fails, and the file is read back as it was before.
TEST(BlockVfs, AWriteTheSystemRefusesFailsTheRebuildAndTheCommit)
{
    MakeDatabase(QStringLiteral("source.db"), 2000);
    MakeDatabase(QStringLiteral("grown.db"), 200);
    const std::string before = Contents(QStringLiteral("grown.db"));
    const qint64 sourceSize = QFileInfo(QStringLiteral("source.db")).size();
    const qint64 grownSize = QFileInfo(QStringLiteral("grown.db")).size();
    ASSERT_GT(sourceSize, 4 * grownSize);

    int rebuilt = SQLITE_OK, inserted = SQLITE_OK, committed = SQLITE_OK;
    {
        // Room for the grown file's journal (its pages, a few KiB more), not
        // for the rebuilt source nor the rows added to the grown file.
        testenv::FileSizeLimit full(2 * grownSize + 100'001);
        rebuilt = Rebuild(QStringLiteral("source.db"), QStringLiteral("rebuilt.db"), true);
        sqlite3* db = Open(QStringLiteral("grown.db"), true);
        ASSERT_NE(db, nullptr);
        Exec(db, "PRAGMA cache_size = 20; BEGIN; UPDATE u SET b = -b");
        inserted = Exec(db, "INSERT INTO t (x) SELECT x || x || x || x FROM t");
        committed = Exec(db, "COMMIT");
        sqlite3_close(db);
    }
    EXPECT_NE(rebuilt, SQLITE_OK);
    EXPECT_FALSE(inserted == SQLITE_OK && committed == SQLITE_OK) << "a write the disk refused was lost";
    EXPECT_EQ(Contents(QStringLiteral("grown.db")), before);
}

// A connection of the layer that has read the file (and read ahead) reads
// what another connection committed since, and what it wrote itself.
TEST(BlockVfs, ReadsWhatWasCommittedSince)
{
    MakeDatabase(QStringLiteral("shared.db"), 1000);
    sqlite3* reader = Open(QStringLiteral("shared.db"), true);
    sqlite3* writer = Open(QStringLiteral("shared.db"), false);
    ASSERT_TRUE(reader && writer);
    const auto sum = [reader] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(reader, "SELECT total(length(x)), total(b) FROM t, u WHERE t.id = u.rowid", -1, &st, nullptr);
        std::string value;
        if (sqlite3_step(st) == SQLITE_ROW)
            value = std::to_string(sqlite3_column_double(st, 0)) + " " + std::to_string(sqlite3_column_double(st, 1));
        sqlite3_finalize(st);
        return value;
    };
    const std::string first = sum();
    ASSERT_EQ(Exec(writer, "UPDATE t SET x = x || 'abc'; UPDATE u SET b = b + 1"), SQLITE_OK);
    const std::string second = sum();
    EXPECT_NE(second, first);
    ASSERT_EQ(Exec(reader, "UPDATE t SET x = substr(x, 4); UPDATE u SET b = b - 1"), SQLITE_OK);
    EXPECT_EQ(sum(), first);
    sqlite3_close(reader);
    sqlite3_close(writer);
}

// A URI names exactly the file of its path, whatever characters the name
// holds; the rebuild leaves that file and no other.
TEST(BlockVfs, TheUriOfAFileOfAnyNameNamesThatFile)
{
    const QString folder = testenv::MakeDir(QStringLiteral("作業 100% #1?"));
    const testenv::InFolder in(folder);
    MakeDatabase(QStringLiteral("source.db"), 20);
    const QString names[] = {QStringLiteral("a b.db"), QStringLiteral("100%.db"), QStringLiteral("%41.db"),
                             QStringLiteral("what?vfs=unix.db"), QStringLiteral("#1.db"),
                             QStringLiteral("構造 データ.db"), folder + QStringLiteral("/abs&x=1.db")};
    QStringList made{QStringLiteral("source.db")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Rebuild(QStringLiteral("source.db"), name, true), SQLITE_OK);
        made << QFileInfo(name).fileName();
        made.sort();
        EXPECT_EQ(testenv::FilesIn(), made);
        EXPECT_EQ(Contents(name), Contents(QStringLiteral("source.db")));
    }
}
