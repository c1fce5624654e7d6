/*
 * Runs the helper program as a child process and talks to it over two pipes, one line per command
 * and one line per answer. The constructor starts the child and waits for its first line, "ready".
 * It then sends the set-up commands for the chosen hold and sets holding_ only if every answer
 * passed. Exec, Query, Spill, Commit and WriteRow all go through Ask, which keeps any bytes read
 * past one answer for the next call. LetGo and Kill end the child and close both pipes, after
 * which Ask answers with a null string. AnotherProgramsRows reads the helper's table through a
 * connection of the test's own.
 */
#include "common/AnotherProgram.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Handed to posix_spawn below, so the child runs with the test's environment.
extern char** environ;

namespace testenv {

namespace {

// Long enough for a busy machine; the other program never waits itself.
constexpr int kAnswerMs = 120000;

// Double-quoted as an identifier because the name holds spaces and an apostrophe. The same text
// names the table in the child's statements and in AnotherProgramsRows.
const char* const kRowsTable = "\"another program's rows\"";

}  // namespace

const char* AnotherProgram::NameOf(Hold hold)
{
    switch (hold) {
    case Hold::Idle: return "another program has the file open, idle";
    case Hold::Reading: return "another program reads";
    case Hold::Writing: return "another program writes";
    case Hold::Spilled: return "another program's large write spilled into the file";
    case Hold::Exclusive: return "another program holds the file exclusively";
    case Hold::Wal: return "another program switched the file to WAL, frames in its -wal";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

AnotherProgram::AnotherProgram(const QString& path, Hold hold, const QString& journalMode)
{
    int in[2], out[2];
    // Both pipes are close-on-exec, so the child keeps only the two ends that dup2 places on its
    // stdin and stdout, because dup2 clears that flag on the copy.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray program = ZELKOVA_ANOTHER_PROGRAM;
    const QByteArray file = QFile::encodeName(path);
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()), nullptr};
    const int spawned = ::posix_spawn(&pid_, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toProgram_ = in[1];
    fromProgram_ = out[0];
    // The parent's ends are kept even when the spawn failed. pid_ is reset so that LetGo waits on
    // no process.
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    // A null line makes Ask only read. The child's first line must be "ready" before any command
    // is sent.
    if (Ask(QString()) != QLatin1String("ready")) return;

    QStringList setUp;
    if (!journalMode.isEmpty()) setUp << QStringLiteral("exec PRAGMA journal_mode = ") + journalMode;
    // Every hold begins from a file it has read.
    setUp << QStringLiteral("query SELECT count(*) FROM sqlite_master");
    switch (hold) {
    case Hold::Idle: break;
    // A plain BEGIN takes no lock in SQLite; the query after it is what starts the read
    // transaction.
    case Hold::Reading:
        setUp << QStringLiteral("exec BEGIN") << QStringLiteral("query SELECT count(*) FROM sqlite_master");
        break;
    case Hold::Writing:
        // BEGIN IMMEDIATE takes the write lock at once, and the insert stays uncommitted until
        // Commit.
        setUp << QStringLiteral("exec BEGIN IMMEDIATE")
              << QStringLiteral("exec CREATE TABLE IF NOT EXISTS %1 (x TEXT)").arg(kRowsTable)
              << QStringLiteral("exec INSERT INTO %1 VALUES ('written under way')").arg(kRowsTable);
        break;
    case Hold::Spilled: setUp << QStringLiteral("spill"); break;
    case Hold::Exclusive: setUp << QStringLiteral("exec BEGIN EXCLUSIVE"); break;
    case Hold::Wal:
        // With automatic checkpoints off, all of this stays as frames in the -wal: the 300 rows of
        // 1000 hex characters, the DROP that frees their pages, and the final row.
        setUp << QStringLiteral("query PRAGMA journal_mode = WAL") << QStringLiteral("exec PRAGMA wal_autocheckpoint = 0")
              << QStringLiteral("exec CREATE TABLE \"another program's pages\" (x TEXT); "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                "INSERT INTO \"another program's pages\" SELECT hex(randomblob(500)) FROM n")
              << QStringLiteral("exec DROP TABLE \"another program's pages\"")
              << QStringLiteral("exec CREATE TABLE %1 (x TEXT); INSERT INTO %1 VALUES ('committed in the wal')").arg(kRowsTable);
        break;
    }
    for (const QString& command : setUp) {
        const QString answer = Ask(command);
        // An empty answer means the pipe failed or the child gave no answer in time. Either case,
        // or an error answer, leaves holding_ false.
        if (answer.startsWith(QLatin1String("error")) || answer.isEmpty()) return;
        if (hold == Hold::Wal && command.startsWith(QLatin1String("query PRAGMA journal_mode")) &&
            answer != QLatin1String("row wal"))
            return;
    }
    holding_ = true;
}

AnotherProgram::~AnotherProgram() { LetGo(); }

QString AnotherProgram::Ask(const QString& line)
{
    if (toProgram_ < 0 || fromProgram_ < 0) return QString();
    if (!line.isNull()) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (::write(toProgram_, bytes.constData(), size_t(bytes.size())) != bytes.size()) return QString();
    }
    for (;;) {
        // Answers are taken one line at a time. Bytes after the newline stay in pending_ for the
        // next call, so a read that brings two answers loses neither.
        const qsizetype end = pending_.indexOf('\n');
        if (end >= 0) {
            const QString answer = QString::fromUtf8(pending_.left(end));
            pending_.remove(0, end + 1);
            return answer;
        }
        pollfd ready{fromProgram_, POLLIN, 0};
        // poll returns 0 when kAnswerMs passes without data and -1 on error; both end the wait
        // with a null answer.
        if (::poll(&ready, 1, kAnswerMs) != 1) return QString();
        char buffer[4096];
        const ssize_t n = ::read(fromProgram_, buffer, sizeof buffer);
        // A read of 0 means the child closed its stdout.
        if (n <= 0) return QString();
        pending_.append(buffer, n);
    }
}

QString AnotherProgram::Exec(const QString& sql) { return Ask(QStringLiteral("exec ") + sql); }
QString AnotherProgram::Query(const QString& sql) { return Ask(QStringLiteral("query ") + sql); }
QString AnotherProgram::Spill() { return Ask(QStringLiteral("spill")); }

bool AnotherProgram::Commit() { return Exec(QStringLiteral("COMMIT")) == QLatin1String("ok"); }

QString AnotherProgram::WriteRow(const QString& text)
{
    QString quoted = text;
    // Single quotes are doubled so the text stays inside the SQL literal: it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return Exec(QStringLiteral("BEGIN; CREATE TABLE IF NOT EXISTS %1 (x TEXT); INSERT INTO %1 VALUES ('%2'); COMMIT")
                    .arg(kRowsTable, quoted));
}

void AnotherProgram::LetGo()
{
    // Closing the child's stdin first gives it end of input. Its stdout stays open until the wait
    // below returns, so anything it writes while ending does not meet a closed pipe.
    if (toProgram_ >= 0) ::close(std::exchange(toProgram_, -1));
    if (pid_ > 0) {
        int status = 0;
        // The wait is retried when a signal interrupts it. Reaping the child also keeps it from
        // lingering as a zombie.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (fromProgram_ >= 0) ::close(std::exchange(fromProgram_, -1));
    holding_ = false;
}

void AnotherProgram::Kill()
{
    // The child cannot catch SIGKILL, so it gets no chance to commit; LetGo then closes the pipes
    // and reaps it.
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    LetGo();
}

QString AnotherProgramsRows(const QString& path)
{
    sqlite3* db = nullptr;
    QStringList rows;
    // Opened without SQLITE_OPEN_CREATE, so a missing file is not made and the result is empty.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // Prepare fails where the table is missing, which leaves st null and rows empty. Rows come
        // back by rowid, so "a" then "b" joins to "a,b".
        if (sqlite3_prepare_v2(db, QByteArray("SELECT x FROM ") + kRowsTable + " ORDER BY rowid", -1, &st, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // sqlite3_finalize accepts a null statement, so this also covers a failed prepare or a
        // failed open.
        sqlite3_finalize(st);
    }
    // Called even when the open failed, since SQLite may still have allocated a handle; a null
    // handle is accepted.
    sqlite3_close(db);
    return rows.join(QLatin1Char(','));
}

}  // namespace testenv
