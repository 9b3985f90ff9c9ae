/*
 * Table-driven checks of three text helpers: IsValidCPF on CPF numbers with or without
 * punctuation, GetToken on '#'-separated fields counted from 1, and SqlWithParams, which turns a
 * query and its parameter values into one SQL text with each value written as a literal.
 */
#include "core/TextRoutines.h"
#include "platform/db/Query.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

struct CpfCase {
    const char* text;
    bool valid;
};

class IsValidCPFTest : public ::testing::TestWithParam<CpfCase> {};

TEST_P(IsValidCPFTest, Checks)
{
    // The text is streamed with a failure so the failing instance can be identified.
    EXPECT_EQ(IsValidCPF(QString::fromUtf8(GetParam().text)), GetParam().valid) << GetParam().text;
}

// Cases are named by index because their texts are not valid test names. Empty, blank and
// punctuation-only texts count as valid; dots, dashes and spaces are ignored; a slash, a letter or
// a wrong digit count fails; 111.444.777-35 passes while -53 fails, so the order of the check
// digits matters.
INSTANTIATE_TEST_SUITE_P(Cases, IsValidCPFTest,
                         ::testing::Values(CpfCase{"", true}, CpfCase{"   ", true}, CpfCase{"..-", true},
                                           CpfCase{"123.456.789-09", true}, CpfCase{"123.456.789-10", false},
                                           CpfCase{"123 456 789 09", true}, CpfCase{"12345678909", true},
                                           CpfCase{"123456789", false}, CpfCase{"123.456.789/09", false},
                                           CpfCase{"00000000000", true}, CpfCase{"111.444.777-35", true},
                                           CpfCase{"111.444.777-53", false}, CpfCase{"123.456.789-0a", false},
                                           CpfCase{"1234567890912", false}),
                         [](const auto& info) { return std::to_string(info.index); });

struct TokenCase {
    const char* text;
    int n;
    const char* token;
};

class GetTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(GetTokenTest, Splits)
{
    const TokenCase c = GetParam();
    EXPECT_EQ(GetToken(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.token)) << c.text << " " << c.n;
}

// Asking past the last token gives "#EOF#", a zero or negative index gives an empty text, and a
// leading or trailing '#' makes an empty token, so "#" holds two empty tokens and "a#b#" three.
INSTANTIATE_TEST_SUITE_P(Cases, GetTokenTest,
                         ::testing::Values(TokenCase{"a#b#c", 1, "a"}, TokenCase{"a#b#c", 2, "b"}, TokenCase{"a#b#c", 3, "c"},
                                           TokenCase{"a#b#c", 4, "#EOF#"}, TokenCase{"a#b#c", 9, "#EOF#"},
                                           TokenCase{"a##c", 2, ""}, TokenCase{"", 1, ""}, TokenCase{"", 2, "#EOF#"},
                                           TokenCase{"a#b#", 3, ""}, TokenCase{"a#b#", 4, "#EOF#"},
                                           TokenCase{"a#b", 0, ""}, TokenCase{"a#b", -1, ""},
                                           TokenCase{"A1#Ana Vivev#10/05/1980", 3, "10/05/1980"}, TokenCase{"#", 1, ""},
                                           TokenCase{"#", 2, ""}, TokenCase{"#", 3, "#EOF#"}, TokenCase{"Ação#é", 2, "é"}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(SqlWithParamsTest, WritesValuesByTheirType)
{
    db::Query q;
    q.setSql(QStringList{QStringLiteral("select * from T"), QStringLiteral("where A = :a and B = :b")});
    q.paramByName(QStringLiteral("a")).setAsString(QStringLiteral("O'Brien"));
    q.paramByName(QStringLiteral("b")).setAsInteger(7);
    // Strings are quoted with each single quote doubled, integers are written bare, and the SQL
    // lines are joined with one space.
    EXPECT_EQ(SqlWithParams(q), QStringLiteral("select * from T where A = 'O''Brien' and B = 7"));

    q.paramByName(QStringLiteral("a")).clear();
    EXPECT_EQ(SqlWithParams(q), QStringLiteral("select * from T where A = null and B = 7"));
    q.paramByName(QStringLiteral("a")).setAsString(QStringLiteral("it''s 'x'"));
    // Quotes already doubled in the value are doubled again, since the value is escaped as given.
    EXPECT_EQ(SqlWithParams(q), QStringLiteral("select * from T where A = 'it''s ''x''' and B = 7"));
}

TEST(SqlWithParamsTest, DatesFloatsAndCase)
{
    db::Query q;
    // PDATA2 is its own parameter although pData is a prefix of it in another case; its place
    // still gets 3.
    q.setSql(QStringLiteral("update T set D = :pData, F = :F, X = :x where K = :PDATA2"));
    q.paramByName(QStringLiteral("pData")).setAsDate(QDate(2024, 3, 7));
    q.paramByName(QStringLiteral("F")).setAsDouble(1500.25);
    q.paramByName(QStringLiteral("x")).setValue(QVariant(QByteArray("bin"))); // other types: removed
    q.paramByName(QStringLiteral("PDATA2")).setAsSmallInt(3);
    // Dates become TO_DATE in month/day/year order and doubles keep their decimals.
    EXPECT_EQ(SqlWithParams(q),
              QStringLiteral("update T set D = TO_DATE('03/07/2024', 'MM/DD/YYYY  HH24:MI:SS'), F = 1500.25, X =  where K = 3"));
}

TEST(SqlWithParamsTest, EachParameterFillsTheFirstPlaceItsNameOccursInAnyCase)
{
    struct Case {
        QString sql;
        QString expected;
    };
    // A name used twice is one parameter: only its first place gets the value. A reference
    // written into an earlier value counts as a place; a colon that starts no reference does not.
    const Case cases[] = {
        {QStringLiteral("update T set A = :Nome, B = :NOME"), QStringLiteral("update T set A = 'x:c', B = :NOME")},
        {QStringLiteral("update T set A = :b, B = :c"), QStringLiteral("update T set A = 'x5', B = :c")},
        {QStringLiteral("select ':' || A from T where B = :c"), QStringLiteral("select ':' || A from T where B = 5")},
        {QStringLiteral("select A from T where B = :c and C = ':'"), QStringLiteral("select A from T where B = 5 and C = ':'")},
    };
    for (const Case& c : cases) {
        db::Query q;
        q.setSql(c.sql);
        // Each parameter parsed from the SQL is set by name. In the second case b's value holds
        // ':C', which is c's first place in any case, so it becomes 'x5' and the real :c is left
        // as written.
        for (int i = 0; i < q.params().count(); ++i) {
            db::Param& p = q.params().at(i);
            if (p.name().compare(QLatin1String("c"), Qt::CaseInsensitive) == 0)
                p.setAsInteger(5);
            else if (p.name().compare(QLatin1String("b"), Qt::CaseInsensitive) == 0)
                p.setAsString(QStringLiteral("x:C"));
            else
                p.setAsString(QStringLiteral("x:c"));
        }
        EXPECT_EQ(SqlWithParams(q), c.expected) << c.sql.toStdString();
    }
}

TEST(SqlWithParamsTest, TextWithoutParametersIsJoinedAndTrimmed)
{
    db::Query q;
    // Leading and trailing blanks of the joined text are trimmed.
    q.setSql(QStringList{QStringLiteral("  select 1"), QStringLiteral("from RDB$DATABASE  ")});
    EXPECT_EQ(SqlWithParams(q), QStringLiteral("select 1 from RDB$DATABASE"));
}
