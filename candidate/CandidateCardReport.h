#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"

/// "Ficha Cadastral": the record card of one candidate (code, name, address and documents),
/// marital status and licence category as their stored numbers.
class CandidateCardReport final : public report::Report {
public:
    explicit CandidateCardReport(AppContext context);
    ~CandidateCardReport() override;
    /// The candidate printed; the query opens when the card is laid out.
    void setCandidateKey(int key);
    db::DataSet& query() { return m_query; }

private:
    AppContext m_context;
    db::DataSet m_query;
};
