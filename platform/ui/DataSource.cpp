#include "platform/ui/DataSource.h"

#include "platform/db/DataSet.h"

namespace ui {

db::DataSet* DataSource::dataSet() const { return m_dataSet; }

void DataSource::setDataSet(db::DataSet* dataSet)
{
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto record = [this] { emit recordChanged(); };
        m_links << connect(dataSet, &db::DataSet::rowsReset, this, record)
                << connect(dataSet, &db::DataSet::currentChanged, this, record)
                << connect(dataSet, &db::DataSet::rowChanged, this, record)
                << connect(dataSet, &db::DataSet::fieldChanged, this, [this](int c) {
                       if (c < 0)
                           emit recordChanged();
                       else
                           emit fieldChanged(c);
                   })
                << connect(dataSet, &db::DataSet::stateChanged, this, [this] {
                       emit stateChanged();
                       emit recordChanged();
                   })
                << connect(dataSet, &db::DataSet::updatingRecord, this, &DataSource::updatingRecord);
    }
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
    if (m_dataSet->isEditing())
        return true;
    if (!m_autoEdit)
        return false;
    m_dataSet->edit();
    return true;
}

} // namespace ui
