/*
 * Drives the duplicate search window through its widgets as an operator would, over four
 * candidates with keys 901 to 904 that the fixture adds beside the demo ones. Each test fills
 * edits and ticks boxes with type() and check(), runs the search with search() or runSearch(),
 * then reads the found keys with keys() and the built statement with selectSql(). 901 and 903
 * share a CPF, and 901 and 904 share city, postal code and birth date. The names of 902, 903 and
 * 904 hold %, _, quotes and a semicolon, so the tests can show that typed text goes in as a
 * parameter.
 */
#include "duplicates/DuplicateSearchWindow.h"
#include "platform/ui/DBGrid.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
// Builds QStrings from UTF-8 literals, so accented names such as JOSÉ compare equal to the values
// read from the database.
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

/// The duplicate search over a few candidates of its own besides the demo ones.
class DuplicateSearchTest : public MaintenanceFixture {
protected:
    DuplicateSearchTest()
    {
        // Each entry is the value list of one insert. The doubled quote in O''BRIEN and PEDRO ''
        // is SQL escaping, so each stored name holds a single apostrophe.
        const char* rows[] = {
            "901, 'JOSÉ DA SILVA', 'Rua A, 10', 'Campinas', '13000-000', '111.444.777-35', '12.345.678-9', '1980-05-10'",
            "902, 'MARIA 100% _SOUZA', 'Rua B, 20', 'Campinas', '13000-001', '222.555.888-46', '98.765.432-1', '1975-12-01'",
            "903, 'ANA O''BRIEN', 'Rua C, 30', 'Santos', '11000-000', '111.444.777-35', '11.111.111-1', '1990-01-31'",
            "904, 'PEDRO '' OR 1=1 -- ;', 'Rua D, 40', 'Campinas', '13000-000', '333.666.999-57', '22.222.222-2', '1980-05-10'",
        };
        for (const char* r : rows)
            database.exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME, SENDERECO, SCIDADE, SCEP, SCPF, SRG, DTDATANASC) values (%1)")
                              .arg(u(r)));
        // The window is built only after the four rows are in the table, and it is shown so its
        // widgets are laid out and visible for the simulated clicks.
        window = std::make_unique<DuplicateSearchWindow>(context());
        window->show();
    }
    void type(QLineEdit* edit, const QString& text)
    {
        // Clearing first makes the typed text replace the old one instead of being appended to it.
        // keyClicks sends each character as a key press.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Clicks 4 pixels in from the left edge at mid height, where the box's indicator sits. Each
    // call toggles the box, so a second call unticks it.
    void check(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2)); }
    void search() { QTest::mouseClick(window->searchButton, Qt::LeftButton); }
    /// The keys of the rows found, in the grid's order.
    QList<int> keys()
    {
        QList<int> found;
        db::DataSet& r = window->result();
        // Before any search, or after a search with no criterion, the result is inactive and the
        // list comes back empty.
        if (!r.isActive())
            return found;
        // Every row is fetched before recordCount() is read. DWCANDIDATO is looked up by name
        // once, and the loop then reads it by column index.
        r.fetchAll();
        const int column = r.fieldByName(QStringLiteral("DWCANDIDATO")).index();
        for (int row = 0; row < r.recordCount(); ++row)
            found << r.valueAt(row, column).toInt();
        return found;
    }
    std::unique_ptr<DuplicateSearchWindow> window;
};

TEST_F(DuplicateSearchTest, TheCandidateWindowsCallFindsEveryCandidateWithThatCpfOrderedByName)
{
    // The seven criteria go in the window's order: name, address, city, postal code, CPF, identity
    // card and birth date. Only the CPF comparison is ticked, so the statement holds only that
    // condition.
    window->setCriteria({u("JOSÉ DA SILVA"), u("Rua A, 10"), u("Campinas"), u("13000-000"), u("111.444.777-35"), u("12.345.678-9"),
                         u("10/05/1980")});
    window->checkComparison(DuplicateSearchWindow::Comparison::Cpf);
    EXPECT_TRUE(window->runSearch(1));
    // 903 and 901 both hold CPF 111.444.777-35. ORDER BY 2 sorts by SNOME, the second column
    // selected.
    EXPECT_EQ(keys(), (QList<int>{903, 901}));  // ANA before JOSÉ
    // selectSql() gives the statement as a list of lines. The CPF is bound to :pCPF rather than
    // written into the text.
    EXPECT_EQ(window->result().selectSql(),
              (QStringList{u("Select "), u("SCPF, SNOME, SENDERECO, SCIDADE, SUF, SCEP, DTDATANASC, SRG, DWCANDIDATO"), u("FROM TCandidato"),
                           u("WHERE "), u("SCPF = CAST(:pCPF AS VARCHAR(8191))"), u("ORDER BY 2")}));
    // The grid titles are the bare column names, in the order of the select list.
    QStringList titles;
    for (int c = 0; c < window->resultGrid->model()->columnCount(); ++c)
        titles << window->resultGrid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{u("SCPF"), u("SNOME"), u("SENDERECO"), u("SCIDADE"), u("SUF"), u("SCEP"), u("DTDATANASC"), u("SRG"),
                                   u("DWCANDIDATO")}));
    // Column 6 is DTDATANASC, and row 0 is 903, stored as 1990-01-31.
    EXPECT_EQ(window->resultGrid->model()->index(0, 6).data().toString(), u("31/01/1990"));  // day/month/year
}

TEST_F(DuplicateSearchTest, ConditionsComeInTheirFixedOrderAndATitleClickSortsByItsColumn)
{
    // The boxes are ticked city, postal code, name, yet the statement lists name, city, postal
    // code, so the condition order comes from the window and not from the clicks.
    type(window->cityEdit, u("Campinas"));
    check(window->cityCheck);
    type(window->postalCodeEdit, u("13000-000"));
    check(window->postalCodeCheck);
    type(window->nameEdit, u("O"));
    check(window->nameCheck);
    search();
    // 901 and 904 both have an O in the name and share Campinas and 13000-000. 903 is in Santos,
    // and 902 has postal code 13000-001.
    EXPECT_EQ(keys(), (QList<int>{901, 904}));
    const QStringList sql = window->result().selectSql();
    // mid(4) skips the select line, the column list, the FROM line and WHERE. The name is matched
    // by containment through POSITION, and city and postal code by equality.
    EXPECT_EQ(sql.mid(4), (QStringList{u("POSITION(CAST(:pNome AS VARCHAR(8191)) IN sNOME) > 0"), u("AND"),
                                       u("sCidade = CAST(:pCidade AS VARCHAR(8191))"), u("AND"),
                                       u("sCep = CAST(:pCep AS VARCHAR(8191))"), u("ORDER BY 2")}));
    QHeaderView* header = window->resultGrid->horizontalHeader();
    // Clicks 5 pixels into the header section of column 7, SRG. Sections count from 0 while ORDER
    // BY counts from 1, so the click gives ORDER BY 8.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(7) + 5, header->height() / 2));
    EXPECT_EQ(window->result().selectSql().last(), u("ORDER BY 8"));  // SRG
    EXPECT_EQ(keys(), (QList<int>{901, 904}));  // 12.345... before 22.222...
    EXPECT_TRUE(services.errors.isEmpty());
}

// One parameter of HostileNames: the name to type and the keys expected, in grid order.
struct HostileCase {
    const char* text;
    QList<int> found;
};
class HostileNames : public DuplicateSearchTest, public ::testing::WithParamInterface<HostileCase> {};

// Typed texts are compared as themselves: they never change what the statement does.
TEST_P(HostileNames, AreComparedAsTypedAndNeverChangeTheStatement)
{
    // The first search, with a plain name, records the statement that each later text must leave
    // unchanged. An equal statement shows the text went in only as the :pNome value.
    check(window->nameCheck);
    type(window->nameEdit, u("DA SILVA"));
    search();
    const QStringList statement = window->result().selectSql();
    type(window->nameEdit, u(GetParam().text));
    search();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u(" | ")).toStdString();
    EXPECT_EQ(window->result().selectSql(), statement);
    EXPECT_EQ(keys(), GetParam().found);
}
// Matching is literal and case-sensitive. "da silva" finds nothing. %, _ and 0% each find only
// 902, whose name holds "100% _". The single quote finds 903 and 904. The SQL-like texts find 904
// only where its name holds them word for word, and the 300-character text finds nothing without
// an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileNames,
    ::testing::Values(HostileCase{"DA SILVA", {901}}, HostileCase{"da silva", {}}, HostileCase{"%", {902}}, HostileCase{"_", {902}},
                      HostileCase{"0%", {902}}, HostileCase{"'", {903, 904}}, HostileCase{"' OR 1=1 --", {904}},
                      HostileCase{"' OR '1'='1", {}}, HostileCase{";", {904}}, HostileCase{"'); delete from TCANDIDATO; --", {}},
                      HostileCase{"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                                  "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                                  "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                                  {}}));

TEST_F(DuplicateSearchTest, HostileTextsInTheEqualityCriteriaAreComparedAsTyped)
{
    // The address text looks like an SQL condition and the identity card holds 300 nines. Both are
    // compared by equality and match no row.
    type(window->addressEdit, u("x' OR 1=1 --"));
    check(window->addressCheck);
    type(window->identityCardEdit, QString(300, QLatin1Char('9')));
    check(window->identityCardCheck);
    search();
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_TRUE(keys().isEmpty());
    // The count is read through committed(), so a statement that had removed rows would show a
    // different number.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), 34);
}

TEST_F(DuplicateSearchTest, NoCriterionRunsNothingAndShowsAnEmptyGrid)
{
    check(window->nameCheck);
    search();
    ASSERT_FALSE(keys().isEmpty());  // an empty name is contained in every name
    check(window->nameCheck);          // unchecked again
    search();
    // With no box ticked the search runs nothing: the dataset stays inactive and the grid no
    // longer shows the earlier rows.
    EXPECT_FALSE(window->result().isActive());
    EXPECT_EQ(window->resultGrid->model()->rowCount(), 0);
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(DuplicateSearchTest, BirthDateIsReadDayMonthYearAnEmptyMaskMatchesNothingAndAnImpossibleDateKeepsTheRows)
{
    check(window->birthDateCheck);
    // Read as day/month/year, 10/05/1980 finds 901 and 904, both stored as 1980-05-10.
    type(window->birthDateEdit, u("10/05/1980"));
    search();
    EXPECT_EQ(keys(), (QList<int>{901, 904}));
    // setText puts the mask's blanks in directly. A date made of blanks matches no row and raises
    // no error.
    window->birthDateEdit->setText(u("  /  /    "));  // what an empty date mask holds
    search();
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_TRUE(keys().isEmpty());
    type(window->birthDateEdit, u("01/12/1975"));
    search();
    EXPECT_EQ(keys(), QList<int>{902});
    // February 31 is rejected with a single error message, and the grid keeps the rows of the
    // search before.
    type(window->birthDateEdit, u("31/02/1975"));
    search();
    EXPECT_EQ(services.errors, QStringList{u("'31/02/1975' não é uma data válida")});
    EXPECT_EQ(keys(), QList<int>{902});  // the previous result stays
}

TEST_F(DuplicateSearchTest, RetornarClosesTheWindow)
{
    ASSERT_TRUE(window->isVisible());
    // returnButton hides the window, and the test checks only that it is no longer visible.
    QTest::mouseClick(window->returnButton, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}
