#pragma once

#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

class Connection;
class ConcurrentChangeError;
namespace detail {
class RowStore;
class Statement;
}

/// A buffered, scrollable, updatable result set.
///
/// Rows are read from the server only when needed (a grid over a million rows reads the ones it
/// shows). The dataset is in one of the states Inactive, Browse, Edit or Insert; edits are posted
/// through its insert or modify statement, deletes go through its delete statement at once, and
/// refreshRecord() re-reads the current row through its refresh statement. In those statements
/// ":NAME" takes the row's value of column NAME as edited, ":OLD_NAME" the value as read.
///
/// A detail dataset given a master re-opens whenever the master moves to another row, is opened
/// or posts: its select parameters named like the master's columns take the master's values.
/// While the master inserts a new row the detail shows no rows and refuses changes.
///
/// A row's identity is its key: the key fields the program declares, or else the primary key of
/// the table the dataset writes to, or of the one table its columns come from. A bookmark names
/// a row; it survives refresh() (the re-read rows take back the bookmarks of the rows in memory
/// with the same key; without a key, of the rows with the same values, in order).
///
/// Fetched rows are kept packed, as the bytes the server sent (see RowStore); a value becomes a
/// QVariant only when a control or the program reads it. Rows edited, inserted or re-read
/// through the refresh statement are held as values. A fetched row of a dataset with a key may
/// be released to save memory (the rows a grid no longer shows, the rows a forward-only reader
/// has passed): reading it again reads the row with its key through the select, so it shows
/// what the database holds now under the same bookmark, and a row that has left the result
/// meanwhile is removed (rowRemoved). Rows without a key are never released.
///
/// A row this dataset changes or deletes while the select is still being read is not delivered
/// again by the select. A new row is edited where it was inserted; once posted, it joins the
/// result at its end (the rest of the select is read first), where it stays until a refresh.
class DataSet : public QObject, public FieldValueSource, private TransactionUser {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Bookmark = quint64;
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    using Handler = std::function<void(DataSet&)>;
    /// Computes a calculated field's value for a row (read the row with valueAt()).
    using Calculation = std::function<QVariant(const DataSet&, int row)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection* c);
    Connection* connection() const { return m_connection; }
    void setTransaction(Transaction* t);
    Transaction* transaction() const { return m_transaction; }

    void setSelectSql(const QStringList& lines);
    void setSelectSql(const QString& text) { setSelectSql(QStringList{text}); }
    const QStringList& selectSql() const { return m_selectSql; }
    void setInsertSql(const QString& text) { resetStatement(m_insertSql, m_insertStmt, text); m_requiredKnown = false; }
    void setModifySql(const QString& text) { resetStatement(m_modifySql, m_modifyStmt, text); m_requiredKnown = false; }
    void setDeleteSql(const QString& text) { resetStatement(m_deleteSql, m_deleteStmt, text); }
    /// The fields that name a row (its key). Without any, the primary key of the written table
    /// (or of the one table the columns come from) is the key, when the result has its columns.
    void setKeyFields(const QStringList& names);
    /// The data fields that make the key now (empty: the rows have none). Works the key out
    /// the first time it is asked for after the dataset opens.
    std::vector<int> keyColumns();
    const QStringList& keyFields() const { return m_keyFields; }
    void setRefreshSql(const QString& text) { resetStatement(m_refreshSql, m_refreshStmt, text); }
    const QString& insertSql() const { return m_insertSql; }
    const QString& modifySql() const { return m_modifySql; }
    const QString& deleteSql() const { return m_deleteSql; }
    const QString& refreshSql() const { return m_refreshSql; }
    /// Re-read each posted row through the refresh statement (for values the database sets).
    void setRefreshAfterPost(bool on) { m_refreshAfterPost = on; }

    /// When on, a row is locked in the written table and compared with the row as read before a
    /// post changes it or a delete removes it: when another transaction has changed a column the
    /// modify statement writes (any column of the table, for a delete) or removed the row since,
    /// ConcurrentChangeError is thrown and nothing is written. The lock stays until the
    /// transaction ends (a lock held by another transaction waits as its lock timeout says).
    /// Needs a key whose columns all come from the written table; without one nothing is checked.
    void setDetectConcurrentChanges(bool on) { m_detectConcurrentChanges = on; }
    bool detectsConcurrentChanges() const { return m_detectConcurrentChanges; }
    /// After a ConcurrentChangeError of this row's edit: takes the database's values as the
    /// ones read, so that posting again writes the edit over the other's change. The edit
    /// itself is kept.
    void acceptConcurrentChange(const ConcurrentChangeError& change);
    /// After a ConcurrentChangeError: drops the edit, if any, and shows the database's values in
    /// the current row (a deleted row is removed).
    void takeConcurrentChange(const ConcurrentChangeError& change);

    /// When off, ":name" in the select text goes to the server as written (PSQL variables).
    void setParamCheck(bool on);

    /// Forward-only reading, for a result read once from start to end (a report, an export):
    /// the rows the dataset moves past are released, so the memory is that of the rows ahead.
    /// Going back still works: it reads the rows again from the server.
    void setUnidirectional(bool on) { m_unidirectional = on; }
    bool isUnidirectional() const { return m_unidirectional; }
    /// Releases the fetched rows outside first..last, except the current one. Released rows
    /// are read again when asked for. Does nothing for rows without a key.
    void releaseRowsOutside(int first, int last);
    /// Once the fetched rows take more than `bytes` (0: no limit), the rows far from the ones
    /// in view (setRowsInView) and from the current row are released, as more rows arrive or
    /// the view moves.
    void setResidentLimit(std::size_t bytes);
    /// The rows a view shows now: released ones among them are read again, and rows that have
    /// left the result are removed, before the view paints them.
    void setRowsInView(int first, int last);
    std::size_t residentLimit() const { return m_residentLimit; }
    /// Rows whose values are in memory now (not released).
    int residentRowCount() const;
    /// Bytes the buffered rows take: the packed rows, the held values and the row index.
    std::size_t bufferBytes() const;

    /// Parameters of the select statement.
    Params& params() { return m_params; }
    Param& paramByName(const QString& name) { return m_params.byName(name); }

    void setMaster(DataSet* master);
    DataSet* master() const { return m_master; }

    // ---- life cycle
    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }
    /// Closes and re-opens, keeping the position as far as the new result allows.
    void refresh();

    // ---- fields
    /// Every field: the result's columns first, then the lookup and calculated fields.
    int fieldCount() const { return int(m_fields.size()); }
    /// The result's columns only.
    int dataFieldCount() const { return m_dataFieldCount; }
    Field& field(int i) { return *m_fields.at(size_t(i)); }
    Field* findField(const QString& name) const;
    /// Throws DbError when there is no column of that name.
    Field& fieldByName(const QString& name) const;
    /// Value of a field in any buffered row (the edited values for the row being edited).
    QVariant valueAt(int row, int column) const;
    /// The text a grid cell shows for a field of a buffered row (through the field's format).
    QString displayTextAt(int row, int column) const;

    /// Adds a field showing the text of a code: the value of `keyField` looked up in the rows of
    /// `list` (column `listKeyField`), giving its `listResultField`. Kept when the dataset
    /// re-opens or its SQL changes. Throws DbError when the name is taken.
    Field& addLookupField(const QString& name, const QString& keyField, DataSet* list,
                          const QString& listKeyField, const QString& listResultField, int displayWidth = 0);
    /// The same with a fixed list of codes and texts; a code missing from it shows as null.
    Field& addLookupField(const QString& name, const QString& keyField,
                          const QList<QPair<QVariant, QString>>& codes, int displayWidth = 0);
    /// Adds a read-only field whose value the program computes from the row.
    Field& addCalculatedField(const QString& name, FieldType type, Calculation calculation, int size = 0);
    /// The value of `resultField` in the first row whose `keyField` equals `key` (null when
    /// none), without moving; reads the remaining rows as needed.
    QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField);

    // ---- navigation
    bool isEmpty() const { return m_rows.empty(); }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();   // reads every remaining row
    void next();
    void prior();
    void moveBy(int distance);
    /// Index of the current row among the buffered rows, or -1 when there is none.
    int recNo() const { return m_current; }
    void setRecNo(int row);
    /// Rows buffered so far.
    int recordCount() const { return int(m_rows.size()); }
    bool isAllFetched() const { return m_allFetched; }
    /// Reads up to n more rows from the server; returns how many arrived.
    int fetchMore(int n);
    void fetchAll();

    // ---- editing
    void edit();
    void insert();  // a new row before the current one
    void append();  // a new row after the buffered rows
    void post();
    void cancel();
    void deleteRecord();
    void refreshRecord();
    /// Posts pending edits when modified, cancels them otherwise (what moving away does).
    void checkBrowseMode();

    // ---- bookmarks and search
    Bookmark bookmark() const;
    /// The bookmark of a buffered row, without moving; 0 when there is no such row.
    Bookmark bookmarkAt(int row) const;
    /// True for a buffered row's bookmark, and for one of a row read before a refresh that may
    /// come back with the rows not read yet.
    bool bookmarkValid(Bookmark b) const { return indexOf(b) >= 0 || m_pendingIds.contains(b); }
    /// Moves to the bookmarked row, reading rows as needed. Throws DbError when it is gone.
    void gotoBookmark(Bookmark b);
    /// Index of a bookmarked row among the buffered rows, or -1.
    int rowOfBookmark(Bookmark b) const { return indexOf(b); }
    /// The bookmarks of buffered rows, in the order of their rows (others are dropped): what a
    /// grid's multi-selection hands to its window.
    QList<Bookmark> inDataSetOrder(const QList<Bookmark>& bookmarks) const;
    /// Finds the first row whose columns (names separated by ";") hold the values and makes it
    /// current; reads further rows as needed.
    bool locate(const QString& fieldNames, const QVariantList& values, int options = 0);

    // ---- events, in the manner of the classic data-aware frameworks
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete, beforeScroll, afterScroll;
    std::function<void(DataSet&, Field&)> onFieldChange;

    /// While disabled, no signal reaches the controls; enabling again sends one reset.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

signals:
    void stateChanged();
    void opened();
    void closed();
    /// The rows were replaced as a whole (open, refresh, enableControls).
    void rowsReset();
    void rowsFetched(int first, int last);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    /// A column of the current row changed while editing; -1 when the whole row did.
    void fieldChanged(int column);
    /// Sent first thing when posting: controls still holding typed text write it into the row.
    void updatingRecord();

protected:
    // A dataset without SQL (MemTable) replaces these.
    virtual void openCursor();
    /// Reads the next row of the select into the row store; null at the end.
    virtual const unsigned char* fetchPacked();
    virtual void closeCursor();
    virtual void applyInsert();
    virtual void applyModify();
    virtual void applyDelete();
    virtual void applyRefresh();
    /// The table the insert and modify statements write to (upper case); empty when unknown.
    virtual QString writtenTable() const;
    /// Gives a new row its first values (a detail table takes its master's key).
    virtual void initNewRow() {}

    /// Replaces the columns; used when opening.
    void setFieldDefs(const std::vector<FieldDef>& defs);
    std::vector<QVariant>& editBuffer() { return m_edit; }
    const std::vector<QVariant>& oldValues() const { return m_old; }
    /// Runs an insert, modify or delete statement with the row's values; a modify or delete that
    /// touches no row is an error.
    void runUpdate(const QString& text, std::unique_ptr<detail::Statement>& stmt, const char* what);
    bool masterInserting() const { return m_master && m_master->state() == State::Insert; }

    QVariant fieldValue(int index) const override;
    void setFieldValue(int index, const QVariant& value) override;

private:
    enum class RowState : quint8 {
        Fetched,   // its bytes are in the row store
        Held,      // its values are in m_held (edited, inserted or re-read one by one)
        Released,  // given back; read again by its key when asked for
        Gone,      // found no longer in the result when read again; removed at the next chance
    };
    struct Row {
        Bookmark id;
        union {
            const unsigned char* packed;  // Fetched
            qint64 integerKey;            // Released, when the key is one integer column
        };
        RowState state;

        static Row fetched(Bookmark id, const unsigned char* bytes)
        {
            Row r;
            r.id = id;
            r.packed = bytes;
            r.state = RowState::Fetched;
            return r;
        }
        static Row held(Bookmark id)
        {
            Row r;
            r.id = id;
            r.packed = nullptr;
            r.state = RowState::Held;
            return r;
        }
    };
    /// A row's key (or, without one, all its values but blobs) as exact bytes, for comparing.
    using Identity = QByteArray;

    struct ExtraField {
        QString keyField;
        QPointer<DataSet> list;
        QString listKeyField, listResultField;
        QList<QPair<QVariant, QString>> codes;
        Calculation calculation;
    };

    void transactionEnding() override;
    void resetStatement(QString& text, std::unique_ptr<detail::Statement>& stmt, const QString& newText);
    Field& addExtraField(FieldDef def, FieldKind kind, ExtraField extra);
    QVariant extraValue(int row, int column) const;
    QVariant rowValue(int row, int column) const;
    std::vector<QVariant> rowValues(int row) const;
    /// The exact forms (ExactValue) of a row's NUMERIC and time columns; empty when none.
    std::vector<QVariant> rowExactValues(int row) const;
    void holdRow(int row, std::vector<QVariant> values, std::vector<QVariant> exact = {});
    void dropRow(int row);
    bool isReleased(int row) const { return m_rows[size_t(row)].state == RowState::Released; }
    void releaseRow(int row);
    void forgetReleasedKey(const Row& r);
    bool takeWrittenRow(const unsigned char* packed);
    void moveRow(int from, int to);

    // ---- identity (DataSetIdentity.cpp)
    void resolveKey();
    QStringList tableKey() const;
    QByteArray identityPart(int column, const QVariant& value) const;
    Identity identityOf(const std::vector<int>& columns, const std::vector<QVariant>& values) const;
    Identity identityOfRow(int row) const;
    Identity identityOfPacked(const unsigned char* packed) const;
    Identity identityOfValues(const std::vector<QVariant>& values, const std::vector<QVariant>& exact) const;
    /// The key values of a row, in their exact form where there is one: what a look-up binds.
    std::vector<QVariant> keyValuesOf(int row) const;
    std::vector<QVariant> keyValuesOfPacked(const unsigned char* packed) const;
    QHash<Identity, QList<Bookmark>> identities() const;

    // ---- reading released rows again (DataSetIdentity.cpp)
    bool prepareKeyLookup();
    void reread(int row);
    /// Reads the released rows of first..last again and removes the rows found gone; returns
    /// where the row at `keep` is now (or the row after it, when it went).
    int settleRows(int first, int last, int keep);
    void removeGoneRows();
    void scheduleGoneRemoval();

    int findBookmark(Bookmark b);
    void refreshCurrentRow();
    // ---- concurrent changes (DataSetConcurrency.cpp)
    /// Locks the current row in `table` and throws ConcurrentChangeError when it is no longer
    /// the row read (m_old); `written` names the fields compared (all of the table when empty).
    void checkRowUnchanged(const QString& table, const QStringList& written);
    void checkBeforeModify();
    void checkBeforeDelete();
    void learnRequiredFields();
    void checkMasterAllowsChanges() const;
    void masterStateChanged();
    std::vector<QVariant> statementInputs(const QStringList& names, const std::vector<int>& markers) const;
    QVariant namedValue(const QString& name) const;
    std::vector<QVariant> selectInputs() const;
    void fire(const Handler& h) { if (h) h(*this); }
    void moveTo(int row);
    void setState(State s);
    int indexOf(Bookmark b) const;
    void checkActive() const;
    void checkRequired();
    void beginNewRow(int at);
    /// Notes a row this dataset wrote while the select is still being read (a deleted one
    /// with bookmark 0), so that the select's copy of it is not taken as another row.
    void rememberWrittenRow(const Identity& identity, Bookmark id);
    void masterChanged();
    Transaction& requireTransaction() const;

    Connection* m_connection = nullptr;
    Transaction* m_transaction = nullptr;
    QStringList m_selectSql;
    QString m_insertSql, m_modifySql, m_deleteSql, m_refreshSql;
    bool m_refreshAfterPost = false;
    bool m_detectConcurrentChanges = false;
    bool m_paramCheck = true;
    Params m_params;
    std::vector<int> m_selectMarkers;
    QString m_selectPositional;
    std::unique_ptr<detail::Statement> m_select, m_insertStmt, m_modifyStmt, m_deleteStmt, m_refreshStmt;

    DataSet* m_master = nullptr;
    QMetaObject::Connection m_masterLinks[5];
    bool m_openedForInsertingMaster = false;

    std::vector<std::unique_ptr<Field>> m_fields;
    int m_dataFieldCount = 0;
    std::vector<ExtraField> m_extras;  // of the fields after the data fields, in order
    bool m_requiredKnown = false;

    QStringList m_keyFields;
    bool m_keyResolved = false;
    std::vector<int> m_keyColumns;         // the data fields of the key; empty: no key
    bool m_integerKey = false;             // one integer column: released rows keep it in place
    std::unique_ptr<detail::Statement> m_keyLookup;  // the select narrowed to rows by key
    int m_lookupKeys = 0;                  // keys one run of the look-up takes
    bool m_keyLookupTried = false;
    std::unordered_map<Bookmark, std::vector<QVariant>> m_releasedKeys;  // other keys of released rows
    /// Rows this dataset inserted, changed or deleted while the select was still being read,
    /// by identity: the select's copy of them is not taken (a deleted row's bookmark is 0).
    QHash<Identity, Bookmark> m_writtenRows;
    bool m_goneRemovalScheduled = false;

    QHash<Identity, QList<Bookmark>> m_survivors;  // rows read before a refresh
    QSet<Bookmark> m_pendingIds;
    std::vector<Row> m_rows;
    std::unique_ptr<detail::RowStore> m_store;
    std::unordered_map<Bookmark, std::vector<QVariant>> m_held;
    std::unordered_map<Bookmark, std::vector<QVariant>> m_heldExact;  // exact forms of held rows
    std::vector<QVariant> m_openInputs;      // what the select was opened with
    bool m_unidirectional = false;
    std::size_t m_residentLimit = 0;
    int m_viewFirst = -1, m_viewLast = -1;  // the rows a view shows
    void enforceResidentLimit(int newestFrom);
    Bookmark m_nextId = 1;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_allFetched = true;
    State m_state = State::Inactive;
    std::vector<QVariant> m_edit, m_old;
    /// Exact forms of the row's NUMERIC and time columns as read; a column set since has none.
    std::vector<QVariant> m_editExact, m_oldExact;
    bool m_modified = false;
    bool m_transactionEnding = false;
    int m_controlsDisabled = 0;
};

} // namespace db
