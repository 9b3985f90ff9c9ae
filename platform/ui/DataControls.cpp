#include "platform/ui/DataControls.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/ui/FieldLink.h"

namespace ui {

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), DataBound(new FieldLink(this, [this] { showValue(); }, [this] { writeValue(); }))
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_link->beginEdit())
            m_link->setModified(true);
        else
            showValue();  // nothing to edit: the typed text does not stay
    });
    connect(this, &QLineEdit::returnPressed, m_link, &FieldLink::writePending);
}

void DBEdit::setAlwaysReadOnly(bool on)
{
    m_alwaysReadOnly = on;
    setReadOnly(on || !m_link->field());
}

void DBEdit::showValue()
{
    db::Field* f = m_link->field();
    setReadOnly(m_alwaysReadOnly || !f);
    if (f && (f->type() == db::FieldType::String) && f->def().size > 0)
        setMaxLength(f->def().size);
    setText(f ? f->displayText() : QString());
}

void DBEdit::writeValue()
{
    if (db::Field* f = m_link->field())
        f->setAsString(text());
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    m_link->writePending();
}

// ---------------------------------------------------------------- DBDateEdit

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999; "));
}

void DBDateEdit::showValue()
{
    db::Field* f = link()->field();
    setReadOnly(m_alwaysReadOnly || !f);
    const QDate d = f ? f->asDate() : QDate();
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void DBDateEdit::writeValue()
{
    db::Field* f = link()->field();
    if (!f)
        return;
    if (text() == emptyText() || text().trimmed() == QLatin1String("//")) {
        f->clear();
        return;
    }
    const auto d = db::parseDayMonthYear(text());
    if (!d)
        throw db::DbError(QStringLiteral("'%1' is not a valid date").arg(text()));
    f->setAsDate(*d);
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent),
      DataBound(new FieldLink(
          this,
          [this] {
              m_showing = true;
              db::Field* f = m_link->field();
              setReadOnly(!f);
              setPlainText(f ? f->asString() : QString());
              m_showing = false;
          },
          [this] {
              if (db::Field* f = m_link->field())
                  f->setAsString(toPlainText());
          }))
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        if (m_link->beginEdit())
            m_link->setModified(true);
    });
}

void DBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    m_link->writePending();
}

// ---------------------------------------------------------------- DBText

DBText::DBText(QWidget* parent)
    : QLabel(parent), DataBound(new FieldLink(
                          this,
                          [this] {
                              db::Field* f = m_link->field();
                              setText(f ? f->displayText() : QString());
                          },
                          [] {}))
{
}

} // namespace ui
