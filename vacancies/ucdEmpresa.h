#pragma once

#include "maintenance/uFormManutGeral.h"

#include <memory>

namespace Ui {
class TfcdEmpresa;
}
namespace ui {
class DBEdit;
}

/// "Cadastro de Empresas": the agency's client companies, all of them, moved through with the
/// navigator or found with Localizar; new companies numbered from the counter TEMPRESA when the
/// switch [CadastroDeEmpresa] GerarCodigoAuto is on. The registry number and the federative unit
/// are Brazilian and shown only in the Portuguese interface.
class TfcdEmpresa final : public TfrmMainManut {
    Q_OBJECT
public:
    explicit TfcdEmpresa(AppContext context, QWidget* parent = nullptr);
    ~TfcdEmpresa() override;

    void actAdicionarExecute() override;
    void actConfirmarExecute() override;
    void ActLocalizarExecute() override;

    /// The 27 federative units the UF box offers.
    static const QStringList& federativeUnits();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    std::unique_ptr<Ui::TfcdEmpresa> m_ui;
};
