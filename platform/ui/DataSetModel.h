#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <functional>

namespace db {
class DataSet;
}

namespace ui {

/// A table model over a dataset's buffered rows. The view asks for more rows as it scrolls
/// (canFetchMore/fetchMore), so a grid over a million rows reads only what it shows; each
/// batch follows the view (a few screens, growing as the operator keeps going down), and once
/// the rows read take more than kResidentLimit the dataset releases the ones far from the view
/// (told through setRowsInView) and reads them again when they come back into it. Cells show
/// each field's display text (its format, a lookup field's looked-up text), aligned as the
/// field says; a memo shows its first lines on one line and the whole text as a tooltip; a
/// check column shows a check box for a column holding a "checked" value such as "S".
class DataSetModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class ColumnKind { Text, Check };
    struct Column {
        QString field;
        QString title;   // empty: the field's display label
        int width = 0;   // characters; 0: the field's display width
        ColumnKind kind = ColumnKind::Text;
        QString checkedValue = QStringLiteral("S");    // a check column's checked value
        QString uncheckedValue = QStringLiteral("N");  // what unchecking stores
    };

    explicit DataSetModel(QObject* parent = nullptr);
    void setDataSet(db::DataSet* dataSet);
    db::DataSet* dataSet() const;
    /// The columns shown; without any, every visible field of the dataset (lookup and
    /// calculated fields included) under its display label.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    /// Renames one of the given columns (a translation); the other columns stay as they are.
    void setColumnTitle(int column, const QString& title);
    int fieldIndex(int column) const;
    /// Width in characters a column asks for.
    int columnWidth(int column) const;
    /// Cells can be edited: typing puts the dataset into edit state on that row.
    void setEditable(bool on) { m_editable = on; }
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    /// Runs a change the operator made in a cell; false when it failed (the guard reports why).
    using Guard = std::function<bool(const std::function<void()>&)>;
    void setGuard(Guard guard) { m_guard = std::move(guard); }
    /// Runs the writing of a cell editor's text; false when the value was refused.
    bool writeEditor(const std::function<void()>& write);
    /// The same while the dataset posts: a refused value is raised again here, once out of
    /// Qt's code, so that it stops the post with its own error.
    void writeEditorForPost(const std::function<void()>& write);
    static constexpr int kFetchBatch = 100;
    static constexpr int kLargestFetchBatch = 25000;
    /// Bytes of fetched rows a grid's dataset keeps before it releases rows far from the view.
    static constexpr std::size_t kResidentLimit = 64u * 1024 * 1024;
    /// The rows the view shows now (-1 for `last`: to the end).
    void setRowsInView(int first, int last);
    /// Rows the next fetchMore() asks for.
    int fetchBatch() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void reset();
    void appendMissingRows();
    bool isCheck(int column) const;
    QPointer<db::DataSet> m_dataSet;
    QList<Column> m_columns;
    QList<int> m_fieldIndexes;
    QList<QMetaObject::Connection> m_links;
    int m_rows = 0;
    int m_shown = 0;
    bool m_editable = false;
    Guard m_guard;
    bool m_writeFailed = false;
    bool m_deferErrors = false;
    std::exception_ptr m_deferredError;
};

} // namespace ui
