#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "search/CandidateOpeners.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
namespace ui {
class DataSource;
class DateEdit;
}
namespace Ui {
class CvConsultationWindow;
}

/// "Consulta CV por Vaga": the quick consultation of the candidate base by fixed criteria; from
/// its result the operator opens a candidate, links the whole result to a vacancy, prints it or
/// merges the selected candidates into document templates.
class CvConsultationWindow final : public QDialog {
    Q_OBJECT
public:
    CvConsultationWindow(AppContext context, CandidateOpeners openers, QWidget* parent = nullptr);
    ~CvConsultationWindow() override;

    // What the window does.
    void fillLists();
    void runConsultation();
    void openSelectedCandidate();
    void linkResultToVacancy();
    void printResult();
    void mergeSelectedCandidates();
    void discardResult();
    void applyColumnCheck(QCheckBox* box);

    /// The consultation's statement from the criteria as they stand; with `forReport` it also
    /// selects the columns only the report prints. Nothing when a date typed is no real date.
    std::optional<QString> buildStatement(bool forReport = false) const;

    // For those who watch the window (and tests).
    db::DataSet& result() { return m_result; }
    Ui::CvConsultationWindow& form() { return *m_ui; }
    QString statusText() const;
    /// The statement the report runs, from the criteria of the last "Executar".
    const QString& reportStatement() const { return m_reportSql; }

private:
    QString constant(const char* name) const;
    void fillListFromTable(const QString& columns, const QString& table, QComboBox* box);
    QString buildWhere() const;
    bool hasResult() const { return m_result.isActive(); }
    void showColumns();
    void showStatus();

    AppContext m_context;
    CandidateOpeners m_openers;
    std::unique_ptr<Ui::CvConsultationWindow> m_ui;
    db::DataSet m_result;
    ui::DataSource* m_resultSource;
    QString m_reportSql;
};
