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

constexpr int kListType = 3;  // "Lista": the value is one of the field's options

} // namespace

CandidateDynamicInfoWindow::CandidateDynamicInfoWindow(AppContext context, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::CandidateDynamicInfoWindow>())
{
    setObjectName(QStringLiteral("TfcdCandidatoInfDin"));
    setWindowTitle(QStringLiteral("Informações Adicionais do Candidato"));
    m_ui->setupUi(contentArea());
    dblcbGrupo = m_ui->dblcbGrupo;
    sgTabela = m_ui->sgTabela;

    // The group list is only read here.
    m_record.setSelectSql(QStringLiteral("SELECT * from TGRUPOINFDIN where SEXIBIR = 'S' order by SNOMEGRUPO"));
    for (const char* hidden : {"actAdicionar", "actApagar", "ActLocalizar"})
        setActionVisible(QString::fromLatin1(hidden), false);
    navigator()->setVisible(false);
    setSizeable(true);

    sgTabela->setColumnCount(2);
    sgTabela->setHorizontalHeaderLabels({QString(), QString()});
    sgTabela->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgTabela->horizontalHeader()->setStretchLastSection(true);
    sgTabela->setColumnWidth(0, 181);
    sgTabela->setColumnWidth(1, 173);
    sgTabela->verticalHeader()->setVisible(false);
    sgTabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgTabela->verticalHeader()->setDefaultSectionSize(24);
    ClearGrid();

    ComboBox1 = new QComboBox(sgTabela);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);  // a typed text is taken only when it is an option as typed
    ComboBox1->setMaxVisibleItems(8);
    ComboBox1->hide();
    ComboBox1->installEventFilter(this);

    connect(sgTabela, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        guarded([&] { sgTabelaSelectCell(row, column); });
    });
    // A click on the cell that is already current selects it again (after the list was left).
    connect(sgTabela, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!ComboBox1->isVisible())
            guarded([&] { sgTabelaSelectCell(row, column); });
    });
    connect(dblcbGrupo, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_fillingGroups && row >= 0)
            guarded([&] { dblcbGrupoClick(row); });
    });
    resize(620, 360);
}

CandidateDynamicInfoWindow::~CandidateDynamicInfoWindow() = default;

void CandidateDynamicInfoWindow::LoadCandidate(int candidateKey)
{
    guarded([&] {
        m_record.close();
        m_record.open();
        CandidateKey = candidateKey;
        sgTabela->setHorizontalHeaderLabels({text("TXTNOMCAMPO"), text("TXTVALCAMPO")});
        fillGroupList();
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
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_fillingGroups};
    dblcbGrupo->clear();
    for (m_record.first(); !m_record.eof(); m_record.next()) {
        auto* item = new QListWidgetItem(m_record.fieldByName(QStringLiteral("SNOMEGRUPO")).asString(), dblcbGrupo);
        item->setData(Qt::UserRole, m_record.fieldByName(QStringLiteral("WGRUPO")).asInteger());
    }
    m_record.first();
    dblcbGrupo->setCurrentRow(m_record.isEmpty() ? -1 : 0);
}

int CandidateDynamicInfoWindow::currentGroup() { return m_record.fieldByName(QStringLiteral("WGRUPO")).asInteger(); }

void CandidateDynamicInfoWindow::ClearGrid()
{
    sgTabela->clearContents();
    sgTabela->setRowCount(1);
    for (int column = 0; column < 2; ++column) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // no field: nothing to type
        sgTabela->setItem(0, column, item);
    }
}

void CandidateDynamicInfoWindow::LoadGroupFields(int group)
{
    dropListEditor();
    sgTabela->dropCellEditor();
    ClearGrid();
    m_shownGroup = group;
    db::Connection* connection = m_record.connection();
    db::Transaction* transaction = m_record.transaction();
    db::Query values(connection, transaction);
    db::Query fields(connection, transaction);
    QString fieldName;
    try {
        values.setSql(QStringList{QStringLiteral("SELECT TCANDIDATOINFDIN.*"), QStringLiteral("FROM TCANDIDATOINFDIN"),
                                  QStringLiteral("WHERE"), QStringLiteral("TCANDIDATOINFDIN.DWCANDIDATO = :pDWCandidato AND"),
                                  QStringLiteral("TCANDIDATOINFDIN.DWCAMPOINFDIN = :pDWCAMPOINFDIN"),
                                  QStringLiteral("ORDER BY TCANDIDATOINFDIN.DWCAMPOINFDIN")});
        fields.setSql(QStringLiteral("SELECT * from TCONFIGINFDIN WHERE BYGRUPOINFDIN =:pBYGRUPOINFDIN AND SEXIBIR = 'S'"));
        fields.paramByName(QStringLiteral("pBYGRUPOINFDIN")).setAsInteger(group);
        fields.open();
        int row = 0;
        for (; !fields.eof(); fields.next()) {
            fieldName = fields.fieldByName(QStringLiteral("SNOMECAMPO")).asString();
            const int code = fields.fieldByName(QStringLiteral("DWCAMPOINFDIN")).asInteger();
            const int type = fields.fieldByName(QStringLiteral("BYTIPOCAMPO")).asInteger();
            values.paramByName(QStringLiteral("pDWCandidato")).setAsInteger(CandidateKey);
            values.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(code);
            values.open();
            const QString value = values.eof() ? QString() : values.fieldByName(QStringLiteral("SVALORCAMPO")).asString();
            values.close();

            sgTabela->setRowCount(row + 1);
            auto* name = new QTableWidgetItem(fieldName);
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            name->setData(FieldCodeRole, code);
            sgTabela->setItem(row, 0, name);
            auto* cell = new QTableWidgetItem(value);
            // A list value is chosen in the drop-down, never typed into the cell.
            cell->setFlags(type == kListType ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            cell->setData(FieldTypeRole, type);
            sgTabela->setItem(row, 1, cell);
            ++row;
        }
        fields.close();
    } catch (const std::exception&) {
        m_context.services.showError(text("ERRCARCAMPO") + QStringLiteral(": ") + fieldName);
    }
    const QSignalBlocker quiet(sgTabela);  // showing the first row drops no list down
    sgTabela->setCurrentCell(0, 0);
}

void CandidateDynamicInfoWindow::LoadListValues(int field)
{
    QString fieldName;
    try {
        db::Query options(m_record.connection(), m_record.transaction());
        options.setSql(QStringLiteral("SELECT SNOMECAMPO, STIPOCAMPOCOMPL from TCONFIGINFDIN WHERE DWCAMPOINFDIN =:pDWCAMPOINFDIN"));
        options.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(field);
        options.open();
        ComboBox1->clear();
        ComboBox1->clearEditText();
        if (!options.eof()) {
            fieldName = options.fieldByName(QStringLiteral("SNOMECAMPO")).asString();
            ComboBox1->addItems(splitOptionList(options.fieldByName(QStringLiteral("STIPOCAMPOCOMPL")).asString()));
        }
    } catch (const std::exception&) {
        m_context.services.showError(text("ERRCARCAMPO") + QStringLiteral(": ") + fieldName);
    }
}

void CandidateDynamicInfoWindow::sgTabelaSelectCell(int row, int column)
{
    if (column != 1 || row < 0)
        return;
    QTableWidgetItem* cell = sgTabela->item(row, 1);
    QTableWidgetItem* name = sgTabela->item(row, 0);
    if (!cell || !name || name->data(FieldCodeRole).isNull() || cell->data(FieldTypeRole).toInt() != kListType)
        return;
    if (ComboBox1->isVisible() && m_comboRow == row)
        return;  // already choosing in this cell
    LoadListValues(name->data(FieldCodeRole).toInt());
    const QRect r = sgTabela->cellRect(row, 1);
    ComboBox1->setGeometry(r.x(), r.y(), r.width(), ComboBox1->sizeHint().height());
    const int option = ComboBox1->findText(cell->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComboBox1->setCurrentIndex(option);
    if (option < 0)
        ComboBox1->clearEditText();
    m_comboRow = row;
    ComboBox1->show();
    ComboBox1->raise();
    ComboBox1->setFocus();
    ComboBox1->showPopup();
}

void CandidateDynamicInfoWindow::hideListEditor()
{
    // Hiding the focused list would hand the focus on as a Tab does, and the grid would move
    // to the next cell: the grid takes the focus first.
    if (ComboBox1->hasFocus())
        sgTabela->setFocus(Qt::OtherFocusReason);
    ComboBox1->hide();
}

void CandidateDynamicInfoWindow::dropListEditor()
{
    m_droppingList = true;
    hideListEditor();
    m_droppingList = false;
    m_comboRow = -1;
}

void CandidateDynamicInfoWindow::ComboBox1Exit()
{
    if (!ComboBox1->isVisible() || m_droppingList)
        return;
    m_droppingList = true;  // the focus leaving on the way must not take the value twice
    hideListEditor();
    m_droppingList = false;
    const int option = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (option >= 0 && m_comboRow >= 0 && m_comboRow < sgTabela->rowCount())
        sgTabela->item(m_comboRow, 1)->setText(ComboBox1->itemText(option));
    m_comboRow = -1;
}

bool CandidateDynamicInfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox1) {
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            ComboBox1Exit();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // Tab leaves the list for the grid, which moves on to the next cell.
                ComboBox1Exit();
                moveToNextCell(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
    }
    return RecordWindow::eventFilter(watched, event);
}

void CandidateDynamicInfoWindow::moveToNextCell(bool back)
{
    const int columns = sgTabela->columnCount();
    const int at = sgTabela->currentRow() * columns + sgTabela->currentColumn() + (back ? -1 : 1);
    if (at >= 0 && at < sgTabela->rowCount() * columns)
        sgTabela->setCurrentCell(at / columns, at % columns);
}

bool CandidateDynamicInfoWindow::SaveFieldValue(int candidate, int field, const QString& value)
{
    try {
        db::Query query(m_record.connection(), m_record.transaction());
        query.setSql(QStringLiteral("SELECT * FROM TCANDIDATOINFDIN WHERE DWCANDIDATO =:PDWCANDIDATO AND DWCAMPOINFDIN =:pDWCAMPOINFDIN"));
        query.paramByName(QStringLiteral("PDWCANDIDATO")).setAsInteger(candidate);
        query.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(field);
        query.open();
        const bool exists = !query.eof();
        query.close();
        query.setSql(exists ? QStringLiteral("UPDATE TCANDIDATOINFDIN SET SVALORCAMPO =:PSVALORCAMPO WHERE DWCANDIDATO =:PDWCANDIDATO AND DWCAMPOINFDIN =:pDWCAMPOINFDIN")
                            : QStringLiteral("INSERT INTO TCANDIDATOINFDIN (SVALORCAMPO, DWCAMPOINFDIN, DWCANDIDATO) VALUES (:PSVALORCAMPO, :pDWCAMPOINFDIN, :PDWCANDIDATO)"));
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
    ComboBox1Exit();
    sgTabela->commitCellEditor();
    bool wrote = false;
    for (int row = 0; row < sgTabela->rowCount(); ++row) {
        QTableWidgetItem* name = sgTabela->item(row, 0);
        if (!name || name->data(FieldCodeRole).isNull())
            continue;
        const QTableWidgetItem* cell = sgTabela->item(row, 1);
        wrote |= SaveFieldValue(CandidateKey, name->data(FieldCodeRole).toInt(), cell ? cell->text() : QString());
    }
    // What the operator confirmed is made permanent now: a later rollback in another window
    // must not take it back.
    if (wrote)
        m_context.dataModule.transaction.commitRetaining();
}

void CandidateDynamicInfoWindow::saveChanges() { saveShownGroup(); }

void CandidateDynamicInfoWindow::cancelChanges()
{
    dropListEditor();
    sgTabela->dropCellEditor();
    if (m_record.isActive() && !m_record.isEmpty())
        LoadGroupFields(currentGroup());
    else
        ClearGrid();
}

void CandidateDynamicInfoWindow::dblcbGrupoClick(int row)
{
    if (!m_record.isActive())
        return;
    m_record.setRecNo(row);
    saveShownGroup();
    LoadGroupFields(currentGroup());
}
