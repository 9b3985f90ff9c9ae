#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class SearchDialog;
namespace ui {
class DataSource;
}
namespace Ui {
class SelectionProcessConsultationWindow;
}

/// "Consulta Procesos Seletivos": the candidates in the selection processes of the vacancies,
/// with the company, the vacancy and its situation and the candidate's status, narrowed to one
/// company, one vacancy and one candidate chosen through the search dialogs; printed grouped by
/// company and vacancy with counts.
class SelectionProcessConsultationWindow final : public QDialog {
    Q_OBJECT
public:
    explicit SelectionProcessConsultationWindow(AppContext context, QWidget* parent = nullptr);
    ~SelectionProcessConsultationWindow() override;

    // What the window does.
    void chooseCompany();
    void chooseVacancy();
    void chooseCandidate();
    /// The three clear buttons, by their tag: 1 company, 2 vacancy, 3 candidate.
    void clearChoice(int tag);
    void filter();
    void printResult();
    void closeWindow();

    // For those who watch the window (and tests).
    db::DataSet& result() { return m_result; }
    Ui::SelectionProcessConsultationWindow& form() { return *m_ui; }
    /// The key an edit holds for its choice (0 = none).
    static int keyOf(const QLineEdit* edit);
    /// The statement before any "Filtrar".
    static QStringList initialSql();

private:
    /// Shows a search dialog; on OK the edit takes the chosen key and text.
    void choose(SearchDialog& dialog, QLineEdit* edit);
    void showColumns();

    AppContext m_context;
    std::unique_ptr<Ui::SelectionProcessConsultationWindow> m_ui;
    db::DataSet m_result;
    ui::DataSource* m_resultSource;
};
