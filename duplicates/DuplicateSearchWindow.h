#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QToolButton;
namespace Ui {
class DuplicateSearchWindow;
}
namespace ui {
class DataSource;
class DBGrid;
} // namespace ui

/// "Consulta de Duplicidades": lists the stored candidates that share the name, address, city,
/// postal code, CPF, identity card or birth date of the one being registered, so the operator
/// does not register the same person twice. It only lists; it changes nothing.
///
/// The candidate window fills the criteria, checks one comparison, runs the search and shows the
/// window modally:
///
///     DuplicateSearchWindow window(context, this);
///     window.setCriteria({name, address, city, cep, cpf, rg, birthDate});
///     window.checkComparison(cpf.isEmpty() ? DuplicateSearchWindow::Comparison::Name
///                                          : DuplicateSearchWindow::Comparison::Cpf);
///     window.runSearch(1);
///     context.services.runModal(window);
///
/// Every typed text is bound as a parameter: quotes, "%" and "_" are compared as themselves.
class DuplicateSearchWindow final : public QDialog {
    Q_OBJECT
public:
    /// The texts of the seven criteria edits, as the candidate window shows them (the birth date
    /// as dd/mm/yyyy, or empty).
    struct Criteria {
        QString nome, endereco, cidade, cep, cpf, rg, dataNasc;
    };
    enum class Comparison { Name, Cpf };

    explicit DuplicateSearchWindow(AppContext context, QWidget* parent = nullptr);
    ~DuplicateSearchWindow() override;

    /// Writes the seven edits.
    void setCriteria(const Criteria& criteria);
    /// Checks one compare box (nameCheck or cpfCheck); the others keep their state.
    void checkComparison(Comparison comparison);
    /// Runs the search with the checked criteria, ordered by the result column at that index
    /// (counted from 0: 0 = SCPF, 1 = SNOME, ... 8 = DWCANDIDATO). Errors are shown to the
    /// operator; returns false when the search did not run (no criterion checked, an impossible
    /// birth date, a database error).
    bool runSearch(int sortColumn);

    void searchOrderedByName(); // Efetuar a consulta
    void closeWindow();         // Retornar
    void showPersonData();      // Dados do titular of the candidate on the current row

    /// The result and the statement last run.
    db::DataSet& result() { return m_result; }
    /// The candidates whose data the operator erased from this window.
    const QList<int>& erasedCandidates() const { return m_erased; }

    QLineEdit *nameEdit, *addressEdit, *cityEdit, *postalCodeEdit, *cpfEdit, *identityCardEdit, *birthDateEdit;
    QCheckBox *nameCheck, *addressCheck, *cityCheck, *postalCodeCheck, *cpfCheck, *identityCardCheck, *birthDateCheck;
    QToolButton *searchButton, *returnButton, *personDataButton;
    ui::DBGrid* resultGrid;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sortByColumn(int column);
    void search(int sortColumn);

    AppContext m_context;
    std::unique_ptr<Ui::DuplicateSearchWindow> m_ui;
    db::DataSet m_result;
    ui::DataSource* m_resultSource;
    bool m_translated = false;
    QList<int> m_erased;
};
