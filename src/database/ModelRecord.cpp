/*
 * Computes a SHA-256 digest of the model input tables and keeps it in a one-field record table of
 * the working database. TableDigest reads a table's fields and rows, encodes them as bytes, sorts
 * the row encodings when the rows count as a set, and hashes them. ModelDigest gathers those
 * per-table digests and hashes them, in the order of schema::InputTableNames, behind kDigestMark.
 * DigestOfModel and ResultsFitTheModel read inside a ReadTransaction so the tables and the record
 * come from one view. Read failures (rt::Error) become none or false.
 */
#include "database/ModelRecord.h"

#include "database/Schema.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

namespace modelrecord {

namespace {

const QString kDigestField = QStringLiteral("Digest");

// The digest's own mark: a record made by another way of digesting never
// equals one of this way.
const QByteArray kDigestMark = QByteArrayLiteral("ZELKOVA model digest 1");

// Eight bytes, least significant first, whatever the host's byte order: 0x0102 gives 02 01 00 00
// 00 00 00 00.
void AppendNumber(QByteArray& out, quint64 n)
{
    for (int i = 0; i < 8; ++i) out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
}

void AppendText(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The length goes before the bytes, so "ab" then "c" encodes differently from "a" then "bc".
    AppendNumber(out, static_cast<quint64>(bytes.size()));
    out.append(bytes);
}

// One value as the database layer reads it: its kind and its exact value.
void AppendValue(QByteArray& out, const rt::Variant& v)
{
    using Kind = rt::Variant::Kind;
    // The kind byte comes first, so an Integer 5 and a Long 5 differ even though both take eight
    // bytes after it.
    out.append(static_cast<char>(v.kind()));
    switch (v.kind()) {
    case Kind::Null:
        break;
    case Kind::Boolean:
        out.append(v.toBool() ? '\1' : '\0');
        break;
    case Kind::Integer:
    case Kind::Long:
        // Widening through qint64 sign-extends, so -1 becomes eight FF bytes.
        AppendNumber(out, static_cast<quint64>(static_cast<qint64>(v.toLong())));
        break;
    case Kind::Single:
    case Kind::Double: {
        // A Single is widened to double, so it differs from an equal Double only in the kind byte;
        // memcpy keeps the exact bits, so 0.0 and -0.0 differ.
        const double d = v.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        AppendNumber(out, bits);
        break;
    }
    case Kind::Text:
        AppendText(out, v.toStringOrEmpty());
        break;
    }
}

// True when the field `index` holds a whole number in every row, each used
// once: the rows' order by it is their content's.
bool NumbersUsedOnce(const std::vector<std::vector<rt::Variant>>& rows, int index)
{
    QSet<qint32> seen;
    for (const auto& row : rows) {
        const rt::Variant& v = row[static_cast<size_t>(index)];
        // A Long, a Null or text fails here; a table with no rows passes.
        if (v.kind() != rt::Variant::Kind::Integer) return false;
        const qint32 n = v.toLong();
        if (seen.contains(n)) return false;
        seen.insert(n);
    }
    return true;
}

int FieldNamed(const std::vector<dao::FieldDef>& fields, const QString& name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// The digest of one table: its name, its fields with their types, and its
// rows, as a set or in stored order (see the header).
QByteArray TableDigest(dao::Database& db, const QString& table)
{
    const dao::RecordsetPtr rs = db.OpenRecordset(table);
    std::vector<dao::FieldDef> fields;
    for (int i = 0; i < rs->FieldCount(); ++i) fields.push_back({rs->FieldName(i), rs->FieldTypeAt(i)});
    std::vector<std::vector<rt::Variant>> rows;
    // MoveFirst is called only when there is a row to move to.
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->EOF_()) {
            std::vector<rt::Variant> row;
            row.reserve(fields.size());
            for (int i = 0; i < static_cast<int>(fields.size()); ++i) row.push_back(rs->Field(i));
            rows.push_back(std::move(row));
            rs->MoveNext();
        }
    }
    rs->Close();

    const int number = FieldNamed(fields, QStringLiteral("No_"));
    const int place = FieldNamed(fields, QStringLiteral("順"));
    // Example: No_ holding 1, 2, 3 and no 順 field gives a set; No_ holding 1, 1 gives stored
    // order; a table with neither field gives stored order.
    const bool asSet = (number >= 0 || place >= 0) && (number < 0 || NumbersUsedOnce(rows, number)) &&
                       (place < 0 || NumbersUsedOnce(rows, place));

    QByteArray head;
    AppendText(head, table);
    AppendNumber(head, fields.size());
    for (const dao::FieldDef& f : fields) {
        AppendText(head, f.name);
        head.append(static_cast<char>(f.type));
    }
    // This byte keeps the set digest and the ordered digest of the same rows apart.
    head.append(asSet ? 'S' : 'O');
    AppendNumber(head, rows.size());

    std::vector<QByteArray> encoded;
    encoded.reserve(rows.size());
    for (const auto& row : rows) {
        QByteArray e;
        for (const rt::Variant& v : row) AppendValue(e, v);
        encoded.push_back(std::move(e));
    }
    // Byte-wise sorting of the row encodings makes the digest independent of stored order.
    if (asSet) std::sort(encoded.begin(), encoded.end());

    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(head);
    for (const QByteArray& e : encoded) {
        // Each row's length goes in ahead of it, since the row encodings would otherwise run
        // together.
        QByteArray length;
        AppendNumber(length, static_cast<quint64>(e.size()));
        hash.addData(length);
        hash.addData(e);
    }
    return hash.result();
}

// The record table as this program makes it: exactly its one field.
bool IsOurRecordTable(dao::Database& db)
{
    if (!db.TableExists(RecordTable().name)) return false;
    const std::vector<dao::FieldDef> fields = db.Fields(RecordTable().name);
    // Unlike FieldNamed, the name is compared case-sensitively here.
    return fields.size() == 1 && fields[0].name == kDigestField && fields[0].type == dao::FieldType::Text;
}

// The digest of every model table, read inside the caller's transaction.
std::optional<QString> DigestOfTables(dao::Database& db)
{
    ModelDigest digest;
    for (const QString& table : schema::InputTableNames()) digest.Add(db, table);
    return digest.Value();
}

}  // namespace

const dao::TableDef& RecordTable()
{
    static const dao::TableDef table{QStringLiteral("Analyze計算モデル"), {{kDigestField, dao::FieldType::Text}}};
    return table;
}

void ModelDigest::Add(dao::Database& db, const QString& table)
{
    // A later Add of the same table replaces its earlier digest.
    tables_[table] = TableDigest(db, table);
}

std::optional<QString> ModelDigest::Value() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kDigestMark);
    for (const QString& table : schema::InputTableNames()) {
        const auto it = tables_.find(table);
        // The value stays none until every input table has been added; tables outside the list are
        // ignored.
        if (it == tables_.end()) return std::nullopt;
        hash.addData(it->second);
    }
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QString> DigestOfModel(dao::Database& db)
{
    try {
        // The transaction spans every table read; any rt::Error gives none.
        const dao::ReadTransaction reading(db);
        return DigestOfTables(db);
    } catch (const rt::Error&) {
        return std::nullopt;
    }
}

void StoreRecord(dao::Database& db, const std::optional<QString>& digest)
{
    const QString& table = RecordTable().name;
    // A foreign table of the name is dropped and made anew; ClearTable then removes any old row,
    // so a none digest leaves the table empty.
    if (!IsOurRecordTable(db)) {
        if (db.TableExists(table)) db.Execute(QStringLiteral("DROP TABLE ") + dao::QuoteIdent(db.ResolveTable(table)));
        db.CreateTable(RecordTable());
    }
    db.ClearTable(table);
    if (digest) db.AppendRows(table, {kDigestField}, {{rt::Variant::Text(*digest)}});
}

std::optional<QString> StoredRecord(dao::Database& db)
{
    try {
        if (!IsOurRecordTable(db)) return std::nullopt;
        const dao::RecordsetPtr rs = db.OpenRecordset(RecordTable().name);
        std::optional<QString> record;
        // No row or several rows give no record, and so does empty or non-text content.
        if (rs->RecordCount() == 1) {
            rs->MoveFirst();
            const rt::Variant v = rs->Field(0);
            if (v.kind() == rt::Variant::Kind::Text && !v.toStringOrEmpty().isEmpty()) record = v.toStringOrEmpty();
        }
        rs->Close();
        return record;
    } catch (const rt::Error&) {
        return std::nullopt;
    }
}

bool ResultsFitTheModel()
{
    try {
        const dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
        bool fits = false;
        {
            // The record and the model from one view of the file.
            const dao::ReadTransaction reading(*db);
            const std::optional<QString> record = StoredRecord(*db);
            // A record that is none gives false even when the digest is none too.
            fits = record && record == DigestOfTables(*db);
        }
        db->Close();
        return fits;
    } catch (const rt::Error&) {
        return false;
    }
}

// The flag is checked first, so a stale flag skips opening the file.
bool ResultsAreCurrent() { return resultsflag::Current() && ResultsFitTheModel(); }

}  // namespace modelrecord
