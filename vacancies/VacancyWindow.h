#pragma once

#include "maintenance/RecordWindow.h"

#include <memory>

namespace Ui {
class VacancyWindow;
}
namespace ui {
class DBComboBox;
}

/// "Cadastro de Vagas": the vacancies the client companies ask the agency to fill, all of them,
/// numbered from the counter TVAGA when [CadastroDeVaga] GerarCodigoAuto is on. Segment, kind,
/// situation and advertisement are picked from four auxiliary lists, each editable from the
/// button beside its box; the company from the registered companies.
class VacancyWindow final : public RecordWindow {
    Q_OBJECT
public:
    explicit VacancyWindow(AppContext context, QWidget* parent = nullptr);
    ~VacancyWindow() override;

    void addNewRecord() override;
    void saveChanges() override;
    /// Saving or discarding a pending change is asked first: the search moves to another
    /// vacancy, and a change carried along into the open transaction would be kept or lost by
    /// whatever commits or rolls back next.
    void findRecord() override;

    /// Fills the box of a list column (STPANUNCIO, SSEGMENTO, STPVAGA, SSTATUS) with the texts
    /// of its table, in the order of the texts; a table that cannot be read is reported
    /// (ERRCARCAMPO) and leaves the box as it was.
    void LoadList(const QString& table, const QString& column);

    // The lists behind the combo boxes, each in the list editor.
    void editAdvertisementKinds();
    void editVacancyKinds();
    void editSegments();
    void editSituations();  // of a vacancy

protected:
    void firstShown() override;
    void windowClosed() override;

private:
    ui::DBComboBox* comboOfColumn(const QString& column) const;
    ui::DBComboBox* comboOfTable(const QString& table) const;
    void editList(const char* caption, const char* table, const char* key, const char* text, const char* column);

    std::unique_ptr<Ui::VacancyWindow> m_ui;
    db::DataSet m_companies;
};
