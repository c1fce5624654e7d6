/*
 * Builds test projects in the current folder with the program's own MakeDatabase and the dao
 * layer. NewProject makes the working database and writes its one row of basic data. The other
 * helpers reopen kWorkingDatabase by name, so NewProject or WriteNamedProject must run first.
 * MarkWrittenResultsCurrent marks results current twice: by a record in the database, then by the
 * stored flag.
 */
#include "common/NewProject.h"

#include "common/Values.h"
#include "core/MakeDatabase.h"
#include "database/ResultsRecord.h"
#include "database/StoredResultsFlag.h"
#include "database/WorkingFiles.h"
#include "platform/Settings.h"

namespace testenv {

dao::DatabasePtr NewProject(const BasicData& basic)
{
    int16_t mode = 0;
    MakeDatabase(mode);
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    db->AppendRows(QStringLiteral("基本データ"),
                   {QStringLiteral("工事名"), QStringLiteral("設計者"), "Note", "Unit", "Case", "E", QStringLiteral("γ")},
                   {{T(basic.name), T(basic.designer), T(basic.note), T(basic.si ? "True" : "False"), I(basic.cases),
                     S(basic.e), S(basic.gamma)}});
    return db;
}

void WriteNamedProject(const QString& name, int nodes)
{
    BasicData basic;
    basic.name = name;
    dao::DatabasePtr db = NewProject(basic);
    std::vector<std::vector<rt::Variant>> rows;
    // Node i gets X = i as a double and 順 = i, so nodes = 3 writes (1, 1.0, 1), (2, 2.0, 2) and
    // (3, 3.0, 3).
    for (int i = 1; i <= nodes; ++i) rows.push_back({I(i), rt::Variant::Double(i), I(i)});
    db->AppendRows(QStringLiteral("節点座標1"), {QStringLiteral("No_"), QStringLiteral("X"), QStringLiteral("順")}, rows);
    db->Close();
}

void AddFreePages()
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    db->Execute(QStringLiteral("CREATE TABLE junk (x TEXT)"));
    // A recursive count gives 100 rows, each 2000 random bytes as 4000 hex characters; dropping
    // the table then frees those pages without shrinking the file.
    db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                               "INSERT INTO junk SELECT hex(randomblob(2000)) FROM n"));
    db->Execute(QStringLiteral("DROP TABLE junk"));
    db->Close();
}

void MarkWrittenResultsCurrent()
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    {
        dao::WriteTransaction writing(*db);
        const std::optional<QString> model = resultsrecord::DigestOfModel(*db);
        // No model digest, or a record that was not newly written, raises before Commit, so
        // nothing of the transaction is committed.
        if (!model || resultsrecord::WriteRecord(*db, *model).kind != resultsrecord::WriteOutcome::Kind::Written)
            rt::Raise(rt::ErrDatabaseIO, "no record");
        writing.Commit();
    }
    db->Close();
    resultsflag::StoreCurrent();
    reg::Sync();
}

}  // namespace testenv
