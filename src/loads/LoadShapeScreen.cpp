/*
 * Provides the list-and-entry screen for load shapes, where each row holds a shape number, a load
 * type, a load case, a coordinate system and the parameters P1 to P7. LoadShapeScreen describes
 * the grid columns and entry boxes, and CheckLoadShapeInput judges an entry before it is written.
 * frm荷重形状 builds the extra controls, opens the working database, filters the grid by case through
 * a combo box and inserts rows. The Busy flag is raised while the program itself changes controls,
 * so their handlers do not mark the screen as modified. The load type decides which parameter
 * boxes are coloured, enabled and reached by the entry ring.
 */
#include "loads/LoadShapeScreen.h"

#include "input/InputRecordOps.h"
#include "input/InputRecords.h"
#include "input/InputValidation.h"
#include "database/Schema.h"
#include "platform/Ui.h"
#include "platform/NumberText.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Base colour of a parameter box the load type uses; MarkUsedLoadParameters enables a box exactly
// when its base colour equals this one.
const QColor kUsedColour(0xC0, 0xFF, 0xC0);     // &HC0FFC0
const QColor kUnusedColour(0xE0, 0xE0, 0xE0);   // &HE0E0E0
// First item of the case filter: while it is chosen no filter is applied and the move buttons are
// enabled.
const QString kAllCases = QStringLiteral("全表示");

// How many of P1..P7 a load type uses, from P1 upward; -1 for a type that
// leaves the boxes as they are.
int UsedParameterCount(int type)
{
    // Example: type 8 gives 2, so CheckLoadShapeInput writes 0.000 into P3..P7 and
    // MarkUsedLoadParameters enables only P1 and P2. Types such as 11 to 13 or 18 give -1 and
    // touch no box.
    switch (type) {
    case 3: return 1;
    case 8: return 2;
    case 4: case 14: case 5: case 15: return 4;
    case 1: case 6: case 16: case 7: case 17: case 9: case 19: return 6;
    case 2: case 10: case 20: return 7;
    default: return -1;
    }
}

// Types the analysis places no load for are warned of as unusable.
bool TypeIsRefused(double t)
{
    // Example: 12 and 18 are refused, 14 is not. TypeBoxLeft rounds the typed value to a whole
    // number before asking.
    return t < 1 || (t >= 11 && t <= 13) || t > 20 || t == 9 || t == 18 || t == 19;
}

// Runs `body` with `busy` set, giving back its earlier value afterwards.
template <class F>
void WithBusy(bool& busy, F body)
{
    // The earlier value is put back both on a normal return and when body throws, so a nested call
    // leaves an outer busy flag raised.
    const bool was = busy;
    busy = true;
    try {
        body();
    } catch (...) {
        busy = was;
        throw;
    }
    busy = was;
}

}  // namespace

const ListScreenDescription& LoadShapeScreen()
{
    // Built once on first call. The lambda appends the seven parameter columns and a final 順
    // column, then the boxes P1..P7 after txtNo, txtTYP and txtCase; NextInRing relies on that
    // Boxes order.
    static const ListScreenDescription d = [] {
        ListScreenDescription s{
            .screen = {.code = ScreenLoadShapes, .formName = "frm荷重形状", .table = "荷重形状", .gridRows = 15,
                       .create = [] { return new frm荷重形状(); }},
            .columns = {{"No_", "形状番号", "0", false}, {"TYP", "タイプ", "0", false}, {"Case", "ケース", "0", false},
                        {"座標系", "座標系", "", false}},
            .boxes = {{.name = "txtNo", .noMinus = true, .noDot = true, .format = "0", .field = "No_"},
                      {.name = "txtTYP", .noMinus = true, .noDot = true, .format = "0", .field = "TYP"},
                      {.name = "txtCase", .noMinus = true, .noDot = true, .format = "0", .field = "Case"}},
            .otherFields = {{.control = "cbo座標系", .field = "座標系", .conversion = FieldConversion::Trimmed}},
            .check = &CheckLoadShapeInput,
            .duplicateOnInsert = "形状番号：%1\r\n入力した形状番号はすでに使用されているので新たに登録できません",
            .duplicateOnUpdate = "形状番号：%1\r\n入力した形状番号は他の荷重形状データですでに使用されています",
            .deleteAllTitle = "荷重形状",
            .neighbours = {{.name = "cmdReferType", .caption = "荷重形状図参照", .opens = ScreenLoadTypeFigure,
                            .toolTip = "荷重形状図を表示します"}},
            .registerCaption = "登録（&R）",
            .gridWidthTw = 10500,
            .boxWidthTw = 900,
        };
        const std::vector<dao::GridColumn> parameterColumns = SlotColumns(7, "P", "0.000");
        s.columns.insert(s.columns.end(), parameterColumns.begin(), parameterColumns.end());
        s.columns.push_back({"順", "順", "", true});
        // The parameter boxes carry no label of their own: the screen places its captions.
        const std::vector<EntryBoxDescription> parameters = SlotBoxes({.name = "txtP", .format = "0.000", .newValue = "0.000"}, 1, 7);
        s.boxes.insert(s.boxes.end(), parameters.begin(), parameters.end());
        return s;
    }();
    return d;
}

CheckVerdict CheckLoadShapeInput(const CheckInputs& in)
{
    CheckRun c(in);
    // The shape number is checked first: a non-numeric box returns Invalid, and a value outside
    // 1..9999 is refused with the range message.
    if (!c.IsNumeric("txtNo")) return c.Invalid();
    const double no = c.Value("txtNo");
    if (no < 1 || no > 9999) return c.Refuse(TypeNumberRangeMessage(true));
    // The separator line of the list is no coordinate system.
    if (c.Text("cbo座標系").contains(QLatin1Char('-'))) return c.Invalid();
    // The case must be a whole number from 1 to 10, and each of P1..P7 must pass IsSingle; any
    // failure returns Invalid.
    if (!c.IsInteger("txtCase") || c.Value("txtCase") < 1 || c.Value("txtCase") > 10) return c.Invalid();
    for (int i = 1; i <= 7; ++i)
        if (!c.IsSingle(ControlName("txtP", i))) return c.Invalid();

    // The load type goes into a 16-bit field and selects the rules below:
    // only a whole number that fits is a type.
    if (!c.IsInteger("txtTYP")) return c.Invalid();
    const double typ = c.Value("txtTYP");
    // Rejects fractional values such as 2.5.
    if (typ != std::floor(typ)) return c.Invalid();

    const QString system = c.Text("cbo座標系").trimmed();
    // Type 1 is bound to the absolute X system and type 2 to one of the member systems. The combo
    // text is trimmed first, so surrounding blanks in an item do not matter.
    if (typ == 1 && system != QStringLiteral("X 絶対系"))
        return c.Refuse(QStringLiteral("荷重タイプに １を指定する場合は、座標系は \"X 絶対系\" を指定して下さい。"));
    if (typ == 2 && system != QStringLiteral("y 部材系") && system != QStringLiteral("z 部材系"))
        return c.Refuse(QStringLiteral("荷重タイプに ２を指定する場合は、座標系は \"y 部材系\" または \"z 部材系\" を指定して下さい。"));

    // A case above the model's count asks to raise the count first.
    const int16_t loadCase = rt::CInt(c.Value("txtCase"));
    // lblCase shows the count from the basic data. When it is empty or not a whole number, the
    // count is taken as 0 and every case exceeds it. Example: with lblCase 3 and case 5, the
    // question is asked with 5 and lblCase is then written as 5.
    const double shown = c.Value("lblCase");
    const int count = rt::FitsInteger(shown) ? rt::CInt(shown) : 0;
    if (loadCase > count) {
        const QString typed = c.Text("txtCase");
        c.Ask(QStringLiteral("入力した荷重ケース数（") + typed + QStringLiteral("）が「基本データ」で入力した荷重ケース数（") +
                  c.Text("lblCase") + QStringLiteral("）を超えています。\r\n\r\n「基本データ」の荷重ケース数を") + typed +
                  QStringLiteral("に変更しますか？\r\n\r\n「いいえ」の場合は再入力となります。"),
              loadCase);
        c.WriteBack("lblCase", rt::Format(loadCase, QStringLiteral("0")));
    }

    // For types 10 and 20, P2 is a number of bars and must lie in 0..3; for example, 4 is refused.
    if (typ == 10 || typ == 20) {
        const double bars = c.Value("txtP(2)");
        if (bars < 0 || bars > 3)
            return c.Refuse(QStringLiteral("入力した本数が入力可能範囲を超えています。入力できる本数は３本までです。"));
    }

    // The parameters the type does not use are cleared.
    const int used = UsedParameterCount(rt::CInt(typ));
    if (used >= 0)
        for (int i = used + 1; i <= 7; ++i) c.WriteBack(ControlName("txtP", i), QStringLiteral("0.000"));
    return c.Accept();
}

frm荷重形状::frm荷重形状() : ListScreen(LoadShapeScreen())
{
    // Keeps direct pointers, found by name, to the boxes and the figure button that the base class
    // created from the description.
    txtTYP = Box(QStringLiteral("txtTYP"));
    txtCase = Box(QStringLiteral("txtCase"));
    for (QPushButton* b : neighbourButtons_)
        if (b->objectName() == QLatin1String("cmdReferType")) cmdReferType = b;

    // The coordinate system combo, the case filter combo and the count label are created here
    // rather than from the description. Activating the coordinate combo marks the screen modified
    // only when the program is not filling it.
    cbo座標系 = new QComboBox(this);
    cbo座標系->setObjectName(QStringLiteral("cbo座標系"));
    connect(cbo座標系, &QComboBox::activated, this, [this] {
        if (!Busy) Modified = true;
    });
    cbo荷重ケース数 = new QComboBox(this);
    cbo荷重ケース数->setObjectName(QStringLiteral("cbo荷重ケース数"));
    // The filter combo is editable so a case number can be typed; NoInsert keeps typed text out of
    // its item list.
    cbo荷重ケース数->setEditable(true);
    cbo荷重ケース数->setInsertPolicy(QComboBox::NoInsert);
    connect(cbo荷重ケース数, &QComboBox::activated, this, [this] { cbo荷重ケース数_Click(); });
    lblCase = new QLabel(this);
    lblCase->setObjectName(QStringLiteral("lblCase"));
    lblCase->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCase->setFrameShape(QFrame::Panel);
    lblCase->setFrameShadow(QFrame::Sunken);
    PlaceControls();
}

void frm荷重形状::PlaceControls()
{
    // Helper that places a caption label; every position and size on this screen is in twips.
    auto label = [this](const QString& text, double x, double y, double w, double h = 270,
                        Qt::Alignment align = Qt::AlignCenter) {
        auto* l = new QLabel(text, this);
        l->setAlignment(align);
        forms::PlaceTw(l, x, y, w, h);
        return l;
    };
    const double gridW = description_.gridWidthTw;
    const double gridTop = 540;
    const double gridH = Program().GridRowCount * DBGrid->RowHeight() + 140;
    label(QStringLiteral("表示荷重ケース番号"), 120, 150, 1800, 270, Qt::AlignLeft | Qt::AlignVCenter);
    forms::PlaceTw(cbo荷重ケース数, 1920, 120, 1200, 330);
    forms::PlaceTw(DBGrid, 120, gridTop, gridW, gridH);

    // The move buttons sit 90 twips right of the grid and the command column 600 twips further
    // right. Each button steps y by 480, with an extra 120 before the reference buttons.
    const double moveX = 120 + gridW + 90;
    forms::PlaceTw(cmdMF, moveX, gridTop, 480, 450);
    forms::PlaceTw(cmdMU, moveX, gridTop + 540, 480, 450);
    forms::PlaceTw(cmdMD, moveX, gridTop + 1080, 480, 450);
    forms::PlaceTw(cmdML, moveX, gridTop + 1620, 480, 450);
    const double cmdX = moveX + 600;
    double y = gridTop;
    for (QPushButton* b : {cmd追加, cmd修正, cmd削除, cmdAllDelete}) {
        forms::PlaceTw(b, cmdX, y, 1500, 420);
        y += 480;
    }
    y += 120;
    forms::PlaceTw(cmdReferRAMEN, cmdX, y, 1500, 420);
    y += 480;
    forms::PlaceTw(cmdReferType, cmdX, y, 1500, 420);

    // The entry row: number, type, case, coordinate system, P1..P7.
    const double labelY = gridTop + gridH + 150;
    const double boxY = labelY + 300;
    const double w = description_.boxWidthTw;
    double x = 120;
    const char* captions[] = {"形状番号", "ﾀｲﾌﾟ", "ｹｰｽ"};
    for (int i = 0; i < 3; ++i) {
        label(QString::fromUtf8(captions[i]), x, labelY, w);
        // Boxes[0..2] are txtNo, txtTYP and txtCase, each w wide with 60 twips between them.
        forms::PlaceTw(Boxes[static_cast<size_t>(i)], x, boxY, w, 330);
        x += w + 60;
    }
    label(QStringLiteral("座標系"), x, labelY, 1380);
    forms::PlaceTw(cbo座標系, x, boxY, 1380, 330);
    x += 1380 + 60;
    for (int i = 1; i <= 7; ++i) {
        label(QStringLiteral("P%1 ").arg(i), x, labelY, w);
        forms::PlaceTw(txtP(i), x, boxY, w, 330);
        x += w + 60;
    }
    const double rowEnd = x;

    // The model's load-case count and the note on relative positions.
    const double caseY = boxY + 480;
    // The count label sits in the third column under txtCase, with its caption in the fourth.
    forms::PlaceTw(lblCase, 120 + 2 * (w + 60), caseY, w, 300);
    label(QStringLiteral("([基本データ]で入力したケース数)"), 120 + 3 * (w + 60), caseY + 15, 3600, 270,
          Qt::AlignLeft | Qt::AlignVCenter);
    QLabel* hint = label(QStringLiteral("位置に関するデータを、部材長を１とした時の割合で入力する場合は、タイプ番号に 10 を加え、14～17，19～20を入力して下さい。"),
                         120, caseY + 420, rowEnd - 120, 300, Qt::AlignLeft | Qt::AlignVCenter);
    hint->setObjectName(QStringLiteral("Label1"));
    const double bottom = caseY + 420 + 300;

    // Register and cancel are aligned to the bottom of the hint line. The client area is wide
    // enough for both the command column and the entry row.
    forms::PlaceTw(Cmd登録, cmdX, bottom - 900, 1500, 420);
    forms::PlaceTw(cmdCancel, cmdX, bottom - 420, 1500, 420);
    SetClientSizeTw(std::max(cmdX + 1620, rowEnd + 120), bottom + 150);
}

// ---- load ---------------------------------------------------------------------

void frm荷重形状::Form_Load()
{
    // Busy stays raised for the whole load, so filling the combos and boxes marks nothing
    // modified; Modified is cleared last.
    BeginInput();
    Busy = true;
    SetWindowCaption(description_.screen.code, this);
    ScreenDatabase = dao::Database::Open(kWorkingDatabase);
    ScreenRecordset = ScreenDatabase->OpenRecordset(Program().InputTableName);
    FillCaseFilterList();
    ShowBasicDataCaseCount();
    FillCoordinateSystemList();
    // On an empty table a new row is prepared with type 1, case 1 and item 3 of the coordinate
    // list, the absolute X system. That is the pairing CheckLoadShapeInput demands for type 1.
    if (ScreenRecordset->BOF() && ScreenRecordset->EOF_()) {
        Data1->SetRecordset(ScreenRecordset);
        PrepareNew();
        txtTYP->setText(QStringLiteral("1"));
        txtCase->setText(QStringLiteral("1"));
        cbo座標系->setCurrentIndex(3);
    } else {
        BindSortedRecordset(ScreenRecordset, Data1);
        if (HasCurrentRow()) ShowRecord();
    }
    EnableMoveButtons(true);
    MarkUsedLoadParameters();
    Busy = false;
    Modified = false;
}

void frm荷重形状::FillCoordinateSystemList()
{
    cbo座標系->clear();
    // The dashed item only separates the member systems from the absolute ones;
    // CheckLoadShapeInput treats any text containing '-' as invalid.
    cbo座標系->addItems({QStringLiteral("z 部材系"), QStringLiteral("y 部材系"), QStringLiteral("--------"),
                         QStringLiteral("X 絶対系"), QStringLiteral("Y 絶対系"), QStringLiteral("Z 絶対系")});
    cbo座標系->setCurrentIndex(0);
}

void frm荷重形状::FillCaseFilterList()
{
    cbo荷重ケース数->clear();
    cbo荷重ケース数->addItem(kAllCases);
    // Adds an item for each case 1..10 that at least one row uses, found with FindFirst on the
    // screen recordset.
    if (!(ScreenRecordset->BOF() && ScreenRecordset->EOF_())) {
        for (int c = 1; c <= 10; ++c) {
            ScreenRecordset->FindFirst(QStringLiteral("case = %1").arg(c));
            if (!ScreenRecordset->NoMatch()) cbo荷重ケース数->addItem(QStringLiteral(" %1").arg(c));
        }
    }
    cbo荷重ケース数->setCurrentIndex(0);
}

void frm荷重形状::RefreshCaseFilterList()
{
    WithBusy(Busy, [this] {
        // The current text is saved and put back after the items are rebuilt, so a typed or chosen
        // filter survives the refresh. The table is read through a fresh work recordset, which is
        // closed and released before the lambda ends.
        const QString text = cbo荷重ケース数->currentText();
        if (Program().WorkRecordset) {
            try { Program().WorkRecordset->Close(); } catch (...) {}
        }
        Program().WorkRecordset = ScreenDatabase->OpenRecordset(Program().InputTableName);
        QStringList items{kAllCases};
        if (!(Program().WorkRecordset->BOF() && Program().WorkRecordset->EOF_())) {
            for (int c = 1; c <= 10; ++c) {
                Program().WorkRecordset->FindFirst(QStringLiteral("case = %1").arg(c));
                if (!Program().WorkRecordset->NoMatch()) items << QString::number(c);
            }
        }
        Program().WorkRecordset->Close();
        Program().WorkRecordset.reset();
        cbo荷重ケース数->clear();
        cbo荷重ケース数->addItems(items);
        cbo荷重ケース数->setEditText(text);
    });
}

QString frm荷重形状::FilterText() const { return cbo荷重ケース数->currentText(); }

void frm荷重形状::OpenFiltered()
{
    ScreenRecordset = ScreenDatabase->OpenRecordset(Program().InputTableName);
    // Returns on an empty table with the recordset unfiltered. Otherwise a whole-number text such
    // as "3" filters to case = 3, and the remaining set is sorted by 順 when it is not empty.
    if (ScreenRecordset->BOF() && ScreenRecordset->EOF_()) return;
    const QString text = FilterText();
    if (text != kAllCases) {
        // A typed text that is no whole number shows every case.
        const double v = rt::Val(text);
        if (rt::IsNumeric(text) && rt::FitsInteger(v)) {
            ScreenRecordset->Filter = QStringLiteral("case = %1").arg(rt::CInt(v));
            ScreenRecordset = ScreenRecordset->OpenRecordset();
        }
    }
    if (!(ScreenRecordset->BOF() && ScreenRecordset->EOF_())) {
        ScreenRecordset->Sort = QStringLiteral("順 ASC");
        ScreenRecordset = ScreenRecordset->OpenRecordset();
    }
}

void frm荷重形状::ApplyCaseFilter(const QString& caseText)
{
    WithBusy(Busy, [this, &caseText] {
        // The grid is detached before the old recordset closes. It is then bound to the new one,
        // which is moved to its first row when not empty.
        Data1->SetRecordset(nullptr);
        if (ScreenRecordset) {
            try { ScreenRecordset->Close(); } catch (...) {}
        }
        // The text is set only when it differs, so the combo is not rewritten with its own text.
        if (cbo荷重ケース数->currentText() != caseText) cbo荷重ケース数->setEditText(caseText);
        OpenFiltered();
        Data1->SetRecordset(ScreenRecordset);
        if (!(ScreenRecordset->BOF() && ScreenRecordset->EOF_())) ScreenRecordset->MoveFirst();
        Data1->SyncPosition();
    });
}

void frm荷重形状::cbo荷重ケース数_Click()
{
    if (Busy) return;
    // Only a user choice acts here; while Busy is raised the program is filling the combo. The
    // move buttons are enabled only while every case is shown.
    RunLocked([this] {
        const QString text = FilterText();
        EnableMoveButtons(text == kAllCases);
        ApplyCaseFilter(text);
        Modified = true;
    });
}

void frm荷重形状::ShowBasicDataCaseCount()
{
    // Leaves lblCase as it was when 基本データ has no rows; a null Case field empties it.
    dao::RecordsetPtr rs = ScreenDatabase->OpenRecordset(QStringLiteral("基本データ"));
    if (!(rs->BOF() && rs->EOF_())) {
        const rt::Variant v = rs->Field(QStringLiteral("Case"));
        lblCase->setText(v.isNull() ? QString() : rt::Format(v.toDouble(), QStringLiteral("0")));
    }
    rs->Close();
}

void frm荷重形状::EnableMoveButtons(bool enable)
{
    for (QPushButton* b : {cmdMF, cmdML, cmdMU, cmdMD}) b->setEnabled(enable);
}

void frm荷重形状::MarkUsedLoadParameters()
{
    const QString text = txtTYP->text();
    // Nothing is recoloured when the type box holds no whole number or a type without a parameter
    // count, so the previous colouring stays.
    if (!rt::IsNumeric(text) || !rt::FitsInteger(rt::Val(text))) return;
    const int used = UsedParameterCount(rt::CInt(rt::Val(text)));
    if (used < 0) return;
    for (int i = 1; i <= 7; ++i) {
        QLineEdit* box = txtP(i);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, i <= used ? kUsedColour : kUnusedColour);
        box->setPalette(pal);
        // Enabling follows the colour just set: P1 up to the used count are enabled, the rest
        // disabled.
        box->setEnabled(box->palette().color(QPalette::Base) == kUsedColour);
    }
}

// ---- rows ---------------------------------------------------------------------

void frm荷重形状::PrepareNew()
{
    // The next shape number is the table's largest no_ plus one (e.g. 12 gives 13); the parameter
    // boxes start at 0.000.
    if (Program().WorkRecordset) {
        try { Program().WorkRecordset->Close(); } catch (...) {}
    }
    Program().WorkRecordset = ScreenDatabase->OpenRecordset(Program().InputTableName);
    int16_t max = 0;
    GetMaxFieldValue(max, Program().WorkRecordset, QStringLiteral("no_"));
    Program().WorkRecordset->Close();
    Program().WorkRecordset.reset();
    Boxes[0]->setText(rt::Format(static_cast<double>(max) + 1, QStringLiteral("0")));
    for (int i = 1; i <= 7; ++i) txtP(i)->setText(QStringLiteral("0.000"));
}

void frm荷重形状::ShowRecord()
{
    auto whole = [this](const char* field) {
        const rt::Variant v = ScreenRecordset->Field(QString::fromUtf8(field));
        return v.isNull() ? QString() : rt::Format(v.toDouble(), QStringLiteral("0"));
    };
    Boxes[0]->setText(whole("No_"));
    txtTYP->setText(whole("TYP"));
    txtCase->setText(whole("Case"));
    MarkUsedLoadParameters();
    WithBusy(Busy, [this] {
        const QString system = ScreenRecordset->Field(QStringLiteral("座標系")).toStringOrEmpty().trimmed();
        for (int i = 0; i < cbo座標系->count(); ++i)
            if (cbo座標系->itemText(i).trimmed() == system) {
                cbo座標系->setCurrentIndex(i);
                break;
            }
    });
    for (int i = 1; i <= 7; ++i) {
        const rt::Variant v = ScreenRecordset->Field(schema::SlotFieldName(i));
        txtP(i)->setText(StoredValueText(v, QStringLiteral("0.000")));
    }
}

bool frm荷重形状::InsertRow()
{
    // A number already in the table is refused with the insert-duplicate message, and nothing is
    // written.
    const int16_t n = BoxNumber();
    if (!IsKeyUnused(ScreenDatabase, QStringLiteral("no_"), Program().InputTableName, n)) {
        ui::Beep();
        Program().MsgResult = static_cast<int16_t>(ui::MsgBox(description_.duplicateOnInsert.arg(Boxes[0]->text()), ui::Icon::Information, AppTitle));
        return false;
    }
    ReopenInputRecordset(ScreenRecordset, ScreenDatabase, Data1);
    if (Program().WorkRecordset) {
        try { Program().WorkRecordset->Close(); } catch (...) {}
    }
    Program().WorkRecordset = ScreenRecordset->Clone();
    // When the last order number has reached 32767, the largest 16-bit value, no row is added. The
    // recordset is still reopened before the invalid-input message is shown.
    const bool full = GetLastOrderNo() >= 32767;   // a further row cannot be numbered
    if (!full) AddRecord(ScreenRecordset, RowValues());
    Program().WorkRecordset->Close();
    Program().WorkRecordset.reset();
    ScreenRecordset->Close();
    OpenFiltered();
    Data1->SetRecordset(ScreenRecordset);
    if (full) {
        bool result = true;
        ShowInvalidInputMessage(result);
        return false;
    }
    // After a successful insert, the filter list is rebuilt so that a new case appears in it.
    RefreshCaseFilterList();
    Modified = false;
    return true;
}

// Rebinding always goes through the current filter text.
void frm荷重形状::BindScreenRecordset(bool) { ApplyCaseFilter(FilterText()); }

void frm荷重形状::RowsEmptied() { RefreshCaseFilterList(); }

void frm荷重形状::RowUpdated() { RefreshCaseFilterList(); }

// ---- entry boxes ------------------------------------------------------------------

QLineEdit* frm荷重形状::NextInRing(size_t i, bool forward) const
{
    // txtNo, txtTYP, txtCase, then the enabled parameter boxes.
    const size_t firstP = 3, lastP = 9;
    // Example: type 3 enables only P1 (Boxes[3]). Forward from txtCase goes to P1; forward from P1
    // finds no enabled box and returns txtNo; backward from txtNo returns P1.
    if (forward) {
        if (i < 2) return Boxes[i + 1];
        for (size_t k = std::max(i + 1, firstP); k <= lastP; ++k)
            if (Boxes[k]->isEnabled()) return Boxes[k];
        return Boxes[0];
    }
    if (i == 1 || i == 2) return Boxes[i - 1];
    const size_t from = i == 0 ? lastP : i - 1;
    for (size_t k = from; k >= firstP; --k)
        if (Boxes[k]->isEnabled()) return Boxes[k];
    return Boxes[2];
}

bool frm荷重形状::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter always runs and its result is returned. The type check is added only when
    // txtTYP loses focus while the screen is unlocked, not ending and visible.
    const bool handled = ListScreen::eventFilter(watched, event);
    if (watched == txtTYP && event->type() == QEvent::FocusOut && !locked_ && !Ending() && isVisible()) {
        // Switching to another window, or the screen going, is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) TypeBoxLeft();
    }
    return handled;
}

void frm荷重形状::TypeBoxLeft()
{
    // The typed value is rounded to the nearest whole number first, so 2.6 gives 3. A refused type
    // shows its message and leaves the parameter colours as they were.
    const double t = rt::Val(txtTYP->text());
    const double whole = std::nearbyint(t);
    if (TypeIsRefused(whole)) {
        Program().MsgResult = static_cast<int16_t>(ui::MsgBox(QStringLiteral("タイプ ") + rt::Format(whole, QStringLiteral("0")) +
                                                        QStringLiteral(" は使用できません。"),
                                                    ui::Icon::Information, QCoreApplication::applicationName()));
        return;
    }
    MarkUsedLoadParameters();
}
