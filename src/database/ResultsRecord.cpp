#include "database/ResultsRecord.h"

#include "database/Schema.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace resultsrecord {

namespace {

const QString kModelField = QStringLiteral("ModelDigest");
const QString kResultsField = QStringLiteral("ResultsDigest");

// Each half's own mark: a record made by another way of digesting never
// equals one of this way, nor a model digest a results digest. The model's
// mark changes too where the analysis computes a model's results otherwise,
// so that results of the earlier way show no more: from 4 on, a floor load
// is its pressure on the strip it is given, where it put its pressure on the
// member per metre before; from 5 on, a member load that does not lie on its
// member stops the analysis, where it was computed as though the member went
// on before.
const QByteArray kModelMark = QByteArrayLiteral("ZELKOVA model digest 5");
const QByteArray kResultsMark = QByteArrayLiteral("ZELKOVA results digest 2");

constexpr QCryptographicHash::Algorithm kHash = QCryptographicHash::Blake2b_256;

// Bytes in the order they are put, each number little-endian in as many
// bytes as it is given.
//
// A value is its kind, then its contents, so that it ends where its kind
// says and a row's values run together. The kind is the storage class,
// except that a real that a single precision number holds exactly (as the
// result tables store them) takes four bytes where another takes eight: the
// digest reads fewer bytes, and a value still has one encoding only.
class Encoding {
public:
    void Mark(char c) { bytes_.push_back(c); }
    void Number(quint64 n, int count)
    {
        char out[8];
        for (int i = 0; i < count; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        bytes_.append(out, static_cast<size_t>(count));
    }
    void Text(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        Number(static_cast<quint64>(utf8.size()), 8);
        bytes_.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    }
    void Value(const dao::StoredValue& v)
    {
        using Class = dao::StoredValue::Class;
        switch (v.storageClass) {
        case Class::Null:
            Mark('N');
            break;
        case Class::Integer:
            Mark('I');
            Number(static_cast<quint64>(v.integer), 8);
            break;
        case Class::Real: {
            const auto single = static_cast<float>(v.real);
            if (SameBits(static_cast<double>(single), v.real)) {
                quint32 bits = 0;
                std::memcpy(&bits, &single, sizeof bits);
                Mark('F');
                Number(bits, 4);
            } else {
                quint64 bits = 0;
                std::memcpy(&bits, &v.real, sizeof bits);
                Mark('R');
                Number(bits, 8);
            }
            break;
        }
        case Class::Text:
        case Class::Blob:
            Mark(v.storageClass == Class::Text ? 'T' : 'B');
            Number(static_cast<quint32>(v.size), 4);
            bytes_.append(v.bytes, static_cast<size_t>(v.size));
            break;
        }
    }
    size_t Size() const { return bytes_.size(); }
    QByteArrayView View(size_t start, size_t length) const
    {
        return QByteArrayView(bytes_.data() + start, static_cast<qsizetype>(length));
    }
    QByteArrayView View() const { return View(0, bytes_.size()); }

private:
    static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    std::string bytes_;
};

// Whether the whole numbers of one column (none: no column watched) are each
// used once; false from the first value that is another kind or a number
// used before.
class NumbersUsedOnce {
public:
    void Watch(int column) { column_ = column; }
    bool Watching() const { return column_ >= 0; }
    void See(const std::vector<dao::StoredValue>& row)
    {
        if (column_ < 0 || !once_) return;
        const dao::StoredValue& v = row[static_cast<size_t>(column_)];
        once_ = v.storageClass == dao::StoredValue::Class::Integer && seen_.insert(v.integer).second;
    }
    bool Holds() const { return once_; }

private:
    int column_ = -1;
    bool once_ = true;
    std::unordered_set<qint64> seen_;
};

// The model tables whose stored order counts whatever their numbers and
// places: the analysis adds the loads of the placements in the order they
// are stored, and numbers added in another order may sum to another value.
bool ReadInStoredOrder(const QString& table) { return table == QStringLiteral("荷重配置"); }

int ColumnNamed(const std::vector<dao::StoredColumn>& columns, const QString& name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// The digest of one table: its name, its columns with their declared types,
// and its rows, as a set or in stored order (see the header).
QByteArray TableDigest(dao::Database& db, const QString& table)
{
    Encoding head, rows;
    head.Text(table);
    std::vector<std::pair<size_t, size_t>> slices;   // each row's start and length in `rows`
    NumbersUsedOnce numbers, places;
    db.ReadStoredRows(
        table,
        [&](const std::vector<dao::StoredColumn>& columns) {
            head.Number(columns.size(), 8);
            for (const dao::StoredColumn& c : columns) {
                head.Text(c.name);
                head.Text(c.declaredType);
            }
            numbers.Watch(ColumnNamed(columns, QStringLiteral("No_")));
            places.Watch(ColumnNamed(columns, QStringLiteral("順")));
        },
        [&](const std::vector<dao::StoredValue>& values) {
            const size_t start = rows.Size();
            for (const dao::StoredValue& v : values) rows.Value(v);
            slices.emplace_back(start, rows.Size() - start);
            numbers.See(values);
            places.See(values);
        });
    const bool asSet = !ReadInStoredOrder(table) && (numbers.Watching() || places.Watching()) && numbers.Holds()
                       && places.Holds();
    head.Mark(asSet ? 'S' : 'O');
    head.Number(slices.size(), 8);

    QCryptographicHash hash(kHash);
    hash.addData(head.View());
    if (asSet) {
        std::sort(slices.begin(), slices.end(), [&rows](const auto& a, const auto& b) {
            return rows.View(a.first, a.second) < rows.View(b.first, b.second);
        });
        for (const auto& [start, length] : slices) hash.addData(rows.View(start, length));
    } else {
        hash.addData(rows.View());
    }
    return hash.result();
}

// The digest of the tables `names`, under `mark`; none while one is missing.
std::optional<QString> DigestOfTables(const QByteArray& mark, const QStringList& names,
                                      const std::map<QString, QByteArray>& tables)
{
    QCryptographicHash hash(kHash);
    hash.addData(mark);
    for (const QString& table : names) {
        const auto it = tables.find(table);
        if (it == tables.end()) return std::nullopt;
        hash.addData(it->second);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The digest of the tables `names` as `db` holds them, under `mark`; none
// when a table cannot be read, named in `unreadable` where it is given.
std::optional<QString> DigestAsHeld(dao::Database& db, const QByteArray& mark, const QStringList& names,
                                    QString* unreadable = nullptr)
{
    std::map<QString, QByteArray> tables;
    for (const QString& table : names) {
        try {
            tables[table] = TableDigest(db, table);
        } catch (const rt::Error&) {
            if (unreadable) *unreadable = table;
            return std::nullopt;
        }
    }
    return DigestOfTables(mark, names, tables);
}

}  // namespace

const dao::TableDef& RecordTable()
{
    static const dao::TableDef table{QStringLiteral("Analyze計算モデル"),
                                     {{kModelField, dao::FieldType::Text}, {kResultsField, dao::FieldType::Text}}};
    return table;
}

void ModelDigest::Add(dao::Database& db, const QString& table)
{
    tables_[table] = TableDigest(db, table);
}

std::optional<QString> ModelDigest::Value() const
{
    return DigestOfTables(kModelMark, schema::InputTableNames(), tables_);
}

std::optional<QString> DigestOfModel(dao::Database& db)
{
    return DigestAsHeld(db, kModelMark, schema::InputTableNames());
}

std::optional<QString> DigestOfResults(dao::Database& db)
{
    return DigestAsHeld(db, kResultsMark, schema::ResultTableNames());
}

ModelCheck ModelStillAsRead(dao::Database& db, const std::optional<QString>& model)
{
    if (!model) return ModelCheck::NoModelDigest;
    return DigestOfModel(db) == model ? ModelCheck::AsRead : ModelCheck::ModelChanged;
}

WriteOutcome WriteRecord(dao::Database& db, const QString& model)
{
    using Kind = WriteOutcome::Kind;
    const QString& table = RecordTable().name;
    // A table remade in another shape, a view or an index of the name: the
    // program's own table takes its place.
    db.DropAnythingNamed(table);
    db.CreateTable(RecordTable());
    QString unreadable;
    const std::optional<QString> results = DigestAsHeld(db, kResultsMark, schema::ResultTableNames(), &unreadable);
    if (!results) return {Kind::ResultTableUnreadable, unreadable};
    db.AppendRows(table, {kModelField, kResultsField}, {{rt::Variant::Text(model), rt::Variant::Text(*results)}});
    if (ReadRecord(db) != Record{model, *results}) return {Kind::RecordUnreadable};
    return {Kind::Written};
}

std::optional<Record> ReadRecord(dao::Database& db)
{
    try {
        bool ours = false;
        int rows = 0;
        Record record;
        db.ReadStoredRows(
            RecordTable().name,
            [&](const std::vector<dao::StoredColumn>& columns) {
                const std::vector<dao::FieldDef>& fields = RecordTable().fields;
                ours = columns.size() == fields.size();
                for (size_t i = 0; ours && i < fields.size(); ++i)
                    ours = columns[i].name == fields[i].name && columns[i].declaredType == dao::SqlTypeName(fields[i].type);
            },
            [&](const std::vector<dao::StoredValue>& values) {
                if (!ours || ++rows > 1) return;
                auto text = [](const dao::StoredValue& v) {
                    return v.storageClass == dao::StoredValue::Class::Text ? QString::fromUtf8(v.bytes, v.size) : QString();
                };
                record = {text(values[0]), text(values[1])};
            });
        if (!ours || rows != 1 || record.model.isEmpty() || record.results.isEmpty()) return std::nullopt;
        return record;
    } catch (const rt::Error&) {
        return std::nullopt;
    }
}

bool ResultsMatchModel(dao::Database& db)
{
    const std::optional<Record> record = ReadRecord(db);
    // The model first: where it differs, the results need not be read.
    return record && record->model == DigestOfModel(db) && record->results == DigestOfResults(db);
}

bool ResultsAreCurrentIn(dao::Database& db) { return resultsflag::Current() && ResultsMatchModel(db); }

bool ResultsAreCurrent()
{
    try {
        const dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
        bool current = false;
        {
            // The record, the model and the results from one view of the file.
            const dao::ReadTransaction reading(*db);
            current = ResultsAreCurrentIn(*db);
        }
        db->Close();
        return current;
    } catch (const rt::Error& e) {
        if (e.number() == rt::ErrDatabaseInUse || e.number() == rt::ErrDatabaseReadOnly) throw;
        return false;
    }
}

}  // namespace resultsrecord
