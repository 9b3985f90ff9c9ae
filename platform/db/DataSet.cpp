#include "platform/db/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Statement.h"

namespace db {

namespace {

constexpr int kFirstFetch = 1;

bool valuesEqual(const QVariant& stored, const QVariant& wanted, FieldType type, int options, const QString& name)
{
    if (wanted.isNull())
        return stored.isNull();
    if (stored.isNull())
        return false;
    if (type == FieldType::String || type == FieldType::Memo || type == FieldType::Unknown) {
        const QString a = formatValue(stored);
        const QString b = formatValue(wanted);
        const auto cs = (options & DataSet::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return (options & DataSet::PartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    return stored == Field::convert(wanted, type, name);
}

} // namespace

DataSet::DataSet(QObject* parent) : QObject(parent) {}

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
        throw DbError(QStringLiteral("Dataset '%1' has no database or transaction").arg(objectName()));
    return *m_transaction;
}

void DataSet::setSelectSql(const QStringList& lines)
{
    close();
    m_select.reset();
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
}

void DataSet::masterChanged()
{
    if (!isActive() || !m_master || m_master->isEditing())
        return;
    // The detail shows the rows of the master's current row: read them again.
    if (isEditing())
        cancel();
    close();
    open();
}

// ---------------------------------------------------------------- life cycle

void DataSet::checkActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("Dataset '%1' is not open").arg(objectName()));
}

void DataSet::open()
{
    if (isActive())
        return;
    fire(beforeOpen);
    openCursor();
    m_state = State::Browse;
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
    m_modified = false;
    closeCursor();
    m_rows.clear();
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
    disableControls();
    try {
        close();
        open();
        while (row >= recordCount() && !m_allFetched)
            fetchMore(std::max(64, row - recordCount() + 1));
        if (!m_rows.empty())
            m_current = std::min(row, recordCount() - 1);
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
    m_transactionEnding = true;
    close();
    m_transactionEnding = false;
}

std::vector<QVariant> DataSet::selectInputs() const
{
    std::vector<QVariant> values;
    for (int p : m_selectMarkers) {
        const Param& param = m_params.at(p);
        QVariant v = param.value();
        if (m_master) {
            if (Field* mf = m_master->findField(param.name()))
                v = (m_master->isActive() && !m_master->isEmpty()) ? mf->value() : QVariant();
        }
        values.push_back(v);
    }
    return values;
}

void DataSet::openCursor()
{
    Transaction& t = requireTransaction();
    if (m_selectPositional.trimmed().isEmpty())
        throw DbError(QStringLiteral("Dataset '%1' has no select statement").arg(objectName()));
    if (!m_select || !m_select->isPrepared()) {
        m_select = std::make_unique<detail::Statement>(m_connection);
        m_select->prepare(t, m_selectPositional);
        setFieldDefs(m_select->columns());
    }
    m_rows.clear();
    m_allFetched = !m_select->hasCursor();
    if (m_select->hasCursor())
        m_select->openCursor(t, selectInputs());
    else
        m_select->execute(t, selectInputs()); // a command opened as a dataset runs and shows no rows
    t.addUser(this);
}

bool DataSet::fetchRow(std::vector<QVariant>& row) { return m_select && m_select->fetch(row); }

void DataSet::closeCursor()
{
    if (m_select)
        m_select->closeCursor();
    if (m_transaction && !m_transactionEnding)
        m_transaction->removeUser(this);
}

void DataSet::setFieldDefs(const std::vector<FieldDef>& defs)
{
    m_fields.clear();
    int i = 0;
    for (const FieldDef& d : defs)
        m_fields.push_back(std::make_unique<Field>(this, i++, d));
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
    throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

QVariant DataSet::fieldValue(int index) const
{
    if (isEditing())
        return m_edit.at(size_t(index));
    if (m_current < 0 || m_current >= recordCount())
        return {};
    return m_rows[size_t(m_current)].values.at(size_t(index));
}

QVariant DataSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    if (isEditing() && row == m_current)
        return m_edit.at(size_t(column));
    return m_rows[size_t(row)].values[size_t(column)];
}

void DataSet::setFieldValue(int index, const QVariant& value)
{
    if (!isEditing())
        throw DbError(QStringLiteral("Dataset '%1' is not in edit or insert mode").arg(objectName()));
    m_edit.at(size_t(index)) = value;
    m_modified = true;
    if (onFieldChange)
        onFieldChange(*this, *m_fields[size_t(index)]);
    if (!m_controlsDisabled)
        emit fieldChanged(index);
}

// ---------------------------------------------------------------- navigation

int DataSet::fetchMore(int n)
{
    if (m_allFetched || n <= 0)
        return 0;
    const int before = recordCount();
    std::vector<QVariant> row;
    while (recordCount() - before < n) {
        if (!fetchRow(row)) {
            m_allFetched = true;
            break;
        }
        m_rows.push_back(Row{m_nextId++, std::move(row)});
        row = {};
    }
    const int got = recordCount() - before;
    if (got > 0 && !m_controlsDisabled)
        emit rowsFetched(before, recordCount() - 1);
    return got;
}

void DataSet::fetchAll()
{
    while (!m_allFetched)
        fetchMore(1024);
}

void DataSet::moveTo(int row)
{
    if (row == m_current)
        return;
    fire(beforeScroll);
    m_current = row;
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
    if (m_rows.empty()) {
        insert();
        return;
    }
    fire(beforeEdit);
    m_old = m_rows[size_t(m_current)].values;
    m_edit = m_old;
    m_modified = false;
    setState(State::Edit);
    fire(afterEdit);
}

void DataSet::beginNewRow(int at)
{
    fire(beforeInsert);
    checkBrowseMode();
    fire(beforeScroll);
    m_rows.insert(m_rows.begin() + at, Row{m_nextId++, std::vector<QVariant>(m_fields.size())});
    m_current = at;
    m_edit.assign(m_fields.size(), QVariant());
    m_old.assign(m_fields.size(), QVariant());
    m_modified = false;
    m_state = State::Insert;
    m_eof = m_bof = false;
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
    beginNewRow(std::max(m_current, 0));
}

void DataSet::append()
{
    checkActive();
    beginNewRow(recordCount());
}

void DataSet::checkRequired() const
{
    for (const auto& f : m_fields)
        if (f->isRequired() && m_edit[size_t(f->index())].isNull())
            throw DbError(QStringLiteral("Field '%1' must have a value").arg(f->name()));
}

void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    emit updatingRecord();
    fire(beforePost);
    checkRequired();
    if (m_state == State::Insert)
        applyInsert();
    else
        applyModify();
    m_rows[size_t(m_current)].values = m_edit;
    m_edit.clear();
    m_old.clear();
    m_modified = false;
    setState(State::Browse);
    if (m_refreshAfterPost && !m_refreshSql.isEmpty())
        applyRefresh();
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
    m_modified = false;
    m_state = State::Browse;
    if (wasInsert) {
        m_rows.erase(m_rows.begin() + row);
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
        throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (m_state == State::Edit)
        cancel();
    fire(beforeDelete);
    m_old = m_rows[size_t(m_current)].values;
    m_edit = m_old;
    try {
        applyDelete();
    } catch (...) {
        m_old.clear();
        m_edit.clear();
        throw;
    }
    m_old.clear();
    m_edit.clear();
    const int row = m_current;
    m_rows.erase(m_rows.begin() + row);
    if (m_current >= recordCount()) {
        fetchMore(1);
        m_current = recordCount() - 1;
    }
    m_eof = m_rows.empty();
    if (!m_controlsDisabled) {
        emit rowRemoved(row);
        emit currentChanged(m_current);
    }
    fire(afterDelete);
    fire(afterScroll);
}

void DataSet::refreshRecord()
{
    checkActive();
    if (m_rows.empty() || isEditing())
        return;
    m_old = m_rows[size_t(m_current)].values;
    m_edit = m_old;
    try {
        applyRefresh();
    } catch (...) {
        m_old.clear();
        m_edit.clear();
        throw;
    }
    m_old.clear();
    m_edit.clear();
    if (!m_controlsDisabled) {
        emit rowChanged(m_current);
        emit fieldChanged(-1);
    }
}

void DataSet::replaceCurrentRow(const std::vector<QVariant>& values)
{
    m_rows[size_t(m_current)].values = values;
}

// ---------------------------------------------------------------- statements

QVariant DataSet::namedValue(const QString& name) const
{
    // Values of the row being written: ":X" is the column as edited, ":OLD_X" as read.
    const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
    const QString column = old ? name.mid(4) : name;
    if (Field* f = findField(column))
        return (old ? m_old : m_edit).at(size_t(f->index()));
    if (m_master)
        if (Field* mf = m_master->findField(name))
            return mf->value();
    if (const Param* p = m_params.find(name))
        return p->value();
    return {};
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
        throw DbError(QStringLiteral("Dataset '%1' cannot %2 rows").arg(objectName(), QLatin1String(what)));
    Transaction& t = requireTransaction();
    const ParsedSql parsed = parseNamedParams(text);
    if (!stmt || !stmt->isPrepared()) {
        stmt = std::make_unique<detail::Statement>(m_connection);
        stmt->prepare(t, parsed.positional);
    }
    stmt->execute(t, statementInputs(parsed.names, parsed.markerParams));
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
    // The refresh statement names the row by its current values.
    const std::vector<QVariant> current = m_rows[size_t(m_current)].values;
    m_edit = current;
    m_refreshStmt->openCursor(t, statementInputs(parsed.names, parsed.markerParams));
    std::vector<QVariant> fresh;
    const bool found = m_refreshStmt->fetch(fresh);
    m_refreshStmt->closeCursor();
    if (!found)
        return;
    std::vector<QVariant> values = current;
    const auto& cols = m_refreshStmt->columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (Field* f = findField(cols[i].name))
            values[size_t(f->index())] = fresh[i];
    replaceCurrentRow(values);
}

// ---------------------------------------------------------------- bookmarks and search

DataSet::Bookmark DataSet::bookmark() const
{
    if (m_current < 0 || m_current >= recordCount())
        return 0;
    return m_rows[size_t(m_current)].id;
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

void DataSet::gotoBookmark(Bookmark b)
{
    checkActive();
    checkBrowseMode();
    const int i = indexOf(b);
    if (i < 0)
        throw DbError(QStringLiteral("Record not found"));
    moveTo(i);
    m_bof = m_eof = false;
}

bool DataSet::locate(const QString& fieldNames, const QVariantList& values, int options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Locate needs one value for each field"));
    std::vector<Field*> fields;
    for (const QString& n : names)
        fields.push_back(&fieldByName(n.trimmed()));
    for (int row = 0;; ++row) {
        if (row >= recordCount() && fetchMore(256) == 0)
            return false;
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k)
            match = valuesEqual(m_rows[size_t(row)].values[size_t(fields[k]->index())], values[int(k)],
                                fields[k]->type(), options, fields[k]->name());
        if (match) {
            moveTo(row);
            m_bof = m_eof = false;
            return true;
        }
    }
}

} // namespace db
