#include "platform/db/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Statement.h"
#include "platform/db/TableColumns.h"

namespace db {

namespace {

constexpr int kFirstFetch = 1;

bool isTextual(FieldType type) { return type == FieldType::String || type == FieldType::Memo || type == FieldType::Unknown; }

bool valuesEqual(const QVariant& stored, const QVariant& wanted, FieldType type, int options, const QString& name)
{
    if (wanted.isNull())
        return stored.isNull();
    if (stored.isNull())
        return false;
    if (isTextual(type)) {
        const QString a = formatValue(stored);
        const QString b = formatValue(wanted);
        const auto cs = (options & DataSet::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return (options & DataSet::PartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    return stored == Field::convert(wanted, type, name);
}

/// Codes compare as numbers when both are numbers (a SMALLINT code against an int list key).
bool codesEqual(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const qlonglong na = a.toLongLong(&okA);
    const qlonglong nb = b.toLongLong(&okB);
    const bool numbers = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numbers && okA && okB)
        return na == nb;
    return formatValue(a) == formatValue(b);
}

/// Restores a flag however the scope is left.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

DataSet::DataSet(QObject* parent) : QObject(parent), m_store(std::make_unique<detail::RowStore>()) {}

DataSet::~DataSet()
{
    setMaster(nullptr);
    try {
        if (isActive()) {
            m_state = State::Browse; // nothing of a pending edit is posted on destruction
            close();
        }
    } catch (...) {
    }
}

void DataSet::setConnection(Connection* c)
{
    if (c == m_connection)
        return;
    close();
    m_connection = c;
    m_select.reset();
    m_insertStmt.reset();
    m_modifyStmt.reset();
    m_deleteStmt.reset();
    m_refreshStmt.reset();
    m_keyLookup.reset();
    m_keyLookupTried = false;
    m_keyResolved = false;
    m_requiredKnown = false;
}

void DataSet::setTransaction(Transaction* t)
{
    if (t == m_transaction)
        return;
    close();
    m_transaction = t;
}

Transaction& DataSet::requireTransaction() const
{
    if (!m_connection || !m_transaction)
        throw DbError(dbText("Dataset '%1' has no database or transaction").arg(objectName()));
    return *m_transaction;
}

void DataSet::setSelectSql(const QStringList& lines)
{
    close();
    m_select.reset();
    m_keyLookup.reset();
    m_keyLookupTried = false;
    m_keyResolved = false;
    m_selectSql = lines;
    const QString text = lines.join(QLatin1Char('\n'));
    if (!m_paramCheck) {
        m_selectPositional = text;
        m_selectMarkers.clear();
        m_params.reset({});
        return;
    }
    const ParsedSql parsed = parseNamedParams(text);
    m_selectPositional = parsed.positional;
    m_selectMarkers = parsed.markerParams;
    m_params.reset(parsed.names);
}

void DataSet::setParamCheck(bool on)
{
    if (on == m_paramCheck)
        return;
    m_paramCheck = on;
    setSelectSql(m_selectSql);
}

void DataSet::resetStatement(QString& text, std::unique_ptr<detail::Statement>& stmt, const QString& newText)
{
    text = newText;
    stmt.reset();
}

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

// ---------------------------------------------------------------- life cycle

void DataSet::checkActive() const
{
    if (!isActive())
        throw DbError(dbText("Dataset '%1' is not open").arg(objectName()));
}

void DataSet::open()
{
    if (isActive())
        return;
    fire(beforeOpen);
    openCursor();
    m_state = State::Browse;
    m_openedForInsertingMaster = masterInserting();
    m_current = -1;
    m_bof = true;
    fetchMore(kFirstFetch);
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    if (!m_controlsDisabled) {
        emit opened();
        emit rowsReset();
        emit stateChanged();
    }
    fire(afterOpen);
    fire(afterScroll);
}

void DataSet::close()
{
    if (!isActive())
        return;
    fire(beforeClose);
    m_state = State::Inactive;
    m_edit.clear();
    m_old.clear();
    m_editExact.clear();
    m_oldExact.clear();
    m_modified = false;
    closeCursor();
    m_rows.clear();
    m_held.clear();
    m_heldExact.clear();
    m_releasedKeys.clear();
    m_writtenRows.clear();
    m_goneRemovalScheduled = false;
    m_store->clear();
    m_viewFirst = m_viewLast = -1;
    m_survivors.clear();
    m_pendingIds.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_allFetched = true;
    if (!m_controlsDisabled) {
        emit rowsReset();
        emit stateChanged();
        emit closed();
    }
    fire(afterClose);
}

void DataSet::refresh()
{
    checkBrowseMode();
    const int row = m_current;
    const Bookmark here = bookmark();
    if (isActive())
        keyColumns();  // the rows are named by the key, worked out before they go
    QHash<Identity, QList<Bookmark>> survivors = isActive() ? identities() : QHash<Identity, QList<Bookmark>>{};
    disableControls();
    try {
        close();
        m_survivors = std::move(survivors);
        for (auto it = m_survivors.cbegin(); it != m_survivors.cend(); ++it)
            for (Bookmark b : it.value())
                m_pendingIds.insert(b);
        open();
        const int back = here ? findBookmark(here) : -1;
        if (back >= 0) {
            m_current = back;
        } else if (!m_rows.empty()) {
            while (row >= recordCount() && !m_allFetched)
                fetchMore(std::max(64, row - recordCount() + 1));
            m_current = std::clamp(row, 0, recordCount() - 1);
        }
        m_bof = m_current <= 0;
        m_eof = m_rows.empty();
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

void DataSet::enableControls()
{
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        emit rowsReset();
        emit stateChanged();
        emit currentChanged(m_current);
    }
}

void DataSet::transactionEnding()
{
    FlagScope ending(m_transactionEnding);
    m_state = isActive() ? State::Browse : State::Inactive; // what was pending dies with the transaction
    close();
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

void DataSet::openCursor()
{
    Transaction& t = requireTransaction();
    if (t.isEnding())
        throw DbError(dbText("Dataset '%1' cannot open while its transaction ends").arg(objectName()));
    if (m_selectPositional.trimmed().isEmpty())
        throw DbError(dbText("Dataset '%1' has no select statement").arg(objectName()));
    if (!m_select || !m_select->isPrepared()) {
        m_select = std::make_unique<detail::Statement>(m_connection);
        m_select->prepare(t, m_selectPositional);
        // What the select's columns allow says nothing of what the written table requires.
        std::vector<FieldDef> defs = m_select->columns();
        for (FieldDef& d : defs)
            d.required = false;
        setFieldDefs(defs);
        m_store->setLayout(m_select->storedColumns());
        m_keyLookup.reset();
        m_keyLookupTried = false;
        m_keyResolved = false;
    }
    m_rows.clear();
    m_held.clear();
    m_heldExact.clear();
    m_store->clear();
    m_allFetched = !m_select->hasCursor();
    m_openInputs = selectInputs();
    if (m_select->hasCursor())
        m_select->openCursor(t, m_openInputs);
    else
        m_select->execute(t, m_openInputs); // a command opened as a dataset runs and shows no rows
    t.addUser(this);
}

const unsigned char* DataSet::fetchPacked()
{
    if (!m_select || !m_select->fetchNext())
        return nullptr;
    return m_select->packRow(*m_store);
}

void DataSet::closeCursor()
{
    if (m_keyLookup)
        m_keyLookup->closeCursor();
    if (m_select)
        m_select->closeCursor();
    if (m_transaction && !m_transactionEnding)
        m_transaction->removeUser(this);
}

void DataSet::setFieldDefs(const std::vector<FieldDef>& defs)
{
    // Fields of the same name stay the same objects, with what the program set on them;
    // lookup and calculated fields follow the columns.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    std::vector<std::unique_ptr<Field>> fields;
    for (const FieldDef& d : defs) {
        auto same = std::find_if(old.begin(), old.begin() + std::min<qsizetype>(m_dataFieldCount, qsizetype(old.size())),
                                 [&](const auto& f) { return f && f->name().compare(d.name, Qt::CaseInsensitive) == 0; });
        if (same != old.begin() + std::min<qsizetype>(m_dataFieldCount, qsizetype(old.size()))) {
            (*same)->setDef(d);
            (*same)->setIndex(int(fields.size()));
            fields.push_back(std::move(*same));
        } else {
            fields.push_back(std::make_unique<Field>(this, int(fields.size()), d));
        }
    }
    const int dataCount = int(fields.size());
    for (size_t i = size_t(std::min<qsizetype>(m_dataFieldCount, qsizetype(old.size()))); i < old.size(); ++i) {
        old[i]->setIndex(int(fields.size()));
        fields.push_back(std::move(old[i]));
    }
    m_fields = std::move(fields);
    m_dataFieldCount = dataCount;
    m_requiredKnown = false;
}

// ---------------------------------------------------------------- fields

Field* DataSet::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DbError(dbText("%1: Field '%2' not found").arg(objectName(), name));
}

Field& DataSet::addExtraField(FieldDef def, FieldKind kind, ExtraField extra)
{
    if (findField(def.name))
        throw DbError(dbText("%1: there is a field '%2' already").arg(objectName(), def.name));
    m_fields.push_back(std::make_unique<Field>(this, int(m_fields.size()), std::move(def), kind));
    m_extras.push_back(std::move(extra));
    if (!m_controlsDisabled && isActive())
        emit rowsReset();
    return *m_fields.back();
}

Field& DataSet::addLookupField(const QString& name, const QString& keyField, DataSet* list,
                               const QString& listKeyField, const QString& listResultField, int displayWidth)
{
    FieldDef def;
    def.name = name;
    def.type = FieldType::String;
    ExtraField x;
    x.keyField = keyField;
    x.list = list;
    x.listKeyField = listKeyField;
    x.listResultField = listResultField;
    Field& f = addExtraField(def, FieldKind::Lookup, std::move(x));
    f.setDisplayWidth(displayWidth);
    return f;
}

Field& DataSet::addLookupField(const QString& name, const QString& keyField,
                               const QList<QPair<QVariant, QString>>& codes, int displayWidth)
{
    FieldDef def;
    def.name = name;
    def.type = FieldType::String;
    ExtraField x;
    x.keyField = keyField;
    x.codes = codes;
    Field& f = addExtraField(def, FieldKind::Lookup, std::move(x));
    f.setDisplayWidth(displayWidth);
    return f;
}

Field& DataSet::addCalculatedField(const QString& name, FieldType type, Calculation calculation, int size)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    ExtraField x;
    x.calculation = std::move(calculation);
    return addExtraField(def, FieldKind::Calculated, std::move(x));
}

QVariant DataSet::lookup(const QString& keyField, const QVariant& key, const QString& resultField)
{
    if (!isActive() || key.isNull())
        return {};
    const int k = fieldByName(keyField).index();
    const int r = fieldByName(resultField).index();
    for (int row = 0;; ++row) {
        if (row >= recordCount() && fetchMore(256) == 0)
            return {};
        if (codesEqual(valueAt(row, k), key))
            return valueAt(row, r);
    }
}

QVariant DataSet::extraValue(int row, int column) const
{
    const ExtraField& x = m_extras[size_t(column - m_dataFieldCount)];
    if (x.calculation)
        return x.calculation(*this, row);
    const Field* key = findField(x.keyField);
    if (!key || !key->isData())
        return {};
    const QVariant code = rowValue(row, key->index());
    if (code.isNull())
        return {};
    if (x.list)
        return x.list->lookup(x.listKeyField, code, x.listResultField);
    for (const auto& [c, text] : x.codes)
        if (codesEqual(code, c))
            return text;
    return {};
}

void DataSet::moveTo(int row)
{
    if (row >= 0 && row < recordCount() && m_rows[size_t(row)].state != RowState::Fetched
        && m_rows[size_t(row)].state != RowState::Held)
        row = settleRows(row, row, row);  // read again, or gone: the row that takes its place
    if (row >= recordCount())
        row = recordCount() - 1;
    if (row == m_current)
        return;
    fire(beforeScroll);
    const int from = m_current;
    m_current = row;
    if (m_unidirectional)
        for (int i = std::max(0, from); i < row && i < recordCount(); ++i)
            releaseRow(i);  // passed: a forward-only reader does not come back for it
    if (!m_controlsDisabled)
        emit currentChanged(m_current);
    fire(afterScroll);
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    moveTo(m_rows.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    if (m_current + 1 >= recordCount())
        fetchMore(1);
    if (m_current + 1 < recordCount()) {
        moveTo(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_current > 0) {
        moveTo(m_current - 1);
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void DataSet::moveBy(int distance)
{
    for (; distance > 0 && !m_eof; --distance)
        next();
    for (; distance < 0 && !m_bof; ++distance)
        prior();
}

void DataSet::setRecNo(int row)
{
    checkActive();
    checkBrowseMode();
    while (row >= recordCount() && !m_allFetched)
        fetchMore(std::max(64, row - recordCount() + 1));
    if (row < 0 || row >= recordCount())
        return;
    moveTo(row);
    m_bof = m_eof = false;
}

// ---------------------------------------------------------------- editing

void DataSet::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    if (!m_controlsDisabled)
        emit stateChanged();
}

void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    // A control may still hold typed text that is the row's only change: it is written first,
    // so that the row counts as changed and is posted rather than dropped.
    emit updatingRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    checkMasterAllowsChanges();
    if (m_rows.empty()) {
        insert();
        return;
    }
    if (m_current < 0 || m_current >= recordCount())
        throw DbError(dbText("Dataset '%1' has no current record").arg(objectName()));
    fire(beforeEdit);
    m_old = rowValues(m_current);
    m_edit = m_old;
    m_oldExact = rowExactValues(m_current);
    m_editExact = m_oldExact;
    m_modified = false;
    setState(State::Edit);
    fire(afterEdit);
}

void DataSet::beginNewRow(int at)
{
    fire(beforeInsert);
    fire(beforeScroll);
    const Bookmark id = m_nextId++;
    m_rows.insert(m_rows.begin() + at, Row::held(id));
    m_held[id] = std::vector<QVariant>(size_t(m_dataFieldCount));
    m_current = at;
    m_edit.assign(size_t(m_dataFieldCount), QVariant());
    m_old.assign(size_t(m_dataFieldCount), QVariant());
    m_editExact.clear();
    m_oldExact.clear();
    m_modified = false;
    m_state = State::Insert;
    m_eof = m_bof = false;
    initNewRow();
    if (!m_controlsDisabled) {
        emit rowInserted(at);
        emit stateChanged();
        emit currentChanged(m_current);
    }
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::insert()
{
    checkActive();
    checkMasterAllowsChanges();
    // A pending row is settled first: cancelling an untouched new row moves the rows under us.
    checkBrowseMode();
    // Without a key the select's own copy of the new row could not be told from it: the rows
    // still to come are read first, as for append().
    if (!m_allFetched && keyColumns().empty())
        fetchAll();
    beginNewRow(std::clamp(m_current, 0, recordCount()));
}

void DataSet::append()
{
    checkActive();
    checkMasterAllowsChanges();
    checkBrowseMode();
    // After every row: rows read later would otherwise land after the new one.
    fetchAll();
    beginNewRow(recordCount());
}

void DataSet::learnRequiredFields()
{
    if (m_requiredKnown)
        return;
    const QString table = writtenTable();
    if (!table.isEmpty() && m_connection && m_transaction) {
        const TableColumns columns = readTableColumns(m_connection, m_transaction, table);
        for (int i = 0; i < m_dataFieldCount; ++i) {
            Field& f = *m_fields[size_t(i)];
            const bool own = f.def().relation.compare(table, Qt::CaseInsensitive) == 0;
            f.setTableRequired(own && columns.required.contains(f.def().sourceName));
        }
    }
    m_requiredKnown = true;
}

QString DataSet::writtenTable() const
{
    const QString table = tableWrittenBy(m_insertSql);
    return table.isEmpty() ? tableWrittenBy(m_modifySql) : table;
}

void DataSet::checkRequired()
{
    learnRequiredFields();
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const Field& f = *m_fields[size_t(i)];
        if (f.isRequired() && m_edit[size_t(i)].isNull())
            throw DbError(DbError::Kind::RequiredField,
                          dbText("Field '%1' must have a value").arg(f.displayLabel()), f.name());
    }
}

void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    emit updatingRecord();
    fire(beforePost);
    checkRequired();
    const bool inserted = m_state == State::Insert;
    if (inserted)
        applyInsert();
    else
        applyModify();
    const Bookmark id = m_rows[size_t(m_current)].id;
    if (!inserted && !m_allFetched && !keyColumns().empty()) {
        // The select may still deliver the row, as it was or as it is now.
        rememberWrittenRow(identityOfValues(m_old, m_oldExact), id);
        rememberWrittenRow(identityOfValues(m_edit, m_editExact), id);
    }
    holdRow(m_current, m_edit, m_editExact);
    m_edit.clear();
    m_old.clear();
    m_editExact.clear();
    m_oldExact.clear();
    m_modified = false;
    setState(State::Browse);
    if (m_refreshAfterPost && !m_refreshSql.isEmpty())
        refreshCurrentRow();
    if (inserted) {
        // A new row joins the result at its end until a refresh, the end of every row: the
        // rows still to come are read now, and the select's own copy of it is not taken.
        if (!m_allFetched) {
            if (!keyColumns().empty())
                rememberWrittenRow(identityOfRow(m_current), id);
            fetchAll();
        }
        moveRow(indexOf(id), recordCount() - 1);
    }
    if (!m_controlsDisabled)
        emit rowChanged(m_current);
    fire(afterPost);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    fire(beforeCancel);
    const bool wasInsert = m_state == State::Insert;
    const int row = m_current;
    m_edit.clear();
    m_old.clear();
    m_editExact.clear();
    m_oldExact.clear();
    m_modified = false;
    m_state = State::Browse;
    if (wasInsert) {
        dropRow(row);
        if (m_current >= recordCount())
            m_current = recordCount() - 1;
        m_eof = m_rows.empty();
        if (!m_controlsDisabled)
            emit rowRemoved(row);
    }
    if (!m_controlsDisabled) {
        emit stateChanged();
        emit rowChanged(m_current);
        emit currentChanged(m_current);
    }
    fire(afterCancel);
}

void DataSet::deleteRecord()
{
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw DbError(dbText("Cannot perform this operation on an empty dataset"));
    checkMasterAllowsChanges();
    if (m_state == State::Edit)
        cancel();
    fire(beforeDelete);
    m_old = rowValues(m_current);
    m_edit = m_old;
    m_oldExact = rowExactValues(m_current);
    m_editExact = m_oldExact;
    try {
        applyDelete();
    } catch (...) {
        m_old.clear();
        m_edit.clear();
        m_oldExact.clear();
        m_editExact.clear();
        throw;
    }
    const int row = m_current;
    if (!m_allFetched && !keyColumns().empty())
        rememberWrittenRow(identityOfValues(m_old, m_oldExact), 0);  // never taken from the select again
    m_old.clear();
    m_edit.clear();
    m_oldExact.clear();
    m_editExact.clear();
    dropRow(row);
    // The removal is told before any row is read to take its place: a view counts rows by
    // these signals.
    if (!m_controlsDisabled)
        emit rowRemoved(row);
    if (m_current >= recordCount()) {
        fetchMore(1);
        m_current = recordCount() - 1;
    }
    m_eof = m_rows.empty();
    if (!m_controlsDisabled)
        emit currentChanged(m_current);
    fire(afterDelete);
    fire(afterScroll);
}

void DataSet::refreshCurrentRow()
{
    m_old = rowValues(m_current);
    m_edit = m_old;
    m_oldExact.clear();
    m_editExact.clear();
    try {
        applyRefresh();
    } catch (...) {
        m_old.clear();
        m_edit.clear();
        throw;
    }
    m_old.clear();
    m_edit.clear();
}

void DataSet::refreshRecord()
{
    checkActive();
    if (m_rows.empty() || isEditing())
        return;
    refreshCurrentRow();
    if (!m_controlsDisabled) {
        emit rowChanged(m_current);
        emit fieldChanged(-1);
    }
}

void DataSet::replaceCurrentRow(const std::vector<QVariant>& values)
{
    holdRow(m_current, values);
}

// ---------------------------------------------------------------- statements

QVariant DataSet::namedValue(const QString& name) const
{
    // Values of the row being written: ":X" is the column as edited, ":OLD_X" as read.
    const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
    const QString column = old ? name.mid(4) : name;
    if (Field* f = findField(column); f && f->isData()) {
        // A NUMERIC or time column nobody set goes back exactly as it was read.
        const std::vector<QVariant>& exact = old ? m_oldExact : m_editExact;
        if (size_t(f->index()) < exact.size() && exact[size_t(f->index())].isValid())
            return exact[size_t(f->index())];
        return (old ? m_old : m_edit).at(size_t(f->index()));
    }
    if (m_master)
        if (Field* mf = m_master->findField(name))
            return mf->value();
    if (const Param* p = m_params.find(name))
        return p->value();
    // Binding a null here would wipe a column over a typing error in the statement.
    throw DbError(DbError::Kind::UnknownParameter,
                  dbText("Dataset '%1': the statement names ':%2', which is no field, master field or parameter")
                      .arg(objectName(), name),
                  name);
}

std::vector<QVariant> DataSet::statementInputs(const QStringList& names, const std::vector<int>& markers) const
{
    std::vector<QVariant> values;
    values.reserve(markers.size());
    for (int m : markers)
        values.push_back(namedValue(names[m]));
    return values;
}

void DataSet::runUpdate(const QString& text, std::unique_ptr<detail::Statement>& stmt, const char* what)
{
    if (text.trimmed().isEmpty())
        throw DbError(dbText("Dataset '%1' cannot %2 rows").arg(objectName(), QLatin1String(what)));
    Transaction& t = requireTransaction();
    const ParsedSql parsed = parseNamedParams(text);
    if (!stmt || !stmt->isPrepared()) {
        stmt = std::make_unique<detail::Statement>(m_connection);
        stmt->prepare(t, parsed.positional);
    }
    const qint64 changed = stmt->execute(t, statementInputs(parsed.names, parsed.markerParams));
    if (changed == 0 && stmt->changesRows())
        throw DbError(DbError::Kind::RowNotFound,
                      dbText("The record was not found in the database: it may have been changed or deleted "
                             "meanwhile. Refresh the data and try again."));
}

void DataSet::applyInsert() { runUpdate(m_insertSql, m_insertStmt, "insert"); }
void DataSet::applyModify() { runUpdate(m_modifySql, m_modifyStmt, "modify"); }
void DataSet::applyDelete() { runUpdate(m_deleteSql, m_deleteStmt, "delete"); }

void DataSet::applyRefresh()
{
    if (m_refreshSql.trimmed().isEmpty())
        return;
    Transaction& t = requireTransaction();
    const ParsedSql parsed = parseNamedParams(m_refreshSql);
    if (!m_refreshStmt || !m_refreshStmt->isPrepared()) {
        m_refreshStmt = std::make_unique<detail::Statement>(m_connection);
        m_refreshStmt->prepare(t, parsed.positional);
    }
    // The refresh statement names the row by its current values, ":X" and ":OLD_X" alike.
    const std::vector<QVariant> current = rowValues(m_current);
    std::vector<QVariant> exact = rowExactValues(m_current);
    m_edit = current;
    m_old = current;
    m_editExact = exact;
    m_oldExact = exact;
    m_refreshStmt->openCursor(t, statementInputs(parsed.names, parsed.markerParams));
    std::vector<QVariant> fresh;
    const bool found = m_refreshStmt->fetch(fresh);
    m_refreshStmt->closeCursor();
    if (!found)
        return;
    std::vector<QVariant> values = current;
    const auto& cols = m_refreshStmt->columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (Field* f = findField(cols[i].name); f && f->isData()) {
            values[size_t(f->index())] = fresh[i];
            if (size_t(f->index()) < exact.size())
                exact[size_t(f->index())] = QVariant();
        }
    holdRow(m_current, std::move(values), std::move(exact));
}

// ---------------------------------------------------------------- bookmarks and search

DataSet::Bookmark DataSet::bookmark() const { return bookmarkAt(m_current); }

DataSet::Bookmark DataSet::bookmarkAt(int row) const
{
    if (row < 0 || row >= recordCount())
        return 0;
    return m_rows[size_t(row)].id;
}

int DataSet::indexOf(Bookmark b) const
{
    if (b == 0)
        return -1;
    for (int i = 0; i < recordCount(); ++i)
        if (m_rows[size_t(i)].id == b)
            return i;
    return -1;
}

int DataSet::findBookmark(Bookmark b)
{
    int i = indexOf(b);
    while (i < 0 && m_pendingIds.contains(b) && !m_allFetched) {
        const int from = recordCount();
        fetchMore(256);
        for (int k = from; k < recordCount() && i < 0; ++k)
            if (m_rows[size_t(k)].id == b)
                i = k;
    }
    return i;
}

void DataSet::gotoBookmark(Bookmark b)
{
    checkActive();
    checkBrowseMode();
    const int i = findBookmark(b);
    if (i < 0)
        throw DbError(dbText("Record not found"));
    moveTo(i);
    m_bof = m_eof = false;
}

QList<DataSet::Bookmark> DataSet::inDataSetOrder(const QList<Bookmark>& bookmarks) const
{
    QHash<Bookmark, int> position;
    position.reserve(recordCount());
    for (int i = 0; i < recordCount(); ++i)
        position.insert(m_rows[size_t(i)].id, i);
    QList<std::pair<int, Bookmark>> found;
    for (Bookmark b : bookmarks)
        if (const auto it = position.constFind(b); it != position.cend())
            found.append({it.value(), b});
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    QList<Bookmark> out;
    for (const auto& [row, b] : found)
        out.append(b);
    return out;
}

bool DataSet::locate(const QString& fieldNames, const QVariantList& values, int options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(dbText("Locate needs one value for each field"));
    std::vector<Field*> fields;
    for (const QString& n : names)
        fields.push_back(&fieldByName(n.trimmed()));
    for (int row = 0;; ++row) {
        if (row >= recordCount() && fetchMore(256) == 0)
            return false;
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k)
            match = valuesEqual(valueAt(row, fields[k]->index()), values[int(k)], fields[k]->type(), options,
                                fields[k]->name());
        if (match) {
            moveTo(row);
            m_bof = m_eof = false;
            return true;
        }
    }
}

} // namespace db
