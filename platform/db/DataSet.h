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
/// A bookmark names a row; it survives refresh(): the re-read rows take back the bookmarks of
/// the rows with the same key values (the key fields, or every column but blobs).
///
/// Fetched rows are kept packed, as the bytes the server sent (see RowStore); a value becomes a
/// QVariant only when a control or the program reads it. Rows edited, inserted or re-read
/// through the refresh statement are held as values. A fetched row may be released to save
/// memory (the rows a grid no longer shows, the rows a forward-only reader has passed): reading
/// it again re-opens the select and reads it at its place in the result. A released row found
/// changed there (this transaction wrote meanwhile) shows what the database now holds and
/// takes a new bookmark.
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
    /// The fields that name a row (its key): refresh() finds bookmarked rows again by them.
    /// Without any, every column but blobs names the row.
    void setKeyFields(const QStringList& names) { m_keyFields = names; }
    const QStringList& keyFields() const { return m_keyFields; }
    void setRefreshSql(const QString& text) { resetStatement(m_refreshSql, m_refreshStmt, text); }
    const QString& insertSql() const { return m_insertSql; }
    const QString& modifySql() const { return m_modifySql; }
    const QString& deleteSql() const { return m_deleteSql; }
    const QString& refreshSql() const { return m_refreshSql; }
    /// Re-read each posted row through the refresh statement (for values the database sets).
    void setRefreshAfterPost(bool on) { m_refreshAfterPost = on; }

    /// When off, ":name" in the select text goes to the server as written (PSQL variables).
    void setParamCheck(bool on);

    /// Forward-only reading, for a result read once from start to end (a report, an export):
    /// the rows the dataset moves past are released, so the memory is that of the rows ahead.
    /// Going back still works: it reads the rows again from the server.
    void setUnidirectional(bool on) { m_unidirectional = on; }
    bool isUnidirectional() const { return m_unidirectional; }
    /// Releases the fetched rows outside first..last, except the current one. Released rows
    /// are read again when asked for.
    void releaseRowsOutside(int first, int last);
    /// Once the fetched rows take more than `bytes` (0: no limit), the rows far from the ones
    /// in view (setRowsInView) and from the current row are released, as more rows arrive or
    /// the view moves.
    void setResidentLimit(std::size_t bytes);
    /// The rows a view shows now.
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
    void replaceCurrentRow(const std::vector<QVariant>& values);
    /// Runs an insert, modify or delete statement with the row's values; a modify or delete that
    /// touches no row is an error.
    void runUpdate(const QString& text, std::unique_ptr<detail::Statement>& stmt, const char* what);
    bool masterInserting() const { return m_master && m_master->state() == State::Insert; }

    QVariant fieldValue(int index) const override;
    void setFieldValue(int index, const QVariant& value) override;

private:
    struct Row {
        Bookmark id;
        const unsigned char* packed;  // the fetched bytes; null for a held or released row
        quint32 ordinal;              // place in the select's result; kHeldRow: values held
        quint32 check;                // checksum of the bytes, taken when released
    };
    static constexpr quint32 kHeldRow = 0xFFFFFFFFu;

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
    QString identityOf(int row) const;
    std::vector<QVariant> rowValues(int row) const;
    void holdRow(int row, std::vector<QVariant> values);
    void dropRow(int row);
    bool isReleased(int row) const;
    void releaseRow(int row);
    void reread(int row);
    void prepareReread(Transaction& t);
    void openRereadAt(Transaction& t, quint32 place);
    void closeReread();
    QHash<QString, Bookmark> identities() const;
    int findBookmark(Bookmark b);
    void refreshCurrentRow();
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
    void masterChanged();
    Transaction& requireTransaction() const;

    Connection* m_connection = nullptr;
    Transaction* m_transaction = nullptr;
    QStringList m_selectSql;
    QString m_insertSql, m_modifySql, m_deleteSql, m_refreshSql;
    bool m_refreshAfterPost = false;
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
    QHash<QString, Bookmark> m_survivors;  // rows read before a refresh, by key values
    QSet<Bookmark> m_pendingIds;
    std::vector<Row> m_rows;
    std::unique_ptr<detail::RowStore> m_store;
    std::unordered_map<Bookmark, std::vector<QVariant>> m_held;
    quint32 m_fetched = 0;                   // rows read from the select's cursor since it opened
    std::vector<QVariant> m_openInputs;      // what the select was opened with
    std::unique_ptr<detail::Statement> m_reread;  // reads released rows again
    bool m_rereadFromPlace = false;          // it takes the place to start at: the server skips
    quint32 m_rereadAt = 0;                  // the place of the row it gives next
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
    bool m_modified = false;
    bool m_transactionEnding = false;
    int m_controlsDisabled = 0;
};

} // namespace db
