/*
 * Defines the function count window. Its SQL counts TCandidatoFuncao rows per function for
 * candidates registered between two dates. The definition gives CountWindow the grid columns, the
 * pie label column, the threshold and the report factory.
 */
#include "consultations/CandidatesByFunctionWindow.h"

QStringList CandidatesByFunctionWindow::countSql()
{
    // Counting rows of TCandidatoFuncao rather than candidates puts a candidate in every function
    // group he has. CountWindow binds the parameters by position, so :DtInicial must stay first.
    return {QStringLiteral("select a.WFuncao, b.SDescrFuncao, Count(a.WFuncao) as Quant"), QStringLiteral("from TCandidatoFuncao a"),
           QStringLiteral("inner join TFuncao b on a.wfuncao=b.wfuncao"),
           QStringLiteral("inner join TCandidato c on c.dwcandidato = a.dwcandidato"),
           QStringLiteral("where c.dtdatacadastro between :DtInicial and :DtFinal"), QStringLiteral("group by a.WFuncao, b.SDescrFuncao")};
}

namespace {

CountWindowDefinition byFunction()
{
    CountWindowDefinition d;
    d.formKey = QStringLiteral("TFrmAP001_012");
    d.caption = QStringLiteral("Gráfico por Funções");
    d.sql = CandidatesByFunctionWindow::countSql();
    d.gridColumns = {{QStringLiteral("WFUNCAO"), QStringLiteral("FUNCAO")},
                     {QStringLiteral("SDESCRFUNCAO"), QStringLiteral("DESCRICAO"), 50},
                     {QStringLiteral("QUANT"), QStringLiteral("QTDE")}};
    d.labelColumn = QStringLiteral("SDESCRFUNCAO");
    d.otherThresholdPercent = 4;
    d.makeReport = [](AppContext context) { return std::make_unique<CandidatesByFunctionReport>(context); };
    return d;
}

} // namespace

CandidatesByFunctionWindow::CandidatesByFunctionWindow(AppContext context, QWidget* parent) : CountWindow(context, byFunction(), parent) {}
