/*
 * Gives TFrmGrafico what it needs to count the candidates registered in a period per way their CV
 * was received: the statement, the grid's columns, the pie's label column and a report factory.
 */
#include "consultations/uAP001_013.h"

QStringList TFrmAP001_013::countSql()
{
    // Each candidate has one way of receipt, so it counts once; the parameters here are named
    // DtInicio and DtFinal, and between includes both.
    return {QStringLiteral("select a.wformareceb, b.sdescrformareceb, Count(a.wformareceb) as Quant"), QStringLiteral("from TCandidato a"),
           QStringLiteral("  inner join TFormareceb b on b.wformareceb=a.wformareceb"),
           QStringLiteral("where a.dtdatacadastro between :DtInicio and :DtFinal"),
           QStringLiteral("group by a.Wformareceb, b.sdescrformareceb")};
}

namespace {

CountWindowDefinition byWayOfReceipt()
{
    CountWindowDefinition d;
    d.className = QStringLiteral("TFrmAP001_013");
    d.caption = QStringLiteral("Consulta/Relatório CV por Forma de Recebimento");
    d.sql = TFrmAP001_013::countSql();
    // The code of the way of receipt is not shown.
    d.gridColumns = {{QStringLiteral("SDESCRFORMARECEB"), QStringLiteral("Descricao"), 50}, {QStringLiteral("QUANT"), QStringLiteral("Quant")}};
    d.labelColumn = QStringLiteral("SDESCRFORMARECEB");
    d.otherThresholdPercent = 6;
    // A new report for each call, built with the given context.
    d.makeReport = [](AppContext context) { return std::make_unique<TQrAP001_013>(context); };
    return d;
}

} // namespace

TFrmAP001_013::TFrmAP001_013(AppContext context, QWidget* parent) : TFrmGrafico(context, byWayOfReceipt(), parent) {}
