#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "search/CandidateOpeners.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class DataSource;
class DBGrid;
}

/// "Registro de Alterações": who inserted, changed or deleted what and when, from the change log
/// the database's triggers write, for one candidate (his code or part of his name), for one
/// operator, or for everyone, in a period; newest first. From a row the operator opens the
/// candidate it concerns.
class ChangeLogWindow final : public QDialog {
    Q_OBJECT
public:
    ChangeLogWindow(AppContext context, CandidateOpeners openers, QWidget* parent = nullptr);
    ~ChangeLogWindow() override;

    void runConsultation();
    void openSelectedCandidate();

    // For those who watch the window (and tests).
    db::DataSet& entries() { return m_entries; }
    QLineEdit* candidateEdit() const { return m_candidate; }
    QComboBox* operatorBox() const { return m_operator; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* openCandidateButton() const { return m_openCandidate; }
    ui::DBGrid* grid() const { return m_grid; }
    QString statusText() const;

private:
    void buildForm();
    void fillOperators();
    void showStatus();

    AppContext m_context;
    CandidateOpeners m_openers;
    db::DataSet m_entries;
    ui::DataSource* m_source;
    QLineEdit* m_candidate = nullptr;
    QComboBox* m_operator = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_openCandidate = nullptr;
    ui::DBGrid* m_grid = nullptr;
    QLabel* m_status = nullptr;
    bool m_columnsSet = false;
};
