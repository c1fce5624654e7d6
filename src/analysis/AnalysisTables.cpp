/*
 * Reads the case count, the frame model and the load tables from the working database into an
 * AnalysisState, and writes the run's results back. Each reader opens the database and reads
 * inside one read transaction through ModelTables, which adds each table to the run's model digest
 * the first time it is read. Numbers become rows through the NodeRow and MemberRow maps, and bad
 * input ends the run through Report with a message naming the entry. The case count must be read
 * first, then the structure, then the loads, because load shapes are filtered by nCase and
 * placements resolve their targets through the row maps. WriteResultTables checks that every value
 * fits a Single, then in one write transaction checks the model is still as read, replaces the
 * five result tables and writes the record tied to the digest.
 */
#include "analysis/AnalysisTables.h"

#include "analysis/LoadVectors.h"
#include "analysis/SectionProperties.h"
#include "database/Schema.h"
#include "database/WorkingFiles.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

using rt::Variant;

namespace {

// Separates the line naming the entered value from the line giving the reason in every failure
// message.
const QString CRLF = QStringLiteral("\r\n");

// A null field reads as 0, so an empty number or slot is treated as 0 by the range checks and slot
// readers below.
int IntOrZero(const Variant& v) { return v.isNull() ? 0 : v.toInteger(); }
double RealOrZero(const Variant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The model's tables as one run reads them, inside a read transaction: each
// table read counts, as it was read, in the digest of the model that the
// run's results carry.
struct ModelTables {
    // The open working database; every read goes through it inside the caller's read transaction.
    dao::DatabasePtr db;
    // The run's digest, shared by the ModelTables of every stage, so the tables read by
    // ReadCaseCountForAnalysis, LoadStructureModel and ReadLoadTables all end up in one record.
    resultsrecord::ModelDigest& digest;
    // A table read twice in one transaction is the same: digested once.
    QSet<QString> digested = {};
};

// Every row of a table (sorted by 順 when asked), with its field names.
struct TableRows {
    QStringList fields;
    std::vector<std::vector<Variant>> rows;
    // Field names are matched without regard to case; a name the table lacks raises
    // rt::ErrItemNotFound instead of returning an index.
    int Index(const QString& name) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        rt::Raise(rt::ErrItemNotFound, name);
    }
};

TableRows ReadTable(ModelTables& tables, const QString& table, bool byOrder)
{
    // The digest is added before the rows are read, and only on the first read through this
    // ModelTables, so ReadLoadPlacements rereading 荷重形状 after ReadLoadShapes adds nothing.
    if (!tables.digested.contains(table)) {
        tables.digest.Add(*tables.db, table);
        tables.digested.insert(table);
    }
    TableRows t;
    dao::RecordsetPtr rs = tables.db->OpenRecordset(table);
    // Sorting is requested only when there are records; the sorted recordset replaces the
    // original, which is closed so only one stays open.
    if (byOrder && rs->RecordCount() > 0) {
        rs->Sort = QStringLiteral("順 ASC");
        dao::RecordsetPtr sorted = rs->OpenRecordset();
        rs->Close();
        rs = sorted;
    }
    // Field names are taken even when the table is empty, so Index still works on a table with no
    // rows.
    for (int i = 0; i < rs->FieldCount(); ++i) t.fields << rs->FieldName(i);
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->EOF_()) {
            std::vector<Variant> row;
            row.reserve(static_cast<size_t>(t.fields.size()));
            // Each row holds every field in field order, so one column index from Index addresses
            // any row.
            for (int i = 0; i < t.fields.size(); ++i) row.push_back(rs->Field(i));
            t.rows.push_back(std::move(row));
            rs->MoveNext();
        }
    }
    rs->Close();
    return t;
}

// Row index of each number (field No_) of a table of types.
std::map<int, size_t> RowsByNumber(const TableRows& t)
{
    std::map<int, size_t> rows;
    const int no = t.Index("No_");
    // emplace keeps the first row of a duplicated number, and a null No_ maps to 0; a number
    // missing from the map is what the readers report as not registered.
    for (size_t i = 0; i < t.rows.size(); ++i) rows.emplace(IntOrZero(t.rows[i][no]), i);
    return rows;
}

// The non-zero target numbers of a placement row, in slot order.
std::vector<int> PlacementTargets(const TableRows& places, const std::vector<Variant>& row)
{
    std::vector<int> targets;
    // Slots 1 to 10 are read in order and empty or zero slots are skipped: slots 1 and 3 holding 7
    // and 9, with slot 2 empty, give {7, 9}.
    for (int k = 1; k <= 10; ++k) {
        const int n = IntOrZero(row[places.Index(schema::SlotFieldName(k))]);
        if (n != 0) targets.push_back(n);
    }
    return targets;
}

// Never returns: the run stops here with the text as its message.
[[noreturn]] void Report(const QString& text) { AnalysisFailure::Check(text); }

// A node or member number must lie within the arrays and be used once.
void CheckRowNumber(int no, int largest, const int* rowOfNumber, const QString& screen, const QString& noun)
{
    const QString entered = screen + QStringLiteral("で入力した") + noun + QStringLiteral("　") + QString::number(no) + CRLF;
    // The range test comes first, so rowOfNumber[no] is only indexed within 1..largest, and the
    // FrameModel arrays have largest + 1 entries. Duplicates are found because the map is filled
    // as each number is read: a second row numbered 12 finds NodeRow[12] already set.
    if (no < 1 || no > largest)
        Report(entered + noun + QStringLiteral("が 1 ～ ") + QString::number(largest) + QStringLiteral(" の範囲にないので計算を終了します"));
    if (rowOfNumber[no] != 0) Report(entered + QStringLiteral("同じ") + noun + QStringLiteral("が二つ以上登録されているので計算を終了します"));
}

// Nodes in display order: their rows, numbers and coordinates.
void ReadNodes(ModelTables& tables, FrameModel& model)
{
    // Sorted by 順, so row r is the r-th node in display order; every later reader and every result
    // uses this numbering.
    const TableRows nodes = ReadTable(tables, QStringLiteral("節点座標1"), true);
    if (nodes.rows.empty()) Report(MessageNoNodeData());
    if (nodes.rows.size() > static_cast<size_t>(kMaxNodes))
        Report(QStringLiteral("節点データが 300 を超えて登録されているので計算を終了します"));
    model.nNode = static_cast<int>(nodes.rows.size());
    // Entry 0 of both vectors stays unused, as AnalysisState.h describes; a node named by no
    // restraint placement keeps all six values 0, that is, free.
    model.nodes.assign(static_cast<size_t>(model.nNode + 1), NodeRecord{});
    model.NodeNo.assign(static_cast<size_t>(model.nNode + 1), 0);
    const int cNo = nodes.Index("No_"), cX = nodes.Index("X"), cY = nodes.Index("Y"), cZ = nodes.Index("Z");
    for (int r = 1; r <= model.nNode; ++r) {
        const auto& row = nodes.rows[static_cast<size_t>(r - 1)];
        const int no = IntOrZero(row[cNo]);
        CheckRowNumber(no, kMaxNodes, model.NodeRow.data(), QStringLiteral("「節点座標」"), QStringLiteral("節点番号"));
        model.NodeNo[static_cast<size_t>(r)] = no;
        // Filled as each node is read, so CheckRowNumber catches a later duplicate and later
        // readers can turn node numbers into rows.
        model.NodeRow[no] = r;
        NodeRecord& n = model.nodes[static_cast<size_t>(r)];
        n.X = row[cX].toDouble();
        n.Y = row[cY].toDouble();
        n.Z = row[cZ].toDouble();
    }
}

// Restraints: every non-zero target of a placement row; the last row wins.
void ReadRestraints(ModelTables& tables, FrameModel& model)
{
    // Types are looked up by number, and placements are applied in display order, so when two
    // placement rows name node 5 the later one by 順 sets its restraints.
    const TableRows types = ReadTable(tables, QStringLiteral("節点拘束形状"), false);
    const TableRows places = ReadTable(tables, QStringLiteral("節点拘束配置"), true);
    const std::map<int, size_t> typeRow = RowsByNumber(types);
    const QString comps[6] = {"u", "v", "w", "θx", "θy", "θz"};
    const int pType = places.Index(QStringLiteral("拘束形状"));
    for (const auto& p : places.rows) {
        const int type = IntOrZero(p[pType]);
        auto it = typeRow.find(type);
        if (it == typeRow.end())
            Report(QStringLiteral("「節点拘束条件」で入力した拘束条件　") + QString::number(type) + CRLF
                   + QStringLiteral("入力した拘束条件が「節点拘束条件」に登録されていないので計算を終了します"));
        // The six values are converted once per placement row and then copied to each target; a
        // text that is neither a keyword nor a finite number stops the run before any target of
        // that row is set.
        std::array<double, 6> values{};
        for (int c = 0; c < 6; ++c) {
            const QString text = types.rows[it->second][types.Index(comps[c])].toStringOrEmpty();
            if (!ConvertConditionValue(text, &values[static_cast<size_t>(c)]))
                Report(QStringLiteral("「節点拘束条件」で入力した拘束条件　") + QString::number(type) + CRLF
                       + QStringLiteral("拘束条件「") + text
                       + QStringLiteral("」が拘束・自由・数値のどれでもないので計算を終了します"));
        }
        for (int n : PlacementTargets(places, p)) {
            // The target must be a node already read by ReadNodes, which is why ReadNodes has to
            // run first.
            if (n < 1 || n > kMaxNodes || model.NodeRow[n] == 0)
                Report(QStringLiteral("「節点拘束配置」で入力した節点番号　") + QString::number(n) + CRLF
                       + QStringLiteral("入力した節点番号が「節点座標」に登録されていないので計算を終了します"));
            model.nodes[static_cast<size_t>(model.NodeRow[n])].restraint = values;
        }
    }
}

// Members in display order: their rows, numbers, end nodes and sections.
void ReadMembers(ModelTables& tables, FrameModel& model)
{
    const TableRows members = ReadTable(tables, QStringLiteral("要素情報"), true);
    if (members.rows.empty()) Report(MessageNoMemberData());
    if (members.rows.size() > static_cast<size_t>(kMaxMembers))
        Report(QStringLiteral("部材データが 500 を超えて登録されているので計算を終了します"));
    model.nMember = static_cast<int>(members.rows.size());
    model.members.assign(static_cast<size_t>(model.nMember + 1), MemberRecord{});
    model.MemberNo.assign(static_cast<size_t>(model.nMember + 1), 0);
    const int mNo = members.Index("No_"), mI = members.Index("iTan"), mJ = members.Index("jTan");
    const int mSec = members.Index(QStringLiteral("材料番号"));
    for (int r = 1; r <= model.nMember; ++r) {
        const auto& row = members.rows[static_cast<size_t>(r - 1)];
        const int no = IntOrZero(row[mNo]);
        CheckRowNumber(no, kMaxMembers, model.MemberRow.data(), QStringLiteral("「部材配置」"), QStringLiteral("部材番号"));
        model.MemberNo[static_cast<size_t>(r)] = no;
        model.MemberRow[no] = r;
        MemberRecord& m = model.members[static_cast<size_t>(r)];
        // End 0 is the i end (iTan) and end 1 the j end (jTan); each must name a node already
        // read.
        for (int end = 0; end < 2; ++end) {
            const int n = IntOrZero(row[end == 0 ? mI : mJ]);
            if (n < 1 || n > kMaxNodes || model.NodeRow[n] == 0)
                Report(QStringLiteral("「部材配置」で入力した部材番号　") + QString::number(no) + CRLF
                       + QStringLiteral("端部の節点番号　") + QString::number(n)
                       + QStringLiteral(" が「節点座標」に登録されていないので計算を終了します"));
            (end == 0 ? m.iRow : m.jRow) = model.NodeRow[n];
        }
        // Only the number is kept here; ReadSections resolves it later and fills A, J, Iyy, Izz, E
        // and G.
        m.section = IntOrZero(row[mSec]);
    }
}

// Member ends: the conditions of the i-end and j-end types of each placement
// row for every member it names; the last row wins.
void ReadMemberEnds(ModelTables& tables, FrameModel& model)
{
    const TableRows types = ReadTable(tables, QStringLiteral("要素端部形状"), false);
    const TableRows places = ReadTable(tables, QStringLiteral("要素端部配置"), true);
    const std::map<int, size_t> typeRow = RowsByNumber(types);
    static const char* const kFields[6] = {"xHKU", "yHKU", "zHKU", "xMWR", "yMWR", "zMWR"};
    static double MemberEndConditions::* const kConditions[6] = {
        &MemberEndConditions::alongX, &MemberEndConditions::alongY, &MemberEndConditions::alongZ,
        &MemberEndConditions::aboutX, &MemberEndConditions::aboutY, &MemberEndConditions::aboutZ};
    // Builds the conditions of one end type; typeRow.at cannot fail here because both types are
    // checked before it is called.
    auto conditionsOf = [&](int type) {
        MemberEndConditions end;
        const auto& trow = types.rows[typeRow.at(type)];
        for (int c = 0; c < 6; ++c) {
            const Variant v = trow[types.Index(QString::fromLatin1(kFields[c]))];
            if (v.isNull()) continue;   // an empty component is rigid
            const QString text = v.toStringOrEmpty();
            // A text such as "2500" becomes a spring of 2500, "剛" gives 1 and "ピン" gives 0.
            if (!ConvertConditionValue(text, &(end.*kConditions[c])))
                Report(QStringLiteral("「部材端部条件」で入力した端部条件　") + QString::number(type) + CRLF
                       + QStringLiteral("端部条件「") + text
                       + QStringLiteral("」が剛・ピン・数値のどれでもないので計算を終了します"));
        }
        return end;
    };
    const int pI = places.Index(QStringLiteral("i端部形状")), pJ = places.Index(QStringLiteral("j端部形状"));
    for (const auto& p : places.rows) {
        const int ti = IntOrZero(p[pI]), tj = IntOrZero(p[pJ]);
        // Both end types are checked before either is converted; a member named by no placement
        // row keeps the MemberEndConditions defaults, all 1.0.
        if (!typeRow.count(ti))
            Report(QStringLiteral("「部材端部配置」で入力したｉ端部条件　") + QString::number(ti) + CRLF
                   + QStringLiteral("入力したｉ端部条件が「部材端部条件」に登録されていないので計算を終了します"));
        if (!typeRow.count(tj))
            Report(QStringLiteral("「部材端部配置」で入力したｊ端部条件　") + QString::number(tj) + CRLF
                   + QStringLiteral("入力したｊ端部条件が「部材端部条件」に登録されていないので計算を終了します"));
        const MemberEndConditions endI = conditionsOf(ti), endJ = conditionsOf(tj);
        // Every named member gets the same pair, and a later row in display order naming the same
        // member replaces it.
        for (int m : PlacementTargets(places, p)) {
            if (m < 1 || m > kMaxMembers || model.MemberRow[m] == 0)
                Report(QStringLiteral("「部材端部配置」で入力した部材番号　") + QString::number(m) + CRLF
                       + QStringLiteral("入力した部材番号が「部材配置」に登録されていないので計算を終了します"));
            MemberRecord& rec = model.members[static_cast<size_t>(model.MemberRow[m])];
            rec.endI = endI;
            rec.endJ = endJ;
        }
    }
}

[[noreturn]] void ReportMissingSection(int s)
{
    Report(QStringLiteral("「部材配置」で入力した形状番号　") + QString::number(s) + CRLF
           + QStringLiteral("入力した形状番号が「部材形状1」「部材形状2」のどちらにも登録されていないので計算を終了します"));
}

// A section of 材料定数2: its values from the shape type and dimensions;
// its order follows those of 材料定数1.
SectionInUse SectionOfShape(const TableRows& shapes, const std::vector<Variant>& row, int s, int maxOrder)
{
    ShapeDimensions d;
    // Each dimension is divided by 10 before CalcShapeSection, and an empty dimension becomes 0.
    d.d1 = RealOrZero(row[shapes.Index("fld_01")]) / 10;
    d.d2 = RealOrZero(row[shapes.Index("fld_02")]) / 10;
    d.d3 = RealOrZero(row[shapes.Index("fld_03")]) / 10;
    d.d4 = RealOrZero(row[shapes.Index("fld_04")]) / 10;
    d.d5 = RealOrZero(row[shapes.Index("fld_05")]) / 10;
    const int type = IntOrZero(row[shapes.Index("TYP")]);
    // Only types 1 to 6 are accepted; dimensions that CalcShapeSection cannot use also stop the
    // run.
    if (type < 1 || type > 6)
        Report(QStringLiteral("「部材形状2」で入力した形状番号　") + QString::number(s) + CRLF
               + QStringLiteral("断面の種類　") + QString::number(type)
               + QStringLiteral(" が 1 ～ 6 のどれでもないので計算を終了します"));
    SectionValues v;
    if (!CalcShapeSection(type, d, &v))
        Report(QStringLiteral("「部材形状2」で入力した形状番号　") + QString::number(s) + CRLF
               + QStringLiteral("断面の寸法から断面性能を計算できないので計算を終了します"));
    SectionInUse sec;
    sec.no = s;
    // Results are kept as the Single values the table holds.
    sec.A = static_cast<float>(v.A);
    sec.J = static_cast<float>(v.J);
    sec.Iyy = static_cast<float>(v.Iyy);
    sec.Izz = static_cast<float>(v.Izz);
    const double phx = RealOrZero(row[shapes.Index(QStringLiteral("φx"))]);
    const double phy = RealOrZero(row[shapes.Index(QStringLiteral("φy"))]);
    // The factors scale the rounded moments, and only when positive: Iyy 1200 with φx 1.5 gives
    // 1800, while an empty or zero φx leaves 1200. The product is not rounded to Single again.
    if (phx > 0) sec.Iyy = sec.Iyy * phx;
    if (phy > 0) sec.Izz = sec.Izz * phy;
    sec.E = row[shapes.Index("E")].toDouble();
    sec.G = row[shapes.Index(QStringLiteral("γ"))].toDouble();
    // Adding the largest 順 of 材料定数1 places these sections after all of those: with a largest 順 of
    // 7, a shape with 順 2 gets order 9.
    sec.order = IntOrZero(row[shapes.Index(QStringLiteral("順"))]) + maxOrder;
    return sec;
}

// A section of 材料定数1: its values as stored.
SectionInUse SectionOfProperties(const TableRows& props, const std::vector<Variant>& row, int s)
{
    SectionInUse sec;
    sec.no = s;
    sec.A = row[props.Index("A")].toDouble();
    // The torsion constant J is taken from the Ixx field.
    sec.J = row[props.Index("Ixx")].toDouble();
    sec.Iyy = row[props.Index("Iyy")].toDouble();
    sec.Izz = row[props.Index("Izz")].toDouble();
    sec.E = row[props.Index("E")].toDouble();
    sec.G = row[props.Index(QStringLiteral("γ"))].toDouble();
    sec.order = IntOrZero(row[props.Index(QStringLiteral("順"))]);
    return sec;
}

// Sections: numbers from 1000 in 材料定数2, the others in 材料定数1; the
// sections in use in the order the members first use them.
void ReadSections(ModelTables& tables, AnalysisState& run)
{
    const TableRows props = ReadTable(tables, QStringLiteral("材料定数1"), false);
    const TableRows shapes = ReadTable(tables, QStringLiteral("材料定数2"), false);
    const std::map<int, size_t> propRow = RowsByNumber(props), shapeRow = RowsByNumber(shapes);
    // The largest non-null 順 in 材料定数1, or 0 when no row has one; it is the offset added to every
    // 材料定数2 order.
    int maxOrder = 0;
    for (const auto& row : props.rows) {
        const Variant v = row[props.Index(QStringLiteral("順"))];
        if (!v.isNull()) maxOrder = std::max(maxOrder, static_cast<int>(v.toInteger()));
    }
    std::vector<SectionInUse> used;
    QSet<int> seen;
    FrameModel& model = run.model;
    // Members are walked by row and each gets its section's values; a section used by several
    // members is computed again for each one but listed once.
    for (int r = 1; r <= model.nMember; ++r) {
        MemberRecord& m = model.members[static_cast<size_t>(r)];
        const int s = m.section;
        SectionInUse sec;
        // Numbers from 1000 up are looked up only in 材料定数2 and smaller ones only in 材料定数1; a
        // number absent from its own table stops the run even if the other table holds it.
        if (s >= 1000) {
            auto it = shapeRow.find(s);
            if (it == shapeRow.end()) ReportMissingSection(s);
            sec = SectionOfShape(shapes, shapes.rows[it->second], s, maxOrder);
        } else {
            auto it = propRow.find(s);
            if (it == propRow.end()) ReportMissingSection(s);
            sec = SectionOfProperties(props, props.rows[it->second], s);
        }
        m.A = sec.A;
        m.J = sec.J;
        m.Iyy = sec.Iyy;
        m.Izz = sec.Izz;
        m.E = sec.E;
        m.G = sec.G;
        // sectionsInUse follows first use by member row: members with sections 3, 1001, 3 give [3,
        // 1001].
        if (!seen.contains(s)) {
            seen.insert(s);
            used.push_back(sec);
        }
    }
    run.sectionsInUse = std::move(used);
}

// Load shapes in display order; shapes of cases beyond nCase stay unmapped.
void ReadLoadShapes(ModelTables& tables, AnalysisState& run)
{
    LoadData& loads = run.loads;
    const TableRows shapes = ReadTable(tables, QStringLiteral("荷重形状"), true);
    // Entry 0 is unused; shapes are addressed by row r from 1, in display order.
    loads.shapes.assign(shapes.rows.size() + 1, LoadShape{});
    const int sNo = shapes.Index("No_"), sTyp = shapes.Index("TYP"), sCase = shapes.Index("Case");
    const int sDir = shapes.Index(QStringLiteral("座標系"));
    for (size_t r = 1; r <= shapes.rows.size(); ++r) {
        const auto& row = shapes.rows[r - 1];
        LoadShape& s = loads.shapes[r];
        s.type = IntOrZero(row[sTyp]);
        s.caseNo = IntOrZero(row[sCase]);
        // A shape of a case above nCase keeps only its type and case, with no direction, no values
        // and no entry in shapeRowOfNumber, so its placements get shapeRow 0. This is why nCase
        // must be read before the load tables.
        if (s.caseNo <= run.model.nCase) {
            s.direction = CoordinateCode(row[sDir].toStringOrEmpty());
            for (int k = 1; k <= 7; ++k) s.P[static_cast<size_t>(k)] = RealOrZero(row[shapes.Index(schema::SlotFieldName(k))]);
            // A shape number used twice maps to the later row in display order.
            loads.shapeRowOfNumber[IntOrZero(row[sNo])] = static_cast<int>(r);
        }
    }
}

// Placements in stored order, each target checked: a node for a nodal load
// (type 1), a member for any other type, whatever the shape's case.
void ReadLoadPlacements(ModelTables& tables, AnalysisState& run)
{
    const FrameModel& model = run.model;
    LoadData& loads = run.loads;
    // Rereading 荷重形状 unsorted gives the TYP of every shape, including those ReadLoadShapes left
    // unmapped; the digest is not added again.
    const TableRows unsorted = ReadTable(tables, QStringLiteral("荷重形状"), false);
    std::map<int, int> storedType;
    // emplace keeps the first stored row of a duplicated number.
    for (const auto& row : unsorted.rows) storedType.emplace(IntOrZero(row[unsorted.Index("No_")]), IntOrZero(row[unsorted.Index("TYP")]));
    const TableRows places = ReadTable(tables, QStringLiteral("荷重配置"), false);
    const int pShape = places.Index(QStringLiteral("荷重形状"));
    for (const auto& p : places.rows) {
        LoadPlacementRow out;
        out.shapeNo = IntOrZero(p[pShape]);
        auto it = storedType.find(out.shapeNo);
        // A placement must name a shape in the table whatever its case; shapeRow is then 0 for
        // shapes of cases beyond nCase.
        if (it == storedType.end())
            Report(QStringLiteral("「荷重配置」で入力した荷重形状") + rt::PadLeft(QString::number(out.shapeNo), 2) + CRLF
                   + QStringLiteral("入力した荷重形状が｢荷重形状｣に登録されていないので計算を終了します"));
        out.type = it->second;
        auto mapped = loads.shapeRowOfNumber.find(out.shapeNo);
        out.shapeRow = mapped == loads.shapeRowOfNumber.end() ? 0 : mapped->second;
        for (int v : PlacementTargets(places, p)) {
            // Type 1 targets are node numbers and every other type targets member numbers; each is
            // stored as its row, so node 12 at row 3 is stored as 3.
            if (out.type == 1) {
                if (v < 1 || v > kMaxNodes || model.NodeRow[v] == 0)
                    Report(QStringLiteral("「荷重配置」で入力した節点番号　") + QString::number(v) + CRLF
                           + QStringLiteral("入力した節点番号が「節点座標」に登録されていないので計算を終了します"));
                out.targets.push_back(model.NodeRow[v]);
            } else {
                if (v < 1 || v > kMaxMembers || model.MemberRow[v] == 0)
                    Report(QStringLiteral("「荷重配置」で入力した部材番号　") + QString::number(v) + CRLF
                           + QStringLiteral("入力した部材番号が「部材配置」に登録されていないので計算を終了します"));
                out.targets.push_back(model.MemberRow[v]);
            }
        }
        // Placements stay in stored order, one entry per table row, even when a row names no
        // target.
        loads.placements.push_back(std::move(out));
    }
}

}  // namespace

// Each reader and the writer open their own connection and close it when done.
dao::DatabasePtr OpenWorkingDatabase() { return dao::Database::Open(kWorkingDatabase); }

QString MessageModelNotAsRead(resultsrecord::ModelCheck check)
{
    // Only NoModelDigest has its own text; every other result that is not AsRead is reported as a
    // model changed during the run.
    if (check == resultsrecord::ModelCheck::NoModelDigest)
        return QStringLiteral("ERROR：計算に使った入力データの記録がないため、計算結果を書き込めません。");
    return QStringLiteral("解析中に入力データが変更されたため、計算結果を書き込めません。\r\n"
                          "もう一度[解析]を実行して下さい。");
}

QString MessageRecordNotWritten(const resultsrecord::WriteOutcome& outcome)
{
    // Only an unreadable result table is named in the text; every other outcome gets the general
    // message.
    if (outcome.kind == resultsrecord::WriteOutcome::Kind::ResultTableUnreadable)
        return QStringLiteral("ERROR：計算結果のテーブル「%1」が破損していてデータベースから読み戻せないため、"
                              "計算結果を書き込めません。")
            .arg(outcome.table);
    return QStringLiteral("ERROR：計算結果の記録をデータベースから読み戻せないため、計算結果を書き込めません。");
}

QString MessageNoNodeData() { return QStringLiteral("節点データがに登録されていないので計算を終了します"); }
QString MessageNoMemberData() { return QStringLiteral("部材データが「部材配置」に登録されていないので計算を終了します"); }

void ReadCaseCountForAnalysis(AnalysisState& run)
{
    // nCase is reset first, so a failed read leaves 0 rather than a count from an earlier read.
    run.model.nCase = 0;
    dao::DatabasePtr db = OpenWorkingDatabase();
    TableRows t;
    {
        // This read has its own transaction and adds 基本データ to the run's digest; the database is
        // closed before the value is checked.
        const dao::ReadTransaction reading(*db);
        ModelTables tables{db, run.modelDigest};
        t = ReadTable(tables, QStringLiteral("基本データ"), false);
    }
    db->Close();
    // Only the first row counts; having no row and a null Case both stop the run.
    if (t.rows.empty() || t.rows[0][t.Index(QStringLiteral("Case"))].isNull())
        Report(QStringLiteral("基本データが登録されていないので計算を終了します"));
    const int n = t.rows[0][t.Index(QStringLiteral("Case"))].toInteger();
    // The count must be read before ReadLoadTables, which drops shapes of higher cases, and every
    // result loop runs over cases 1..nCase.
    if (n < 1 || n > kMaxCases)
        Report(QStringLiteral("基本データの荷重ケース数　") + QString::number(n) + CRLF
               + QStringLiteral("荷重ケース数が 1 ～ 10 の範囲にないので計算を終了します"));
    run.model.nCase = n;
}

bool ConvertConditionValue(const QString& text, double* value)
{
    // Each keyword pair covers both the restraint wording and the member-end wording; the text "1"
    // also gives 1.0 and so means fixed or rigid, not a spring.
    if (text == QStringLiteral("拘束") || text == QStringLiteral("剛")) { *value = 1.0; return true; }
    if (text == QStringLiteral("自由") || text == QStringLiteral("ピン")) { *value = 0.0; return true; }
    // Non-numeric text leaves *value untouched; an infinite or NaN value is stored but the
    // function returns false, which every caller treats as a failure.
    if (!rt::IsNumeric(text)) return false;
    *value = rt::Val(text);
    return std::isfinite(*value);
}

void LoadStructureModel(AnalysisState& run)
{
    // Only the model and the section list are cleared; the loads and results belong to their own
    // stages.
    run.model.Clear();
    run.sectionsInUse.clear();
    dao::DatabasePtr db = OpenWorkingDatabase();
    {
        const dao::ReadTransaction reading(*db);
        // All five readers share one transaction and one digest set. Nodes come before restraints
        // and members, which both look up NodeRow, and members come before their ends and
        // sections, which both walk the member rows.
        ModelTables tables{db, run.modelDigest};
        ReadNodes(tables, run.model);
        // One milestone follows each of the five stages.
        run.Milestone();
        ReadRestraints(tables, run.model);
        run.Milestone();
        ReadMembers(tables, run.model);
        run.Milestone();
        ReadMemberEnds(tables, run.model);
        run.Milestone();
        ReadSections(tables, run);
        run.Milestone();
    }
    db->Close();
    // Sized after the members are read, because the half band comes from the largest row distance
    // between a member's ends: ends at rows 2 and 5 give 6 × (1 + 3) = 24.
    run.model.SizeBandMatrix();
}

void ReadLoadTables(AnalysisState& run)
{
    // Only the tables read here are cleared; equivalentLoads, loadedPlanes, columns and magnitudes
    // are left as they are.
    run.loads.shapes.clear();
    run.loads.shapeRowOfNumber.clear();
    run.loads.placements.clear();
    dao::DatabasePtr db = OpenWorkingDatabase();
    {
        // Must follow ReadCaseCountForAnalysis and LoadStructureModel: shapes are filtered by
        // nCase, and placements resolve their targets through NodeRow and MemberRow.
        const dao::ReadTransaction reading(*db);
        ModelTables tables{db, run.modelDigest};
        ReadLoadShapes(tables, run);
        run.Milestone();
        ReadLoadPlacements(tables, run);
    }
    db->Close();
    run.Milestone();
}

namespace {

// The field order of both member result tables: case, member number, i node number, six i
// components, j node number, six j components, then the two mid-span moments.
const QStringList kMemberFields = {"Case", "No_", "iTan", "iN", "iQy", "iQz", "iMx", "iMy", "iMz",
                                   "jTan", "jN", "jQy", "jQz", "jMx", "jMy", "jMz", "cMy", "cMz"};

// Builds one row in kMemberFields order from components 1..14 of F, turning the member row and its
// end rows back into numbers, which are stored as 16-bit integers.
std::vector<Variant> MemberRowValues(const FrameModel& model, int m, int c, const std::array<double, 15>& F)
{
    const MemberRecord& member = model.members[static_cast<size_t>(m)];
    std::vector<Variant> v;
    v.reserve(18);
    v.push_back(Variant::Integer(static_cast<int16_t>(c)));
    v.push_back(Variant::Integer(static_cast<int16_t>(model.MemberNo[static_cast<size_t>(m)])));
    v.push_back(Variant::Integer(static_cast<int16_t>(model.NodeNo[static_cast<size_t>(member.iRow)])));
    for (int q = 1; q <= 6; ++q) v.push_back(Variant::Double(F[q]));
    v.push_back(Variant::Integer(static_cast<int16_t>(model.NodeNo[static_cast<size_t>(member.jRow)])));
    for (int q = 7; q <= 14; ++q) v.push_back(Variant::Double(F[q]));
    return v;
}

// Every value must fit the Single fields before the first table is touched.
void CheckResultsFitTheTables(const AnalysisState& run)
{
    // The first value that does not fit a Single stops the run with this error.
    auto check = [](double v) {
        if (!rt::FitsSingle(v))
            AnalysisFailure::Error(QStringLiteral("ERROR：計算結果の値が大きすぎるため結果を書き込めません（構造が不安定か、入力値が大きすぎます）。"));
    };
    const FrameModel& model = run.model;
    // Only cases 1..nCase and components 1..14 are checked, exactly the values the member rows
    // write.
    for (int m = 1; m <= model.nMember; ++m)
        for (int c = 1; c <= model.nCase; ++c)
            for (int q = 1; q <= 14; ++q) {
                check(run.loads.equivalentLoads[static_cast<size_t>(m)][c][q]);
                check(run.results.memberEndForces[static_cast<size_t>(m)][c][q]);
            }
    // Displacement and Reaction read the flat result vectors for components 1..6, the ones the
    // displacement and reaction rows write.
    for (int n = 1; n <= model.nNode; ++n)
        for (int c = 1; c <= model.nCase; ++c)
            for (int d = 1; d <= 6; ++d) {
                check(run.Displacement(n, d, c));
                check(run.Reaction(n, d, c));
            }
}

std::vector<std::vector<Variant>> SectionRows(const AnalysisState& run)
{
    std::vector<std::vector<Variant>> rows;
    // One row per section in use, in first-use order; the field order matches the list given to
    // ReplaceRows for 材料定数0.
    for (const SectionInUse& s : run.sectionsInUse)
        rows.push_back({Variant::Integer(static_cast<int16_t>(s.no)), Variant::Double(s.E), Variant::Double(s.G),
                        Variant::Double(s.A), Variant::Double(s.J), Variant::Double(s.Iyy), Variant::Double(s.Izz),
                        Variant::Long(s.order)});
    return rows;
}

// A member and case get a row only when some component of its member loads is not 0.
std::vector<std::vector<Variant>> EquivalentLoadRows(const AnalysisState& run)
{
    std::vector<std::vector<Variant>> rows;
    for (int m = 1; m <= run.model.nMember; ++m)
        for (int c = 1; c <= run.model.nCase; ++c) {
            const auto& F = run.loads.equivalentLoads[static_cast<size_t>(m)][c];
            bool any = false;
            // A row is skipped when all fourteen components are 0: a member loaded only in case 2
            // gives one row, and a member with no member loads gives none.
            for (int q = 1; q <= 14; ++q) any = any || F[q] != 0;
            if (any) rows.push_back(MemberRowValues(run.model, m, c, F));
        }
    return rows;
}

std::vector<std::vector<Variant>> MemberForceRows(const AnalysisState& run)
{
    std::vector<std::vector<Variant>> rows;
    // Every member gets a row in every case, nMember × nCase rows, zeros included.
    rows.reserve(static_cast<size_t>(run.model.nMember) * run.model.nCase);
    for (int m = 1; m <= run.model.nMember; ++m)
        for (int c = 1; c <= run.model.nCase; ++c)
            rows.push_back(MemberRowValues(run.model, m, c, run.results.memberEndForces[static_cast<size_t>(m)][c]));
    return rows;
}

std::vector<std::vector<Variant>> DisplacementRows(const AnalysisState& run)
{
    std::vector<std::vector<Variant>> rows;
    for (int n = 1; n <= run.model.nNode; ++n)
        for (int c = 1; c <= run.model.nCase; ++c) {
            // The node number comes before the case here, as the 節点変位 field list orders them;
            // reaction rows put the case first.
            std::vector<Variant> v{Variant::Integer(static_cast<int16_t>(run.model.NodeNo[static_cast<size_t>(n)])),
                                   Variant::Integer(static_cast<int16_t>(c))};
            for (int d = 1; d <= 6; ++d) v.push_back(Variant::Double(run.Displacement(n, d, c)));
            rows.push_back(std::move(v));
        }
    return rows;
}

std::vector<std::vector<Variant>> ReactionRows(const AnalysisState& run)
{
    std::vector<std::vector<Variant>> rows;
    for (int n = 1; n <= run.model.nNode; ++n)
        for (int c = 1; c <= run.model.nCase; ++c) {
            std::vector<Variant> v{Variant::Integer(static_cast<int16_t>(c)),
                                   Variant::Integer(static_cast<int16_t>(run.model.NodeNo[static_cast<size_t>(n)]))};
            for (int d = 1; d <= 6; ++d) v.push_back(Variant::Double(run.Reaction(n, d, c)));
            rows.push_back(std::move(v));
        }
    return rows;
}

void ReplaceRows(const dao::DatabasePtr& db, const QString& table, const QStringList& fields,
                 const std::vector<std::vector<Variant>>& rows)
{
    // The table is emptied before any append, so a run with no rows leaves it empty rather than
    // holding an earlier run's rows.
    db->ClearTable(table);
    if (!rows.empty()) db->AppendRows(table, fields, rows);
}

}  // namespace

void WriteResultTables(const AnalysisState& run)
{
    // Nothing is written before every stage has succeeded, and the five
    // tables change together or not at all.
    CheckResultsFitTheTables(run);
    // The fit check runs before the database is opened, so values too large for a Single leave
    // every table unchanged.
    dao::DatabasePtr db = OpenWorkingDatabase();
    {
        dao::WriteTransaction writing(*db);
        // Where the writing begins, in its transaction: results of a model
        // the file no longer holds (another program changed it while the run
        // computed) are never written.
        const std::optional<QString> model = run.modelDigest.Value();
        const resultsrecord::ModelCheck check = resultsrecord::ModelStillAsRead(*db, model);
        if (check != resultsrecord::ModelCheck::AsRead) AnalysisFailure::Error(MessageModelNotAsRead(check));
        // The tables take what the run computed, every row and every value
        // as it is, whatever another tool made of their definitions.
        schema::MakeTablesAsDefined(*db, schema::ResultTableNames());
        // Each ReplaceRows empties and refills its table inside this one transaction.
        ReplaceRows(db, QStringLiteral("材料定数0"),
                    {"No_", "E", QStringLiteral("γ"), "A", "Ixx", "Iyy", "Izz", QStringLiteral("順")}, SectionRows(run));
        ReplaceRows(db, QStringLiteral("Analyze等価節点荷重"), kMemberFields, EquivalentLoadRows(run));
        ReplaceRows(db, QStringLiteral("Analyze部材応力"), kMemberFields, MemberForceRows(run));
        // Three milestones come while writing: after the member tables, after the displacements,
        // and after the transaction block.
        run.Milestone();
        ReplaceRows(db, QStringLiteral("Analyze節点変位"),
                    {"No_", "Case", QStringLiteral("⊿X"), QStringLiteral("⊿Y"), QStringLiteral("⊿Z"),
                     QStringLiteral("⊿θx"), QStringLiteral("⊿θy"), QStringLiteral("⊿θz")},
                    DisplacementRows(run));
        run.Milestone();
        ReplaceRows(db, QStringLiteral("Analyze支点反力"), {"Case", "No_", "PX", "PY", "PZ", "MX", "MY", "MZ"}, ReactionRows(run));
        // After the last result row, in the same transaction: the record of
        // the model these results came from and of the results as written.
        // Results without a record that reads back are never offered, so the
        // run fails rather than say it finished, and nothing is written.
        const resultsrecord::WriteOutcome record = resultsrecord::WriteRecord(*db, *model);
        if (record.kind != resultsrecord::WriteOutcome::Kind::Written) AnalysisFailure::Error(MessageRecordNotWritten(record));
        // Reached only after every result table and the record have been written in this
        // transaction.
        writing.Commit();
    }
    run.Milestone();
    db->Close();
}
