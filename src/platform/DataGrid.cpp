/*
 * Shows a recordset's rows in a read-only table and keeps the highlighted row on the recordset's
 * current row. DataControl holds the recordset and emits Rebound or PositionChanged. A DataGrid
 * bound to it reloads its RecordsetModel on the first and re-highlights on the second. The model
 * copies every row into display text once per load, through a clone, so later changes show only
 * after the next load. A click on a row goes the other way: it moves the recordset, then
 * re-highlights, then raises RowColChange.
 */
#include "platform/DataGrid.h"

#include "platform/Forms.h"
#include "platform/NumberText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace dao {

DataControl::DataControl(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

void DataControl::SetRecordset(const RecordsetPtr& rs)
{
    rs_ = rs;
    // Every grid that named this control in SetDataSource reloads its rows on this signal.
    emit Rebound();
}

void DataControl::Refresh() { emit Rebound(); }

void DataControl::SyncPosition() { emit PositionChanged(); }

// ---- model ---------------------------------------------------------------

void RecordsetModel::Load(const RecordsetPtr& rs)
{
    // The reset wraps the whole load, so views drop their old indexes. A null or closed recordset
    // leaves the model empty.
    beginResetModel();
    fields_.clear();
    rows_.clear();
    if (rs && rs->IsOpen()) {
        for (int i = 0; i < rs->FieldCount(); ++i) fields_.push_back(rs->FieldName(i));
        // A clone reads the rows in the recordset's own order without moving it.
        RecordsetPtr clone = rs->Clone();
        // With no rows, both BOF and EOF are set, and MoveFirst would raise, so the read is
        // skipped.
        if (!(clone->BOF() && clone->EOF_())) {
            clone->MoveFirst();
            // Each field's format is found once, not once per cell. A field no column names gets
            // an empty format, and where several columns name one field, the last one wins.
            std::vector<QString> formats(fields_.size());
            for (size_t f = 0; f < fields_.size(); ++f)
                for (const GridColumn& c : columns_)
                    if (c.field.compare(fields_[f], Qt::CaseInsensitive) == 0) formats[f] = c.format;
            while (!clone->EOF_()) {
                std::vector<QString> row;
                row.reserve(fields_.size());
                for (size_t f = 0; f < fields_.size(); ++f) {
                    rt::Variant v = clone->Field(static_cast<int>(f));
                    // A number shows what it holds (a Single as the Single,
                    // never its widened digits), with its column's decimals.
                    if (v.isNull()) row.push_back(QString());
                    else if (v.isNumber()) row.push_back(StoredValueText(v, formats[f]));
                    else row.push_back(v.toString());
                }
                // The clone's moves skip deleted rows, so model row n is the recordset's nth live
                // row. That is the index AbsolutePosition and SetAbsolutePosition use.
                rows_.push_back(std::move(row));
                clone->MoveNext();
            }
        }
        // Closing unregisters the clone from its database.
        clone->Close();
    }
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role == Qt::DisplayRole) return rows_[index.row()][index.column()];
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    // The record selectors show no text.
    if (orientation == Qt::Vertical) return QVariant();
    if (section < 0 || section >= columnCount()) return {};
    for (const GridColumn& c : columns_)
        if (c.field.compare(fields_[section], Qt::CaseInsensitive) == 0 && !c.caption.isEmpty()) return c.caption;
    return fields_[section];
}

QString RecordsetModel::FieldOf(int column) const
{
    return column >= 0 && column < columnCount() ? fields_[column] : QString();
}

bool RecordsetModel::IsHidden(int column) const
{
    for (const GridColumn& c : columns_)
        if (c.field.compare(FieldOf(column), Qt::CaseInsensitive) == 0) return c.hidden;
    return false;
}

// ---- grid ----------------------------------------------------------------

DataGrid::DataGrid(const QString& name, QWidget* parent) : QTableView(parent)
{
    setObjectName(name);
    model_ = new RecordsetModel(this);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::ClickFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setVisible(true);   // the record selectors
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    // A click on a record selector moves the recordset just as a click on a cell does.
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { ClickRow(row); });
}

void DataGrid::SetColumns(const std::vector<GridColumn>& columns) { model_->SetColumns(columns); }

void DataGrid::SetDataSource(DataControl* data)
{
    // Drops every connection from the old control to this grid, so it no longer reloads this one.
    if (data_) disconnect(data_, nullptr, this, nullptr);
    data_ = data;
    if (data_) {
        connect(data_, &DataControl::Rebound, this, &DataGrid::Reload);
        connect(data_, &DataControl::PositionChanged, this, &DataGrid::SyncFromRecordset);
    }
    Reload();
}

void DataGrid::Reload()
{
    RecordsetPtr rs = data_ ? data_->Recordset() : nullptr;
    model_->Load(rs);
    // Hidden flags are set again after each load because the columns may have changed.
    for (int c = 0; c < model_->columnCount(); ++c) setColumnHidden(c, model_->IsHidden(c));
    SyncFromRecordset();
}

void DataGrid::SyncFromRecordset()
{
    // While this is set, ClickRow returns at once.
    syncing_ = true;
    RecordsetPtr rs = data_ ? data_->Recordset() : nullptr;
    int row = -1;
    // A closed recordset, BOF or EOF leaves -1, which clears the highlight. So does a position
    // beyond the rows last loaded.
    if (rs && rs->IsOpen() && !rs->BOF() && !rs->EOF_()) row = rs->AbsolutePosition();
    if (row >= 0 && row < model_->rowCount()) {
        selectRow(row);
        setCurrentIndex(model_->index(row, 0));
        scrollTo(model_->index(row, 0));
    } else {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
    syncing_ = false;
}

// An ignored key goes to the parent widget, so the grid never moves by keyboard.
void DataGrid::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left press on a cell moves the recordset. The event is accepted in every case, so the
    // base view never selects by itself.
    if (index.isValid() && event->button() == Qt::LeftButton) ClickRow(index.row());
    event->accept();
}

void DataGrid::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void DataGrid::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void DataGrid::ClickRow(int row)
{
    if (syncing_ || !data_) return;
    RecordsetPtr rs = data_->Recordset();
    if (!rs || !rs->IsOpen() || row < 0 || row >= model_->rowCount()) return;
    // The row counts live rows as they were at the last load. The re-sync then highlights whatever
    // position the recordset reports.
    rs->SetAbsolutePosition(row);
    SyncFromRecordset();
    emit RowColChange();
}

double DataGrid::RowHeight() const { return forms::Tw(verticalHeader()->defaultSectionSize()); }

void DataGrid::SetRowHeight(double twips) { verticalHeader()->setDefaultSectionSize(forms::Px(twips)); }

double DataGrid::HeightTw() const { return forms::Tw(height()); }

void DataGrid::SetHeightTw(double twips) { resize(width(), forms::Px(twips)); }

double DataGrid::LeftTw() const { return forms::Tw(x()); }

double DataGrid::WidthTw() const { return forms::Tw(width()); }

int DataGrid::Scroll() const { return verticalScrollBar()->value(); }

void DataGrid::SetScroll(int firstRow) { verticalScrollBar()->setValue(firstRow); }

int DataGrid::CurrentRow() const
{
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // Single selection leaves at most one selected row.
    return rows.isEmpty() ? -1 : rows.first().row();
}

int DataGrid::RowCount() const { return model_->rowCount(); }

QString DataGrid::CellText(int row, const QString& field) const
{
    // The first column whose field matches, in any case, gives the text. A row out of range yields
    // an invalid index, and so an empty string.
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->FieldOf(c).compare(field, Qt::CaseInsensitive) == 0)
            return model_->data(model_->index(row, c), Qt::DisplayRole).toString();
    return QString();
}

}  // namespace dao
