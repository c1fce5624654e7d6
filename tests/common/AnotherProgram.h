// Another program on a database file (a database browser, a script, a backup
// tool), in a process of its own: its locks are those of another process, as
// a real one's are, which a second connection of the test's own process would
// share with the program and so hide.
#pragma once

#include <QString>

#include <sys/types.h>

namespace testenv {

class AnotherProgram {
public:
    // How it holds the file once it is set up.
    enum class Hold {
        Idle,        // open, the file read, no transaction
        Reading,     // a read transaction: others read beside it, no write of theirs completes
        Writing,     // a write not committed yet: others read, but cannot write
        Spilled,     // a large write whose pages are already in the file: others neither read nor write
        Exclusive,   // BEGIN EXCLUSIVE: others neither read nor write
        Wal,         // the file switched to WAL mode, then idle: the -wal holds a commit that freed pages
                     // and one of its own rows, "committed in the wal", which the file itself lacks
    };
    static constexpr Hold kHolds[] = {Hold::Idle, Hold::Reading, Hold::Writing, Hold::Spilled, Hold::Exclusive, Hold::Wal};
    static const char* NameOf(Hold hold);

    // Starts the other program on the database `path` with its connection in
    // `journalMode` (DELETE, TRUNCATE, PERSIST, MEMORY or OFF; the engine's
    // default where empty) and sets up `hold`; Holding() tells whether it holds
    // the file so.
    AnotherProgram(const QString& path, Hold hold, const QString& journalMode = QString());
    // Ends the process as LetGo does.
    ~AnotherProgram();
    AnotherProgram(const AnotherProgram&) = delete;
    AnotherProgram& operator=(const AnotherProgram&) = delete;

    bool Holding() const { return holding_; }

    // A statement run on its connection, and its answer: "ok", "row <text>",
    // "none", "error <extended code> <message>".
    QString Exec(const QString& sql);
    QString Query(const QString& sql);
    // Begins the large write of Hold::Spilled now; its answer: "ok" once its
    // pages are in the file, else "error ..." (where another connection's
    // read keeps them out: "error 0 the write stayed in memory").
    QString Spill();
    // Ends its transaction, committing what it wrote; true when it did.
    bool Commit();
    // Writes the row `text` in a table of its own ("another program's rows",
    // made where the file it sees has none) in one transaction; its answer.
    QString WriteRow(const QString& text);

    // Ends the process without committing; returns once it has ended.
    void LetGo();
    // Ends the process at once, as a kill -9 does.
    void Kill();

private:
    QString Ask(const QString& line);

    pid_t pid_ = -1;
    int toProgram_ = -1;
    int fromProgram_ = -1;
    QByteArray pending_;
    bool holding_ = false;
};

// The text of the rows of the other program's own table in the database
// `path`, read through a connection of the test (whatever order they were
// written in, joined by ','); empty where the table is missing.
QString AnotherProgramsRows(const QString& path);

}  // namespace testenv
