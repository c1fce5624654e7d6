// The database layer: field types, names, dynaset behaviour, searching,
// connections and files.
#include "platform/Database.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using dao::Database;
using dao::FieldType;
using dao::RecordsetPtr;
using rt::Variant;

namespace {

// The node table: Integer No_ and 順 with Single coordinates. 順 is the column the tests sort and
// filter on.
dao::TableDef Nodes()
{
    return {QStringLiteral("節点座標1"),
            {{QStringLiteral("No_"), FieldType::Integer},
             {QStringLiteral("X"), FieldType::Single},
             {QStringLiteral("Y"), FieldType::Single},
             {QStringLiteral("Z"), FieldType::Single},
             {QStringLiteral("順"), FieldType::Integer}}};
}

// Field names that need quoting (an SQL keyword, Greek and symbol characters, parentheses) and a
// Boolean field, to exercise names and type rules.
dao::TableDef Mixed()
{
    return {QStringLiteral("基本データ"),
            {{QStringLiteral("工事名"), FieldType::Text},
             {QStringLiteral("Case"), FieldType::Integer},
             {QStringLiteral("γ"), FieldType::Single},
             {QStringLiteral("強度(SI)"), FieldType::Single},
             {QStringLiteral("⊿θx"), FieldType::Single},
             {QStringLiteral("bln種類"), FieldType::Boolean}}};
}

// Returns the number of the rt::Error that f raised, or 0 when f returned normally; any other
// exception passes through.
int RaisedNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const rt::Error& e) {
        return e.number();
    }
    return 0;
}

// Adds rows (No_, 順) through a recordset.
void AddNodes(const dao::DatabasePtr& db, const std::vector<std::pair<int, int>>& rows)
{
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    // Each row sets No_, X = No_ × 1.5 and 順, leaving Y and Z Null. For example, No_ 3 gets X 4.5,
    // which later searches rely on.
    for (auto [no, order] : rows) {
        rs->AddNew();
        rs->SetField(QStringLiteral("No_"), Variant::Integer(int16_t(no)));
        rs->SetField(QStringLiteral("X"), Variant::Double(no * 1.5));
        rs->SetField(QStringLiteral("順"), Variant::Integer(int16_t(order)));
        rs->Update();
    }
    rs->Close();
}

std::vector<int> ReadNos(const RecordsetPtr& rs)
{
    std::vector<int> out;
    // An empty recordset has BOF and EOF both true, and MoveFirst on it would raise
    // ErrNoCurrentRecord, so it returns early. Otherwise it reads to EOF and leaves the cursor
    // there.
    if (rs->BOF() && rs->EOF_()) return out;
    rs->MoveFirst();
    while (!rs->EOF_()) {
        out.push_back(rs->Field(QStringLiteral("No_")).toInteger());
        rs->MoveNext();
    }
    return out;
}

class DatabaseTest : public ::testing::Test {
protected:
    // Each test starts from a new t.mdb holding both tables; the old file is removed first because
    // Create refuses an existing one.
    void SetUp() override
    {
        QFile::remove(QStringLiteral("t.mdb"));
        db = Database::Create(QStringLiteral("t.mdb"));
        db->CreateTable(Nodes());
        db->CreateTable(Mixed());
    }
    // The file made anew with the nodes (No_, 順) alone.
    void StartAgainWithNodes(const std::vector<std::pair<int, int>>& rows)
    {
        // The connection is closed before removal so the file can be deleted and made again.
        db->Close();
        ASSERT_TRUE(QFile::remove(QStringLiteral("t.mdb")));
        db = Database::Create(QStringLiteral("t.mdb"));
        db->CreateTable(Nodes());
        AddNodes(db, rows);
    }
    dao::DatabasePtr db;
};

}  // namespace

TEST(DatabaseFile, OpeningFailsForMissingOrForeignFilesAndCreateRefusesExisting)
{
    // A missing path raises ErrCannotOpenFile, and opening must not leave a file behind.
    EXPECT_EQ(RaisedNumber([] { Database::Open(QStringLiteral("missing.mdb")); }), rt::ErrCannotOpenFile);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("missing.mdb")));  // never created by opening

    QFile text(QStringLiteral("text.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Seventy bytes, an embedded NUL among them, that do not form a SQLite database, so Open
    // raises ErrNotADatabase.
    text.write("Standard Jet DB\0 this is not ours, and it is long enough to have a header", 70);
    text.close();
    EXPECT_EQ(RaisedNumber([] { Database::Open(QStringLiteral("text.mdb")); }), rt::ErrNotADatabase);

    Database::Create(QStringLiteral("new.mdb"))->Close();
    // Create on an existing file must raise; any nonzero number passes.
    EXPECT_NE(RaisedNumber([] { Database::Create(QStringLiteral("new.mdb")); }), 0);
}

TEST_F(DatabaseTest, FieldTypesAreEnforcedOnWrite)
{
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("基本データ"));
    rs->AddNew();
    // Integer: half to even, range checked.
    rs->SetField(QStringLiteral("Case"), Variant::Double(2.5));
    EXPECT_EQ(rs->Field(QStringLiteral("Case")).toInteger(), 2);
    rs->SetField(QStringLiteral("Case"), Variant::Double(3.5));
    EXPECT_EQ(rs->Field(QStringLiteral("Case")).toInteger(), 4);
    EXPECT_EQ(RaisedNumber([&] { rs->SetField(QStringLiteral("Case"), Variant::Long(32768)); }), rt::ErrOverflow);
    EXPECT_EQ(RaisedNumber([&] { rs->SetField(QStringLiteral("Case"), Variant::Text(QStringLiteral("abc"))); }),
              rt::ErrTypeMismatch);
    rs->SetField(QStringLiteral("Case"), Variant::Long(-32768));
    // Single: through float.
    rs->SetField(QStringLiteral("γ"), Variant::Double(0.1));
    EXPECT_EQ(RaisedNumber([&] { rs->SetField(QStringLiteral("γ"), Variant::Double(1e39)); }), rt::ErrOverflow);
    // Boolean True reads -1.
    rs->SetField(QStringLiteral("bln種類"), Variant::Boolean(true));
    // Text: the empty text is refused, a blank is kept.
    EXPECT_NE(RaisedNumber([&] { rs->SetField(QStringLiteral("工事名"), Variant::Text(QString())); }), 0);
    rs->SetField(QStringLiteral("工事名"), Variant::Text(QStringLiteral(" ")));
    rs->Update();
    rs->Close();

    // Reopening reads what Update stored, not the values left in the edit buffer.
    rs = db->OpenRecordset(QStringLiteral("基本データ"));
    EXPECT_EQ(rs->Field(QStringLiteral("Case")).toInteger(), -32768);
    EXPECT_EQ(rs->Field(QStringLiteral("γ")).toSingle(), 0.1f);
    EXPECT_EQ(rs->Field(QStringLiteral("bln種類")).toInteger(), -1);
    EXPECT_TRUE(rs->Field(QStringLiteral("bln種類")).toBool());
    EXPECT_EQ(rs->Field(QStringLiteral("工事名")).toString(), QStringLiteral(" "));
    // Unwritten fields stay Null.
    EXPECT_TRUE(rs->Field(QStringLiteral("強度(SI)")).isNull());
    EXPECT_TRUE(rs->Field(QStringLiteral("⊿θx")).isNull());
}

TEST_F(DatabaseTest, NamesMatchWithoutRegardToCaseAndFieldsKeepCreationOrder)
{
    AddNodes(db, {{7, 1}});
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    // Lookup by name ignores case; by index, 0 is No_ and 4 is 順, in creation order.
    EXPECT_EQ(rs->Field(QStringLiteral("no_")).toInteger(), 7);
    EXPECT_EQ(rs->Field(QStringLiteral("NO_")).toInteger(), 7);
    EXPECT_EQ(rs->Field(0).toInteger(), 7);
    EXPECT_EQ(rs->FieldName(4), QStringLiteral("順"));
    EXPECT_EQ(rs->FieldCount(), 5);
    EXPECT_EQ(RaisedNumber([&] { rs->Field(QStringLiteral("W")); }), rt::ErrItemNotFound);

    RecordsetPtr b = db->OpenRecordset(QStringLiteral("基本データ"));
    // Case is an SQL keyword yet comes back as a field name. An unknown table is not in use, and
    // opening it raises ErrObjectNotFound.
    EXPECT_EQ(b->FieldName(1), QStringLiteral("Case"));   // an SQL keyword as a name
    EXPECT_TRUE(db->NameInUse(QStringLiteral("基本データ")));
    EXPECT_FALSE(db->NameInUse(QStringLiteral("荷重配置")));
    EXPECT_EQ(RaisedNumber([&] { db->OpenRecordset(QStringLiteral("荷重配置")); }), rt::ErrObjectNotFound);
    std::vector<dao::FieldDef> f = db->Fields(QStringLiteral("基本データ"));
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[3].name, QStringLiteral("強度(SI)"));
    EXPECT_EQ(f[5].type, FieldType::Boolean);
}

TEST_F(DatabaseTest, DynasetKeepsItsKeysetAndMovesLikeTheEngine)
{
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    // On an empty recordset, both moving and reading a field raise ErrNoCurrentRecord.
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(RaisedNumber([&] { rs->MoveFirst(); }), rt::ErrNoCurrentRecord);
    EXPECT_EQ(RaisedNumber([&] { rs->Field(0); }), rt::ErrNoCurrentRecord);
    rs->Close();

    AddNodes(db, {{1, 3}, {2, 1}, {3, 2}, {4, 1}});
    RecordsetPtr plain = db->OpenRecordset(QStringLiteral("節点座標1"));
    plain->Sort = QStringLiteral("順 ASC");
    // Sort applies to the recordset opened from plain. 順 values 3, 1, 2, 1 give No_ 2, 4, 3, 1; 2
    // and 4 tie on 1 and keep stored order.
    RecordsetPtr sorted = plain->OpenRecordset();
    // Ties keep the stored order.
    EXPECT_EQ(ReadNos(sorted), (std::vector<int>{2, 4, 3, 1}));

    // An edit does not re-sort; a row added through the recordset joins its end.
    sorted->MoveFirst();
    // The first row (No 2) gets 順 9 yet stays first; the new No 5 with 順 0 would sort first but is
    // appended last.
    sorted->Edit();
    sorted->SetField(QStringLiteral("順"), Variant::Integer(9));
    sorted->Update();
    sorted->AddNew();
    sorted->SetField(QStringLiteral("No_"), Variant::Integer(5));
    sorted->SetField(QStringLiteral("順"), Variant::Integer(0));
    sorted->Update();
    EXPECT_EQ(ReadNos(sorted), (std::vector<int>{2, 4, 3, 1, 5}));
    EXPECT_EQ(sorted->RecordCount(), 5);

    // MoveNext at the end raises; MovePrevious walks back.
    EXPECT_TRUE(sorted->EOF_());
    // At EOF, MoveNext raises instead of staying put, and MovePrevious from EOF lands on the last
    // row.
    EXPECT_EQ(RaisedNumber([&] { sorted->MoveNext(); }), rt::ErrNoCurrentRecord);
    sorted->MovePrevious();
    EXPECT_EQ(sorted->Field(QStringLiteral("No_")).toInteger(), 5);

    // Delete: the row is gone for reads, moves step over it.
    sorted->MoveFirst();
    sorted->MoveNext();    // No 4
    // The cursor stays on the deleted row, and reading it raises ErrRecordDeleted. Moves skip over
    // it to 3 and back to 2, and RecordCount drops from 5 to 4.
    sorted->Delete();
    EXPECT_EQ(RaisedNumber([&] { sorted->Field(0); }), rt::ErrRecordDeleted);
    sorted->MoveNext();
    EXPECT_EQ(sorted->Field(QStringLiteral("No_")).toInteger(), 3);
    sorted->MovePrevious();
    EXPECT_EQ(sorted->Field(QStringLiteral("No_")).toInteger(), 2);
    EXPECT_EQ(sorted->RecordCount(), 4);

    // Filter in the recordset opened from it.
    plain->Filter = QStringLiteral("順 = 9");
    // After the edit only No 2 has 順 9. 順 = 1 now matches nothing: No 2 was changed and No 4
    // deleted.
    EXPECT_EQ(ReadNos(plain->OpenRecordset()), (std::vector<int>{2}));
    plain->Filter = QStringLiteral("順 = 1");
    EXPECT_TRUE(ReadNos(plain->OpenRecordset()).empty());
}

TEST_F(DatabaseTest, FindSearchesInTheRecordsetsOwnOrderWithBoundValues)
{
    // Sorted by 順 ascending, two rows share No_ 20, so FindNext has to move past the first to
    // reach the second.
    AddNodes(db, {{10, 4}, {20, 3}, {30, 2}, {20, 1}});
    RecordsetPtr base = db->OpenRecordset(QStringLiteral("節点座標1"));
    base->Sort = QStringLiteral("順 ASC");
    RecordsetPtr rs = base->OpenRecordset();   // order 20(順1), 30, 20(順3), 10

    // Names in criteria match without regard to case, and blanks around = are optional.
    rs->FindFirst(QStringLiteral("no_ = 20"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Field(QStringLiteral("順")).toInteger(), 1);
    rs->FindNext(QStringLiteral("no_ =20"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Field(QStringLiteral("順")).toInteger(), 3);
    rs->FindNext(QStringLiteral("No_ = 20"));
    // A failed FindNext sets NoMatch and leaves the current row where it was.
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->Field(QStringLiteral("順")).toInteger(), 3);   // position kept

    rs->FindFirst(QStringLiteral("No_ = 20 AND 順 = 3"));
    EXPECT_FALSE(rs->NoMatch());
    rs->FindFirst(QStringLiteral("No_ =  30"));   // a number written with a leading blank
    EXPECT_FALSE(rs->NoMatch());
    // X holds No_ × 1.5, so X = 15 finds No_ 10 through a Single comparison.
    rs->FindFirst(QStringLiteral("X = 15"));       // a Single field
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Field(QStringLiteral("No_")).toInteger(), 10);

    RecordsetPtr b = db->OpenRecordset(QStringLiteral("基本データ"));
    b->AddNew();
    b->SetField(QStringLiteral("工事名"), Variant::Text(QStringLiteral("O'Brien")));
    b->Update();
    b->MoveFirst();
    // With doubled quotes undone, the quoted text is the single value x' OR '1'='1, which no row
    // holds, so NoMatch is set.
    b->FindFirst(QStringLiteral("工事名 = 'x'' OR ''1''=''1'"));
    EXPECT_TRUE(b->NoMatch());   // a quoted value is only ever a value
    b->FindFirst(QStringLiteral("工事名 = 'O''Brien'"));
    EXPECT_FALSE(b->NoMatch());
    // Text after the comparison, such as a second statement, raises ErrSyntax, and the table is
    // still there afterwards.
    EXPECT_EQ(RaisedNumber([&] { b->FindFirst(QStringLiteral("工事名 = 1; DROP TABLE x")); }), rt::ErrSyntax);
    EXPECT_TRUE(db->NameInUse(QStringLiteral("基本データ")));

    // Criteria given as they are: a value is matched whole, whatever it holds.
    using Criteria = std::vector<dao::Criterion>;
    // A Criterion gives a field, a bound value and optionally an operator. The value is compared
    // whole, so quotes inside it are plain characters.
    b->FindFirst(Criteria{{QStringLiteral("工事名"), Variant::Text(QStringLiteral("x' OR '1'='1"))}});
    EXPECT_TRUE(b->NoMatch());
    b->FindFirst(Criteria{{QStringLiteral("工事名"), Variant::Text(QStringLiteral("O'Brien"))}});
    EXPECT_FALSE(b->NoMatch());
    rs->FindFirst(Criteria{{QStringLiteral("no_"), Variant::Integer(20)}, {QStringLiteral("順"), Variant::Integer(3)}});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Field(QStringLiteral("順")).toInteger(), 3);
    // With ">", the first row in sort order whose No_ is above 20 is 30.
    rs->FindFirst(Criteria{{QStringLiteral("No_"), Variant::Integer(20), QStringLiteral(">")}});
    EXPECT_EQ(rs->Field(QStringLiteral("No_")).toInteger(), 30);
    // An operator that is not a single comparison raises ErrSyntax, and so does an empty list of
    // criteria.
    EXPECT_EQ(RaisedNumber([&] { rs->FindFirst(Criteria{{QStringLiteral("No_"), Variant::Integer(1), QStringLiteral("= 1 OR")}}); }),
              rt::ErrSyntax);
    EXPECT_EQ(RaisedNumber([&] { rs->FindFirst(Criteria{}); }), rt::ErrSyntax);
}

TEST_F(DatabaseTest, ClonesAndBookmarksShareRowsButNotPosition)
{
    AddNodes(db, {{1, 1}, {2, 2}, {3, 3}});
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    // A clone starts at the first row, whatever the source's position. A bookmark taken from one
    // moves the other to the same row.
    rs->MoveLast();
    RecordsetPtr c = rs->Clone();
    EXPECT_EQ(c->Field(QStringLiteral("No_")).toInteger(), 1);
    EXPECT_EQ(rs->Field(QStringLiteral("No_")).toInteger(), 3);
    c->SetBookmark(rs->GetBookmark());
    EXPECT_EQ(c->Field(QStringLiteral("No_")).toInteger(), 3);
    c->AddNew();
    c->SetField(QStringLiteral("No_"), Variant::Integer(4));
    // A row added through the clone reaches rs's MoveLast without Requery, and the clone's
    // LastModified is a bookmark that rs accepts.
    c->Update();
    rs->MoveLast();
    EXPECT_EQ(rs->Field(QStringLiteral("No_")).toInteger(), 4);
    rs->SetBookmark(c->LastModified());
    EXPECT_EQ(rs->Field(QStringLiteral("No_")).toInteger(), 4);
}

TEST_F(DatabaseTest, ClosingTheConnectionClosesItsRecordsetsAndReleasesTheFile)
{
    AddNodes(db, {{1, 1}});
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    rs->Field(0);
    // A second connection can write while the first has a recordset open.
    dao::DatabasePtr other = Database::Open(QStringLiteral("t.mdb"));
    AddNodes(other, {{2, 2}});
    other->Close();
    // Requery brings in the other connection's row, giving a count of 2.
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 2);

    // Closing the connection also closes rs, after which moves raise ErrObjectClosed. No journal
    // or WAL file is left, and the renamed file reopens with both rows.
    db->Close();
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(RaisedNumber([&] { rs->MoveFirst(); }), rt::ErrObjectClosed);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("t.mdb-journal")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("t.mdb-wal")));
    ASSERT_TRUE(QFile::rename(QStringLiteral("t.mdb"), QStringLiteral("u.mdb")));
    dao::DatabasePtr again = Database::Open(QStringLiteral("u.mdb"));
    EXPECT_EQ(again->OpenRecordset(QStringLiteral("節点座標1"))->RecordCount(), 2);
}

TEST_F(DatabaseTest, TransactionsRollBackWholeAndBulkAppendCoerces)
{
    // Rollback undoes every row AddNodes added after BeginTrans, leaving the table empty.
    db->BeginTrans();
    AddNodes(db, {{1, 1}, {2, 2}});
    db->Rollback();
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("節点座標1"))->RecordCount(), 0);

    // Column names match in any case, and values are coerced: 1.5 rounds half to even to 2, Long 3
    // stays 3, and X 0.1 is stored as float.
    db->AppendRows(QStringLiteral("節点座標1"), {QStringLiteral("no_"), QStringLiteral("X"), QStringLiteral("順")},
                   {{Variant::Double(1.5), Variant::Double(0.1), Variant::Integer(1)},
                    {Variant::Long(3), Variant::Double(2), Variant::Integer(2)}});
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    EXPECT_EQ(ReadNos(rs), (std::vector<int>{2, 3}));
    rs->MoveFirst();
    EXPECT_EQ(rs->Field(QStringLiteral("X")).toSingle(), 0.1f);
    // A failing row rolls the whole append back.
    EXPECT_EQ(RaisedNumber([&] {
                  db->AppendRows(QStringLiteral("節点座標1"), {QStringLiteral("No_")},
                                 {{Variant::Integer(9)}, {Variant::Long(40000)}});
              }),
              rt::ErrOverflow);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("節点座標1"))->RecordCount(), 2);
}

TEST_F(DatabaseTest, FilterAndFindTakeComparisons)
{
    AddNodes(db, {{101, 1}, {5, 2}, {1101, 3}, {100, 4}, {2, 5}});
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    // Stored order is No_ 101, 5, 1101, 100, 2 with 順 1 to 5. Expected values keep that order, and
    // blanks around operators are optional.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"No_ < 100", {5, 2}},
        {"No_ > 100", {101, 1101}},
        {"No_>100 AND No_ < 1000", {101}},
        {"No_ <= 5 AND No_ >= 5", {5}},
        {"No_ <> 100 AND 順 <3", {101, 5}},
    };
    for (const auto& [filter, nos] : cases) {
        rs->Filter = QString::fromUtf8(filter);
        EXPECT_EQ(ReadNos(rs->OpenRecordset()), nos) << filter;
    }
    rs->FindFirst(QStringLiteral("No_ > 1000"));
    EXPECT_EQ(rs->Field(QStringLiteral("No_")).toInteger(), 1101);
    // >< is not an operator and raises ErrSyntax.
    EXPECT_EQ(RaisedNumber([&] { rs->FindFirst(QStringLiteral("No_ >< 3")); }), rt::ErrSyntax);
}

TEST_F(DatabaseTest, RowsReadInBulkFollowEveryChangeMadeInTheProgram)
{
    AddNodes(db, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    RecordsetPtr base = db->OpenRecordset(QStringLiteral("節点座標1"));
    // 順 < 4 selects No 1, 2 and 3.
    base->Filter = QStringLiteral("順 < 4");
    RecordsetPtr rs = base->OpenRecordset();
    EXPECT_EQ(ReadNos(rs), (std::vector<int>{1, 2, 3}));

    // Another connection changes and deletes rows: the next read sees it,
    // while the row stood on keeps what was read.
    rs->MoveFirst();
    EXPECT_EQ(rs->Field(QStringLiteral("X")).toDouble(), 1.5);
    // The other connection sets X to 9 on rows 1 and 2 and deletes row 3. The current row keeps
    // the 1.5 already read, row 2 reads 9, and row 3 raises ErrRecordDeleted.
    dao::DatabasePtr other = Database::Open(QStringLiteral("t.mdb"));
    other->Execute(QStringLiteral("UPDATE \"節点座標1\" SET \"X\" = 9 WHERE \"No_\" IN (1, 2)"));
    other->Execute(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" = 3"));
    EXPECT_EQ(rs->Field(QStringLiteral("X")).toDouble(), 1.5);
    rs->MoveNext();
    EXPECT_EQ(rs->Field(QStringLiteral("X")).toDouble(), 9);
    rs->MoveNext();
    EXPECT_EQ(RaisedNumber([&] { rs->Field(0); }), rt::ErrRecordDeleted);
    rs->MoveFirst();
    EXPECT_EQ(rs->Field(QStringLiteral("X")).toDouble(), 9);

    // A row written through the recordset, or its clone, reads back as
    // written, also when it no longer meets the filter.
    RecordsetPtr clone = rs->Clone();
    // Rows 1 and 2 get 順 10 and 11, which fail the filter, yet both stay in rs and the clone reads
    // them as written.
    for (int i = 0; !rs->EOF_(); rs->MoveNext(), ++i) {
        rs->Edit();
        rs->SetField(QStringLiteral("順"), Variant::Integer(int16_t(10 + i)));
        rs->Update();
    }
    std::vector<int> orders;
    for (clone->MoveFirst(); !clone->EOF_(); clone->MoveNext())
        orders.push_back(clone->Field(QStringLiteral("順")).toInteger());
    EXPECT_EQ(orders, (std::vector<int>{10, 11}));
    // The clone's new row shows at rs's end, and 順, never set, reads Null.
    clone->AddNew();
    clone->SetField(QStringLiteral("No_"), Variant::Integer(5));
    clone->Update();
    rs->MoveLast();
    EXPECT_EQ(rs->Field(QStringLiteral("No_")).toInteger(), 5);
    EXPECT_TRUE(rs->Field(QStringLiteral("順")).isNull());

    // Rows appended in bulk by another connection show once read again.
    RecordsetPtr all = db->OpenRecordset(QStringLiteral("節点座標1"));
    all->MoveLast();
    EXPECT_EQ(all->Field(QStringLiteral("No_")).toInteger(), 5);
    // all holds 1, 2, 4, 5 and other appends 6. After an edit through all, Requery shows 6 and
    // keeps X 7 on the first row.
    other->AppendRows(QStringLiteral("節点座標1"), {QStringLiteral("No_")}, {{Variant::Integer(6)}});
    all->MoveFirst();
    all->Edit();
    all->SetField(QStringLiteral("X"), Variant::Integer(7));
    all->Update();
    all->Requery();
    EXPECT_EQ(ReadNos(all), (std::vector<int>{1, 2, 4, 5, 6}));
    all->MoveFirst();
    EXPECT_EQ(all->Field(QStringLiteral("X")).toDouble(), 7);
    other->Close();
}

// The rows of a table whose columns take names of the rowid (in any case, a
// generated column too), whether the columns were there before the table was
// opened or another connection adds them while it is open: every row is read
// once, in stored order or sorted, and a search, a change and a delete reach
// the row meant and no other.
TEST_F(DatabaseTest, ColumnsNamedAsTheRowidChangeNoRowReadOrWritten)
{
    const struct {
        const char* what;
        QString sql;
        bool whileOpen;
    } cases[] = {
        {"rowid, every row 1", QStringLiteral("ALTER TABLE t ADD COLUMN \"rowid\" SMALLINT; UPDATE t SET \"rowid\" = 1"), false},
        {"rowid, every row 1, added while open",
         QStringLiteral("ALTER TABLE t ADD COLUMN \"rowid\" SMALLINT; UPDATE t SET \"rowid\" = 1"), true},
        {"ROWID and oid, counting down",
         QStringLiteral("ALTER TABLE t ADD COLUMN \"ROWID\" SMALLINT; ALTER TABLE t ADD COLUMN \"oid\" SMALLINT; "
                        "UPDATE t SET \"ROWID\" = 5 - \"No_\", \"oid\" = 5 - \"No_\""),
         true},
        {"rowid, and a generated _rowid_",
         QStringLiteral("ALTER TABLE t ADD COLUMN \"rowid\" SMALLINT; ALTER TABLE t ADD COLUMN \"_rowid_\" AS (1); "
                        "UPDATE t SET \"rowid\" = 1"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows No 1 to 4 get 順 4 to 1 and X = No × 1.5. Each case adds rowid-named columns either
        // before or after the table is opened.
        StartAgainWithNodes({{1, 4}, {2, 3}, {3, 2}, {4, 1}});
        dao::DatabasePtr other = Database::Open(QStringLiteral("t.mdb"));
        // " t " is replaced with the quoted table name, so the case SQL must keep blanks around t.
        // Each ';'-separated statement then runs through other.
        const QString sql = QString(c.sql).replace(QStringLiteral(" t "), QStringLiteral(" \"節点座標1\" "));
        auto shadow = [&] {
            for (const QString& statement : sql.split(QLatin1Char(';'))) other->Execute(statement);
        };
        if (!c.whileOpen) shadow();
        RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
        if (c.whileOpen) shadow();
        EXPECT_EQ(ReadNos(rs), (std::vector<int>{1, 2, 3, 4}));
        rs->Sort = QStringLiteral("順");
        // Sorting by 順 gives 4, 3, 2, 1 even when every rowid-named column holds 1 or counts down.
        EXPECT_EQ(ReadNos(rs->OpenRecordset()), (std::vector<int>{4, 3, 2, 1}));

        // No 3 has X 4.5 and is changed to 30; No 2 is then deleted.
        rs->FindFirst(QStringLiteral("No_ = 3"));
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->Field(QStringLiteral("X")).toDouble(), 4.5);
        rs->Edit();
        rs->SetField(QStringLiteral("X"), Variant::Integer(30));
        rs->Update();
        rs->FindFirst(QStringLiteral("No_ = 2"));
        rs->Delete();

        std::vector<std::pair<qint64, double>> stored;   // No_, X
        // Reading through other, v[0] is No_ and v[1] is X. 1.5, 30 and 6 show that only the rows
        // meant were changed.
        other->ReadStoredRows(
            QStringLiteral("節点座標1"), [](const std::vector<dao::StoredColumn>&) {},
            [&](const std::vector<dao::StoredValue>& v) { stored.emplace_back(v[0].integer, v[1].real); });
        EXPECT_EQ(stored, (std::vector<std::pair<qint64, double>>{{1, 1.5}, {3, 30}, {4, 6}}));
        EXPECT_EQ(ReadNos(db->OpenRecordset(QStringLiteral("節点座標1"))), (std::vector<int>{1, 3, 4}));
        other->Close();
    }
}

// A table whose rows have no name of their rowid left (every one taken by a
// column, a table without rowid, a virtual table), or a view or an index in
// its place, is damaged: it is neither read nor written, and what the file
// holds stays.
TEST_F(DatabaseTest, ATableWhoseRowsHaveNoNameIsDamaged)
{
    const QString damaged = QStringLiteral("破損");
    const struct {
        const char* what;
        const char* sql;
        const char* holder;   // the table that holds the rows then
    } cases[] = {
        {"every name taken",
         "ALTER TABLE a ADD COLUMN \"rowid\"; ALTER TABLE a ADD COLUMN \"OID\"; ALTER TABLE a ADD COLUMN \"_rowid_\"", "a"},
        {"without rowid", "CREATE TABLE b (\"No_\" SMALLINT PRIMARY KEY, \"X\" FLOAT) WITHOUT ROWID; "
                          "INSERT INTO b SELECT \"No_\", \"X\" FROM a; DROP TABLE a; ALTER TABLE b RENAME TO a", "a"},
        {"virtual", "CREATE VIRTUAL TABLE b USING fts5(\"No_\", \"X\"); INSERT INTO b SELECT \"No_\", \"X\" FROM a; "
                    "DROP TABLE a; ALTER TABLE b RENAME TO a", "a"},
        {"a view in its place", "CREATE TABLE b AS SELECT * FROM a; DROP TABLE a; CREATE VIEW a AS SELECT * FROM b", "b"},
        {"an index in its place", "CREATE TABLE b AS SELECT * FROM a; DROP TABLE a; CREATE INDEX a ON b (\"No_\")", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgainWithNodes({{1, 1}, {2, 2}});
        // Only " a" becomes the quoted table name, so each a meant as the table needs a blank
        // before it.
        auto named = [](QString sql) { return sql.replace(QStringLiteral(" a"), QStringLiteral(" \"節点座標1\"")); };
        for (const QString& statement : QString::fromUtf8(c.sql).split(QLatin1Char(';'))) db->Execute(named(statement));
        // Returns whether step raised. The error must be ErrDatabaseIO with 破損 in its description,
        // and no error returns false, failing the check.
        auto raised = [&](const std::function<void()>& step) {
            try {
                step();
            } catch (const rt::Error& e) {
                EXPECT_EQ(e.number(), rt::ErrDatabaseIO) << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(damaged)) << e.description().toStdString();
                return true;
            }
            return false;
        };
        EXPECT_TRUE(raised([&] { db->OpenRecordset(QStringLiteral("節点座標1")); }));
        EXPECT_TRUE(raised([&] { db->ReadStoredRows(QStringLiteral("節点座標1"), {}, {}); }));
        // The rows now in holder are copied to kept and read back as 1 and 2, so the file's data
        // was left as it was.
        db->Execute(named(QStringLiteral("CREATE TABLE kept AS SELECT \"No_\" FROM ") + QString::fromUtf8(c.holder)));
        RecordsetPtr kept = db->OpenRecordset(QStringLiteral("kept"));
        EXPECT_EQ(ReadNos(kept), (std::vector<int>{1, 2}));
    }
}

// No trigger fires on a write of the program's, whether the trigger was in
// the file when the connection was opened or another connection made it
// while it is open; another program's writes fire it as ever.
TEST_F(DatabaseTest, NoTriggerFiresOnTheProgramsWrites)
{
    // Case starts at 2, and each trigger adds 1 to it when a node row is inserted, updated or
    // deleted.
    RecordsetPtr basic = db->OpenRecordset(QStringLiteral("基本データ"));
    basic->AddNew();
    basic->SetField(QStringLiteral("Case"), Variant::Integer(2));
    basic->Update();
    // Opens a new connection on each call, so it reads what the file holds.
    auto cases = [&] {
        return Database::Open(QStringLiteral("t.mdb"))->OpenRecordset(QStringLiteral("基本データ"))->Field(QStringLiteral("Case")).toInteger();
    };
    const QString trigger = QStringLiteral(
        "CREATE TRIGGER \"%1\" AFTER %1 ON \"節点座標1\" BEGIN UPDATE \"基本データ\" SET \"Case\" = \"Case\" + 1; END");
    // The INSERT trigger exists before db is reopened; other makes the UPDATE and DELETE triggers
    // while db is open.
    db->Execute(trigger.arg(QStringLiteral("INSERT")));
    db->Close();
    db = Database::Open(QStringLiteral("t.mdb"));
    dao::DatabasePtr other = Database::Open(QStringLiteral("t.mdb"));
    other->Execute(trigger.arg(QStringLiteral("UPDATE")));
    other->Execute(trigger.arg(QStringLiteral("DELETE")));

    // Adding, appending, editing and deleting through the recordset, a raw UPDATE and ClearTable
    // all leave Case at 2.
    AddNodes(db, {{1, 1}, {2, 2}});
    db->AppendRows(QStringLiteral("節点座標1"), {QStringLiteral("No_")}, {{Variant::Integer(3)}});
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    rs->Edit();
    rs->SetField(QStringLiteral("X"), Variant::Integer(5));
    rs->Update();
    rs->MoveLast();
    rs->Delete();
    db->Execute(QStringLiteral("UPDATE \"節点座標1\" SET \"Y\" = 1"));
    db->ClearTable(QStringLiteral("節点座標1"));
    EXPECT_EQ(cases(), 2);

    // The triggers are there, and fire on another program's writes.
    sqlite3* raw = nullptr;
    // A plain sqlite3 connection outside the database layer inserts one row, the INSERT trigger
    // fires, and Case becomes 3.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(QStringLiteral("t.mdb")).constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO \"節点座標1\" (\"No_\") VALUES (4)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(cases(), 3);
    other->Close();
}

// A table another tool made with a generated column among the others: each
// field reads its own column.
TEST_F(DatabaseTest, AGeneratedColumnIsAFieldWhereItStands)
{
    // twice is computed from No_ and stands between No_ and X, so the insert names only No_ and X.
    db->Execute(QStringLiteral("CREATE TABLE \"g\" (\"No_\" SMALLINT, \"twice\" AS (\"No_\" * 2), \"X\" FLOAT)"));
    db->Execute(QStringLiteral("INSERT INTO \"g\" (\"No_\", \"X\") VALUES (3, 0.5)"));
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("g"));
    ASSERT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->FieldName(1), QStringLiteral("twice"));
    // Indices follow declared order, the generated column included: index 1 is twice, and 3 × 2
    // gives 6.
    EXPECT_EQ(rs->Field(QStringLiteral("twice")).toInteger(), 6);
    EXPECT_EQ(rs->Field(QStringLiteral("X")).toDouble(), 0.5);
}
