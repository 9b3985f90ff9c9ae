#pragma once

#include <QObject>
#include <QPointer>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace ui {

/// Links data-aware controls to a dataset. With autoEdit (the default) typing into a bound
/// control puts the dataset into edit state.
class DataSource final : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    DataSource(db::DataSet* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

    void setDataSet(db::DataSet* dataSet);
    db::DataSet* dataSet() const;
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }

    /// The field of that name while the dataset is open; null otherwise.
    db::Field* field(const QString& name) const;
    /// Puts the dataset into edit state for a control the operator types into. False when the
    /// dataset cannot be edited now (closed, or autoEdit off and not editing).
    bool edit();

signals:
    /// The values shown changed: another row, a re-read, open or close.
    void recordChanged();
    /// One column of the current row changed.
    void fieldChanged(int column);
    void stateChanged();
    /// Controls write pending typed text now (the dataset is posting).
    void updatingRecord();

private:
    QPointer<db::DataSet> m_dataSet;
    bool m_autoEdit = true;
    QList<QMetaObject::Connection> m_links;
};

} // namespace ui
