#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace db {
class Field;
}

namespace ui {

class DataSource;

/// What every data-aware control shares: the data source, the column it shows, and when to
/// show the column again or write typed text into it.
class FieldLink final : public QObject {
    Q_OBJECT
public:
    /// `show` puts the field's value on screen; `write` stores what the operator typed.
    FieldLink(QObject* control, std::function<void()> show, std::function<void()> write);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    const QString& dataField() const { return m_fieldName; }

    /// The bound field while the dataset is open; null otherwise.
    db::Field* field() const;
    /// The operator starts typing: puts the dataset into edit state and marks the control
    /// modified; false when it cannot.
    bool beginEdit();
    /// The control holds typed text not yet written into the row.
    bool modified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    /// Writes pending typed text into the row (what posting does); throws when the text is
    /// not a value of the column.
    void writePending();
    /// beginEdit() and writePending() for a control's event handlers: an error goes to the data
    /// source's error handler and the result is false.
    bool tryBeginEdit();
    bool writeTyped();

private:
    void refresh();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    std::function<void()> m_show;
    std::function<void()> m_write;
    bool m_modified = false;
    QList<QMetaObject::Connection> m_links;
};

/// What every data-aware control offers its window: the data source and the column it shows.
/// Mixed into each control beside its widget class.
class DataBound {
public:
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;

protected:
    explicit DataBound(FieldLink* link) : m_link(link) {}
    ~DataBound() = default;
    FieldLink* m_link;
};

} // namespace ui
