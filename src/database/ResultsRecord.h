// The record the analysis results carry of where they came from, kept in the
// project database itself so that it travels with the file: a digest of the
// eleven model input tables as the analysis read them, and a digest of the
// five result tables as it wrote them, both written in the transaction that
// writes the results, after their last row. Results are offered as current
// only where the settings' flag says so and both halves of the record equal
// what the database holds now, checked in the transaction that reads the
// results for the user; a copy, a rename or an edit of the file by any other
// means, of the model or of the results, cannot pair a model with results of
// another.
//
// A table's digest covers its name, its columns with their declared types,
// and every value of every row exactly as the file stores it: its storage
// class (a number stored as text or as a blob is not that number) and its
// contents. Rows count as a set where the table's numbers (No_) and places
// (順) are whole numbers used once each, as the input screens keep them: the
// analysis then reads the same model in any stored order. Elsewhere (a number
// or a place used twice, or stored as anything but a whole number, or a table
// with neither) the stored order decides which row the analysis takes, and it
// counts too; so it does in the load placements (荷重配置), whose loads the
// analysis adds up in the order they are stored.
#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace resultsrecord {

// The table of the record: one row, the digests as text.
const dao::TableDef& RecordTable();

// The two halves of a record.
struct Record {
    QString model;
    QString results;
    bool operator==(const Record&) const = default;
};

// The digest of the model, built table by table inside the transactions
// that read the tables, so that each table counts as the analysis read it.
class ModelDigest {
public:
    // Adds `table` as `db` holds it now; read it in the reader's transaction.
    void Add(dao::Database& db, const QString& table);
    // The digest once every model table is in; none before.
    std::optional<QString> Value() const;

private:
    std::map<QString, QByteArray> tables_;
};

// The digests of the model and of the results `db` holds now, inside the
// caller's transaction; none when a table cannot be read.
std::optional<QString> DigestOfModel(dao::Database& db);
std::optional<QString> DigestOfResults(dao::Database& db);

// Whether the file still holds the model an analysis read.
enum class ModelCheck {
    AsRead,
    NoModelDigest,   // the analysis did not read the whole model
    ModelChanged,    // the file holds another model than the analysis read
};

// Inside the caller's write transaction, where the analysis begins to write
// its results, before any result table is touched: the model digest `model`
// (taken as the analysis read the model, in transactions of its own) against
// the model the file holds now. Results of a model the file no longer holds
// are never written.
ModelCheck ModelStillAsRead(dao::Database& db, const std::optional<QString>& model);

// What became of the record of an analysis: written, or why it was not.
struct WriteOutcome {
    enum class Kind {
        Written,
        ResultTableUnreadable,   // `table` cannot be read back
        RecordUnreadable,        // the record does not read back as written
    };
    Kind kind = Kind::Written;
    QString table = {};
};

// Inside the caller's write transaction, after the last result row: the
// record of the model digest `model`, which ModelStillAsRead found the file
// to hold in this transaction, and of the results as the database holds them
// now. Whatever holds the record table's name is replaced by the program's
// own table. Anything but Written leaves the results without a record: the
// caller rolls them back.
WriteOutcome WriteRecord(dao::Database& db, const QString& model);

// The record `db` holds; none when no table of the program's own shape has
// the name, or it holds other than one record of two digests.
std::optional<Record> ReadRecord(dao::Database& db);

// Inside the caller's transaction: the results `db` holds came from the
// model it holds, as its record says.
bool ResultsMatchModel(dao::Database& db);

// The settings' flag names this folder's results current and `db` holds
// results of the model it holds; inside the caller's transaction, the one
// that reads them for the user.
bool ResultsAreCurrentIn(dao::Database& db);

// The same for the working database, opened and read in one transaction. A
// file that cannot be read gives false; one another program holds past the
// wait limit raises ErrDatabaseInUse.
bool ResultsAreCurrent();

}  // namespace resultsrecord
