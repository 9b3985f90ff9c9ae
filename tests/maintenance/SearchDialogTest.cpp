/*
 * Checks the search dialogs against the fixture's demo database. A table of cases drives the
 * candidate dialog through its whole-word and case-sensitive options, and single tests cover the
 * catalog, company and vacancy dialogs. Each test builds a dialog on the fixture's context, sets
 * its controls, calls runSearch and reads results(). Errors the dialogs raise collect in
 * services.errors, which the tests expect to stay empty or to hold one exact message.
 */
#include "maintenance/CandidateSearchDialog.h"
#include "maintenance/CatalogSearchDialogs.h"
#include "maintenance/CompanySearchDialog.h"
#include "maintenance/SearchDialog.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/ui/DBGrid.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// One row of the table: the text typed, the states of the two check boxes and the names the search
// must return.
struct MatchCase {
    const char* text;
    bool wholeWord;
    bool caseSensitive;
    const char* found;  // names in alphabetical order, "|" between them
};

} // namespace

class SearchMatching : public MaintenanceFixture, public ::testing::WithParamInterface<MatchCase> {
protected:
    SearchMatching()
    {
        // Keys start at 1001, so results from the demo data can be told apart by the check against
        // 1000. Each apostrophe is doubled so that "Joana D'Ávila" forms a valid SQL literal.
        int key = 1000;
        for (const char* name : {"Mariana Souza", "ANA PAULA", "Ana", "ANA", "Joana D'Ávila"})
            database.exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (%1, '%2')").arg(++key).arg(QString::fromUtf8(name).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
};

TEST_P(SearchMatching, FindsWhatTheRulesSay)
{
    const MatchCase c = GetParam();
    CandidateSearchDialog dialog(context());
    // Searches the name column only.
    dialog.FilterField = QStringLiteral("SNOME");
    dialog.searchEdit()->setText(QString::fromUtf8(c.text));
    dialog.wholeWord()->setChecked(c.wholeWord);
    dialog.caseSensitive()->setChecked(c.caseSensitive);
    dialog.runSearch();
    QStringList names;
    db::DataSet& r = dialog.results();
    // Only rows inserted above count, because demo candidates may match the same text.
    for (r.first(); !r.eof(); r.next())
        if (r.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger() > 1000)
            names << r.fieldByName(QStringLiteral("SNOME")).asString();
    // QString sorting compares code units, so capitals sort first, as in "ANA|ANA PAULA|Ana". The
    // expected strings follow that order, and result order is not part of the check.
    names.sort();
    EXPECT_EQ(names.join(QLatin1Char('|')), QString::fromUtf8(c.found));
    // This holds for every case, including the quote-laden text that must match nothing.
    EXPECT_TRUE(services.errors.isEmpty());
}

// Empty text returns all five rows. The last case must find nothing and raise no error.
INSTANTIATE_TEST_SUITE_P(Rules, SearchMatching,
                         ::testing::Values(MatchCase{"ana", false, false, "ANA|ANA PAULA|Ana|Joana D'Ávila|Mariana Souza"},
                                           MatchCase{"ana", true, false, "ANA"},
                                           MatchCase{"Ana", false, true, "Ana"},
                                           MatchCase{"ANA", true, true, "ANA"},
                                           MatchCase{"", false, false, "ANA|ANA PAULA|Ana|Joana D'Ávila|Mariana Souza"},
                                           MatchCase{"d'ávila", false, false, "Joana D'Ávila"},
                                           MatchCase{"x' or '1'='1", false, false, ""}),
                         [](const auto& info) { return std::to_string(info.index); });

// Unlike the company dialog, this one accepts when closed before any search and reports key 0.
// After a search, the key is the WFUNCAO of the current row.
TEST_F(MaintenanceFixture, CatalogDialogReturnsTheChosenKeyOrZero)
{
    FunctionSearchDialog dialog(context());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Procura Rápida"));
    EXPECT_EQ(dialog.selectedKey(), 0);  // no search yet
    dialog.closeOnSelected();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.searchEdit()->setText(QStringLiteral("analista"));
    dialog.runSearch();
    ASSERT_FALSE(dialog.results().isEmpty());
    EXPECT_EQ(dialog.results().fieldByName(QStringLiteral("SDESCRFUNCAO")).asString().left(8), QStringLiteral("Analista"));
    EXPECT_EQ(dialog.selectedKey(), dialog.results().fieldByName(QStringLiteral("WFUNCAO")).asInteger());
    EXPECT_EQ(dialog.grid()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Cod"));
}

// Closing before a search shows the error and keeps the dialog open. After a search it hides and
// reports a positive key.
TEST_F(MaintenanceFixture, CompanyDialogWantsASearchBeforeItCloses)
{
    CompanySearchDialog dialog(context());
    dialog.show();
    dialog.closeOnSelected();
    EXPECT_EQ(services.errors, QStringList{QStringLiteral("Localize o registro")});
    EXPECT_TRUE(dialog.isVisible());
    dialog.runSearch();
    dialog.closeOnSelected();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_GT(dialog.selectedKey(), 0);
}

TEST_F(MaintenanceFixture, VacancyDialogFiltersBySituationAndNeedsTheCompany)
{
    // This vacancy has no company, so a filter that needs one must leave it out.
    database.exec(QStringLiteral("insert into TVAGA (DWVAGA, SDESCRVAGA, SSITUACAO) values (900, 'Sem empresa', 'Aberta')"));
    VacancySearchDialog dialog(context());
    QStringList situations;
    for (int i = 0; i < dialog.situation()->count(); ++i)
        situations << dialog.situation()->itemText(i);
    EXPECT_EQ(situations, (QStringList{QStringLiteral("Todas"), QStringLiteral("Aberta"), QStringLiteral("Fechada"), QStringLiteral("Suspensa")}));
    // Index 1 is "Aberta", per the list checked above.
    dialog.situation()->setCurrentIndex(1);
    dialog.runSearch();
    db::DataSet& r = dialog.results();
    // The count comes from committed data, independent of the dialog's query.
    const int open = committed(QStringLiteral("select count(*) from TVAGA where SSITUACAO = 'Aberta' and DWEMPRESA is not null")).toInt();
    // Fetch all rows so recordCount covers the whole result and not just the rows fetched so far.
    r.fetchAll();
    EXPECT_EQ(r.recordCount(), open);
    for (r.first(); !r.eof(); r.next()) {
        EXPECT_FALSE(r.fieldByName(QStringLiteral("SNOMEFANTASIA")).asString().isEmpty());
        EXPECT_NE(r.fieldByName(QStringLiteral("DWVAGA")).asInteger(), 900);
    }
}
