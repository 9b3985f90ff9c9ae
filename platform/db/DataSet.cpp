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
/// Rows kept around the current one, and the least the dataset reads again at once.
constexpr int kRereadBlock = 128;
/// Released rows read again at once around the one asked for: some screens each way, so that
/// an operator going back page by page reaches the server once every several pages.
constexpr int kRereadBatch = 1024;
/// Rows the reading cursor reads through to reach a place ahead of it rather than asking the
/// server to start there again.
constexpr quint32 kRereadSkipAhead = 4096;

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
    m_reread.reset();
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
    m_reread.reset();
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
    m_modified = false;
    closeCursor();
    m_rows.clear();
    m_held.clear();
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

QString DataSet::identityOf(int row) const
{
    QString key;
    auto add = [&](int i) {
        const QVariant v = rowValue(row, i);
        key += v.isNull() ? QStringLiteral("\x1e") : formatValue(v);
        key += QLatin1Char('\x1f');
    };
    if (!m_keyFields.isEmpty()) {
        for (const QString& name : m_keyFields)
            if (Field* f = findField(name); f && f->isData())
                add(f->index());
        return key;
    }
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (m_fields[size_t(i)]->type() != FieldType::Memo && m_fields[size_t(i)]->type() != FieldType::Blob)
            add(i);
    return key;
}

QHash<QString, DataSet::Bookmark> DataSet::identities() const
{
    QHash<QString, Bookmark> out;
    out.reserve(qsizetype(m_rows.size()));
    // Released rows are not read again for this: they come back with new bookmarks.
    for (int i = 0; i < recordCount(); ++i)
        if (!isReleased(i))
            out.insert(identityOf(i), m_rows[size_t(i)].id);  // rows with equal keys: the last one's wins
    return out;
}

void DataSet::refresh()
{
    checkBrowseMode();
    const int row = m_current;
    const Bookmark here = bookmark();
    QHash<QString, Bookmark> survivors = isActive() ? identities() : QHash<QString, Bookmark>{};
    disableControls();
    try {
        close();
        m_survivors = std::move(survivors);
        for (auto it = m_survivors.cbegin(); it != m_survivors.cend(); ++it)
            m_pendingIds.insert(it.value());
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
        m_reread.reset();
    }
    m_rows.clear();
    m_held.clear();
    m_store->clear();
    m_fetched = 0;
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

void DataSet::closeReread()
{
    if (m_reread)
        m_reread->closeCursor();
    m_rereadAt = 0;
}

void DataSet::closeCursor()
{
    closeReread();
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

QVariant DataSet::rowValue(int row, int column) const
{
    if (isEditing() && row == m_current)
        return m_edit.at(size_t(column));
    const Row& r = m_rows[size_t(row)];
    if (r.packed)
        return m_store->value(r.packed, column);
    if (r.ordinal == kHeldRow)
        return m_held.at(r.id).at(size_t(column));
    // Reading a released row again changes no value the dataset shows: a const read may do it.
    const_cast<DataSet*>(this)->reread(row);
    return rowValue(row, column);
}

std::vector<QVariant> DataSet::rowValues(int row) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(m_dataFieldCount));
    for (int i = 0; i < m_dataFieldCount; ++i)
        values.push_back(rowValue(row, i));
    return values;
}

void DataSet::holdRow(int row, std::vector<QVariant> values)
{
    Row& r = m_rows[size_t(row)];
    if (r.packed)
        m_store->release(r.packed);
    r.packed = nullptr;
    r.ordinal = kHeldRow;
    m_held[r.id] = std::move(values);
}

void DataSet::dropRow(int row)
{
    const Row& r = m_rows[size_t(row)];
    if (r.packed)
        m_store->release(r.packed);
    else if (r.ordinal == kHeldRow)
        m_held.erase(r.id);
    m_rows.erase(m_rows.begin() + row);
}

bool DataSet::isReleased(int row) const
{
    const Row& r = m_rows[size_t(row)];
    return !r.packed && r.ordinal != kHeldRow;
}

void DataSet::releaseRow(int row)
{
    Row& r = m_rows[size_t(row)];
    if (!r.packed || row == m_current)
        return;
    r.check = detail::RowStore::checksum(r.packed, m_store->rowSize(r.packed));
    m_store->release(r.packed);
    r.packed = nullptr;
}

void DataSet::prepareReread(Transaction& t)
{
    m_reread = std::make_unique<detail::Statement>(m_connection);
    m_rereadFromPlace = false;
    // Far into a long result, the server skips the rows before the place far faster than
    // the client reads through them. The select takes an OFFSET for that when the server runs
    // it with the same plan (the same order, also without ORDER BY) and gives the same
    // columns; a statement that cannot take one (FIRST, ROWS, FOR UPDATE, a block) is run as
    // it is and read through.
    if (m_select && m_select->hasCursor()) {
        try {
            m_reread->prepare(t, m_selectPositional + QStringLiteral("\nOFFSET ? ROWS"));
            const auto given = m_select->storedColumns();
            const auto taken = m_reread->storedColumns();
            const auto sameColumn = [](const detail::StoredColumn& a, const detail::StoredColumn& b) {
                return a.kind == b.kind && a.scale == b.scale && a.lengthBytes == b.lengthBytes;
            };
            m_rereadFromPlace = m_reread->inputCount() == m_select->inputCount() + 1
                && std::equal(given.begin(), given.end(), taken.begin(), taken.end(), sameColumn)
                && !m_select->plan().isEmpty() && m_reread->plan() == m_select->plan();
        } catch (const DbError&) {
            m_rereadFromPlace = false;
        }
    }
    if (!m_rereadFromPlace)
        m_reread->prepare(t, m_selectPositional);
}

void DataSet::openRereadAt(Transaction& t, quint32 place)
{
    if (m_rereadFromPlace) {
        std::vector<QVariant> inputs = m_openInputs;
        inputs.push_back(qint64(place));
        m_reread->openCursor(t, inputs);
        m_rereadAt = place;
    } else {
        m_reread->openCursor(t, m_openInputs);
        m_rereadAt = 0;
    }
}

void DataSet::reread(int row)
{
    // The released rows around the one asked for, read in one pass of a second cursor over
    // the same select, opened with the same values: rows keep their places in its result.
    // Half the block lies before the row; when the rows after it are in memory (the operator
    // goes back up), all of it does.
    int lo = row;
    int hi = row;
    while (lo > 0 && row - lo < kRereadBatch / 2 && isReleased(lo - 1))
        --lo;
    while (hi + 1 < recordCount() && hi - lo + 1 < kRereadBatch && isReleased(hi + 1))
        ++hi;
    while (lo > 0 && hi - lo + 1 < kRereadBatch && isReleased(lo - 1))
        --lo;
    Transaction& t = requireTransaction();
    const quint32 from = m_rows[size_t(lo)].ordinal;
    if (!m_reread || !m_reread->isPrepared())
        prepareReread(t);
    const bool nearAhead = m_rereadAt <= from && (!m_rereadFromPlace || from - m_rereadAt <= kRereadSkipAhead);
    if (!m_reread->cursorOpen() || !nearAhead)
        openRereadAt(t, from);
    for (int i = lo; i <= hi; ++i) {
        Row& r = m_rows[size_t(i)];
        bool found = true;
        while (found && m_rereadAt < r.ordinal) {
            found = m_reread->fetchNext();
            m_rereadAt += found ? 1 : 0;
        }
        found = found && m_rereadAt == r.ordinal && m_reread->fetchNext();
        if (found) {
            ++m_rereadAt;
            r.packed = m_reread->packRow(*m_store);
            if (detail::RowStore::checksum(r.packed, m_store->rowSize(r.packed)) != r.check)
                r.id = m_nextId++;  // another row stands there now: the old bookmark is not this one
        } else {
            // The result ends before it: the row is no longer there.
            r.id = m_nextId++;
            r.ordinal = kHeldRow;
            m_held[r.id] = std::vector<QVariant>(size_t(m_dataFieldCount));
        }
    }
}

void DataSet::releaseRowsOutside(int first, int last)
{
    for (int i = 0; i < first && i < recordCount(); ++i)
        releaseRow(i);
    for (int i = std::max(0, last + 1); i < recordCount(); ++i)
        releaseRow(i);
}

void DataSet::setResidentLimit(std::size_t bytes)
{
    m_residentLimit = bytes;
    enforceResidentLimit(recordCount());
}

void DataSet::setRowsInView(int first, int last)
{
    m_viewFirst = first;
    m_viewLast = last;
    enforceResidentLimit(recordCount());
}

void DataSet::enforceResidentLimit(int newestFrom)
{
    if (m_residentLimit == 0 || m_store->bytesUsed() <= m_residentLimit)
        return;
    // Kept: the rows in view with a few screens around them, the current row's neighbourhood
    // and the rows just fetched (where a reader moving on goes next). Everything else goes, so
    // the next pass comes only after about a limit's worth of rows more.
    const int shown = m_viewFirst >= 0 ? std::max(1, m_viewLast - m_viewFirst + 1) : 0;
    const int margin = std::max(kRereadBlock, 4 * shown);
    const int viewFrom = m_viewFirst >= 0 ? m_viewFirst - margin : -1;
    const int viewTo = m_viewFirst >= 0 ? m_viewLast + margin : -2;
    const int currentFrom = m_current - kRereadBlock;
    const int currentTo = m_current + kRereadBlock;
    for (int i = 0; i < newestFrom && i < recordCount(); ++i) {
        if ((i >= viewFrom && i <= viewTo) || (i >= currentFrom && i <= currentTo))
            continue;
        releaseRow(i);
    }
}

int DataSet::residentRowCount() const
{
    int n = 0;
    for (int i = 0; i < recordCount(); ++i)
        n += isReleased(i) ? 0 : 1;
    return n;
}

std::size_t DataSet::bufferBytes() const
{
    std::size_t held = 0;
    for (const auto& [id, values] : m_held) {
        held += sizeof(id) + values.capacity() * sizeof(QVariant);
        for (const QVariant& v : values)
            if (v.typeId() == QMetaType::QString)
                held += size_t(v.toString().size()) * sizeof(QChar);
    }
    return m_store->bytesUsed() + held + m_rows.capacity() * sizeof(Row);
}

QVariant DataSet::fieldValue(int index) const
{
    if (index >= m_dataFieldCount)
        return (m_current >= 0 && m_current < recordCount()) ? extraValue(m_current, index) : QVariant();
    if (isEditing())
        return m_edit.at(size_t(index));
    if (m_current < 0 || m_current >= recordCount())
        return {};
    return rowValue(m_current, index);
}

QVariant DataSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    if (column >= m_dataFieldCount)
        return extraValue(row, column);
    return rowValue(row, column);
}

QString DataSet::displayTextAt(int row, int column) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    return m_fields[size_t(column)]->displayTextOf(valueAt(row, column));
}

void DataSet::setFieldValue(int index, const QVariant& value)
{
    if (!isEditing())
        throw DbError(dbText("Dataset '%1' is not in edit or insert mode").arg(objectName()));
    if (index >= m_dataFieldCount)
        throw DbError(DbError::Kind::ReadOnlyField,
                      dbText("Field '%1' cannot be modified").arg(m_fields.at(size_t(index))->displayLabel()),
                      m_fields.at(size_t(index))->name());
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
    while (recordCount() - before < n) {
        const unsigned char* packed = fetchPacked();
        if (!packed) {
            m_allFetched = true;
            break;
        }
        m_rows.push_back(Row{m_nextId++, packed, m_fetched++, 0});
        if (!m_survivors.isEmpty()) {
            // A row read before the refresh comes back: it keeps its bookmark.
            const auto it = m_survivors.constFind(identityOf(recordCount() - 1));
            if (it != m_survivors.cend()) {
                m_rows.back().id = it.value();
                m_pendingIds.remove(it.value());
                m_survivors.erase(it);
            }
        }
    }
    if (m_allFetched) {
        m_survivors.clear();
        m_pendingIds.clear();
    }
    enforceResidentLimit(before);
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
    m_modified = false;
    setState(State::Edit);
    fire(afterEdit);
}

void DataSet::beginNewRow(int at)
{
    fire(beforeInsert);
    fire(beforeScroll);
    const Bookmark id = m_nextId++;
    m_rows.insert(m_rows.begin() + at, Row{id, nullptr, kHeldRow, 0});
    m_held[id] = std::vector<QVariant>(size_t(m_dataFieldCount));
    m_current = at;
    m_edit.assign(size_t(m_dataFieldCount), QVariant());
    m_old.assign(size_t(m_dataFieldCount), QVariant());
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
    if (m_state == State::Insert)
        applyInsert();
    else
        applyModify();
    holdRow(m_current, m_edit);
    m_edit.clear();
    m_old.clear();
    m_modified = false;
    setState(State::Browse);
    if (m_refreshAfterPost && !m_refreshSql.isEmpty())
        refreshCurrentRow();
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
    const quint32 place = m_rows[size_t(row)].ordinal;
    dropRow(row);
    if (place != kHeldRow) {
        // The select run again no longer gives the deleted row: the rows after it move up one
        // place, and a cursor reading released rows again counts places that are gone.
        for (Row& r : m_rows)
            if (r.ordinal != kHeldRow && r.ordinal > place)
                --r.ordinal;
        if (m_fetched > place)
            --m_fetched;
        closeReread();
    }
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
    if (Field* f = findField(column); f && f->isData())
        return (old ? m_old : m_edit).at(size_t(f->index()));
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
    m_edit = current;
    m_old = current;
    m_refreshStmt->openCursor(t, statementInputs(parsed.names, parsed.markerParams));
    std::vector<QVariant> fresh;
    const bool found = m_refreshStmt->fetch(fresh);
    m_refreshStmt->closeCursor();
    if (!found)
        return;
    std::vector<QVariant> values = current;
    const auto& cols = m_refreshStmt->columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (Field* f = findField(cols[i].name); f && f->isData())
            values[size_t(f->index())] = fresh[i];
    replaceCurrentRow(values);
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
