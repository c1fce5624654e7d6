// The record the analysis results carry of the model they were computed
// from, kept in the project database itself so that it travels with the
// file: a digest of the eleven model input tables as the analysis read them,
// written in the transaction that writes the results, after their last row.
// Results are offered as current only where the settings' flag says so and
// this record equals the digest of the model the database holds now; a copy,
// a rename or an edit of the file by any other means cannot pair a model
// with results of another.
//
// The digest covers each table's fields and every value of every row as the
// database layer reads it. Rows count as a set where the table's numbers
// (No_) and places (順) are whole numbers used once each, as the input
// screens keep them: the analysis then reads the same model in any stored
// order. Elsewhere (a number or a place used twice, or a table with neither)
// the stored order decides which row the analysis takes, and it counts too.
#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace modelrecord {

// The table of the record: one row, its field "Digest" the digest as text.
const dao::TableDef& RecordTable();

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

// The digest of the model `db` holds now, read in one transaction; none when
// a model table cannot be read.
std::optional<QString> DigestOfModel(dao::Database& db);

// Writes the record of `digest` (none: no record) inside the caller's write
// transaction. A record table that is missing or not ours is made anew.
void StoreRecord(dao::Database& db, const std::optional<QString>& digest);

// The record `db` holds; none when there is no table, no row, more than one
// row, or the table is not ours.
std::optional<QString> StoredRecord(dao::Database& db);

// True when the working database's record equals the digest of the model
// it holds now. A file that cannot be read, or holds no record, gives false.
bool ResultsFitTheModel();

// The results of this folder's project are current: the settings' flag
// names them current and they fit the model the database holds now.
bool ResultsAreCurrent();

}  // namespace modelrecord
