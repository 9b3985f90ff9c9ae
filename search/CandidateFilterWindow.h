#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "search/CandidateOpeners.h"

#include <QDialog>

#include <memory>

class FieldCatalogue;
class CandidateFilter;
class FilterableField;
namespace ui {
class DataSource;
}
namespace Ui {
class CandidateFilterWindow;
}

/// The advanced candidate filter: the operator picks the candidate columns to show, builds a
/// list of conditions (connector, field, operator, value) over any filterable field, including
/// the agency's own dynamic fields, and runs the search; from the result he opens a candidate,
/// links the candidates to a vacancy, writes an HTML listing or merges their data into documents.
class CandidateFilterWindow final : public QDialog {
    Q_OBJECT
public:
    CandidateFilterWindow(AppContext context, CandidateOpeners openers, QWidget* parent = nullptr);
    ~CandidateFilterWindow() override;

    // What the window does.
    void prepareConditions();        // on first show: field list, condition grid, connector
    void checkAllColumns();          // check or uncheck every candidate column
    void showValueEditorOfField();   // the value editor that suits the chosen field
    void addCondition();
    void deleteSelectedCondition();  // the condition of the grid's current row
    void toggleStatement();          // show or hide the statement
    void runFilter();                // Executar
    void openSelectedCandidate();    // Visualizar CV
    void linkResultToVacancy();      // Vincular vaga
    void printListing();             // Imprimir (HTML listing)
    void printCv();                  // Imprimir CV: the merge of the result's data

    // For those who watch the window (and tests).
    CandidateFilter& conditions() { return *m_conditions; }
    FieldCatalogue& catalogue() { return *m_catalogue; }
    db::DataSet& result() { return m_result; }
    Ui::CandidateFilterWindow& form() { return *m_ui; }
    /// The file the last HTML listing was written to.
    const QString& lastListing() const { return m_lastListing; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// A message text in the window's language, from its own language manager.
    QString constant(const char* name) const;
    void FillColumnList();
    void LoadFieldCombo();
    void appendEditedCondition();
    void BuildColumns();
    void ShowSql();
    void RefreshConditionGrid();
    void LinkToVacancy(int vacancyKey);
    void ExportHtml();
    bool hasRows() const;
    int currentCandidate() const;
    FilterableField* chosenField() const;
    QString connectorText(const QString& code) const;
    QString operatorText(const QString& code) const;
    void showRefusal(int reason);

    AppContext m_context;
    CandidateOpeners m_openers;
    std::unique_ptr<Ui::CandidateFilterWindow> m_ui;
    // The conditions refer to the catalogue's descriptors: declared after it, destroyed first.
    std::unique_ptr<FieldCatalogue> m_catalogue;
    std::unique_ptr<CandidateFilter> m_conditions;
    db::DataSet m_result;
    ui::DataSource* m_resultSource;
    bool m_shown = false;
    QString m_lastListing;
};
