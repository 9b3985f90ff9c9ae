#pragma once

#include "maintenance/RecordWindow.h"

#include <memory>

namespace Ui {
class CompanyWindow;
}
namespace ui {
class DBEdit;
}

/// "Cadastro de Empresas": the agency's client companies, all of them, moved through with the
/// navigator or found with Localizar; new companies numbered from the counter TEMPRESA when the
/// switch [CadastroDeEmpresa] GerarCodigoAuto is on. The registry number and the federative unit
/// are Brazilian and shown only in the Portuguese interface.
class CompanyWindow final : public RecordWindow {
    Q_OBJECT
public:
    explicit CompanyWindow(AppContext context, QWidget* parent = nullptr);
    ~CompanyWindow() override;

    void addNewRecord() override;
    void saveChanges() override;
    void findRecord() override;

    /// The 27 federative units the UF box offers.
    static const QStringList& federativeUnits();

protected:
    void firstShown() override;
    void windowClosed() override;

private:
    std::unique_ptr<Ui::CompanyWindow> m_ui;
};
