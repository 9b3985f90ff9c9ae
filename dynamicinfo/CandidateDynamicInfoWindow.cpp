/*
 * Shows and edits one candidate's dynamic-information values one group at a time. The group list
 * holds the visible TGRUPOINFDIN rows. Choosing another row there first writes the grid's values
 * for the group still shown, then refills the grid with the new group's visible fields and the
 * candidate's stored values. Each grid row pairs a read-only name item, carrying the field code,
 * with a value item carrying the field type. List-type values are picked in a combo laid over the
 * cell and filled from the field's options, never typed. LoadCandidate must run first: it sets the
 * candidate key and opens the group record that the other methods move through and read.
 */
#include "dynamicinfo/CandidateDynamicInfoWindow.h"

#include "ui_CandidateDynamicInfoWindow.h"

#include "core/DataModule.h"
#include "dynamicinfo/ValueGrid.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Services.h"
#include "search/OptionList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>

namespace {

// Compared with BYTIPOCAMPO: such value cells get no editable flag, and placeListEditor opens the
// combo over them instead.
constexpr int kListType = 3;  // "Lista": the value is one of the field's options

} // namespace

CandidateDynamicInfoWindow::CandidateDynamicInfoWindow(AppContext context, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::CandidateDynamicInfoWindow>())
{
    setObjectName(QStringLiteral("TfcdCandidatoInfDin"));
    setWindowTitle(QStringLiteral("Informações Adicionais do Candidato"));
    m_ui->setupUi(contentArea());
    m_groupList = m_ui->dblcbGrupo;
    m_valueGrid = m_ui->sgTabela;

    // The group list is only read here.
    m_record.setSelectSql(QStringLiteral("SELECT * from TGRUPOINFDIN where SEXIBIR = 'S' order by SNOMEGRUPO"));
    // The inherited add, delete and locate actions and the navigator are hidden: the record is
    // moved only through the group list widget.
    for (const char* hidden : {"actAdicionar", "actApagar", "ActLocalizar"})
        setActionVisible(QString::fromLatin1(hidden), false);
    navigator()->setVisible(false);
    setSizeable(true);

    // Name and value columns; the headers start blank and get their texts in LoadCandidate.
    m_valueGrid->setColumnCount(2);
    m_valueGrid->setHorizontalHeaderLabels({QString(), QString()});
    m_valueGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_valueGrid->horizontalHeader()->setStretchLastSection(true);
    m_valueGrid->setColumnWidth(0, 181);
    m_valueGrid->setColumnWidth(1, 173);
    m_valueGrid->verticalHeader()->setVisible(false);
    m_valueGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_valueGrid->verticalHeader()->setDefaultSectionSize(24);
    // Starts with the placeholder row, so the grid has a row before any candidate is loaded.
    ClearGrid();

    // Parented to the grid so placeListEditor can lay it over a cell; it stays hidden until a list
    // cell becomes current.
    m_listCombo = new QComboBox(m_valueGrid);
    m_listCombo->setObjectName(QStringLiteral("listCombo"));
    m_listCombo->setEditable(true);
    m_listCombo->setInsertPolicy(QComboBox::NoInsert);
    m_listCombo->setCompleter(nullptr);  // a typed text is taken only when it is an option as typed
    m_listCombo->setMaxVisibleItems(8);
    m_listCombo->hide();
    // The filter catches its focus loss and its Tab keys; see eventFilter.
    m_listCombo->installEventFilter(this);

    // Any cell change is passed on; placeListEditor itself ignores every cell but a list field's
    // value.
    connect(m_valueGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        guarded([&] { placeListEditor(row, column); });
    });
    // A click on the cell that is already current selects it again (after the list was left).
    connect(m_valueGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!m_listCombo->isVisible())
            guarded([&] { placeListEditor(row, column); });
    });
    // m_fillingGroups mutes this while fillGroupList rebuilds the items, so clearing and refilling
    // them saves and loads nothing; row -1 means no selection.
    connect(m_groupList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_fillingGroups && row >= 0)
            guarded([&] { showChosenGroup(row); });
    });
    resize(620, 360);
}

CandidateDynamicInfoWindow::~CandidateDynamicInfoWindow() = default;

void CandidateDynamicInfoWindow::LoadCandidate(int candidateKey)
{
    guarded([&] {
        // Closing and reopening rereads the visible groups, so groups added or hidden since the
        // last load are reflected.
        m_record.close();
        m_record.open();
        // Set before LoadGroupFields, whose value query binds it for every field.
        m_candidateKey = candidateKey;
        m_valueGrid->setHorizontalHeaderLabels({text("TXTNOMCAMPO"), text("TXTVALCAMPO")});
        fillGroupList();
        // No visible group: shownGroup becomes 0 and only the placeholder row remains.
        if (m_record.isEmpty()) {
            m_shownGroup = 0;
            ClearGrid();
        } else {
            LoadGroupFields(currentGroup());
        }
    });
}

void CandidateDynamicInfoWindow::fillGroupList()
{
    m_fillingGroups = true;
    // The guard clears the flag on every exit, including an exception from the record walk, so the
    // list's signal is never left muted.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_fillingGroups};
    m_groupList->clear();
    // Items follow the record order, so a list row index is the position showChosenGroup moves the
    // record to; each item also keeps its group code under Qt::UserRole.
    for (m_record.first(); !m_record.eof(); m_record.next()) {
        auto* item = new QListWidgetItem(m_record.fieldByName(QStringLiteral("SNOMEGRUPO")).asString(), m_groupList);
        item->setData(Qt::UserRole, m_record.fieldByName(QStringLiteral("WGRUPO")).asInteger());
    }
    // Rewinds to the first group, which LoadCandidate then loads; the current row is set while the
    // flag is still on, so it triggers no save or load.
    m_record.first();
    m_groupList->setCurrentRow(m_record.isEmpty() ? -1 : 0);
}

int CandidateDynamicInfoWindow::currentGroup() { return m_record.fieldByName(QStringLiteral("WGRUPO")).asInteger(); }

void CandidateDynamicInfoWindow::ClearGrid()
{
    m_valueGrid->clearContents();
    m_valueGrid->setRowCount(1);
    // These items get no FieldCodeRole, which is how saveShownGroup and placeListEditor recognise
    // and skip the placeholder row.
    for (int column = 0; column < 2; ++column) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // no field: nothing to type
        m_valueGrid->setItem(0, column, item);
    }
}

void CandidateDynamicInfoWindow::LoadGroupFields(int group)
{
    // Open editors are discarded without taking their text, so a half-typed value never lands in
    // the rows about to be replaced.
    dropListEditor();
    m_valueGrid->dropCellEditor();
    ClearGrid();
    m_shownGroup = group;
    // Both queries run on the record's connection and transaction, so they see values this window
    // wrote in the same transaction.
    db::Connection* connection = m_record.connection();
    db::Transaction* transaction = m_record.transaction();
    db::Query values(connection, transaction);
    db::Query fields(connection, transaction);
    // Declared outside the try, so the error message can name the field being read when a query
    // fails; it stays empty when the fields query itself fails.
    QString fieldName;
    try {
        // Set once and reopened for each field with new parameters; a field with no stored row
        // gives an empty cell.
        values.setSql(QStringList{QStringLiteral("SELECT TCANDIDATOINFDIN.*"), QStringLiteral("FROM TCANDIDATOINFDIN"),
                                  QStringLiteral("WHERE"), QStringLiteral("TCANDIDATOINFDIN.DWCANDIDATO = :pDWCandidato AND"),
                                  QStringLiteral("TCANDIDATOINFDIN.DWCAMPOINFDIN = :pDWCAMPOINFDIN"),
                                  QStringLiteral("ORDER BY TCANDIDATOINFDIN.DWCAMPOINFDIN")});
        fields.setSql(QStringLiteral("SELECT * from TCONFIGINFDIN WHERE BYGRUPOINFDIN =:pBYGRUPOINFDIN AND SEXIBIR = 'S'"));
        fields.paramByName(QStringLiteral("pBYGRUPOINFDIN")).setAsInteger(group);
        fields.open();
        int row = 0;
        // One grid row per field; a group without visible fields keeps the placeholder row from
        // ClearGrid.
        for (; !fields.eof(); fields.next()) {
            fieldName = fields.fieldByName(QStringLiteral("SNOMECAMPO")).asString();
            const int code = fields.fieldByName(QStringLiteral("DWCAMPOINFDIN")).asInteger();
            const int type = fields.fieldByName(QStringLiteral("BYTIPOCAMPO")).asInteger();
            values.paramByName(QStringLiteral("pDWCandidato")).setAsInteger(m_candidateKey);
            values.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(code);
            values.open();
            const QString value = values.eof() ? QString() : values.fieldByName(QStringLiteral("SVALORCAMPO")).asString();
            values.close();

            // The first field replaces the placeholder in row 0, and each further field adds one
            // row, so the row count ends equal to the field count.
            m_valueGrid->setRowCount(row + 1);
            auto* name = new QTableWidgetItem(fieldName);
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The field code on the name item is what marks the row as a real field for saving and
            // for the list editor.
            name->setData(FieldCodeRole, code);
            m_valueGrid->setItem(row, 0, name);
            auto* cell = new QTableWidgetItem(value);
            // A list value is chosen in the drop-down, never typed into the cell.
            cell->setFlags(type == kListType ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            cell->setData(FieldTypeRole, type);
            m_valueGrid->setItem(row, 1, cell);
            ++row;
        }
        fields.close();
    } catch (const std::exception&) {
        m_context.services.showError(text("ERRCARCAMPO") + QStringLiteral(": ") + fieldName);
    }
    const QSignalBlocker quiet(m_valueGrid);  // showing the first row drops no list down
    // The current cell becomes the first name cell, which is column 0 and so opens no combo
    // anyway.
    m_valueGrid->setCurrentCell(0, 0);
}

void CandidateDynamicInfoWindow::LoadListValues(int field)
{
    QString fieldName;
    try {
        db::Query options(m_record.connection(), m_record.transaction());
        options.setSql(QStringLiteral("SELECT SNOMECAMPO, STIPOCAMPOCOMPL from TCONFIGINFDIN WHERE DWCAMPOINFDIN =:pDWCAMPOINFDIN"));
        options.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(field);
        options.open();
        // Cleared only after the query opened: a failing lookup keeps the previous options, and an
        // unknown field code leaves an empty list.
        m_listCombo->clear();
        m_listCombo->clearEditText();
        if (!options.eof()) {
            fieldName = options.fieldByName(QStringLiteral("SNOMECAMPO")).asString();
            m_listCombo->addItems(splitOptionList(options.fieldByName(QStringLiteral("STIPOCAMPOCOMPL")).asString()));
        }
    } catch (const std::exception&) {
        m_context.services.showError(text("ERRCARCAMPO") + QStringLiteral(": ") + fieldName);
    }
}

void CandidateDynamicInfoWindow::placeListEditor(int row, int column)
{
    // Only the value column of a real row can host the combo.
    if (column != 1 || row < 0)
        return;
    QTableWidgetItem* cell = m_valueGrid->item(row, 1);
    QTableWidgetItem* name = m_valueGrid->item(row, 0);
    // Skips the placeholder row, which has no field code, and every non-list field, whose cell is
    // typed into directly.
    if (!cell || !name || name->data(FieldCodeRole).isNull() || cell->data(FieldTypeRole).toInt() != kListType)
        return;
    if (m_listCombo->isVisible() && m_comboRow == row)
        return;  // already choosing in this cell
    // The options are reloaded each time the combo opens over a cell, not kept from a previous
    // opening.
    LoadListValues(name->data(FieldCodeRole).toInt());
    const QRect r = m_valueGrid->cellRect(row, 1);
    m_listCombo->setGeometry(r.x(), r.y(), r.width(), m_listCombo->sizeHint().height());
    // Preselects only an exact, case-sensitive match: cell text "sim" against the option "Sim"
    // gives -1, so nothing is selected and the edit text is cleared.
    const int option = m_listCombo->findText(cell->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_listCombo->setCurrentIndex(option);
    if (option < 0)
        m_listCombo->clearEditText();
    // Remembers which row takeListChoice writes into, since the current cell may move before the
    // choice is taken.
    m_comboRow = row;
    m_listCombo->show();
    m_listCombo->raise();
    m_listCombo->setFocus();
    m_listCombo->showPopup();
}

void CandidateDynamicInfoWindow::hideListEditor()
{
    // Hiding the focused list would hand the focus on as a Tab does, and the grid would move
    // to the next cell: the grid takes the focus first.
    if (m_listCombo->hasFocus())
        m_valueGrid->setFocus(Qt::OtherFocusReason);
    m_listCombo->hide();
}

void CandidateDynamicInfoWindow::dropListEditor()
{
    // The flag makes takeListChoice, reached through the focus-out filter while hiding, return
    // without writing anything.
    m_droppingList = true;
    hideListEditor();
    m_droppingList = false;
    // Forgetting the row lets the next placeListEditor open afresh, even on the same row.
    m_comboRow = -1;
}

void CandidateDynamicInfoWindow::takeListChoice()
{
    // Nothing to take while the combo is hidden or while a drop or take is already under way.
    if (!m_listCombo->isVisible() || m_droppingList)
        return;
    m_droppingList = true;  // the focus leaving on the way must not take the value twice
    hideListEditor();
    m_droppingList = false;
    // Typed text that is not an option, exactly and case included, leaves the cell unchanged; the
    // bounds check keeps a stale row from indexing outside the grid.
    const int option = m_listCombo->findText(m_listCombo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (option >= 0 && m_comboRow >= 0 && m_comboRow < m_valueGrid->rowCount())
        m_valueGrid->item(m_comboRow, 1)->setText(m_listCombo->itemText(option));
    m_comboRow = -1;
}

bool CandidateDynamicInfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listCombo) {
        // Focus moving into the combo's own popup is not leaving the editor; any other focus loss
        // takes the choice.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            takeListChoice();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // Tab leaves the list for the grid, which moves on to the next cell.
                takeListChoice();
                // Shift+Tab can arrive as Backtab or as Tab with Shift held, and both mean going
                // back.
                moveToNextCell(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
                // Consumed, so the combo's own focus handling does not move on a second time.
                return true;
            }
        }
    }
    return RecordWindow::eventFilter(watched, event);
}

void CandidateDynamicInfoWindow::moveToNextCell(bool back)
{
    const int columns = m_valueGrid->columnCount();
    // Cells are counted row by row: with 2 columns, row 1 column 1 is cell 3; forward gives 4,
    // which is row 2 column 0.
    const int at = m_valueGrid->currentRow() * columns + m_valueGrid->currentColumn() + (back ? -1 : 1);
    // Before the first cell or past the last one, the current cell stays where it is.
    if (at >= 0 && at < m_valueGrid->rowCount() * columns)
        m_valueGrid->setCurrentCell(at / columns, at % columns);
}

bool CandidateDynamicInfoWindow::SaveFieldValue(int candidate, int field, const QString& value)
{
    try {
        db::Query query(m_record.connection(), m_record.transaction());
        // First checks whether the candidate and field pair has a row, then reuses the same query
        // to update that row or insert a new one.
        query.setSql(QStringLiteral("SELECT * FROM TCANDIDATOINFDIN WHERE DWCANDIDATO =:PDWCANDIDATO AND DWCAMPOINFDIN =:pDWCAMPOINFDIN"));
        query.paramByName(QStringLiteral("PDWCANDIDATO")).setAsInteger(candidate);
        query.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(field);
        query.open();
        const bool exists = !query.eof();
        query.close();
        query.setSql(exists ? QStringLiteral("UPDATE TCANDIDATOINFDIN SET SVALORCAMPO =:PSVALORCAMPO WHERE DWCANDIDATO =:PDWCANDIDATO AND DWCAMPOINFDIN =:pDWCAMPOINFDIN")
                            : QStringLiteral("INSERT INTO TCANDIDATOINFDIN (SVALORCAMPO, DWCAMPOINFDIN, DWCANDIDATO) VALUES (:PSVALORCAMPO, :pDWCAMPOINFDIN, :PDWCANDIDATO)"));
        // The parameters are bound after the new statement has been set on the query.
        query.paramByName(QStringLiteral("PDWCANDIDATO")).setAsInteger(candidate);
        query.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(field);
        // An empty cell stores an empty text, not a missing value.
        query.paramByName(QStringLiteral("pSVALORCAMPO")).setAsString(value.isNull() ? QStringLiteral("") : value);
        query.execSql();
        return true;
    } catch (const std::exception&) {
        m_context.services.showError(text("ERRGRAVDADO"));
        return false;
    }
}

void CandidateDynamicInfoWindow::saveShownGroup()
{
    // A pending list choice and the open cell editor are taken first, so the text just chosen or
    // typed is already in the items being written.
    takeListChoice();
    m_valueGrid->commitCellEditor();
    bool wrote = false;
    // Every real row is written, changed or not; the placeholder row is skipped because it has no
    // field code.
    for (int row = 0; row < m_valueGrid->rowCount(); ++row) {
        QTableWidgetItem* name = m_valueGrid->item(row, 0);
        if (!name || name->data(FieldCodeRole).isNull())
            continue;
        const QTableWidgetItem* cell = m_valueGrid->item(row, 1);
        // A row without a value item is saved as a null text, which SaveFieldValue turns into an
        // empty one.
        wrote |= SaveFieldValue(m_candidateKey, name->data(FieldCodeRole).toInt(), cell ? cell->text() : QString());
    }
    // What the operator confirmed is made permanent now: a later rollback in another window
    // must not take it back.
    if (wrote)
        m_context.dataModule.transaction.commitRetaining();
}

void CandidateDynamicInfoWindow::saveChanges() { saveShownGroup(); }

void CandidateDynamicInfoWindow::cancelChanges()
{
    // Both editors are discarded unread, then the shown group is read again from the database;
    // with no open or non-empty group list, only the placeholder row remains.
    dropListEditor();
    m_valueGrid->dropCellEditor();
    if (m_record.isActive() && !m_record.isEmpty())
        LoadGroupFields(currentGroup());
    else
        ClearGrid();
}

void CandidateDynamicInfoWindow::showChosenGroup(int row)
{
    // Before LoadCandidate has opened the record, there is nothing to move.
    if (!m_record.isActive())
        return;
    // Moving the record first does not change what is saved: saveShownGroup reads the field codes
    // from the grid, which still holds the previous group.
    m_record.setRecNo(row);
    saveShownGroup();
    LoadGroupFields(currentGroup());
}
