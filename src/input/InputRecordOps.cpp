/*
 * Carries out the input screens' row commands on the input table: confirming and deleting rows,
 * renumbering 順, moving a row to either end or swapping it with a neighbour, and reopening the
 * table from "Zelkova.mdb" sorted by 順. Every write runs in one dao::WriteTransaction.
 * ReorderRecord reopens the recordset through ReopenInputRecordset, then finds its row again by
 * No_. State is shared through Program(): the current input form, the input table's name, the last
 * message answer and a work recordset. The remaining helpers centre windows, read E and γ, and
 * normalize condition text.
 */
#include "input/InputRecordOps.h"

#include "input/InputControls.h"
#include "input/InputRecords.h"
#include "input/InputStart.h"
#include "input/ListScreen.h"
#include "platform/Forms.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/NumberText.h"
#include "core/ProgramState.h"

#include <QLineEdit>
#include <vector>

using rt::Variant;

// ---- deleting ------------------------------------------------------------------

int16_t ConfirmDeleteRecord(bool bof, bool eof)
{
    // With the cursor before the first row or past the last, the user is told so and 7 is returned
    // without the question; MsgResult holds the notice's answer instead.
    if (bof || eof) {
        ui::Beep();
        Program().MsgResult = static_cast<int16_t>(
            ui::MsgBox(QStringLiteral("削除するデータが選択されていません"), ui::Icon::Information, AppTitle));
        return 7;
    }
    // With the Public/ChkDelete setting off (it defaults to on), no question is asked and 6 is
    // returned.
    if (!reg::GetBool(QStringLiteral("Public"), QStringLiteral("ChkDelete"), true)) return 6;
    // The entry boxes lose their tab stops only while the question is shown; they get them back
    // whatever the answer.
    SetEntryBoxesTabStop(false);
    ui::Beep();
    Program().MsgResult = static_cast<int16_t>(ui::MsgBox(QStringLiteral("選択しているデータを削除してもいいですか？"),
                                                ui::Icon::Question | ui::Buttons::YesNo, AppTitle));
    SetEntryBoxesTabStop(true);
    return Program().MsgResult;
}

namespace {
// 順 = 1, 2, ... n from the current row on, in the recordset's order.
void RenumberFromFirst(dao::RecordsetPtr& rs)
{
    // An empty recordset is left as it is; otherwise every row from the first gets its position,
    // so deleting the second of four rows leaves 1, 2, 3.
    if (rs->RecordCount() == 0) return;
    rs->MoveFirst();
    int i = 1;
    while (!rs->EOF_()) {
        rs->Edit();
        rs->SetField(QStringLiteral("順"), Variant::Integer(rt::CInt(i)));
        rs->Update();
        rs->MoveNext();
        ++i;
    }
}
}  // namespace

void DeleteRecordAndRenumber(dao::RecordsetPtr& rs)
{
    // An empty recordset only beeps; no transaction is opened.
    if (rs->BOF() && rs->EOF_()) {
        ui::Beep();
        return;
    }
    // The delete and the renumbering stand or fall together.
    dao::WriteTransaction tx(rs->Connection());
    rs->Delete();
    RenumberFromFirst(rs);
    tx.Commit();
}

int16_t ConfirmDeleteAll(const QString& title, bool bof, bool eof)
{
    // Unlike ConfirmDeleteRecord, this refuses only an empty recordset, always asks, ignores
    // ChkDelete and leaves MsgResult unchanged.
    if (bof && eof) {
        ui::Beep();
        return 7;
    }
    SetEntryBoxesTabStop(false);
    ui::Beep();
    const int answer = ui::MsgBox(title + QStringLiteral(" ") + QStringLiteral("に関する全てのデータを削除してもいいですか？"),
                                  ui::Icon::Question | ui::Buttons::YesNo, AppTitle);
    SetEntryBoxesTabStop(true);
    return static_cast<int16_t>(answer);
}

void DeleteAllRecords(dao::RecordsetPtr& rs)
{
    // Every row is deleted in one transaction, so the table is emptied whole or not at all.
    dao::WriteTransaction tx(rs->Connection());
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->EOF_()) {
            rs->Delete();
            rs->MoveNext();
        }
    }
    tx.Commit();
    // A failure of this final move is ignored.
    try { rs->MovePrevious(); } catch (...) {}
}

void SetEntryBoxesTabStop(bool value)
{
    // Only a ListScreen's boxes are touched; any other form, or none, changes nothing.
    if (auto* screen = dynamic_cast<ListScreen*>(Program().CurrentInputForm.data()))
        for (QLineEdit* box : screen->Boxes) SetTabStop(box, value);
}

// ---- reordering ----------------------------------------------------------------

void ReorderRecord(const QString& direction, dao::DatabasePtr& db, dao::RecordsetPtr& rs, dao::DataControl* data1,
                   dao::DataGrid* grid)
{
    // F and L move the row to the first or last place; P and N swap it with the previous or next
    // row.
    if (rs->BOF() || rs->EOF_()) {
        ui::Beep();
        return;
    }
    // The neighbour is probed and the cursor stepped back; a row already at that edge only beeps
    // and resyncs, so F on the first row writes nothing.
    if (direction == QLatin1String("F") || direction == QLatin1String("P")) {
        rs->MovePrevious();
        if (rs->BOF()) {
            ui::Beep();
            rs->MoveNext();
            if (data1) data1->SyncPosition();
            return;
        }
        rs->MoveNext();
    } else if (direction == QLatin1String("L") || direction == QLatin1String("N")) {
        rs->MoveNext();
        if (rs->EOF_()) {
            ui::Beep();
            rs->MovePrevious();
            if (data1) data1->SyncPosition();
            return;
        }
        rs->MovePrevious();
    }

    // The row is remembered by its No_ key, and the grid by its scroll, because reopening loses
    // the position.
    const int16_t key = rs->Field(QStringLiteral("No_")).toInteger();
    const int scroll = grid ? grid->Scroll() : 0;

    ReopenInputRecordset(rs, db, data1);
    if (rs->BOF() && rs->EOF_()) {
        if (data1) data1->SetRecordset(rs);
        return;
    }
    // The reopened recordset is sorted by 順, so the neighbour found below is the one shown.
    rs->FindFirst(QStringLiteral("no_ = %1").arg(key));
    if (rs->NoMatch()) {
        // The row is gone (another window changed the table): nothing moves.
        ui::Beep();
        if (data1) data1->SetRecordset(rs);
        return;
    }

    // Assumes 順 is the last column.
    const int m = rs->FieldCount() - 1;   // the fields before 順
    const bool ends = direction == QLatin1String("F") || direction == QLatin1String("L");
    const bool swap = direction == QLatin1String("P") || direction == QLatin1String("N");
    {
        dao::WriteTransaction tx(db.get());
        if (ends) {
            // The moved row takes the first or the last place and the others
            // keep their order: 順 is written 1..n at once, never past n.
            const dao::Recordset::Bookmark moved = rs->GetBookmark();
            std::vector<dao::Recordset::Bookmark> order;
            rs->MoveFirst();
            while (!rs->EOF_()) {
                if (rs->GetBookmark() != moved) order.push_back(rs->GetBookmark());
                rs->MoveNext();
            }
            if (direction == QLatin1String("F")) order.insert(order.begin(), moved);
            else order.push_back(moved);
            for (size_t i = 0; i < order.size(); ++i) {
                rs->SetBookmark(order[i]);
                rs->Edit();
                rs->SetField(QStringLiteral("順"), Variant::Integer(rt::CInt(static_cast<double>(i + 1))));
                rs->Update();
            }
            // The recordset is reopened sorted so that the new order is what gets bound.
            rs->Sort = QStringLiteral("順 ASC");
            rs = rs->OpenRecordset();
        } else if (swap) {
            const dao::Recordset::Bookmark here = rs->GetBookmark();
            if (direction == QLatin1String("P")) rs->MovePrevious();
            else rs->MoveNext();
            const dao::Recordset::Bookmark there = rs->GetBookmark();
            std::vector<Variant> b, a;
            for (int i = 0; i < m; ++i) b.push_back(rs->Field(i));
            rs->SetBookmark(here);
            for (int i = 0; i < m; ++i) a.push_back(rs->Field(i));
            rs->Edit();
            for (int i = 0; i < m; ++i) rs->SetField(i, b[i]);
            rs->Update();
            rs->SetBookmark(there);
            rs->Edit();
            for (int i = 0; i < m; ++i) rs->SetField(i, a[i]);
            rs->Update();
        }
        tx.Commit();
    }

    if (data1) data1->SetRecordset(rs);
    // The cursor goes to the row's new place: first or last for the ends, or, after a swap, the
    // row holding the key, with the grid scroll restored.
    if (direction == QLatin1String("F")) {
        rs->MoveFirst();
    } else if (direction == QLatin1String("L")) {
        rs->MoveLast();
    } else if (swap) {
        if (grid) grid->SetScroll(scroll);
        rs->FindFirst(QStringLiteral("no_ =%1").arg(key));
    }
    if (data1) data1->SyncPosition();
}

// ---- shared helpers --------------------------------------------------------------

void BindSortedRecordset(dao::RecordsetPtr& rs, dao::DataControl* data1)
{
    // The caller's recordset is replaced by the sorted one; MoveFirst is skipped on an empty
    // result.
    rs->Sort = QStringLiteral("順 ASC");
    rs = rs->OpenRecordset();
    if (data1) data1->SetRecordset(rs);
    if (!(rs->BOF() && rs->EOF_())) rs->MoveFirst();
    if (data1) data1->SyncPosition();
}

void ReopenInputRecordset(dao::RecordsetPtr& rs, dao::DatabasePtr& db, dao::DataControl* data1)
{
    // The data control is detached before the recordset and database it shows are closed; close
    // errors are ignored so that a fresh open always follows.
    if (data1) data1->SetRecordset(nullptr);
    if (rs) {
        try { rs->Close(); } catch (...) {}
        rs.reset();
    }
    if (db) {
        try { db->Close(); } catch (...) {}
        db.reset();
    }
    db = dao::Database::Open(kWorkingDatabase);
    rs = db->OpenRecordset(Program().InputTableName);
    // Only a non-empty table is re-sorted; an empty one is returned as opened.
    if (!(rs->BOF() && rs->EOF_())) {
        rs->Sort = QStringLiteral("順 ASC");
        rs = rs->OpenRecordset();
    }
}

void CenterOnInputForm(forms::Form* window, int& width, int& height)
{
    forms::Form* input = Program().CurrentInputForm.data();
    if (!window || !input) return;
    // Centred by the frame it will wear, and kept on the input screen's screen.
    const QSize frame = forms::ExpectedFrameSize(window);
    const double left = input->LeftTw() + (input->WidthTw() - forms::Tw(frame.width())) * 0.5;
    const double top = input->TopTw() + (input->HeightTw() - forms::Tw(frame.height())) * 0.5;
    forms::MoveWithinScreenOf(window, {forms::Px(left), forms::Px(top)}, forms::FrameOf(input));
    try {
        // Width is taken from the DBGrid's right edge plus 270 twips where the window has one; an
        // error leaves whatever was already assigned.
        if (auto* grid = qobject_cast<dao::DataGrid*>(FindControl(window, QStringLiteral("DBGrid"))))
            width = rt::CInt(grid->LeftTw() + grid->WidthTw() + 270);
        else
            width = rt::CInt(window->WidthTw());
        height = rt::CInt(window->HeightTw());
    } catch (...) {}
}

void ReadCommonModuli(float& e, float& g)
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    dao::RecordsetPtr rs = db->OpenRecordset(QStringLiteral("基本データ"));
    // Only the first row of 基本データ is read; an empty table, or a null field, leaves e or g as
    // passed in.
    if (!(rs->BOF() && rs->EOF_())) {
        const Variant fe = rs->Field(QStringLiteral("E"));
        const Variant fg = rs->Field(QStringLiteral("γ"));
        if (!fe.isNull()) e = fe.toSingle();
        if (!fg.isNull()) g = fg.toSingle();
    }
    rs->Close();
    db->Close();
}

namespace {
QString NormalizedCondition(const QString& text, const QString& zero, const QString& one)
{
    // Non-numeric text stays as typed; "1.0" gives the one word because Val reads it as 1.
    if (!rt::IsNumeric(text)) return text;
    const double v = rt::Val(text);
    if (v == 0) return zero;
    if (v == 1) return one;
    // At least three decimals, and every digit typed: a small spring must not
    // become "0.000", which reads as the free or pinned word next time.
    return NumberKeepingDigits(v, QStringLiteral("0.000"));
}
}  // namespace

QString NormalizeRestraintText(const QString& text)
{
    // Restraint: 0 gives 自由 and 1 gives 拘束.
    return NormalizedCondition(text, QStringLiteral("自由"), QStringLiteral("拘束"));
}

QString NormalizeEndConditionText(const QString& text)
{
    // End condition: 0 gives ピン and 1 gives 剛.
    return NormalizedCondition(text, QStringLiteral("ピン"), QStringLiteral("剛"));
}

void GetMaxFieldValue(int16_t& result, dao::RecordsetPtr& rs, const QString& fieldName)
{
    // An empty recordset gives 0; otherwise the caller's recordset is replaced by one sorted on
    // the field, and it is left on its last row, the largest value.
    if (rs->BOF() && rs->EOF_()) {
        result = 0;
        return;
    }
    rs->Sort = fieldName + QStringLiteral(" ASC");
    rs = rs->OpenRecordset();
    rs->MoveLast();
    result = rs->Field(fieldName).toInteger();
}

bool IsKeyUnused(const dao::DatabasePtr& db, const QString& fieldName, const QString& tableName, int16_t value)
{
    // The previous work recordset is closed, and the shared Program().WorkRecordset stays open on
    // the table afterwards, on the matching row when there is one.
    if (Program().WorkRecordset) {
        try { Program().WorkRecordset->Close(); } catch (...) {}
    }
    Program().WorkRecordset = db->OpenRecordset(tableName);
    Program().WorkRecordset->FindFirst(fieldName + QStringLiteral(" = ") + QString::number(value));
    return Program().WorkRecordset->NoMatch();
}

int16_t LargestOrderNo(const dao::DatabasePtr& db, const QString& tableName)
{
    dao::RecordsetPtr rs = db->OpenRecordset(tableName);
    int16_t result = 0;
    // An empty table gives 0; otherwise the largest 順.
    if (!(rs->BOF() && rs->EOF_())) GetMaxFieldValue(result, rs, QStringLiteral("順"));
    rs->Close();
    return result;
}
