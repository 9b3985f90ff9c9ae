// A detail DataSet following its master's current row.

#include "platform/db/DataSet.h"

#include "platform/db/DbError.h"

namespace db {

void DataSet::setMaster(DataSet* master)
{
    for (auto& c : m_masterLinks)
        QObject::disconnect(c);
    m_master = master;
    if (!master)
        return;
    m_masterLinks[0] = connect(master, &DataSet::currentChanged, this, [this] { masterChanged(); });
    m_masterLinks[1] = connect(master, &DataSet::rowsReset, this, [this] { masterChanged(); });
    m_masterLinks[2] = connect(master, &DataSet::closed, this, [this] { masterChanged(); });
    m_masterLinks[3] = connect(master, &DataSet::rowChanged, this, [this] { masterChanged(); });
    m_masterLinks[4] = connect(master, &DataSet::stateChanged, this, [this] { masterStateChanged(); });
}

void DataSet::masterChanged()
{
    if (!isActive() || !m_master)
        return;
    if (m_transaction && m_transaction->isEnding()) {
        // The transaction closes every dataset open in it, this one too: never open again now.
        m_state = State::Browse;
        close();
        return;
    }
    if (m_master->isEditing() && !(masterInserting() && !m_openedForInsertingMaster))
        return;
    // The detail shows the rows of the master's current row: read them again.
    if (isEditing())
        cancel();
    close();
    open();
}

void DataSet::masterStateChanged()
{
    // A master that begins or ends a new row: its detail shows no rows while it inserts.
    if (isActive() && masterInserting() != m_openedForInsertingMaster)
        masterChanged();
}

void DataSet::checkMasterAllowsChanges() const
{
    if (masterInserting())
        throw DbError(DbError::Kind::MasterInserting,
                      dbText("Save the main record before changing the records that belong to it"));
}

std::vector<QVariant> DataSet::selectInputs() const
{
    std::vector<QVariant> values;
    for (int p : m_selectMarkers) {
        const Param& param = m_params.at(p);
        QVariant v = param.value();
        if (m_master) {
            // A master without a stored current row (closed, empty, inserting) selects nothing.
            if (Field* mf = m_master->findField(param.name()))
                v = (m_master->isActive() && !m_master->isEmpty() && !masterInserting()) ? mf->value() : QVariant();
        }
        values.push_back(v);
    }
    return values;
}

} // namespace db
