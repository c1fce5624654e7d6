// A transaction that begins without waiting (TryBegin), beside another
// connection that holds the file: held is an answer, not a failure; any other
// reason it cannot begin is a failure that names SQLite's reason; and either
// way the connection waits for another one afterwards as long as before.
#include "platform/Database.h"

#include "platform/Runtime.h"

#include "common/Hooks.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>


namespace {

const QString kFile = QStringLiteral("begin.mdb");

// Another connection to the file, holding it as another program does.
class OtherConnection {
public:
    OtherConnection()
    {
        if (sqlite3_open_v2(kFile.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) db_ = nullptr;
    }
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    bool Exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* db_ = nullptr;
};

enum class Other { Nothing, Reads, Writes, Exclusive };

// The other connection begun holding the file as `other` says.
bool Begin(OtherConnection& c, Other other)
{
    switch (other) {
    case Other::Nothing: return true;
    case Other::Reads: return c.Exec("BEGIN") && c.Exec("SELECT count(*) FROM t");
    case Other::Writes: return c.Exec("BEGIN IMMEDIATE") && c.Exec("INSERT INTO t VALUES (2)");
    case Other::Exclusive: return c.Exec("BEGIN EXCLUSIVE");
    }
    return false;
}

dao::DatabasePtr NewFile()
{
    QFile::remove(kFile);
    dao::DatabasePtr db = dao::Database::Create(kFile);
    db->Execute(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    db->Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    return db;
}

}  // namespace

// Where another connection holds the file so that the transaction cannot
// begin, TryBegin says so at once, with no transaction left open; where it
// can, it has begun. After either, the connection's other transactions wait
// for another connection that holds the file: a BeginTrans beside a write
// goes through once the writer lets go, as the wait begins.
TEST(TransactionBegin, HeldIsAnAnswerAndTheWaitStaysInForceAfterIt)
{
    using Hold = dao::Database::Hold;
    struct Case {
        const char* what;
        Other other;
        Hold hold;
        bool begins;
    };
    const Case cases[] = {
        {"reading, alone", Other::Nothing, Hold::Reading, true},
        {"reading beside a read", Other::Reads, Hold::Reading, true},
        {"reading beside a write", Other::Writes, Hold::Reading, true},
        {"reading beside an exclusive hold", Other::Exclusive, Hold::Reading, false},
        {"exclusive, alone", Other::Nothing, Hold::Exclusive, true},
        {"exclusive beside a read", Other::Reads, Hold::Exclusive, false},
        {"exclusive beside a write", Other::Writes, Hold::Exclusive, false},
        {"exclusive beside an exclusive hold", Other::Exclusive, Hold::Exclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dao::DatabasePtr db = NewFile();
        {
            OtherConnection other;
            ASSERT_TRUE(Begin(other, c.other));
            EXPECT_EQ(db->TryBegin(c.hold), c.begins);
            EXPECT_EQ(db->InTransaction(), c.begins);
            if (db->InTransaction()) db->Rollback();
        }
        OtherConnection writer;
        ASSERT_TRUE(Begin(writer, Other::Writes));
        int waits = 0;
        {
            // The writer lets go as the wait for it begins, not after a guessed time.
            const testenv::HookFor<dao::HeldFileHandler> letGo(dao::SetHeldFileHandler, [&](bool held) {
                if (held && waits++ == 0) writer.Exec("ROLLBACK");
            });
            EXPECT_NO_THROW(db->BeginTrans());
        }
        EXPECT_GT(waits, 0);
        if (db->InTransaction()) db->Rollback();
        db->Close();
    }
}

// A transaction that cannot begin for another reason than a lock (the file
// no longer a database) is a failure, not a file held: it raises with
// SQLite's reason, read before the rollback, and leaves no transaction open.
TEST(TransactionBegin, AnotherReasonIsAFailureThatNamesIt)
{
    for (const auto hold : {dao::Database::Hold::Reading, dao::Database::Hold::Exclusive}) {
        SCOPED_TRACE(hold == dao::Database::Hold::Reading ? "reading" : "exclusive");
        dao::DatabasePtr db = NewFile();
        {
            // Overwritten in place, as a copy over it would.
            QFile file(kFile);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(QByteArray(4096, 'x')), 4096);
        }
        try {
            db->TryBegin(hold);
            ADD_FAILURE() << "TryBegin did not raise";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.number(), rt::ErrNotADatabase);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB))))
                << e.description().toStdString();
        }
        EXPECT_FALSE(db->InTransaction());
        db->Close();
    }
}
