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
// equals one of this way, nor a model digest a results digest.
const QByteArray kModelMark = QByteArrayLiteral("ZELKOVA model digest 2");
const QByteArray kResultsMark = QByteArrayLiteral("ZELKOVA results digest 2");

constexpr QCryptographicHash::Algorithm kHash = QCryptographicHash::Blake2b_256;

void AppendNumber(QByteArray& out, quint64 n)
{
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    out.append(bytes, 8);
}

void AppendText(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    AppendNumber(out, static_cast<quint64>(bytes.size()));
    out.append(bytes);
}

// The rows of a table as one run of bytes: each value its kind, then its
// contents, so that it ends where its kind says and a row's values run
// together. The kind is the storage class, except that a real that a single
// precision number holds exactly (as the result tables store them) takes
// four bytes where another takes eight: the digest reads fewer bytes, and a
// value still has one encoding only.
class RowBytes {
public:
    void Append(const dao::StoredValue& v)
    {
        using Class = dao::StoredValue::Class;
        switch (v.storageClass) {
        case Class::Null:
            bytes_.push_back('N');
            break;
        case Class::Integer:
            bytes_.push_back('I');
            Put(static_cast<quint64>(v.integer), 8);
            break;
        case Class::Real: {
            const auto single = static_cast<float>(v.real);
            if (SameBits(static_cast<double>(single), v.real)) {
                quint32 bits = 0;
                std::memcpy(&bits, &single, sizeof bits);
                bytes_.push_back('F');
                Put(bits, 4);
            } else {
                quint64 bits = 0;
                std::memcpy(&bits, &v.real, sizeof bits);
                bytes_.push_back('R');
                Put(bits, 8);
            }
            break;
        }
        case Class::Text:
        case Class::Blob:
            bytes_.push_back(v.storageClass == Class::Text ? 'T' : 'B');
            Put(static_cast<quint32>(v.size), 4);
            bytes_.append(v.bytes, static_cast<size_t>(v.size));
            break;
        }
    }
    size_t Size() const { return bytes_.size(); }
    const char* Data() const { return bytes_.data(); }

private:
    static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    void Put(quint64 n, int count)
    {
        char out[8];
        for (int i = 0; i < count; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        bytes_.append(out, static_cast<size_t>(count));
    }
    std::string bytes_;
};

int ColumnNamed(const std::vector<dao::StoredColumn>& columns, const QString& name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// The whole numbers of one column, each used once; false from the first value
// that is another kind or a number used before.
class NumbersUsedOnce {
public:
    explicit NumbersUsedOnce(int column) : column_(column) {}
    void See(const std::vector<dao::StoredValue>& row)
    {
        if (column_ < 0 || !once_) return;
        const dao::StoredValue& v = row[static_cast<size_t>(column_)];
        once_ = v.storageClass == dao::StoredValue::Class::Integer && seen_.insert(v.integer).second;
    }
    bool Holds() const { return once_; }

private:
    int column_;
    bool once_ = true;
    std::unordered_set<qint64> seen_;
};

// The digest of one table: its name, its columns with their declared types,
// and its rows, as a set or in stored order (see the header).
QByteArray TableDigest(dao::Database& db, const QString& table)
{
    QByteArray head;
    AppendText(head, table);
    RowBytes rows;
    std::vector<std::pair<size_t, size_t>> slices;   // each row's start and length in `rows`
    int number = -1, place = -1;
    std::optional<NumbersUsedOnce> numbers, places;
    db.ReadStoredRows(
        table,
        [&](const std::vector<dao::StoredColumn>& columns) {
            AppendNumber(head, columns.size());
            for (const dao::StoredColumn& c : columns) {
                AppendText(head, c.name);
                AppendText(head, c.declaredType);
            }
            number = ColumnNamed(columns, QStringLiteral("No_"));
            place = ColumnNamed(columns, QStringLiteral("順"));
            numbers.emplace(number);
            places.emplace(place);
        },
        [&](const std::vector<dao::StoredValue>& values) {
            const size_t start = rows.Size();
            for (const dao::StoredValue& v : values) rows.Append(v);
            slices.emplace_back(start, rows.Size() - start);
            numbers->See(values);
            places->See(values);
        });
    const bool asSet = (number >= 0 || place >= 0) && numbers->Holds() && places->Holds();
    head.append(asSet ? 'S' : 'O');
    AppendNumber(head, slices.size());

    QCryptographicHash hash(kHash);
    hash.addData(head);
    const char* base = rows.Data();
    if (asSet) {
        std::sort(slices.begin(), slices.end(), [base](const auto& a, const auto& b) {
            const int c = std::memcmp(base + a.first, base + b.first, std::min(a.second, b.second));
            return c != 0 ? c < 0 : a.second < b.second;
        });
        for (const auto& [start, length] : slices) hash.addData(QByteArrayView(base + start, static_cast<qsizetype>(length)));
    } else {
        hash.addData(QByteArrayView(base, static_cast<qsizetype>(rows.Size())));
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

std::optional<QString> DigestAsHeld(dao::Database& db, const QByteArray& mark, const QStringList& names)
{
    try {
        std::map<QString, QByteArray> tables;
        for (const QString& table : names) tables[table] = TableDigest(db, table);
        return DigestOfTables(mark, names, tables);
    } catch (const rt::Error&) {
        return std::nullopt;
    }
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

bool WriteRecord(dao::Database& db, const std::optional<QString>& model)
{
    const QString& table = RecordTable().name;
    // A table remade in another shape, a view or an index of the name: the
    // program's own table takes its place.
    db.DropAnythingNamed(table);
    db.CreateTable(RecordTable());
    const std::optional<QString> results = DigestOfResults(db);
    if (!model || !results) return false;
    db.AppendRows(table, {kModelField, kResultsField}, {{rt::Variant::Text(*model), rt::Variant::Text(*results)}});
    return ReadRecord(db) == Record{*model, *results};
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
    } catch (const rt::Error&) {
        return false;
    }
}

}  // namespace resultsrecord
