#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"

#include <QDialog>

#include <memory>

namespace ui {
class DataSource;
class DateEdit;
}
namespace Ui {
class VacancyConsultationWindow;
}

/// "Consulta Geral - Vagas": the vacancies of the client companies, as a listing (optionally of
/// one company) or as a summary counted per company, segment, type or situation with its pie
/// chart; both limited to an opening period and a situation, both printed.
class VacancyConsultationWindow final : public QDialog {
    Q_OBJECT
public:
    enum ResultKind { Listagem = 0, Resumo = 1 };
    enum Grouping { ByCompany = 0, BySegment = 1, ByType = 2, BySituation = 3 };

    explicit VacancyConsultationWindow(AppContext context, QWidget* parent = nullptr);
    ~VacancyConsultationWindow() override;

    // What the window does.
    void prepareCriteria();
    void showResultKind();
    void chooseCompany();
    void clearCompany();
    void filter();
    void printResult();
    void closeWindow();

    // For those who watch the window (and tests).
    db::DataSet& result() { return m_result; }
    Ui::VacancyConsultationWindow& form() { return *m_ui; }
    ResultKind resultKind() const;
    Grouping grouping() const;
    /// The company chosen for the listing (0 = none).
    int companyKey() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Fills the situation box from the distinct values of a column of TVAGA.
    void fillList(const QString& column);
    /// A date edit that holds part of a date is refused, with its message.
    bool datesAreComplete();
    bool situationApplies() const;
    void buildListing();
    void buildSummary();
    void bindDates();

    AppContext m_context;
    std::unique_ptr<Ui::VacancyConsultationWindow> m_ui;
    db::DataSet m_result;
    ui::DataSource* m_resultSource;
    int m_builtKind = -1;      // the kind of result the query was last built for
    int m_builtGrouping = -1;  // and, for a summary, its grouping
    bool m_shown = false;
};
