#pragma once

#include "maintenance/RecordWindow.h"

#include <memory>

namespace Ui {
class SelectionProcessDialog;
}

/// "Processo Seletivo": one entry of a candidate in the selection process of a vacancy (a row of
/// TVAGACANDIDATO): the vacancy, the date of the selection, the candidate's status in it and
/// notes on how it went on. The entry always belongs to CandidateKey.
///
/// How the candidate window uses it (create it, prepare it, then):
///
///     SelectionProcessDialog d(context, this);
///     d.prepareAdd(candidate);            context.services.runModal(d);   // a new entry
///     d.prepareEdit(candidate, vacancy);  context.services.runModal(d);   // the entry of the pair
///     d.deleteEntry(candidate, vacancy);                                  // asks, deletes, commits
///
/// and re-reads its list of entries afterwards (CandidateEntriesSql()).
class SelectionProcessDialog final : public RecordWindow {
    Q_OBJECT
public:
    explicit SelectionProcessDialog(AppContext context, QWidget* parent = nullptr);
    ~SelectionProcessDialog() override;

    /// The candidate of the entry.
    int CandidateKey = 0;
    /// The vacancy of the entry to edit or delete; 0 when a new entry is added.
    int VacancyKey = 0;

    /// Opens m_record, begins a new entry (actAdicionar) and sets the keys (vacancy 0).
    void prepareAdd(int candidateKey);
    /// Opens m_record and sets the keys; the showing loads the entry of the pair.
    void prepareEdit(int candidateKey, int vacancyKey);
    /// Loads the entry of the pair without showing the window, then runs the base window's
    /// delete: the question MSGCONFEXCL, and on Yes the delete with its commit. False when the
    /// entry is still there (answered No, no such entry, or the server refused).
    bool deleteEntry(int candidateKey, int vacancyKey);

    /// The list of a candidate's entries (parameter :DWCANDIDATO), oldest selection first:
    /// columns Vaga, Titulo, Data_Selecao, Status. An entry without a status (the filter and the
    /// CV consultation link candidates without one) is listed with an empty Status.
    static QString CandidateEntriesSql();

    void saveChanges() override;
    void openVacancies();
    void editStatuses();

protected:
    void firstShown() override;
    void windowClosed() override;

private:
    void setCandidateBeforePost();

    std::unique_ptr<Ui::SelectionProcessDialog> m_ui;
    db::DataSet m_vacancies;
    db::DataSet m_statuses;
};
