/*
 * Edits one schooling entry of a candidate in TCANDIDATOCURSO, the row named by candidate and a
 * counter. SetRecordKey sets the OLD_ parameters. A new row gets counter 0 after insert, and
 * before the post numberNewRow swaps that 0 for a number drawn from the database counter, which
 * afterPost keeps in m_savedCounter. The course list (TCURSOS) is opened on first show and read
 * again after its list editor closes.
 */
#include "candidatedetails/SchoolingDialog.h"

#include "ui_SchoolingDialog.h"

#include "candidatedetails/SubRecordDialog.h"
#include "core/DataModule.h"
#include "maintenance/CodeListEditor.h"
#include "platform/db/Field.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"

#include <QToolButton>

SchoolingDialog::SchoolingDialog(AppContext context, int candidateKey, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::SchoolingDialog>()), m_candidateKey(candidateKey)
{
    setObjectName(QStringLiteral("TFrmAP001_010A"));
    setWindowTitle(QStringLiteral("Formação Escolar"));
    m_ui->setupUi(contentArea());
    m_record.setSelectSql(QStringLiteral("select * from TCANDIDATOCURSO WHERE (DwCandidato = :OLD_DwCandidato) AND (DWCONTADOR = :OLD_DwContador)"));
    m_record.setInsertSql(QStringLiteral(
        "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DTINICIO, DTTERMINO, SCARGAHORARIA, DWCURSO) "
        "values (:DWCONTADOR, :DWCANDIDATO, :SENTIDADE, :BYGRAUINSTRUCAO, :BYSITUACAO, :DTINICIO, :DTTERMINO, :SCARGAHORARIA, :DWCURSO)"));
    m_record.setModifySql(QStringLiteral(
        "update TCANDIDATOCURSO set DWCONTADOR = :DWCONTADOR, DWCANDIDATO = :DWCANDIDATO, SENTIDADE = :SENTIDADE, "
        "BYGRAUINSTRUCAO = :BYGRAUINSTRUCAO, BYSITUACAO = :BYSITUACAO, DTINICIO = :DTINICIO, DTTERMINO = :DTTERMINO, "
        "SCARGAHORARIA = :SCARGAHORARIA, DWCURSO = :DWCURSO where DWCONTADOR = :OLD_DWCONTADOR and DWCANDIDATO = :OLD_DWCANDIDATO"));
    m_record.setDeleteSql(QStringLiteral("delete from TCANDIDATOCURSO where DWCONTADOR = :OLD_DWCONTADOR and DWCANDIDATO = :OLD_DWCANDIDATO"));
    m_record.setRefreshSql(QStringLiteral(
        "Select DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DTINICIO, DTTERMINO, SCARGAHORARIA, DWCURSO "
        "from TCANDIDATOCURSO where DWCONTADOR = :DWCONTADOR and DWCANDIDATO = :DWCANDIDATO"));
    m_record.setKeyFields({QStringLiteral("DWCONTADOR"), QStringLiteral("DWCANDIDATO")});
    m_record.afterInsert = [this](db::DataSet&) { setNewRowKey(); };
    // numberNewRow leaves alone any row that is not being inserted or that already has a counter,
    // so an edited row keeps its number.
    m_record.beforePost = [this](db::DataSet&) { numberNewRow(); };
    m_record.afterPost = [this](db::DataSet& d) { m_savedCounter = d.fieldByName(QStringLiteral("DWCONTADOR")).value(); };

    m_courses.setObjectName(QStringLiteral("qConsCurso"));
    m_courses.setConnection(&m_context.dataModule.connection);
    m_courses.setTransaction(&m_context.dataModule.transaction);
    m_courses.setSelectSql(QStringLiteral("select * from TCURSOS"));

    // Grades store 1 to 7 and statuses 1 to 3 by their position in the item texts. For example,
    // the third grade entry stores 3.
    m_ui->RxDBcbGrau->setItems(m_ui->RxDBcbGrau->itemTexts(), {1, 2, 3, 4, 5, 6, 7});
    m_ui->RxDBcbSituacao->setItems(m_ui->RxDBcbSituacao->itemTexts(), {1, 2, 3});
    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);
    connect(m_ui->sbCursos, &QToolButton::clicked, this, [this] { guarded([this] { editCourseList(); }); });
    setUpSubRecordDialog(*this);
    resize(560, 250);
}

// Closing may throw, and a destructor must not let an exception out, so errors are dropped here.
SchoolingDialog::~SchoolingDialog()
{
    try {
        m_courses.close();
    } catch (...) {
    }
}

void SchoolingDialog::SetRecordKey(int candidateKey, int counter)
{
    if (m_record.isActive())
        m_record.close();
    // Closed first so that the next opening selects the row these parameters name.
    m_record.paramByName(QStringLiteral("OLD_DwContador")).setValue(counter);
    m_record.paramByName(QStringLiteral("OLD_DwCandidato")).setValue(candidateKey);
}

void SchoolingDialog::firstShown()
{
    // The base class's first-show work runs before the course list opens. The combo box gets its
    // list only at this point.
    RecordWindow::firstShown();
    m_courses.open();
    m_ui->courseCombo->setList(&m_courses, QStringLiteral("DWCURSOS"), QStringLiteral("SNOMECURSO"));
}

void SchoolingDialog::setNewRowKey()
{
    m_record.fieldByName(QStringLiteral("DWCONTADOR")).setValue(0);
    m_record.fieldByName(QStringLiteral("DWCANDIDATO")).setValue(m_candidateKey);
}

void SchoolingDialog::numberNewRow()
{
    // A row sent with counter 0 is numbered by the database, and the buffer would keep the 0:
    // editing it again in this opening would then address no row. Taking the number from the
    // same counter the database draws from keeps the buffer and the stored row in step.
    db::Field& counter = m_record.fieldByName(QStringLiteral("DWCONTADOR"));
    // For example, a new row inserted with counter 0 gets nextCounter's value here. An existing
    // row, or a new row already holding 5, is left as it is.
    if (m_record.state() == db::DataSet::State::Insert && (counter.isNull() || counter.asInteger() == 0))
        counter.setValue(m_context.dataModule.nextCounter(QStringLiteral("TCANDIDATOCURSO")));
}

void SchoolingDialog::saveChanges()
{
    if (!m_record.isActive())
        return;
    // The checks run in order and stop at the first failure with its message. An index below 0
    // means no entry is chosen in that combo box.
    if (m_ui->dbEntidade->text().isEmpty()) {
        m_context.services.showMessage(text("MSGCMPENTID"));
        return;
    }
    if (m_ui->RxDBcbGrau->currentIndex() < 0) {
        m_context.services.showMessage(text("MSGCMPGRTIP"));
        return;
    }
    if (m_ui->RxDBcbSituacao->currentIndex() < 0) {
        m_context.services.showMessage(text("MSGCMPSITUA"));
        return;
    }
    RecordWindow::saveChanges();
}

void SchoolingDialog::editCourseList()
{
    {
        CodeListEditor editor(m_context, this);
        editor.setCaption(text("TXTLSTCURSO"));
        editor.OpenList(QStringLiteral("TCURSOS"), QStringLiteral("DWCURSOS"), QString(), QStringLiteral("SNOMECURSO"));
        m_context.services.runModal(editor);
    }
    m_courses.close();
    m_courses.open();
    m_ui->courseCombo->reloadList();
}
