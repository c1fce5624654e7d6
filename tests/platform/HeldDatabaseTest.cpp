// The database layer beside another program that holds the file: each way
// it can hold it keeps out what it keeps out, the layer waits for it up to
// its limit and then says the file is in use, never that it is damaged, and
// what was kept out wrote nothing.
#include "common/AnotherProgram.h"
#include "common/Hooks.h"
#include "platform/Database.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

using dao::Database;
using rt::Variant;
using testenv::AnotherProgram;
using Hold = testenv::AnotherProgram::Hold;

namespace {

const QString kFile = QStringLiteral("held.mdb");

void MakeFile()
{
    const dao::DatabasePtr db = Database::Create(kFile);
    db->Execute(QStringLiteral("CREATE TABLE \"t\" (\"x\" SMALLINT)"));
    db->Execute(QStringLiteral("INSERT INTO \"t\" VALUES (1)"));
    db->Close();
}

// The error number a call raises, 0 when it raises none.
template <class F>
int RaisedNumber(F f)
{
    try {
        f();
    } catch (const rt::Error& e) {
        return e.number();
    }
    return 0;
}

int ReadRows(Database& db)
{
    const dao::RecordsetPtr rs = db.OpenRecordset(QStringLiteral("t"));
    const int rows = rs->RecordCount();
    rs->Close();
    return rows;
}

void WriteRow(Database& db)
{
    dao::WriteTransaction writing(db);
    db.Execute(QStringLiteral("INSERT INTO \"t\" VALUES (2)"));
    writing.Commit();
}

// What the wait handler heard, in order: true between tries, false at the end.
struct HeardWaits {
    std::vector<bool> calls;
    testenv::HookFor<dao::HeldFileHandler> hook{dao::SetHeldFileHandler, [this](bool held) { calls.push_back(held); }};
};

}  // namespace

// The limit the program ships: every command waits up to 10 s.
TEST(HeldDatabase, TheWaitLimitIsTenSeconds)
{
    EXPECT_EQ(dao::HeldFileWaitLimit(), std::chrono::milliseconds(10000));
}

// Each way another program holds the file, and what it keeps out: opening
// (which reads the catalogue) and reading, and a write. What is kept out is
// in use once the wait ends, is never taken for a damaged file, and wrote
// nothing; the wait's end is heard before the failure reaches the caller.
TEST(HeldDatabase, WhatEachHoldKeepsOutIsInUse)
{
    struct Case {
        Hold hold;
        bool readKeptOut;
    };
    const testenv::HookFor shortWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(150));
    MakeFile();
    for (const Case c : {Case{Hold::Reading, false}, Case{Hold::Writing, false}, Case{Hold::Exclusive, true},
                         Case{Hold::Spilled, true}}) {
        SCOPED_TRACE(AnotherProgram::NameOf(c.hold));
        AnotherProgram other(kFile, c.hold);
        ASSERT_TRUE(other.Holding());
        HeardWaits heard;
        dao::DatabasePtr db;
        const int opened = RaisedNumber([&] {
            db = Database::Open(kFile);
            EXPECT_EQ(ReadRows(*db), 1);
        });
        EXPECT_EQ(opened, c.readKeptOut ? rt::ErrDatabaseInUse : 0);
        if (db) {
            heard.calls.clear();
            EXPECT_EQ(RaisedNumber([&] { WriteRow(*db); }), rt::ErrDatabaseInUse);
            EXPECT_FALSE(db->InTransaction());
        }
        ASSERT_FALSE(heard.calls.empty());
        EXPECT_TRUE(heard.calls.front());
        EXPECT_FALSE(heard.calls.back());

        // Killed, the other program leaves what it wrote to its journal,
        // which the next read rolls back.
        other.Kill();
        if (!db) db = Database::Open(kFile);
        EXPECT_EQ(ReadRows(*db), 1);
        db->Close();
    }
}

// A wait ends as soon as the other program lets go, however long the limit:
// here the other program lets go when the handler first runs. While the
// handler runs, no connection of the layer can be used (the engine's call
// that waits is not finished): one used then is in use.
TEST(HeldDatabase, AWaitEndsWhenTheOtherProgramLetsGo)
{
    const testenv::HookFor longWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(60000));
    MakeFile();
    AnotherProgram other(kFile, Hold::Exclusive);
    ASSERT_TRUE(other.Holding());
    std::vector<bool> calls;
    int duringWait = -1;
    const testenv::HookFor hook(dao::SetHeldFileHandler, [&](bool held) {
        if (held && calls.empty()) {
            duringWait = RaisedNumber([] { Database::Open(kFile); });
            other.LetGo();
        }
        calls.push_back(held);
    });
    const dao::DatabasePtr db = Database::Open(kFile);
    EXPECT_EQ(ReadRows(*db), 1);
    EXPECT_EQ(duringWait, rt::ErrDatabaseInUse);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_TRUE(calls.front());
    EXPECT_FALSE(calls.back());
}

// A handler may end its wait (the user gave up waiting): the statement is in
// use at once, however long the limit, through a transaction's begin as
// through a statement, and the handler hears of the end. An end asked for
// outside a handler ends no wait.
TEST(HeldDatabase, AHandlerEndsItsWait)
{
    const testenv::HookFor longWait(dao::SetHeldFileWaitLimit, std::chrono::milliseconds(60000));
    MakeFile();
    const dao::DatabasePtr db = Database::Open(kFile);
    std::vector<bool> calls;
    testenv::HookFor<dao::HeldFileHandler> hook(dao::SetHeldFileHandler, [&](bool held) {
        calls.push_back(held);
        if (held) dao::EndHeldFileWait();
    });
    {
        AnotherProgram other(kFile, Hold::Exclusive);
        ASSERT_TRUE(other.Holding());
        EXPECT_EQ(RaisedNumber([&] { ReadRows(*db); }), rt::ErrDatabaseInUse);
        EXPECT_EQ(calls, (std::vector<bool>{true, false}));
        calls.clear();
        EXPECT_FALSE(db->Begin(Database::Hold::Reading));
        EXPECT_EQ(calls, (std::vector<bool>{true, false}));
        EXPECT_FALSE(db->InTransaction());
    }

    dao::EndHeldFileWait();
    AnotherProgram other(kFile, Hold::Exclusive);
    ASSERT_TRUE(other.Holding());
    calls.clear();
    hook.Replace([&](bool held) {
        calls.push_back(held);
        if (held) other.LetGo();
    });
    EXPECT_EQ(ReadRows(*db), 1);   // the wait lasted until the other program let go
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    db->Close();
}

// A file that is no database stays a damaged one, whatever the wait.
TEST(HeldDatabase, AFileThatIsNoDatabaseIsNotInUse)
{
    QFile f(kFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'J'));
    f.close();
    EXPECT_EQ(RaisedNumber([] { Database::Open(kFile); }), rt::ErrNotADatabase);
}
