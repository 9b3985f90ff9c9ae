/*
 * Presents the rows of a select as a navigable dataset. openCursor prepares the select once
 * (connection and SQL changes reset it), derives fields from its columns and opens the cursor.
 * Rows then arrive lazily through fetchMore into m_rows, with their values packed in a RowStore.
 * Navigation (first, next, prior, last, setRecNo, locate, gotoBookmark) fetches only what it needs
 * and moves through moveTo, which fires the scroll events and emits currentChanged unless controls
 * are disabled. close clears all per-open state. refresh closes and reopens while remembering
 * bookmarks by key, so the current row can be found again.
 */
#include "platform/db/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Statement.h"
#include "platform/db/TableColumns.h"

namespace db {

namespace {

// Opening fetches just one row, enough to set the current row, bof and eof; navigation fetches
// more as it needs them.
constexpr int kFirstFetch = 1;

bool isTextual(FieldType type) { return type == FieldType::String || type == FieldType::Memo || type == FieldType::Unknown; }

// A null wanted value matches only a null stored one. Textual types, Unknown included, compare
// formatted text and honour CaseInsensitive and PartialKey, so stored "Analyst" matches a partial
// "Ana". Other types convert the wanted value to the field's type and compare exactly, so the
// options have no effect there.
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

/// Restores a flag however the scope is left.
class FlagScope {
public:
    // Sets the flag for the scope's life and clears it to false on leaving, even by exception. An
    // inner scope on the same flag therefore clears it when the inner scope ends.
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
    // Closing errors are swallowed because a destructor must not throw.
    try {
        if (isActive()) {
            m_state = State::Browse; // nothing of a pending edit is posted on destruction
            close();
        }
    } catch (...) {
    }
}

// Every prepared statement belongs to the old attachment, so all are dropped, along with the key
// and required-field knowledge learned from the old database.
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

// Any change to the SQL drops the prepared select and the key lookup. With parameter checking off,
// the text is sent as written and no parameters are kept. With it on, named parameters become
// positional markers and the parameter list is rebuilt from their names.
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
    // Parses the stored lines again under the new setting.
    setSelectSql(m_selectSql);
}

void DataSet::resetStatement(QString& text, std::unique_ptr<detail::Statement>& stmt, const QString& newText)
{
    text = newText;
    stmt.reset();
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
    // m_current stays -1 while the first row is fetched and becomes 0 only if one came back; an
    // empty result leaves both bof and eof true.
    m_current = -1;
    m_bof = true;
    fetchMore(kFirstFetch);
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    // With controls disabled these signals are held back; enableControls emits rowsReset once the
    // count returns to zero.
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
    // Both the position and the bookmark are kept. The bookmark wins when its row survives the
    // reopen; otherwise the old row number is restored, clamped to the new count.
    const int row = m_current;
    const Bookmark here = bookmark();
    if (isActive())
        keyColumns();  // the rows are named by the key, worked out before they go
    QHash<Identity, QList<Bookmark>> survivors = isActive() ? identities() : QHash<Identity, QList<Bookmark>>{};
    // Controls stay disabled across close and open, so views see a single reset at the end. The
    // catch re-enables them before rethrowing, so the count is never left raised.
    disableControls();
    try {
        close();
        // Survivors are set after close, which clears them, and before open. Their bookmarks are
        // marked pending, so findBookmark keeps fetching until each one is read or the cursor
        // ends.
        m_survivors = std::move(survivors);
        for (auto it = m_survivors.cbegin(); it != m_survivors.cend(); ++it)
            for (Bookmark b : it.value())
                m_pendingIds.insert(b);
        open();
        const int back = here ? findBookmark(here) : -1;
        if (back >= 0) {
            m_current = back;
        } else if (!m_rows.empty()) {
            // Example: with row 300 current and 100 rows fetched, this fetches max(64, 201) = 201
            // rows, reaching 301 rows if the result has them.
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
    // Calls nest. Signals go out only when the last disable is undone, and an extra enable at zero
    // does nothing.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        emit rowsReset();
        emit stateChanged();
        emit currentChanged(m_current);
    }
}

void DataSet::transactionEnding()
{
    // While the flag is set, closeCursor does not call removeUser on the ending transaction.
    // Setting the state first drops any pending edit instead of posting it.
    FlagScope ending(m_transactionEnding);
    m_state = isActive() ? State::Browse : State::Inactive; // what was pending dies with the transaction
    close();
}

void DataSet::openCursor()
{
    Transaction& t = requireTransaction();
    if (t.isEnding())
        throw DbError(dbText("Dataset '%1' cannot open while its transaction ends").arg(objectName()));
    if (m_selectPositional.trimmed().isEmpty())
        throw DbError(dbText("Dataset '%1' has no select statement").arg(objectName()));
    // The select is prepared once and reused across opens; it is prepared again only after a reset
    // or when the statement reports it is no longer prepared.
    if (!m_select || !m_select->isPrepared()) {
        m_select = std::make_unique<detail::Statement>(m_connection);
        m_select->prepare(t, m_selectPositional);
        // What the select's columns allow says nothing of what the written table requires.
        std::vector<FieldDef> defs = m_select->columns();
        for (FieldDef& d : defs)
            d.required = false;
        // Fields and the store's layout follow the prepared columns. A new preparation also
        // forgets the key lookup, which was worked out against the old columns.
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
    // A statement without a cursor counts as fully fetched, so navigation never tries to fetch
    // from it.
    m_allFetched = !m_select->hasCursor();
    m_openInputs = selectInputs();
    if (m_select->hasCursor())
        m_select->openCursor(t, m_openInputs);
    else
        m_select->execute(t, m_openInputs); // a command opened as a dataset runs and shows no rows
    // The dataset is registered as a user of its transaction while open; closeCursor undoes this.
    t.addUser(this);
}

const unsigned char* DataSet::fetchPacked()
{
    // Returns null both when there is no select and at the end of the cursor.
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
    // The required flags were cleared above, so they must be learned again.
    m_requiredKnown = false;
}

void DataSet::moveTo(int row)
{
    if (row >= 0 && row < recordCount() && m_rows[size_t(row)].state != RowState::Fetched
        && m_rows[size_t(row)].state != RowState::Held)
        row = settleRows(row, row, row);  // read again, or gone: the row that takes its place
    // Settling may remove rows at the end; the target then falls back to the last row, or to -1
    // when none are left.
    if (row >= recordCount())
        row = recordCount() - 1;
    // Staying on the same row fires no scroll events.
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
    // moveTo leaves bof and eof alone, so first and last set them afterwards.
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
    // Fetches one more row only when standing on the last fetched row. At the true end, eof is set
    // and the position stays.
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
    // Stops early at eof or bof, so a distance past either end lands on the last or first row.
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
    // A row number still out of range after fetching leaves the position unchanged, without error.
    if (row < 0 || row >= recordCount())
        return;
    moveTo(row);
    m_bof = m_eof = false;
}

// ---------------------------------------------------------------- bookmarks and search

DataSet::Bookmark DataSet::bookmark() const { return bookmarkAt(m_current); }

DataSet::Bookmark DataSet::bookmarkAt(int row) const
{
    // 0 is the null bookmark: it is returned when there is no such row, and indexOf never finds
    // it.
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
    // Only bookmarks still pending from a refresh make this fetch, in batches of 256; any other
    // bookmark is searched among the rows already fetched.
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
    // Bookmarks not among the fetched rows are dropped and duplicates merged; the rest come back
    // in row order.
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
    // Empty pieces are skipped, so "Name;;City" names two fields.
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(dbText("Locate needs one value for each field"));
    std::vector<Field*> fields;
    for (const QString& n : names)
        fields.push_back(&fieldByName(n.trimmed()));
    // The search starts at the first row, not the current one, and fetches 256 rows at a time. If
    // the cursor runs out without a match, it returns false and leaves the position where it was.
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
