/*
 * Turns dataset signals into the few signals bound controls follow, and answers questions about
 * those controls: which control shows a field, what the operator calls it, and how an error should
 * read. Each FieldLink registers itself through addLink when given this source. controlOf and
 * captionOf search those links, and operatorMessage uses captionOf for its wording. setDataSet
 * replaces every dataset connection at once. guard is how a control's input handling reports an
 * exception without letting it unwind through Qt's event code.
 */
#include "platform/ui/DataSource.h"

#include "platform/db/ErrorWording.h"

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/FieldLink.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace ui {

namespace {

/// A label's text as the operator reads it: without its mnemonic and closing colon.
QString plainLabel(QString text)
{
    // Drops each '&' not followed by another '&', so "&Name:" becomes "Name:" and then "Name",
    // while "&&" keeps one literal ampersand.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

QString labelOf(const QWidget* control)
{
    // An explicit "fieldLabel" property wins over any buddy label.
    const QVariant own = control->property("fieldLabel");
    if (own.isValid() && !own.toString().isEmpty())
        return plainLabel(own.toString());
    if (const QWidget* window = control->window()) {
        // The first label in findChildren order whose buddy is the control, or a widget containing
        // it, names it.
        const auto labels = window->findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            const QWidget* buddy = label->buddy();
            if (buddy && (buddy == control || buddy->isAncestorOf(control)))
                return plainLabel(label->text());
        }
    }
    return {};
}

} // namespace

db::DataSet* DataSource::dataSet() const { return m_dataSet; }

void DataSource::setDataSet(db::DataSet* dataSet)
{
    // Old connections go first, so rows of a dataset no longer shown cannot re-show the controls.
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto record = [this] { emit recordChanged(); };
        // Row moves, re-reads and whole-row edits all become recordChanged, so controls simply
        // re-show their field.
        m_links << connect(dataSet, &db::DataSet::rowsReset, this, record)
                << connect(dataSet, &db::DataSet::currentChanged, this, record)
                << connect(dataSet, &db::DataSet::rowChanged, this, record)
                << connect(dataSet, &db::DataSet::fieldChanged, this, [this](int c) {
                       // A negative column means the whole row changed.
                       if (c < 0)
                           emit recordChanged();
                       else
                           emit fieldChanged(c);
                   })
                << connect(dataSet, &db::DataSet::stateChanged, this, [this] {
                       emit stateChanged();
                       // Also emitted here because a state change such as a cancel can restore
                       // values the controls show.
                       emit recordChanged();
                   })
                << connect(dataSet, &db::DataSet::updatingRecord, this, &DataSource::updatingRecord);
    }
    // Emitted even for a null dataset, so bound controls re-show through their links when the
    // source is emptied.
    emit recordChanged();
}

db::Field* DataSource::field(const QString& name) const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return nullptr;
    return m_dataSet->findField(name);
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    // Already editing succeeds even with autoEdit off.
    if (m_dataSet->isEditing())
        return true;
    if (!m_autoEdit)
        return false;
    m_dataSet->edit();
    return true;
}

void DataSource::updateRecord()
{
    if (m_dataSet && m_dataSet->isEditing())
        emit updatingRecord();
}

bool DataSource::guard(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        // Only std::exception is caught; any other exception still leaves the step.
        if (m_errorHandler) {
            m_errorHandler(e);
        } else {
            // Raised again from the event loop, outside the control's event handler.
            QMetaObject::invokeMethod(
                qApp, [error = std::current_exception()] { std::rethrow_exception(error); }, Qt::QueuedConnection);
        }
    }
    return false;
}

void DataSource::addLink(FieldLink* link)
{
    // Adding the same link twice keeps one entry, so controlOf sees each control once.
    if (!m_fieldLinks.contains(link))
        m_fieldLinks << link;
}

void DataSource::removeLink(FieldLink* link) { m_fieldLinks.removeAll(link); }

QWidget* DataSource::controlOf(const QString& fieldName) const
{
    // Entries are guarded pointers; a destroyed link reads as null and is skipped. Field names
    // match case-insensitively.
    for (const auto& link : m_fieldLinks)
        if (link && link->dataField().compare(fieldName, Qt::CaseInsensitive) == 0)
            if (auto* control = qobject_cast<QWidget*>(link->parent()))
                return control;
    return nullptr;
}

QString DataSource::captionOf(const QString& fieldName) const
{
    if (const QWidget* control = controlOf(fieldName)) {
        const QString label = labelOf(control);
        if (!label.isEmpty())
            return label;
    }
    // Fallbacks: the control's label, then the field's display label, then the name exactly as
    // given.
    if (const db::Field* f = field(fieldName))
        return f->displayLabel();
    return fieldName;
}

QString DataSource::operatorMessage(const std::exception& e) const
{
    // Exceptions that are not DbError show their what() text unchanged.
    const auto* error = dynamic_cast<const db::DbError*>(&e);
    if (!error)
        return QString::fromUtf8(e.what());
    if (error->kind() == db::DbError::Kind::InvalidValue && !error->expectedKind().isEmpty()) {
        // Worded with the control's label and what the field takes, as the operator knows them.
        const QString expected = error->expectedKind() == QLatin1String("integer")  ? QCoreApplication::translate("ui", "um número inteiro")
                                 : error->expectedKind() == QLatin1String("date") ? QCoreApplication::translate("ui", "uma data")
                                                                                   : QCoreApplication::translate("ui", "um número");
        // arg fills %1, %2 and %3 in that order, so %1 is the typed text, %2 the expected kind and
        // %3 the caption, whatever their order in the sentence.
        return QCoreApplication::translate("ui", "\"%1\" não é válido para o campo \"%3\": informe %2.")
            .arg(error->givenText(), expected, captionOf(error->fieldName()));
    }
    if (error->kind() == db::DbError::Kind::Server) {
        const QString wording = db::operatorWording(*error);
        // An empty wording falls back to the server's own message.
        return wording.isEmpty() ? error->message() : wording;
    }
    if (error->kind() != db::DbError::Kind::RequiredField)
        return error->message();
    // Sends focus to the empty field's control, but only when it can take focus, even though the
    // method is const.
    if (QWidget* control = controlOf(error->fieldName()); control && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
    return QCoreApplication::translate("ui", "O campo \"%1\" precisa ser preenchido.").arg(captionOf(error->fieldName()));
}

} // namespace ui
