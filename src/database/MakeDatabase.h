// Makes the working database "Zelkova.mdb" in the current folder fit for use.
#pragma once

#include <cstdint>

namespace dao { class Database; }
namespace schema { struct DefaultRows; }

// The caller closes its own connections to the file first (MakeDatabase of
// the program state does).
//
// mode 1: the upgrade pass alone, which adds whichever section-design tables
// the file lacks, and the table of the results' record. Any other mode: the
// create pass, which discards the project (the file, the stored archive
// name, the analysis flag and the preview settings file) and puts an empty
// database with all tables in its place.
// A grade table gets its default rows when this call creates it or finds it
// empty.
//
// Each pass changes the file whole or not at all: the upgrade pass in one
// transaction, the create pass by building the new database under another
// name and writing it into the working file (WriteIntoWorkingDatabase).
// Shows no message. A failure (a file that cannot be deleted or written, a
// database that cannot be created or opened, a table or row that cannot be
// written, ErrDatabaseInUse where another program holds the file past the
// wait limit) raises rt::Error to the caller with the file as it was and no
// connection left open; the create pass then leaves the stored archive name
// as it was, and puts the analysis flag back unless another copy of the
// program stored one since (the preview file goes first: one that cannot be
// removed stops the pass).
void MakeDatabaseFile(int16_t& mode);

// True for a grade table of ours without a row (one left empty by a pass that
// ended early), which the upgrade pass fills with its default rows. A table
// that cannot be read as ours counts as not empty: it is left alone.
bool IsEmptyGradeTable(dao::Database& db, const schema::DefaultRows& defaults);
