/*
 * Defines the window that counts candidates per way of receipt of their CV between two dates,
 * giving CountWindow the SQL, a two-column grid, the pie label column and the report factory.
 */
#include "consultations/CandidatesByReceiptWayWindow.h"

QStringList CandidatesByReceiptWayWindow::countSql()
{
    // Each TCandidato row falls in one group, so every candidate counts once. The inner join drops
    // candidates whose WFORMARECEB matches no TFormareceb row. The parameters are bound by
    // position, first :DtInicio and then :DtFinal.
    return {QStringLiteral("select a.wformareceb, b.sdescrformareceb, Count(a.wformareceb) as Quant"), QStringLiteral("from TCandidato a"),
           QStringLiteral("  inner join TFormareceb b on b.wformareceb=a.wformareceb"),
           QStringLiteral("where a.dtdatacadastro between :DtInicio and :DtFinal"),
           QStringLiteral("group by a.Wformareceb, b.sdescrformareceb")};
}

namespace {

CountWindowDefinition byWayOfReceipt()
{
    CountWindowDefinition d;
    d.formKey = QStringLiteral("TFrmAP001_013");
    d.caption = QStringLiteral("Consulta/Relatório CV por Forma de Recebimento");
    d.sql = CandidatesByReceiptWayWindow::countSql();
    // The code of the way of receipt is not shown.
    d.gridColumns = {{QStringLiteral("SDESCRFORMARECEB"), QStringLiteral("Descricao"), 50}, {QStringLiteral("QUANT"), QStringLiteral("Quant")}};
    d.labelColumn = QStringLiteral("SDESCRFORMARECEB");
    d.otherThresholdPercent = 6;
    d.makeReport = [](AppContext context) { return std::make_unique<CandidatesByReceiptWayReport>(context); };
    return d;
}

} // namespace

CandidatesByReceiptWayWindow::CandidatesByReceiptWayWindow(AppContext context, QWidget* parent) : CountWindow(context, byWayOfReceipt(), parent) {}
