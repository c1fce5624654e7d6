// zelkova-another-program: another program on a database file (a database
// browser, a script, a backup tool), in a process of its own, with one
// connection of the SQLite library, driven line by line for the tests.
//
// Usage: zelkova-another-program FILE
// Opens FILE (read and write, never created; the engine never waits for a
// lock: a statement that meets one answers SQLITE_BUSY at once), prints
// "ready", then takes one command a line from the standard input and prints
// one answer line each, until the input ends or "quit":
//   exec SQL     runs SQL (one statement or several); answers "ok", or
//                "error <extended code> <message>"
//   query SQL    runs one statement; answers "row <first column of the first
//                row as text>", "none" for no row, or "error ..."
//   spill        begins a large write whose pages the engine puts into the
//                file before a commit (a cache of a few pages): a table
//                "another program's bulk" of 3000 rows; answers "ok" once the
//                file has grown, or "error ..."
// Closing the standard input (or a kill) ends the process without a commit.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void Answer(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Error(sqlite3* db)
{
    return "error " + std::to_string(sqlite3_extended_errcode(db)) + " " + sqlite3_errmsg(db);
}

std::string Exec(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? "ok" : Error(db);
}

std::string Query(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return Error(db);
    std::string answer;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        answer = "row " + std::string(text ? reinterpret_cast<const char*>(text) : "");
    } else if (rc == SQLITE_DONE) {
        answer = "none";
    } else {
        answer = Error(db);
    }
    sqlite3_finalize(st);
    return answer;
}

std::string Spill(sqlite3* db, const char* file)
{
    struct stat before {}, after {};
    if (::stat(file, &before) != 0) return "error 0 the file is gone";
    for (const char* sql : {"PRAGMA cache_size = 4", "BEGIN", "CREATE TABLE \"another program's bulk\" (x TEXT)",
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO \"another program's bulk\" SELECT hex(randomblob(200)) FROM n"}) {
        const std::string answer = Exec(db, sql);
        if (answer != "ok") return answer;
    }
    if (::stat(file, &after) != 0 || after.st_size <= before.st_size) return "error 0 the write stayed in memory";
    return "ok";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: zelkova-another-program FILE\n", stderr);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Answer(Error(db));
        return 1;
    }
    Answer("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string::size_type space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == "exec") Answer(Exec(db, rest));
        else if (verb == "query") Answer(Query(db, rest));
        else if (verb == "spill") Answer(Spill(db, argv[1]));
        else if (verb == "quit") break;
        else Answer("error 0 unknown command " + verb);
    }
    // Whatever is not committed is rolled back as the connection closes.
    sqlite3_close_v2(db);
    return 0;
}
