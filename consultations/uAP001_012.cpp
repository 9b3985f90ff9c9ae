/*
 * Gives TFrmGrafico what it needs to count the candidates registered in a period per desired
 * function: the statement, the grid's columns, the column that labels the pie and a factory for
 * the report. The window itself adds nothing else.
 */
#include "consultations/uAP001_012.h"

QStringList TFrmAP001_012::countSql()
{
    // Joining TCandidatoFuncao puts a candidate in each function's group; between includes both
    // DtInicial and DtFinal.
    return {QStringLiteral("select a.WFuncao, b.SDescrFuncao, Count(a.WFuncao) as Quant"), QStringLiteral("from TCandidatoFuncao a"),
           QStringLiteral("inner join TFuncao b on a.wfuncao=b.wfuncao"),
           QStringLiteral("inner join TCandidato c on c.dwcandidato = a.dwcandidato"),
           QStringLiteral("where c.dtdatacadastro between :DtInicial and :DtFinal"), QStringLiteral("group by a.WFuncao, b.SDescrFuncao")};
}

namespace {

CountWindowDefinition byFunction()
{
    CountWindowDefinition d;
    d.className = QStringLiteral("TFrmAP001_012");
    d.caption = QStringLiteral("Gráfico por Funções");
    d.sql = TFrmAP001_012::countSql();
    // Field, title and, for the description, a width of 50.
    d.gridColumns = {{QStringLiteral("WFUNCAO"), QStringLiteral("FUNCAO")},
                     {QStringLiteral("SDESCRFUNCAO"), QStringLiteral("DESCRICAO"), 50},
                     {QStringLiteral("QUANT"), QStringLiteral("QTDE")}};
    d.labelColumn = QStringLiteral("SDESCRFUNCAO");
    d.otherThresholdPercent = 4;
    // A new report for each call, built with the context it is given.
    d.makeReport = [](AppContext context) { return std::make_unique<TQrAP001_012>(context); };
    return d;
}

} // namespace

TFrmAP001_012::TFrmAP001_012(AppContext context, QWidget* parent) : TFrmGrafico(context, byFunction(), parent) {}
