#pragma once

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace ui {

class FieldLink;

/// Links data-aware controls to a dataset. With autoEdit (the default) typing into a bound
/// control puts the dataset into edit state.
///
/// An error raised while a control handles the operator's input (a text that is no date, a
/// post the database refuses when the grid or navigator moves) never passes through Qt's
/// event code, which is built without exception support: the control hands it to the data
/// source's error handler. Without one, the error is raised again from the event loop, where
/// the application's general error guard shows it.
class DataSource final : public QObject {
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const std::exception&)>;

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

    /// Bound controls write the text typed so far into the row: what a move must do first, so
    /// that the dataset posts a row whose only change is still in a control.
    void updateRecord();

    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }
    bool hasErrorHandler() const { return bool(m_errorHandler); }
    /// Runs one step of a control's handling of the operator's input; false when it failed,
    /// after the error went to the error handler.
    bool guard(const std::function<void()>& step);

    /// The control showing a field (the first bound to it), or null.
    QWidget* controlOf(const QString& fieldName) const;
    /// What the operator calls a field: the text of the label naming its control (the label
    /// whose buddy it is, or the control's "fieldLabel" property), else the field's own
    /// display label.
    QString captionOf(const QString& fieldName) const;
    /// The text an operator sees for an error: a required field is named by its control's
    /// label (and that control takes the focus); any other error keeps its own text.
    QString operatorMessage(const std::exception& e) const;

signals:
    /// The values shown changed: another row, a re-read, open or close.
    void recordChanged();
    /// One column of the current row changed.
    void fieldChanged(int column);
    void stateChanged();
    /// Controls write pending typed text now (the dataset is posting).
    void updatingRecord();

private:
    friend class FieldLink;
    void addLink(FieldLink* link);
    void removeLink(FieldLink* link);

    QPointer<db::DataSet> m_dataSet;
    bool m_autoEdit = true;
    ErrorHandler m_errorHandler;
    QList<QMetaObject::Connection> m_links;
    QList<QPointer<FieldLink>> m_fieldLinks;
};

} // namespace ui
