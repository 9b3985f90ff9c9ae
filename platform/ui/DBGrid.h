#pragma once

#include "platform/ui/DataSetModel.h"

#include <QPointer>
#include <QTableView>

namespace ui {

class DataSource;

/// A grid over a data source: one row per dataset row, the current row selected and following
/// the dataset both ways. Columns are the dataset's visible fields, or the ones given (lookup,
/// memo and check columns among them); each cell shows its field's display text. The grid moves its selection only once the dataset has moved: when
/// the dataset refuses to leave its row (posting the edited row failed), the grid goes on
/// showing that row and the error goes to the data source's error handler.
///
/// Escape works as in the data grids operators know: in a cell editor it drops the cell's
/// typing (and the row's edit or insert too when that typing was its only change); with no
/// cell editor open it cancels the row's edit or insert.
class DBGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setColumns(const QList<DataSetModel::Column>& columns);
    DataSetModel* dataModel() const { return m_model; }
    /// Lets the operator type into the cells (the list editor).
    void setEditable(bool on);
    /// Several rows may be selected (Ctrl and Shift with a click or the arrow keys); the
    /// current row is still the dataset's row.
    void setMultiSelect(bool on);
    bool multiSelect() const;
    /// The bookmarks of the selected rows, in the dataset's order. The selection outlives the
    /// rows being read again as a whole.
    QList<quint64> selectedBookmarks() const;
    /// Selected rows, in the dataset's order.
    QList<int> selectedRowNumbers() const;
    /// Writes the text of an open cell editor into the row; false when the value was refused
    /// (the editor stays open).
    bool commitCellEditor();
    /// Closes an open cell editor without writing its text.
    void dropCellEditor();

signals:
    /// Double click or Enter on a row.
    void rowActivated(int row);
    /// A click on a column's title (a window re-sorts by it).
    void titleClicked(int column, const QString& fieldName);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class RowSelection;
    friend class RowSelection;
    class CellDelegate;
    /// The operator typed into a cell of that row: the dataset starts editing it.
    void beginRowEdit(int row);
    /// Escape closed the cell editor (its text dropped); `typed`: the operator had typed into it.
    void escapeFromCell(bool typed);
    /// Escape with no cell editor open: cancels the row's edit or insert; false when there was
    /// none to cancel.
    bool cancelRowEdit();
    void followDataSet();
    void applyWidths();
    void restoreSelection();
    bool moveDataSetTo(int row);
    /// The dataset posts: the text of an editor open on its row goes into the row first.
    void writeCellEditorForPost();
    DataSetModel* m_model;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_link;
    QMetaObject::Connection m_updateLink;
    bool m_syncing = false;
    bool m_writingForPost = false;
    QList<quint64> m_keptSelection;
    bool m_moveRefused = false;
};

} // namespace ui
