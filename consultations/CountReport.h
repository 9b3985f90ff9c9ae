#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"

/// What tells the two count reports apart: the title, the columns and the share below which a
/// slice joins "Outras Funções".
struct CountReportDefinition {
    QString title;
    QString codeColumn;
    QString descriptionColumn;
    QString descriptionTitle;
    double otherThresholdPercent = 0;
};

/// A count report: the title and the period in the page header, the pie and the column titles
/// in the column header of every page, one row per count. It runs on a query of its own, given
/// the text and the parameter values of the window's last run.
class CountReport : public report::Report {
public:
    CountReport(AppContext context, const CountReportDefinition& definition);

    /// The statement and the parameter values of the window's count (copied, so that the
    /// window's query stays as it is).
    void setQuery(const QStringList& sql, const db::Params& params);
    /// "01/09/2003 a 30/09/2003": shown after "Período: " (qrLabelPeriodo).
    void setPeriodText(const QString& text) { m_period = text; }
    const QString& periodText() const { return m_period; }
    db::DataSet& query() { return m_query; }

    /// The text of a period as the report prints it.
    static QString periodText(const QDate& first, const QDate& last);

private:
    AppContext m_context;
    db::DataSet m_query;
    QString m_period;
};

/// "Gráfico Por Funções".
class CandidatesByFunctionReport final : public CountReport {
public:
    explicit CandidatesByFunctionReport(AppContext context);
    static CountReportDefinition definition();
};

/// "Gráfico CV por Forma de Recebimento".
class CandidatesByReceiptWayReport final : public CountReport {
public:
    explicit CandidatesByReceiptWayReport(AppContext context);
    static CountReportDefinition definition();
};
