/*
 * Tests the candidate-search filter model: the option splitter, the SQL text helpers, the pairing
 * of fixed-list texts with codes, and the exact statement and description that
 * CandidateFilter::BuildSql writes from hand-built field descriptors. They also cover the
 * refusals, which leave both the statement and the description untouched. Tests in the anonymous
 * namespace need no database. FilterOnDatabase, FilterRows, HostileValues and VacancyLinking run
 * on SearchFixture's prepared data and loaded catalogue. Each condition gets its Field from a
 * catalogue lookup, plus connector, operator, value and code, before BuildSql reads them.
 */
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "search/FilterModel.h"
#include "search/OptionList.h"
#include "search/SqlText.h"
#include "search/VacancyLink.h"
#include "tests/search/SearchFixture.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace testing_support;

namespace {

// Turns a UTF-8 literal into a QString, so accented test texts such as "básico" reach the code
// under test as the same characters.
QString u(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------- shared routines

struct SplitCase {
    const char* text;
    QStringList options;
};
class OptionSplitting : public ::testing::TestWithParam<SplitCase> {};
TEST_P(OptionSplitting, FollowsTheSeparatorRule) { EXPECT_EQ(splitOptionList(u(GetParam().text)), GetParam().options); }
// Only one trailing ';' is dropped; empty pieces elsewhere are kept and nothing is trimmed. So
// "a;b;" gives a and b, ";a" gives an empty option then a, ";" gives a single empty option, and ""
// gives no option at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionSplitting,
    ::testing::Values(SplitCase{"básico;Intermediário;Avançado", {u("básico"), u("Intermediário"), u("Avançado")}},
                      SplitCase{"a;b;", {u("a"), u("b")}}, SplitCase{";a", {u(""), u("a")}}, SplitCase{"", {}},
                      SplitCase{"a;;b", {u("a"), u(""), u("b")}}, SplitCase{" a ; b", {u(" a "), u(" b")}},
                      SplitCase{";", {u("")}}));

TEST(SqlText, QuotesAreDoubledInsideLiterals)
{
    // quoteLiteral wraps the text in single quotes and doubles each quote inside it. The two
    // quotes of "''" become four, six characters in all, and the empty text still gives a bare
    // pair of quotes.
    EXPECT_EQ(sqltext::quoteLiteral(u("O'Brien")), u("'O''Brien'"));
    EXPECT_EQ(sqltext::quoteLiteral(u("''")), u("''''''"));
    EXPECT_EQ(sqltext::quoteLiteral(u("")), u("''"));
}

TEST(SqlText, DatesAreWrittenMonthFirst)
{
    // dateLiteral writes a quoted month/day/year literal with two-digit month and day and a
    // four-digit year, so single-digit months come out zero-padded.
    EXPECT_EQ(sqltext::dateLiteral(QDate(2003, 9, 30)), u("'09/30/2003'"));
    EXPECT_EQ(sqltext::dateLiteral(QDate(1980, 5, 10)), u("'05/10/1980'"));
}

TEST(SqlText, LabelsBecomeAliasesOnlyWhenPlainIdentifiers)
{
    // A label stays bare only when it is a plain ASCII identifier that is not a reserved word. A
    // space, an accent or a reserved word turns it into a double-quoted alias with its inner
    // double quotes doubled, and an empty label becomes a quoted underscore.
    EXPECT_EQ(sqltext::safeAlias(u("Data_Nasc")), u("Data_Nasc"));
    EXPECT_EQ(sqltext::safeAlias(u("Data Nasc")), u("\"Data Nasc\""));
    EXPECT_EQ(sqltext::safeAlias(u("Date")), u("\"Date\""));  // a reserved word
    EXPECT_EQ(sqltext::safeAlias(u("Nome\", x.y \"")), u("\"Nome\"\", x.y \"\"\""));
    EXPECT_EQ(sqltext::safeAlias(u("Situação")), u("\"Situação\""));
    EXPECT_EQ(sqltext::safeAlias(u("")), u("\"_\""));
    // Worked case: the 41-character label of 40 x's and a space is not a plain identifier, so it
    // is quoted. Only its first 31 characters are kept, which also drops the space, giving 31 x's
    // between double quotes.
    EXPECT_EQ(sqltext::safeAlias(QString(40, QLatin1Char('x')) + u(" ")), u("\"") + QString(31, QLatin1Char('x')) + u("\""));
}

TEST(SqlText, WholeNumbersOnly)
{
    qint64 v = 0;
    // parseWholeNumber takes an optional minus sign followed by decimal digits and writes the
    // value through the pointer. A lone plus, a decimal point, an exponent, a leading space,
    // trailing text, a hex prefix and a 20-digit value beyond qint64 all return false.
    EXPECT_TRUE(sqltext::parseWholeNumber(u("42"), &v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(sqltext::parseWholeNumber(u("-7"), &v));
    EXPECT_EQ(v, -7);
    for (const char* bad : {"", "+", "4.5", "1e3", " 4", "4;DROP TABLE TCANDIDATO", "99999999999999999999", "0x10"})
        EXPECT_FALSE(sqltext::parseWholeNumber(u(bad))) << bad;
}

// ---------------------------------------------------------------- fixed lists

struct ListCase {
    const char* texts;
    const char* codes;
    QStringList entries;
    std::vector<int> expected;
};
class FixedListPairing : public ::testing::TestWithParam<ListCase> {};
TEST_P(FixedListPairing, PairsTextsAndCodesByPosition)
{
    ListValues values;
    // Each option text gets the code at the same position in the codes text. A code that is
    // missing, is not a whole number, is too large for int or is negative becomes 0, and the texts
    // alone decide how many items there are.
    FieldCatalogue::fillFixedList(values, u(GetParam().texts), u(GetParam().codes));
    QStringList texts;
    std::vector<int> codes;
    for (int i = 0; i < values.Count(); ++i) {
        texts << values.Item(i)->Text;
        codes.push_back(values.Item(i)->Code);
    }
    EXPECT_EQ(texts, GetParam().entries);
    EXPECT_EQ(codes, GetParam().expected);
}
// Traced: texts "A;B;C" with codes "7x;-2;0" give 0 for the malformed code, 0 for the negative one
// and 0 for the real zero. "99999999999;2" gives 0 to A but keeps 2 for B, and an empty texts list
// gives no items even when codes are present.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedListPairing,
    ::testing::Values(ListCase{"A;B;C", "1;2;3", {u("A"), u("B"), u("C")}, {1, 2, 3}},
                      ListCase{"A;B;C;", "1;2;3", {u("A"), u("B"), u("C")}, {1, 2, 3}},
                      ListCase{"A;B;C", "x;y;z", {u("A"), u("B"), u("C")}, {0, 0, 0}},
                      // fewer codes than texts: the classic loader stopped here
                      ListCase{"A;B;C", "1", {u("A"), u("B"), u("C")}, {1, 0, 0}},
                      ListCase{"A;B;C", "7x;-2;0", {u("A"), u("B"), u("C")}, {0, 0, 0}},
                      ListCase{"A;B", "99999999999;2", {u("A"), u("B")}, {0, 2}},
                      ListCase{"S;N", "S;N", {u("S"), u("N")}, {0, 0}}, ListCase{"", "1;2", {}, {}}));

// ---------------------------------------------------------------- statement texts

/// A descriptor built by hand, as Load would build it.
std::unique_ptr<FilterableField> field(int id, int kind, const char* table, const char* column, const char* name,
                                      int dynamicKey = -1, int subKind = 0)
{
    // Fills only what BuildSql reads. DynamicKey stays -1 for descriptors of the fixed tables, and
    // SubKind is set only for the kind-4 table fields, where 2 makes the statement compare
    // ValueCode and 1 the quoted value text.
    auto f = std::make_unique<FilterableField>();
    f->Id = id;
    f->Kind = quint8(kind);
    f->Table = u(table);
    f->Column = u(column);
    f->Name = u(name);
    f->DynamicKey = dynamicKey;
    f->SubKind = quint8(subKind);
    return f;
}

/// The descriptors of the cases, by the Id the cases use.
FieldCatalogue& handCatalogue()
{
    // Built once by the lambda on first use and kept for the whole run, so the Field pointers that
    // fill copies out of FindById stay valid across every test.
    static FieldCatalogue c = [] {
        FieldCatalogue list;
        // Kind 1 is text, 2 a number, 3 a fixed list and 4 an auxiliary table, as the statement
        // cases show. A field on TCANDIDATO needs no join, while a non-dynamic field on any other
        // table brings that table into the From list, joined on DWCANDIDATO.
        list.Add(field(1, 1, "TCANDIDATO", "SNOME", "Nome"));
        list.Add(field(2, 1, "TCANDIDATO", "MCOMPETENCIA", "Competências"));
        list.Add(field(3, 2, "TCANDIDATOCURSO", "SCARGAHORARIA", "Carga Horária"));
        list.Add(field(4, 3, "TCANDIDATO", "BYSEXO", "Sexo"));
        list.Add(field(5, 3, "TCANDIDATO", "BTRABALHANDO", "Recolocado"));
        list.Add(field(6, 4, "TCANDIDATOFUNCAO", "WFUNCAO", "Função", -1, 2));
        list.Add(field(7, 4, "TCANDIDATO", "SCORPELE", "Cor", -1, 1));
        list.Add(field(8, 1, "TCANDIDATOEMPREGO", "SCARGO", "Cargo"));
        list.Add(field(9, 2, "TCANDIDATO", "DWCANDIDATO", "Código"));
        // Descriptors with a DynamicKey are never joined; each condition on them becomes a
        // counting subquery on TCandidatoInfDin for that key. The Column MCOMPETENCIA of 9004
        // still makes that dynamic field compare in lower case, as DynamicMemoRule shows.
        list.Add(field(9001, 1, "TCANDIDATOINFDIN", "Idiomas", "Idiomas", 1));
        list.Add(field(9002, 2, "TCANDIDATOINFDIN", "Anos", "Anos", 2));
        list.Add(field(9003, 3, "TCANDIDATOINFDIN", "Ingles", "Ingles", 3));
        list.Add(field(9004, 1, "TCANDIDATOINFDIN", "MCOMPETENCIA", "MCOMPETENCIA", 4));
        // Kinds 0 and 5 lie outside 1 to 4 and serve the case where a condition adds nothing to
        // the statement or the description.
        list.Add(field(50, 0, "TCANDIDATO", "SNOME", "Nenhuma"));
        list.Add(field(51, 5, "TCANDIDATOCURSO", "SENTIDADE", "Estranho"));
        return list;
    }();
    return c;
}

// One condition as a case writes it. code goes to ValueCode and defaults to 0, which a fixed-list
// field takes as no code, so the statement then compares the quoted text.
struct Cond {
    int field;
    const char* connector;
    const char* op;
    const char* value;
    int code = 0;
};

// Adds the Nome and Cidade display columns unless twoColumns is false, then appends one condition
// per Cond. Field comes from FindById, so an Id the hand catalogue lacks leaves it null, which
// BuildSql refuses as NoField.
void fill(CandidateFilter& filter, const std::vector<Cond>& conditions, bool twoColumns = true)
{
    if (twoColumns) {
        for (auto [column, label] : {std::pair{"SNOME", "Nome"}, std::pair{"SCIDADE", "Cidade"}}) {
            DisplayColumn* c = filter.Columns.AddNew();
            c->Table = u("TCANDIDATO");
            c->Column = u(column);
            c->Label = u(label);
        }
    }
    for (const Cond& c : conditions) {
        FilterCondition* f = filter.AddNew();
        f->FieldId = c.field;
        f->Field = handCatalogue().FindById(c.field);
        f->Connector = u(c.connector);
        f->Operator = u(c.op);
        f->Value = u(c.value);
        f->ValueCode = c.code;
    }
}

// Start of every expected statement that has the two display columns: distinct rows, each column
// with its label as alias, and the candidate key always appended last.
const char* const kHead = "Select distinct TCANDIDATO.SNOME Nome, TCANDIDATO.SCIDADE Cidade, TCANDIDATO.dwCandidato From ";
// Opening of the dynamic-field subquery, which counts the candidate's TCandidatoInfDin rows for
// one field key. h3 appends the key and " and ", and each case closes it with ") > 0 ".
const char* const kH3 = "(Select count(*) from TCandidatoInfDin Where TCandidato.dwCandidato = TCandidatoInfDin.dwCandidato "
                        "and TCandidatoInfDin.dwCampoInfDin = ";
// Only a trimmed value shaped like an optionally signed decimal is cast; anything else gives NULL.
// So a stored word neither matches a numeric comparison nor makes the cast fail.
const char* const kNum = "CASE WHEN TRIM(TCandidatoInfDin.sValorCampo) SIMILAR TO '[-]?[0-9]+([.][0-9]+)?' THEN "
                         "CAST(TRIM(TCandidatoInfDin.sValorCampo) AS DOUBLE PRECISION) END";

struct SqlCase {
    const char* name;
    std::vector<Cond> conditions;
    std::string sql;  // after kHead
    const char* description;
};

class StatementText : public ::testing::TestWithParam<SqlCase> {};

TEST_P(StatementText, IsExactlyAsBuilt)
{
    CandidateFilter filter;
    fill(filter, GetParam().conditions);
    QString sql;
    // An empty optional means success. Description then returns the text stored by this successful
    // build, since the refusal cases show it unchanged after a refused one.
    ASSERT_FALSE(filter.BuildSql(sql).has_value());
    // Compared as whole text, so every doubled space and trailing space in the expected strings is
    // part of what BuildSql must write.
    EXPECT_EQ(sql, u(kHead) + QString::fromStdString(GetParam().sql));
    EXPECT_EQ(filter.Description(), u(GetParam().description));
}

// Gives the subquery opening for one dynamic key; h3(3) ends with "dwCandidatoInfDin.dwCampoInfDin
// = 3 and ".
std::string h3(int key) { return std::string(kH3) + std::to_string(key) + " and "; }

// The first contributing condition's connector never reaches the statement but still starts the
// description; E and OU become AND and OR. With detail tables, the tables come in name order, each
// joined to TCANDIDATO, and all conditions sit in one parenthesised group after the joins. In
// ThreeTablesJoinedToTheFirst, conditions on EMPREGO, CURSO and FUNCAO give the From order CURSO,
// EMPREGO, FUNCAO. Number values are written from the parsed integer, so "+007" becomes 7 while
// the description keeps "+007". Como becomes Like '%value%' with % and _ left as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementText,
    ::testing::Values(
        // The example of the filter's documentation, the conditions grouped after the join.
        SqlCase{"Example", {{1, "E", "Como", "MARIA"}, {6, "E", "=", "Programador", 12}},
                "TCANDIDATO, TCANDIDATOFUNCAO Where TCANDIDATO.DWCANDIDATO = TCANDIDATOFUNCAO.DWCANDIDATO  AND "
                "(UPPER(TCANDIDATO.SNOME) Like '%MARIA%' AND TCANDIDATOFUNCAO.WFUNCAO=12)",
                " E Nome Como MARIA E Função = 12"},
        SqlCase{"NoCondition", {}, "TCANDIDATO", ""},
        SqlCase{"TextEquals", {{1, "E", "=", "ANA"}}, "TCANDIDATO Where UPPER(TCANDIDATO.SNOME)='ANA'", " E Nome = ANA"},
        SqlCase{"TextGreater", {{1, "E", ">", "M"}}, "TCANDIDATO Where UPPER(TCANDIDATO.SNOME)>'M'", " E Nome > M"},
        SqlCase{"TextLess", {{1, "OU", "<", "M"}}, "TCANDIDATO Where UPPER(TCANDIDATO.SNOME)<'M'", " OU Nome < M"},
        SqlCase{"TextAtLeast", {{1, "E", ">=", "M"}}, "TCANDIDATO Where UPPER(TCANDIDATO.SNOME)>='M'", " E Nome >= M"},
        SqlCase{"TextAtMost", {{1, "E", "<=", "M"}}, "TCANDIDATO Where UPPER(TCANDIDATO.SNOME)<='M'", " E Nome <= M"},
        SqlCase{"TextLike", {{1, "E", "Como", "ANA"}}, "TCANDIDATO Where UPPER(TCANDIDATO.SNOME) Like '%ANA%'",
                " E Nome Como ANA"},
        SqlCase{"CompetenceLike", {{2, "E", "Como", "EXCEL"}},
                "TCANDIDATO Where  LOWER(TCANDIDATO.MCOMPETENCIA) Like '%excel%'", " E Competências Como EXCEL"},
        SqlCase{"CompetenceEquals", {{2, "E", "=", "EXCEL"}},
                "TCANDIDATO Where  LOWER(TCANDIDATO.MCOMPETENCIA)='excel'", " E Competências = EXCEL"},
        SqlCase{"NumberOnDetail", {{3, "E", ">=", "40"}},
                "TCANDIDATO, TCANDIDATOCURSO Where TCANDIDATO.DWCANDIDATO = TCANDIDATOCURSO.DWCANDIDATO  AND "
                "(TCANDIDATOCURSO.SCARGAHORARIA>=40)",
                " E Carga Horária >= 40"},
        SqlCase{"NumberWrittenFromInteger", {{9, "E", "=", "+007"}}, "TCANDIDATO Where TCANDIDATO.DWCANDIDATO=7",
                " E Código = +007"},
        SqlCase{"ListWithCode", {{4, "E", "=", "Feminino", 2}}, "TCANDIDATO Where TCANDIDATO.BYSEXO=2",
                " E Sexo = Feminino"},
        SqlCase{"ListWithoutCode", {{5, "E", "=", "S", 0}}, "TCANDIDATO Where TCANDIDATO.BTRABALHANDO= 'S' ",
                " E Recolocado = S"},
        SqlCase{"TableByCode", {{6, "E", ">", "Motorista", 13}},
                "TCANDIDATO, TCANDIDATOFUNCAO Where TCANDIDATO.DWCANDIDATO = TCANDIDATOFUNCAO.DWCANDIDATO  AND "
                "(TCANDIDATOFUNCAO.WFUNCAO>13)",
                " E Função > 13"},
        SqlCase{"TableByText", {{7, "E", "=", "Parda", 3}}, "TCANDIDATO Where TCANDIDATO.SCORPELE= 'Parda' ",
                " E Cor = 3"},
        SqlCase{"DynamicText", {{9001, "E", "Como", "INGLÊS"}},
                "TCANDIDATO Where " + h3(1) + " UPPER(TCandidatoInfDin.sValorCampo)  Like '%INGLÊS%') > 0 ",
                " E Idiomas Como INGLÊS"},
        SqlCase{"DynamicTextEquals", {{9001, "E", "=", "X"}},
                "TCANDIDATO Where " + h3(1) + " UPPER(TCandidatoInfDin.sValorCampo) = 'X') > 0 ", " E Idiomas = X"},
        SqlCase{"DynamicNumber", {{9002, "E", ">", "6"}},
                "TCANDIDATO Where " + h3(2) + kNum + " > 6) > 0 ", " E Anos > 6"},
        SqlCase{"DynamicList", {{9003, "E", "=", "Avançado"}},
                "TCANDIDATO Where " + h3(3) + " TCandidatoInfDin.sValorCampo = 'Avançado') > 0 ",
                " E Ingles = Avançado"},
        SqlCase{"DynamicListLike", {{9003, "E", "Como", "Av"}},
                "TCANDIDATO Where " + h3(3) + " TCandidatoInfDin.sValorCampo  Like '%Av%') > 0 ", " E Ingles Como Av"},
        SqlCase{"DynamicMemoRule", {{9004, "E", "Como", "ABC"}},
                "TCANDIDATO Where " + h3(4) + " LOWER(TCandidatoInfDin.sValorCampo)  Like '%abc%') > 0 ",
                " E MCOMPETENCIA Como ABC"},
        SqlCase{"OrAfterJoins", {{1, "E", "Como", "PEDRO"}, {6, "OU", "=", "Programador", 12}},
                "TCANDIDATO, TCANDIDATOFUNCAO Where TCANDIDATO.DWCANDIDATO = TCANDIDATOFUNCAO.DWCANDIDATO  AND "
                "(UPPER(TCANDIDATO.SNOME) Like '%PEDRO%' OR TCANDIDATOFUNCAO.WFUNCAO=12)",
                " E Nome Como PEDRO OU Função = 12"},
        SqlCase{"OnlyDynamicConditions", {{9002, "E", "<=", "3"}, {9003, "OU", "=", "A"}},
                "TCANDIDATO Where " + h3(2) + kNum + " <= 3) > 0  OR " + h3(3) +
                    " TCandidatoInfDin.sValorCampo = 'A') > 0 ",
                " E Anos <= 3 OU Ingles = A"},
        SqlCase{"SameDetailTableJoinedOnce", {{8, "E", "Como", "GERENTE"}, {8, "E", "Como", "VENDAS"}},
                "TCANDIDATO, TCANDIDATOEMPREGO Where TCANDIDATO.DWCANDIDATO = TCANDIDATOEMPREGO.DWCANDIDATO  AND "
                "(UPPER(TCANDIDATOEMPREGO.SCARGO) Like '%GERENTE%' AND UPPER(TCANDIDATOEMPREGO.SCARGO) Like "
                "'%VENDAS%')",
                " E Cargo Como GERENTE E Cargo Como VENDAS"},
        SqlCase{"ThreeTablesJoinedToTheFirst", {{8, "E", "=", "A"}, {3, "E", "=", "4"}, {6, "E", "=", "F", 1}},
                "TCANDIDATO, TCANDIDATOCURSO, TCANDIDATOEMPREGO, TCANDIDATOFUNCAO Where "
                "TCANDIDATO.DWCANDIDATO = TCANDIDATOCURSO.DWCANDIDATO  and TCANDIDATO.DWCANDIDATO = "
                "TCANDIDATOEMPREGO.DWCANDIDATO  and TCANDIDATO.DWCANDIDATO = TCANDIDATOFUNCAO.DWCANDIDATO  AND "
                "(UPPER(TCANDIDATOEMPREGO.SCARGO)='A' AND TCANDIDATOCURSO.SCARGAHORARIA=4 AND "
                "TCANDIDATOFUNCAO.WFUNCAO=1)",
                " E Cargo = A E Carga Horária = 4 E Função = 1"},
        // Kinds outside 1 to 4 add nothing, not even their connector, nor a table.
        SqlCase{"UnknownKindsContributeNothing",
                {{50, "E", "=", "X"}, {1, "E", "=", "ANA"}, {51, "OU", "=", "Y"}, {1, "OU", "=", "BIA"}},
                "TCANDIDATO Where UPPER(TCANDIDATO.SNOME)='ANA' OR UPPER(TCANDIDATO.SNOME)='BIA'",
                " E Nome = ANA OU Nome = BIA"},
        SqlCase{"QuotesDoubled", {{1, "E", "=", "D'AVILA"}, {5, "E", "=", "O'", 0}, {7, "E", "=", "it's", 0}},
                "TCANDIDATO Where UPPER(TCANDIDATO.SNOME)='D''AVILA' AND TCANDIDATO.BTRABALHANDO= 'O''' "
                " AND TCANDIDATO.SCORPELE= 'it''s' ",
                " E Nome = D'AVILA E Recolocado = O' E Cor = 0"},
        SqlCase{"WildcardsStayWildcards", {{1, "E", "Como", "50%_A\\"}},
                "TCANDIDATO Where UPPER(TCANDIDATO.SNOME) Like '%50%_A\\%'",
                " E Nome Como 50%_A\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal names its reason and the condition it concerns.
struct RefusalCase {
    const char* name;
    Cond condition;
    FilterRefusal::Reason reason;
};
class Refusals : public ::testing::TestWithParam<RefusalCase> {};
// Each case first builds a good one-condition statement, then appends a condition BuildSql must
// refuse. The refusal carries the zero-based index 1 of the added condition, and neither the
// string passed in nor the stored description changes.
TEST_P(Refusals, LeaveTheStatementAndDescriptionAsTheyWere)
{
    CandidateFilter filter;
    fill(filter, {{1, "E", "=", "ANA"}});
    QString sql;
    // The optional converts to false when empty, so this asserts the first build succeeded.
    ASSERT_FALSE(filter.BuildSql(sql));
    const QString before = sql;
    const QString description = filter.Description();
    fill(filter, {GetParam().condition}, false);
    // Starting from the earlier text shows that a refused build writes nothing into the string it
    // is given.
    QString again = before;
    const auto refusal = filter.BuildSql(again);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->reason, GetParam().reason);
    EXPECT_EQ(refusal->condition, 1);
    EXPECT_EQ(again, before);
    EXPECT_EQ(filter.Description(), description);
}
// Like is refused on every kind but text, dynamic numbers included. Operators must come from a
// fixed set, so '<>' and an operator carrying SQL are both NoOperator. Numbers must be whole, so
// '4 OR 1=1' and '4.5' are NotANumber, and Id 777 is absent, so Field is null.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(RefusalCase{"LikeOnNumber", {3, "E", "Como", "40"}, FilterRefusal::LikeOnNonText},
                      RefusalCase{"LikeOnTable", {6, "E", "Como", "Prog", 12}, FilterRefusal::LikeOnNonText},
                      RefusalCase{"LikeOnFixedList", {4, "E", "Como", "Fem", 2}, FilterRefusal::LikeOnNonText},
                      RefusalCase{"LikeOnDynamicNumber", {9002, "E", "Como", "1"}, FilterRefusal::LikeOnNonText},
                      RefusalCase{"NoOperator", {1, "E", "", "ANA"}, FilterRefusal::NoOperator},
                      RefusalCase{"UnknownOperator", {6, "E", "<>", "x"}, FilterRefusal::NoOperator},
                      RefusalCase{"OperatorWithSql", {1, "E", "= 'A' OR 1=1 OR 'A' =", "ANA"}, FilterRefusal::NoOperator},
                      RefusalCase{"NumberWithSql", {3, "E", "=", "4 OR 1=1"}, FilterRefusal::NotANumber},
                      RefusalCase{"NumberWithDecimals", {9002, "E", "=", "4.5"}, FilterRefusal::NotANumber},
                      RefusalCase{"NoField", {777, "E", "=", "A"}, FilterRefusal::NoField}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatementTextColumns, NoColumnGivesTheKeyAlone)
{
    CandidateFilter filter;
    QString sql;
    ASSERT_FALSE(filter.BuildSql(sql));
    // With no display column only the key is selected, which leaves two spaces after distinct
    // where the column list would be.
    EXPECT_EQ(sql, u("Select distinct  TCANDIDATO.dwCandidato From TCANDIDATO"));
}

TEST(StatementTextColumns, LabelsThatAreNoIdentifiersAreQuoted)
{
    CandidateFilter filter;
    for (auto [column, label] : {std::pair{"SNOME", "Full name"}, std::pair{"DTDATANASC", "Date"}}) {
        DisplayColumn* c = filter.Columns.AddNew();
        c->Table = u("TCANDIDATO");
        c->Column = u(column);
        c->Label = u(label);
    }
    QString sql;
    ASSERT_FALSE(filter.BuildSql(sql));
    // Labels go through safeAlias: the space in "Full name" and the reserved word "Date" both make
    // quoted aliases, while the key column keeps no alias.
    EXPECT_EQ(sql, u("Select distinct TCANDIDATO.SNOME \"Full name\", TCANDIDATO.DTDATANASC \"Date\", "
                     "TCANDIDATO.dwCandidato From TCANDIDATO"));
}

TEST(StatementTextDescription, ConnectorsAndOperatorsCanBeShownTranslated)
{
    CandidateFilter filter;
    // The mapping affects the description only: E shows as AND, OU as OR and Como as Like, while
    // "=" has no entry and shows unchanged. The statement uses its own OR regardless.
    filter.setDescriptionTexts({{u("E"), u("AND")}, {u("OU"), u("OR")}, {u("Como"), u("Like")}});
    fill(filter, {{1, "E", "Como", "ANA"}, {1, "OU", "=", "BIA"}});
    QString sql;
    ASSERT_FALSE(filter.BuildSql(sql));
    EXPECT_EQ(filter.Description(), u(" AND Nome Like ANA OR Nome = BIA"));
    EXPECT_TRUE(sql.contains(u(" OR ")));
}

TEST(ConditionList, ExistsComparesFieldOperatorAndValueOnly)
{
    CandidateFilter filter;
    fill(filter, {{1, "E", "=", "ANA"}});
    // Exists matches field Id, operator and value exactly, with the value compared
    // case-sensitively. The connector is not compared, which is why the window refuses the same
    // condition entered with another connector.
    EXPECT_TRUE(filter.Exists(1, u("="), u("ANA")));
    EXPECT_FALSE(filter.Exists(1, u("="), u("ana")));
    EXPECT_FALSE(filter.Exists(1, u("Como"), u("ANA")));
    EXPECT_FALSE(filter.Exists(2, u("="), u("ANA")));
}

TEST(ConditionList, DeleteCurrentRemovesTheItemFetchedLast)
{
    CandidateFilter filter;
    fill(filter, {{1, "E", "=", "A"}, {1, "E", "=", "B"}, {1, "E", "=", "C"}}, false);
    // Item both returns a condition and makes it current; DeleteCurrent removes that one. Current
    // then becomes 0 and the later items move up, so index 1 now holds C.
    filter.Item(1);
    filter.DeleteCurrent();
    EXPECT_EQ(filter.Current, 0);
    ASSERT_EQ(filter.Count(), 2);
    EXPECT_EQ(filter.Item(1)->Value, u("C"));
}

} // namespace

// ---------------------------------------------------------------- against a database

class FilterOnDatabase : public SearchFixture {};

TEST_F(FilterOnDatabase, CatalogueListsShownDynamicFieldsFirstThenTheDescriptors)
{
    FieldCatalogue catalogue;
    db::Transaction t(&database.connection());
    // Load reads the descriptors within the given transaction and returns the problems it met; the
    // prepared data has none.
    EXPECT_TRUE(catalogue.Load(database.connection(), t).empty());
    QStringList dynamic;
    int i = 0;
    // Walks the leading run of dynamic fields, keeping i so the second loop starts at the first
    // ordinary descriptor.
    for (; i < catalogue.Count() && catalogue.Item(i)->isDynamic(); ++i)
        dynamic << catalogue.Item(i)->Group + u(".") + catalogue.Item(i)->Name;
    // Kinds 4 and 0, a hidden field and the fields of a hidden group stay out.
    EXPECT_EQ(dynamic, (QStringList{u("Perfil.Anos de Experiencia"), u("Perfil.Idiomas"), u("Perfil.Nivel Ingles")}));
    // Options of a dynamic list carry code 0, so conditions on them compare the option text, as
    // the DynamicList statement case writes.
    const FilterableField* english = catalogue.FindById(9003);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->Table, u("TCANDIDATOINFDIN"));
    EXPECT_EQ(english->Values.Count(), 3);
    EXPECT_EQ(english->Values.at(2)->Text, u("Avançado"));
    EXPECT_EQ(english->Values.at(2)->Code, 0);

    QStringList names;
    for (; i < catalogue.Count(); ++i) {
        EXPECT_EQ(catalogue.Item(i)->DynamicKey, -1);
        names << catalogue.Item(i)->Name;
    }
    // One descriptor per TCAMPOSFILTRO row, each with DynamicKey -1, so the non-dynamic part is as
    // long as that table's row count.
    EXPECT_EQ(names.size(), int(database.scalar(u("select count(*) from TCAMPOSFILTRO")).toLongLong()));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    // Only the first name is compared with the smallest in code-point order; the order of the rest
    // is not checked here.
    EXPECT_EQ(names.first(), sorted.first());
    const FilterableField* function = catalogue.FindById(40);
    ASSERT_NE(function, nullptr);
    ASSERT_EQ(function->Values.Count(), 2);
    EXPECT_EQ(function->Values.at(0)->Code, 12);
    EXPECT_EQ(function->Values.at(0)->Text, u("Programador"));
    // Field 10's second option has code 2, the code the FixedListByCode row case sends for
    // Feminino.
    EXPECT_EQ(catalogue.FindById(10)->Values.at(1)->Code, 2);
}

TEST_F(FilterOnDatabase, MalformedListsAndBrokenTablesNeverStopLoading)
{
    // Row 100 has a fixed list whose codes '1x;2' are malformed and fewer than its three texts.
    // Row 101 is a table field whose auxiliary table does not exist.
    database.exec(u("insert into TCAMPOSFILTRO (ID, BYTIPO, STABELA, SGRUPO, SNOME, SCAMPO, STIPOLISTA, SVALORLISTA) "
                    "values (100, 3, 'TCANDIDATO', 'G', 'AAA lista torta', 'BYSEXO', 'A;B;C', '1x;2')"));
    database.exec(u("insert into TCAMPOSFILTRO (ID, BYTIPO, STABELA, SGRUPO, SNOME, SCAMPO, STABELAAUX, STACAMPOCHAV, "
                    "STACAMPODESC, BYTIPOSEC) values (101, 4, 'TCANDIDATO', 'G', 'AAB sem tabela', 'WX', 'TNAOEXISTE', "
                    "'A', 'B', 2)"));
    FieldCatalogue catalogue;
    db::Transaction t(&database.connection());
    const auto errors = catalogue.Load(database.connection(), t);
    // Only the missing table is reported, flagged as an auxiliary-table error under the field's
    // name. The crooked list loads quietly, with 0 wherever a code is unusable, giving 0, 2, 0.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].auxiliaryTable);
    EXPECT_EQ(errors[0].fieldName, u("AAB sem tabela"));
    const FilterableField* crooked = catalogue.FindById(100);
    ASSERT_NE(crooked, nullptr);
    ASSERT_EQ(crooked->Values.Count(), 3);
    EXPECT_EQ(crooked->Values.at(0)->Code, 0);
    EXPECT_EQ(crooked->Values.at(1)->Code, 2);
    EXPECT_EQ(crooked->Values.at(2)->Code, 0);
    // The field with the broken table is still kept in the catalogue.
    ASSERT_NE(catalogue.FindById(101), nullptr);
    EXPECT_NE(catalogue.FindById(52), nullptr);  // rows after the broken one still came
}

TEST(Catalogue, FindByIdReturnsTheFirstDescriptorWithTheId)
{
    FieldCatalogue catalogue;
    catalogue.Add(field(9001, 1, "TCANDIDATOINFDIN", "Idiomas", "Idiomas", 1));
    catalogue.Add(field(9001, 1, "TCANDIDATO", "SNOME", "Mesmo Id"));
    // Two descriptors share Id 9001: FindById returns the one added first, and nullptr when no
    // descriptor has the Id.
    EXPECT_EQ(catalogue.FindById(9001)->Name, u("Idiomas"));
    EXPECT_EQ(catalogue.FindById(5), nullptr);
}

struct RowCase {
    const char* name;
    std::vector<Cond> conditions;  // field ids of the prepared catalogue
    std::vector<int> keys;
};
class FilterRows : public SearchFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FilterRows, FindTheCandidatesTheConditionsDescribe)
{
    CandidateFilter filter;
    for (const Cond& c : GetParam().conditions) {
        FilterCondition* f = filter.AddNew();
        f->FieldId = c.field;
        // The Ids here are those of the fixture's loaded catalogue, not the hand one. The ASSERT
        // stops a case whose Id is missing instead of letting BuildSql refuse it as NoField.
        f->Field = catalogue().FindById(c.field);
        ASSERT_NE(f->Field, nullptr) << c.field;
        f->Connector = u(c.connector);
        f->Operator = u(c.op);
        f->Value = u(c.value);
        f->ValueCode = c.code;
    }
    QString sql;
    ASSERT_FALSE(filter.BuildSql(sql));
    // The expected keys are the candidates the fixture's data holds for these conditions; the
    // statement is printed on failure to show what ran.
    EXPECT_EQ(keysOf(sql), GetParam().keys) << sql.toStdString();
}

// NameLike gives 1 and 3, and adding function code 12 with E narrows to 1. With PEDRO and OU
// instead, the grouping after the join gives exactly 1 and 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterRows,
    ::testing::Values(
        RowCase{"NameLike", {{1, "E", "Como", "MARIA"}}, {1, 3}},
        RowCase{"Example", {{1, "E", "Como", "MARIA"}, {40, "E", "=", "Programador", 12}}, {1}},
        // Without the grouping, the OR would pair every candidate with every function row 12.
        RowCase{"OrOnADetailTable", {{1, "E", "Como", "PEDRO"}, {40, "OU", "=", "Programador", 12}}, {1, 4}},
        RowCase{"CompetencesInAnyCase", {{6, "E", "Como", "EXCEL"}}, {1, 2}},
        RowCase{"FixedListByCode", {{10, "E", "=", "Feminino", 2}}, {1, 3}},
        RowCase{"TableByText", {{16, "E", "=", "Parda", 3}}, {1}},
        RowCase{"NumberOnMainTable", {{9, "E", ">=", "3"}}, {3, 4}},
        RowCase{"DynamicText", {{9001, "E", "Como", "ESPANHOL"}}, {1}},
        // "10" > 6 as numbers; " 7 " read as 7; "dez anos" neither matches nor fails.
        RowCase{"DynamicNumberComparesNumbers", {{9002, "E", ">", "6"}}, {1, 4}},
        RowCase{"DynamicNumberEquals", {{9002, "E", "=", "10"}}, {1}},
        RowCase{"DynamicList", {{9003, "E", "=", "Avançado"}}, {1}},
        RowCase{"DynamicListLike", {{9003, "E", "Como", "sico"}}, {2}},
        RowCase{"DynamicOrMain", {{9003, "E", "=", "básico"}, {1, "OU", "=", "PEDRO"}}, {2, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that try to change the statement: each goes through every kind that takes text and must
// find exactly the candidates that hold it, and touch nothing.
class HostileValues : public SearchFixture, public ::testing::WithParamInterface<QString> {};

TEST_P(HostileValues, ChangeNothingInWhatTheStatementDoes)
{
    // Candidate 99 gets the value in every column it is searched through, cut to the lengths the
    // inserts use: 50 for the upper-cased name, 8000 for the lower-cased competences, 20 for
    // SCORPELE and 1000 for the two dynamic values. Each copy is cased the way its kind compares.
    const QString value = GetParam();
    // A candidate who holds the value wherever it fits.
    const QString stored = value.left(50);
    database.exec(u("insert into TCANDIDATO (DWCANDIDATO, SNOME, MCOMPETENCIA, SCORPELE, BTRABALHANDO) values (99, %1, %2, %3, 'S')")
                      .arg(sqltext::quoteLiteral(stored.toUpper()), sqltext::quoteLiteral(value.left(8000).toLower()),
                           sqltext::quoteLiteral(value.left(20))));
    database.exec(u("insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (99, 1, %1)")
                      .arg(sqltext::quoteLiteral(value.left(1000).toUpper())));
    database.exec(u("insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (99, 3, %1)")
                      .arg(sqltext::quoteLiteral(value.left(1000))));
    // Counted so the end can show that no statement added or removed a candidate.
    const qlonglong before = database.scalar(u("select count(*) from TCANDIDATO")).toLongLong();

    struct Through {
        int field;
        const char* op;
        QString value;
        bool holds;  // whether candidate 99 holds it
    };
    const QString upper = value.toUpper();
    // holds is true only when the stored copy was not cut, since a cut copy no longer contains the
    // whole value. Field 6's unconditional true relies on every accepted value fitting in the 8000
    // characters kept. Field 13 has no stored copy and must find no one.
    const std::vector<Through> kinds{
        {1, "=", upper, value.size() <= 50},          {1, "Como", upper, value.size() <= 50},
        {6, "Como", upper, true},                     {6, "=", upper, true},
        {9001, "Como", upper, value.size() <= 1000},  {9001, "=", upper, value.size() <= 1000},
        {9003, "=", value, value.size() <= 1000},     {9003, "Como", value, value.size() <= 1000},
        {16, "=", value, value.size() <= 20},         {13, "=", value, false},
    };
    for (const Through& k : kinds) {
        CandidateFilter filter;
        FilterCondition* f = filter.AddNew();
        f->FieldId = k.field;
        f->Field = catalogue().FindById(k.field);
        f->Connector = u("E");
        f->Operator = u(k.op);
        f->Value = k.value;
        QString sql;
        const auto refusal = filter.BuildSql(sql);
        // Any value longer than MaxValueLength is refused for every field before a statement
        // exists, so the search is skipped.
        if (value.size() > CandidateFilter::MaxValueLength) {
            // Longer than any column and than a literal may be: refused, never sent.
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->reason, FilterRefusal::ValueTooLong);
            continue;
        }
        ASSERT_FALSE(refusal.has_value());
        const std::vector<int> expected = k.holds ? std::vector<int>{99} : std::vector<int>{};
        EXPECT_EQ(keysOf(sql), expected) << k.field << ' ' << k.op;
    }
    // Number fields take whole numbers only: the value is refused, never written.
    for (int number : {9, 24, 9002}) {
        CandidateFilter filter;
        FilterCondition* f = filter.AddNew();
        f->Field = catalogue().FindById(number);
        f->Connector = u("E");
        f->Operator = u("=");
        f->Value = value;
        QString sql;
        const auto refusal = filter.BuildSql(sql);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->reason == FilterRefusal::NotANumber || refusal->reason == FilterRefusal::ValueTooLong);
    }
    // The count matches the one taken before the searches.
    EXPECT_EQ(database.scalar(u("select count(*) from TCANDIDATO")).toLongLong(), before);
}

// The values mix single quotes, a statement separator, comment markers, colon-prefixed words,
// wildcards, a backslash, and runs of 300 and 40000 characters.
INSTANTIATE_TEST_SUITE_P(Values, HostileValues,
                         ::testing::Values(u("O'BRIEN"), u("X' OR '1'='1"), u("A'; DELETE FROM TCANDIDATO; --"),
                                           u("-- comentário"), u("A:NOME B"), u(":pDWCandidato"), u("100%"),
                                           u("A_B"), u("\\%_'"), QString(300, QLatin1Char('\'')),
                                           QString(300, QLatin1Char('Z')), QString(40000, QLatin1Char('W'))));

// ---------------------------------------------------------------- linking to a vacancy

class VacancyLinking : public SearchFixture {
protected:
    VacancyLinking()
    {
        // Vacancy 7 belongs to this company and starts with candidate 1 linked, so each linking
        // case begins with one link.
        database.exec(QStringLiteral("insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (1, 'ACME')"));
        database.exec(QStringLiteral("insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA) values (7, 'Programador', 1)"));
        database.exec(QStringLiteral("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO) values (7, 1)"));
    }
    VacancyLinkResult link(const std::vector<int>& candidates)
    {
        db::Connection connection;
        // Links through a connection of its own to the same database file, so links(), read
        // through the fixture's connection, sees only committed work.
        connection.setDatabaseName(database.path());
        return linkCandidatesToVacancy(connection, 7, candidates, QDate(2026, 12, 13));
    }
    qlonglong links() { return database.scalar(QStringLiteral("select count(*) from TVAGACANDIDATO where DWVAGA = 7")).toLongLong(); }
};

TEST_F(VacancyLinking, OnlyAnExistingLinkIsSkippedAndTheOthersAreCommitted)
{
    // Candidate 1 is counted in alreadyLinked without failing the run; 3 and 4 are inserted and
    // committed, giving the vacancy 3 links.
    const VacancyLinkResult r = link({1, 3, 4});
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.linked, 2);
    EXPECT_EQ(r.alreadyLinked, 1);
    EXPECT_EQ(links(), 3);  // seen from another connection
}

TEST_F(VacancyLinking, AnyOtherFailureStopsTheRunAndKeepsNothingOfIt)
{
    database.exec(QStringLiteral("create exception E_VAGA_RECUSA 'Candidato recusado pela regra da agência'"));
    database.exec(QStringLiteral("create trigger TVAGACANDIDATO_REGRA for TVAGACANDIDATO before insert as begin "
                                 "if (new.DWCANDIDATO = 4) then exception E_VAGA_RECUSA; end"));
    // The trigger makes the insert of candidate 4 fail. Candidate 3 was inserted before it, yet
    // nothing of the run is kept, linked is 0, and error carries the database's message.
    const VacancyLinkResult r = link({3, 4, 2});
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.error->contains(QString::fromUtf8("Candidato recusado pela regra da agência"))) << r.error->toStdString();
    EXPECT_EQ(r.linked, 0);
    EXPECT_EQ(links(), 1);  // candidate 3, linked before the failure, is not kept either
}
