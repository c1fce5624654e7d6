// The project database as the program sees it: connections, table
// definitions with four field types, and dynaset recordsets, stored in one
// SQLite file through the sqlite3 C API.
//
// A recordset reads its rows in bulk, one SELECT for the whole keyset, and
// serves them until a change made through this layer in this process touches
// the table (a change through another program shows after a requery); the
// row it stands on keeps the values read until it moves. The layer is used
// from one thread.
//
// Field types are enforced on every write: Integer is 16-bit (a value outside
// -32768..32767 is an Overflow, a real is rounded half to even), Single goes
// through float, Boolean is stored as -1/0 and reads True as -1, Text is text.
// Table and field names are always quoted and matched without regard to ASCII
// case. No statement is left running between calls, so the file can be copied
// or renamed as soon as every connection is closed, and a second connection
// can write at any time.
//
// What the file holds besides its tables cannot change what the program
// reads or writes: no trigger fires on a connection of this layer, and rows
// are addressed by whichever name of their rowid (rowid, oid, _rowid_) no
// column of the table has taken, chosen in the transaction that uses it. A
// table whose rows have no such name (every one taken by a column, a table
// without rowid, a virtual table), or a view or an index in a table's place,
// cannot be read or written: the table is damaged.
#pragma once

#include "platform/Runtime.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dao {

using rt::Variant;

enum class FieldType { Boolean, Integer, Single, Text };

struct FieldDef {
    QString name;
    FieldType type;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
};

// The declared SQL type of each field type in the file, and back.
QString SqlTypeName(FieldType type);
bool FieldTypeFromSql(const QString& declared, FieldType* type);

// The statement that makes a table of `def`, as CreateTable runs it.
QString CreateTableSql(const TableDef& def);

// A value converted to what a field of `type` stores (Overflow, Type mismatch).
Variant CoerceToField(FieldType type, const Variant& value);

// A column as the file declares it.
struct StoredColumn {
    QString name;
    QString declaredType;
};

// A value as the file stores it: its storage class and its contents.
struct StoredValue {
    enum class Class { Null, Integer, Real, Text, Blob };
    Class storageClass = Class::Null;
    qint64 integer = 0;             // Integer
    double real = 0;                // Real
    const char* bytes = nullptr;    // Text (UTF-8) and Blob
    int size = 0;
};

// Another program that holds the file (reading it while this connection
// would write, writing or committing while it would read, or holding it
// exclusively) is waited for, by every statement and by a transaction's
// begin alike, up to the wait limit; then the statement raises
// ErrDatabaseInUse, which is never taken for a damaged file (ErrNotADatabase)
// nor for any other failure (ErrDatabaseIO).

// How long one wait for a held file lasts at most (10 s unless set
// otherwise); setting another returns the one it replaces.
std::chrono::milliseconds HeldFileWaitLimit();
std::chrono::milliseconds SetHeldFileWaitLimit(std::chrono::milliseconds limit);

// What runs while a wait for a held file lasts: called with true between
// two tries (the windows repaint, the hourglass shows) and once with false
// when the wait ends, however it ends. Returns the one it replaces; none by
// default. It must not use a connection of this layer: one used during a
// wait raises ErrDatabaseInUse.
using HeldFileHandler = std::function<void(bool held)>;
HeldFileHandler SetHeldFileHandler(HeldFileHandler handler);

// Called by the handler while it runs (held): the wait ends as the handler
// returns, as one whose limit has passed does (the file is in use), for a
// user who gives up waiting. Anywhere else it does nothing.
void EndHeldFileWait();

// One wait for a held file, from the first try that found it held: each
// Continue after a try that found it held again runs the handler and pauses,
// or, once the limit has passed or the handler ended the wait, says the wait
// is over. The handler hears of the end when the wait goes out of scope.
class HeldFileWait {
public:
    HeldFileWait();
    ~HeldFileWait();
    HeldFileWait(const HeldFileWait&) = delete;
    HeldFileWait& operator=(const HeldFileWait&) = delete;
    // False once the limit has passed or the handler ended the wait: the
    // file is in use.
    bool Continue();

private:
    QDeadlineTimer until_;
    bool held_ = false;
    bool ended_ = false;
};

// The text of ErrDatabaseInUse for the file at `path`.
QString InUseText(const QString& path);
// The text of ErrDatabaseReadOnly for the file at `path`.
QString ReadOnlyText(const QString& path);

// True where the database file `path` may be read but not written (its
// permissions, another user's file, a read-only mount), so that no write of
// the program could be completed: told without reading the file, so that
// another program's hold neither delays nor hides it. False for a file that
// is not there.
bool IsReadOnlyFile(const QString& path);

// The tables written through this layer's connections to one database file,
// from a moment on: what has to be written back to undo them. Every
// statement any connection of this layer compiles on that file is looked
// at: one that may insert, update or delete rows of a table names it, one
// that may change anything else (a table's definition, the catalogue, a
// setting the file keeps) makes the record unable to tell. Writes of other
// programs, and of connections this layer did not make, are not recorded.
// Begins a record of the writes to the file `path` (links followed), in
// place of any record before.
void RecordWrites(const QString& path);
// The tables written since the record began, each named once as the
// statement named it; none where the record cannot tell, or none is kept.
std::optional<QStringList> RecordedWrites();
// Ends the record.
void StopRecordingWrites();
// While one lives, the record is set aside: the writes of its time (the
// program's own, putting back what the record names) are not recorded, and
// the record is as it was when it goes, unless it ended meanwhile.
class WritesNotRecorded {
public:
    WritesNotRecorded();
    ~WritesNotRecorded();
    WritesNotRecorded(const WritesNotRecorded&) = delete;
    WritesNotRecorded& operator=(const WritesNotRecorded&) = delete;

private:
    bool paused_;
};

class Recordset;
class Database;
using DatabasePtr = std::shared_ptr<Database>;
using RecordsetPtr = std::shared_ptr<Recordset>;

class Database : public std::enable_shared_from_this<Database> {
public:
    // Creates a new file (error when the file exists). Texts compare by their
    // code points.
    static DatabasePtr Create(const QString& path);
    // Opens an existing file without creating it. A missing file raises
    // ErrCannotOpenFile, a file that is not one of our databases ErrNotADatabase.
    static DatabasePtr Open(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Closes every recordset opened on this connection, then the file.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    QString Path() const { return path_; }
    // True where SQLite opened the file for reading alone, since its user may
    // not write it (its permissions, another user's file, a read-only
    // mount): no write on this connection can be completed. Asks the
    // connection only, reading nothing of the file.
    bool IsReadOnly() const;
    // A connection anew on whatever file the path names now, closing every
    // recordset and the connection before it. SQLite keeps the pages and the
    // schema it read for as long as counters in the file's header stay as
    // they were, and a copy of another database put over the file may carry
    // equal ones: on the new connection nothing is known before it is read.
    // Reads nothing itself, so a file another program holds is met by the
    // next transaction; raises ErrCannotOpenFile where the path names no file
    // that can be opened, leaving this connection as it was.
    void Reopen();

    // Catalogue.
    // True when anything holds the name (a table, a view, an index): no new
    // table can be given it.
    bool NameInUse(const QString& name);
    QStringList TableNames();
    void CreateTable(const TableDef& def);
    // True when a table of `def`'s name is exactly as CreateTable(def) made
    // it, under that spelling, with no index on it: no definition of another
    // tool (a type, a constraint, an index) changes what is written to it.
    bool HoldsTableAsDefined(const TableDef& def);
    // The table's fields in creation order with their types, generated ones
    // included (ErrObjectNotFound).
    std::vector<FieldDef> Fields(const QString& table);
    // The stored spelling of a table name: ErrObjectNotFound when nothing
    // holds the name, ErrDatabaseIO, the table damaged, when a view or an
    // index stands in its place.
    QString ResolveTable(const QString& table);

    // A dynaset on a whole table in stored order; ErrObjectNotFound when the
    // table does not exist.
    RecordsetPtr OpenRecordset(const QString& table);

    // Transactions (nestable only once: BeginTrans while one is open raises).
    // BeginTrans waits up to the wait limit for another connection that
    // holds the file; TryBegin does not wait at all.
    void BeginTrans();
    // How a transaction TryBegin opens holds the file: Reading has read the
    // catalogue, so that its one view of the file is taken and another
    // connection may read and write beside it until it commits; Exclusive
    // lets no other connection read or write until it ends, so its commit
    // never waits.
    enum class Hold { Reading, Exclusive };
    // Begins a transaction that holds the file so at once; false, with no
    // transaction open, where another connection holds the file (reading,
    // writing or committing) so that it cannot.
    bool TryBegin(Hold hold);
    // The same, trying again while another connection holds the file,
    // `whileHeld` between tries, until the wait limit has passed (false).
    bool Begin(Hold hold, const std::function<void()>& whileHeld = {});
    void CommitTrans();
    void Rollback();
    bool InTransaction() const;

    // Runs SQL that returns no rows (used for DELETE FROM and the like, and by
    // tests). Identifiers in `sql` must already be quoted.
    void Execute(const QString& sql, const std::vector<Variant>& params = {});
    // Number of rows changed by the last Execute.
    int RowsAffected() const;

    // Deletes every row of a table.
    void ClearTable(const QString& table);
    // Appends rows through one prepared statement inside the caller's
    // transaction (or an implicit one). `fields` name the columns written;
    // each row gives their values in that order, coerced to the field types.
    void AppendRows(const QString& table, const QStringList& fields,
                    const std::vector<std::vector<Variant>>& rows);

    // Every row of `table` in stored order (by rowid), each value exactly as
    // the file stores it: what a field's type makes of it on reading is not
    // applied, so that two values read alike by a recordset may still differ
    // here. `columns` is called once, first; `row` once for each row, with
    // values that are valid only during the call. ErrObjectNotFound or
    // ErrDatabaseIO as for ResolveTable and RowKey.
    void ReadStoredRows(const QString& table, const std::function<void(const std::vector<StoredColumn>&)>& columns,
                        const std::function<void(const std::vector<StoredValue>&)>& row);

    // Removes whatever the catalogue holds under `name` (a table, a view or an
    // index), inside the caller's transaction, so that a table of that name
    // can be made.
    void DropAnythingNamed(const QString& name);

    // The name that addresses the rows of `table` (its stored spelling) by
    // their rowid as the schema stands now: ErrObjectNotFound when no table
    // has the name, ErrDatabaseIO, the table damaged, when its rows have none.
    QString RowKey(const QString& table);
    // Calls `use` with RowKey(table) inside one transaction with it: the
    // caller's, or else one of its own (a write transaction where `writes`),
    // committed after `use` and rolled back when it raises.
    void WithRowKey(const QString& table, bool writes, const std::function<void(const QString& key)>& use);

    // The raw handle for the layer's own classes.
    sqlite3* Handle() const { return db_; }

    // Internal: recordsets register so that Close closes them.
    void Register(Recordset* rs);
    void Unregister(Recordset* rs);

private:
    explicit Database(const QString& path);
    // A connection to the existing file `path` that has read nothing yet.
    static sqlite3* OpenConnection(const QString& path);
    void Check(int rc, const QString& what);
    void DisableTriggers();
    // Lets the record of writes see what this connection compiles.
    void WatchWrites();

    sqlite3* db_ = nullptr;
    QString path_;
    // RowKey's answers by table, for the schema of the version they were
    // found in.
    int rowKeysSchema_ = -1;
    QHash<QString, QString> rowKeys_;
    std::vector<Recordset*> recordsets_;
    int changes_ = 0;
};

// A write transaction on a connection, unless one is open already (then the
// writes belong to that one): committed by Commit, rolled back whole when
// the guard goes out of scope without. A null connection is left alone.
class WriteTransaction {
public:
    explicit WriteTransaction(Database* db);
    explicit WriteTransaction(Database& db) : WriteTransaction(&db) {}
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit();

private:
    Database* db_;
    bool open_ = false;
};

// A read transaction for as long as the guard lives: one consistent view of
// the tables read in it, and the file's lock taken once instead of for every
// row. Its end changes nothing, so an end that fails is ignored.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& db_;
};

// Criteria of the forms the program uses for Filter and FindFirst/FindNext:
// `name = number` and `name = 'text'` (also "name=number", a number with
// blanks before it), and the comparisons <, >, <=, >=, <> in place of =,
// joined by AND. Values reach SQL only as bound parameters.
struct Criterion {
    QString field;
    Variant value;
    QString op = QStringLiteral("=");
};
std::vector<Criterion> ParseCriteria(const QString& text);

class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    QString TableName() const { return table_; }
    // The connection the recordset was opened on (nullptr once closed).
    Database* Connection() const { return db_; }

    // Position.
    bool BOF() const;
    bool EOF_() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Rows of the keyset not deleted (all of them are known from the start).
    int RecordCount() const;
    // Position of the current row among the rows not deleted, 0-based, or -1.
    int AbsolutePosition() const;
    void SetAbsolutePosition(int index);

    // Fields.
    int FieldCount() const;
    QString FieldName(int index) const;
    FieldType FieldTypeAt(int index) const;
    int FieldIndex(const QString& name) const;   // ErrItemNotFound
    Variant Field(const QString& name) const;
    Variant Field(int index) const;
    void SetField(const QString& name, const Variant& value);
    void SetField(int index, const Variant& value);

    // Editing.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    enum class EditMode { None, Edit, AddNew };
    EditMode Mode() const { return mode_; }

    // Bookmarks: the row's identity, valid in clones of this recordset.
    using Bookmark = long long;
    Bookmark GetBookmark() const;
    void SetBookmark(Bookmark bm);
    Bookmark LastModified() const { return lastModified_; }

    // Searching in this recordset's own order.
    void FindFirst(const QString& criteria);
    // The same with the criteria as they are, not read from a text: their
    // values, whatever they hold, reach SQL only as bound parameters.
    void FindFirst(const std::vector<Criterion>& criteria);
    void FindNext(const QString& criteria);
    void FindLast(const QString& criteria);
    void FindPrevious(const QString& criteria);
    bool NoMatch() const { return noMatch_; }

    // Sort ("順 ASC", "No_ DESC, Case") and Filter take effect in the
    // recordset opened from this one.
    QString Sort;
    QString Filter;
    RecordsetPtr OpenRecordset();
    RecordsetPtr Clone();
    // Reads the table again (a requery): new rows of other connections appear.
    void Requery();

    // Internal.
    void DatabaseClosing();

private:
    friend class Database;
    Recordset(Database* db, const QString& table, const QString& where,
              const std::vector<Variant>& whereParams, const QString& orderBy);
    struct Keyset;
    void Load();
    // The current row's values, from the rows read in bulk.
    const std::vector<Variant>& CurrentRow() const;
    bool RowsAreCurrent() const;
    void ReadRowsInBulk() const;
    void ReadRow(int pos) const;
    std::vector<Variant> ReadValues(sqlite3_stmt* st, int firstColumn) const;
    // After a write through this keyset: the rows read stay current except
    // the one at `pos` (-1: none), which is read again when needed.
    void WroteRow(bool rowsWereCurrent, int pos);
    void RequireCurrent() const;
    void RequireOpen() const;
    bool Find(const QString& criteria, int start, int step);
    bool Find(const std::vector<Criterion>& criteria, int start, int step);
    long long RowIdAt(int pos) const;
    // The first row not deleted from `start` on in steps of `step`, or -1.
    int LiveFrom(int start, int step) const;
    void StandOn(int pos);
    bool IsDeletedAt(int pos) const;

    Database* db_ = nullptr;
    QString table_;         // stored spelling
    QString where_;         // SQL with ? parameters, may be empty
    std::vector<Variant> whereParams_;
    QString orderBy_;       // SQL, may be empty
    std::vector<FieldDef> fields_;
    std::shared_ptr<Keyset> keyset_;
    mutable std::shared_ptr<const std::vector<Variant>> current_;   // the row stood on, as read
    int pos_ = -1;          // -1 BOF, keyset size EOF
    bool bof_ = true, eof_ = true;
    EditMode mode_ = EditMode::None;
    std::vector<Variant> buffer_;
    std::vector<bool> dirty_;
    long long editRowId_ = 0;
    long long lastModified_ = 0;
    bool noMatch_ = true;
};

// Quotes an identifier for SQL ("name" with inner quotes doubled).
QString QuoteIdent(const QString& name);

}  // namespace dao
