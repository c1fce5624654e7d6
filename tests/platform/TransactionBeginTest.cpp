// A transaction that begins without waiting (TryBegin), beside another
// program's connection that holds the file: held is an answer, not a failure; any other
// reason it cannot begin is a failure that names SQLite's reason; and either
// way the connection waits for another one afterwards as long as before.
#include "platform/Database.h"

#include "platform/Runtime.h"

#include "common/AnotherProgram.h"
#include "common/Hooks.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using Other = testenv::AnotherProgram::Hold;

namespace {

const QString kFile = QStringLiteral("begin.mdb");

dao::DatabasePtr NewFile()
{
    QFile::remove(kFile);
    dao::DatabasePtr db = dao::Database::Create(kFile);
    db->Execute(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    db->Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    return db;
}

}  // namespace

// Where another program holds the file so that the transaction cannot
// begin, TryBegin says so at once, with no transaction left open; where it
// can, it has begun. After either, the connection's other transactions wait
// for another program that holds the file: a BeginTrans beside a write goes
// through once the writer lets go, as the wait begins.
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
        {"reading beside an idle connection", Other::Idle, Hold::Reading, true},
        {"reading beside a read", Other::Reading, Hold::Reading, true},
        {"reading beside a write", Other::Writing, Hold::Reading, true},
        {"reading beside an exclusive hold", Other::Exclusive, Hold::Reading, false},
        {"exclusive beside an idle connection", Other::Idle, Hold::Exclusive, true},
        {"exclusive beside a read", Other::Reading, Hold::Exclusive, false},
        {"exclusive beside a write", Other::Writing, Hold::Exclusive, false},
        {"exclusive beside an exclusive hold", Other::Exclusive, Hold::Exclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dao::DatabasePtr db = NewFile();
        {
            testenv::AnotherProgram other(kFile, c.other);
            ASSERT_TRUE(other.Holding());
            EXPECT_EQ(db->TryBegin(c.hold), c.begins);
            EXPECT_EQ(db->InTransaction(), c.begins);
            if (db->InTransaction()) db->Rollback();
        }
        testenv::AnotherProgram writer(kFile, Other::Writing);
        ASSERT_TRUE(writer.Holding());
        int waits = 0;
        {
            // The writer lets go as the wait for it begins, not after a guessed time.
            const testenv::HookFor<dao::HeldFileHandler> letGo(dao::SetHeldFileHandler, [&](bool held) {
                if (held && waits++ == 0) {
                    EXPECT_EQ(writer.Exec(QStringLiteral("ROLLBACK")), QStringLiteral("ok"));
                }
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
