#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"

/// A listing over one query of the catalogs: the query opens when the report is about to print.
class CatalogReport : public report::Report {
public:
    CatalogReport(AppContext context, const QString& title, const QStringList& sql, QPageSize::PageSizeId paper);
    db::DataSet& query() { return m_query; }

protected:
    /// Page header with the title and a line; page footer with the date and time of printing,
    /// "Página: " and the page number, and a line above.
    void addFrame(qreal widthMm);

    AppContext m_context;
    db::DataSet m_query;
};

/// "Relatório de Cadastro de Funções".
class FunctionsListingReport final : public CatalogReport {
public:
    explicit FunctionsListingReport(AppContext context);
};
/// "Relatório de Pré-Teste".
class PreTestsListingReport final : public CatalogReport {
public:
    explicit PreTestsListingReport(AppContext context);
};
/// "Relatório Formas de Recebimento".
class ReceiptWaysListingReport final : public CatalogReport {
public:
    explicit ReceiptWaysListingReport(AppContext context);
};
/// "Relatório Lista de Documentos": one list, by its key.
class DocumentListReport final : public CatalogReport {
public:
    explicit DocumentListReport(AppContext context);
    void setListKey(qint16 key) { m_query.paramByName(QStringLiteral("WLISTADOC")).setAsSmallInt(key); }
};
