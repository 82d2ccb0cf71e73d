#pragma once
// A grid bound to a table: its rows are the table's filtered view (master links included), the
// selected row is the table's current record, and selecting a row moves the table. The grid keeps
// a copy of what it shows; refresh() takes it again after the table moved or changed.

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "db/table.h"

namespace db {
class DbError;
}

namespace app {

/// What a window says about a failed change of a table: a table another writer holds, at once and
/// with its lock file; otherwise the engine's message.
std::string changeFailure(const db::DbError& e);

struct GridColumn {
    std::string field;
    QString title;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    /// A record is posted only with this field filled.
    bool required = false;
};

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Borrows the table, which must outlive the model.
    TableModel(db::Table& table, std::vector<GridColumn> columns, bool editable, QObject* parent = nullptr);

    /// Takes the rows of the view again; a closed table shows none.
    void refresh();
    db::Table& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Puts the cell into the record being edited (starting the edit when none is), as database
    /// grids do: nothing is written until post(). A value the table refuses is shown with the
    /// engine's own text and the cell stays as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// The row being edited or inserted (the inserted one after the last), -1 when none.
    int editRow() const;
    /// Starts a new row after the last: `start` puts the table into insert mode (append and the
    /// fields a new record takes from its masters). A row being edited is posted first; false when
    /// that or `start` fails.
    bool beginInsert(const std::function<void()>& start);
    /// Writes the row being edited or inserted, when every required field is filled; otherwise,
    /// or when the engine refuses it, says why and keeps the row in edit. True when nothing is
    /// left in edit.
    bool post();
    /// Drops the insert or the changes of the row being edited.
    void cancel();

    /// Called after an edit reached the table.
    std::function<void()> OnEdited;

private:
    db::Table& m_table;
    std::vector<GridColumn> m_columns;
    bool m_editable;
    std::vector<std::vector<QString>> m_rows;
};

class TableGrid : public QTableView {
    Q_OBJECT
public:
    TableGrid(db::Table& table, std::vector<GridColumn> columns, bool editable, QWidget* parent = nullptr);

    TableModel& model() const { return *m_model; }
    db::Table& table() const { return m_model->table(); }
    /// Rows again from the table, with its current record selected.
    void refresh();
    /// Text of the selected row's cell in the first column ("" when none).
    QString currentText() const;
    /// "+" of the record bar: a new row in insert mode, its first cell open for typing.
    void insertRow(const std::function<void()>& start);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

signals:
    /// The operator selected another row and the table moved to it.
    void moved();
    /// A click on a cell, after the table moved to its row.
    void cellClicked();

private:
    void rowSelected(int row);

    TableModel* m_model;
    bool m_refreshing = false;
};

}  // namespace app
