#include "platform/ui/FieldLink.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/DataSource.h"

namespace ui {

FieldLink::FieldLink(QObject* control, std::function<void()> show, std::function<void()> write)
    : QObject(control), m_show(std::move(show)), m_write(std::move(write))
{
}

DataSource* FieldLink::dataSource() const { return m_source; }

void FieldLink::setDataSource(DataSource* source)
{
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (source) {
        source->addLink(this);
        m_links << connect(source, &DataSource::recordChanged, this, [this] { refresh(); })
                << connect(source, &DataSource::fieldChanged, this, [this](int column) {
                       db::Field* f = field();
                       if (f && f->index() == column && !m_modified)
                           m_show();
                   })
                // Posting: a value that cannot be written stops the post with its own error.
                << connect(source, &DataSource::updatingRecord, this, [this] { writePending(); });
    }
    refresh();
}

void FieldLink::setDataField(const QString& name)
{
    m_fieldName = name;
    refresh();
}

db::Field* FieldLink::field() const
{
    if (!m_source || m_fieldName.isEmpty())
        return nullptr;
    return m_source->field(m_fieldName);
}

bool FieldLink::beginEdit()
{
    if (!field() || field()->isReadOnly())
        return false;
    // Marked first: entering edit state re-shows the row, which must not undo the keystroke
    // (or click) that started the edit.
    const bool wasModified = m_modified;
    m_modified = true;
    if (!m_source->edit()) {
        m_modified = wasModified;
        return false;
    }
    return true;
}

void FieldLink::writePending()
{
    if (!m_modified || !field() || !m_source->dataSet()->isEditing())
        return;
    m_write();  // may throw when the text is not a value of the column; the text stays typed
    m_modified = false;
}

bool FieldLink::writeTyped()
{
    return !m_source || m_source->guard([this] { writePending(); });
}

bool FieldLink::tryBeginEdit()
{
    bool ok = false;
    if (m_source)
        m_source->guard([&] { ok = beginEdit(); });
    return ok;
}

void FieldLink::refresh()
{
    // Another row, a cancel or a post: whatever was typed belongs to the old state.
    if (!m_source || !m_source->dataSet() || !m_source->dataSet()->isEditing())
        m_modified = false;
    if (!m_modified)
        m_show();
}

void DataBound::setDataSource(DataSource* source) { m_link->setDataSource(source); }
DataSource* DataBound::dataSource() const { return m_link->dataSource(); }
void DataBound::setDataField(const QString& name) { m_link->setDataField(name); }
QString DataBound::dataField() const { return m_link->dataField(); }

} // namespace ui
