/*
 * Checks the SQL helpers. parseNamedParams turns named :parameters into ? markers and lists their
 * names, and withoutTrailingOrderBy removes a statement's own final ORDER BY. In the cases shown,
 * quoted strings, q-quoted strings, double-quoted names and comments are passed over, so text
 * inside them is not taken as a parameter or a clause.
 */
#include "platform/db/SqlParser.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

struct ParseCase {
    // Statement given to the parser.
    const char* sql;
    // Expected text with each parameter replaced by ?.
    const char* positional;
    // Distinct names in order of first use; a later spelling that differs only in case adds no
    // name.
    const char* names;  // comma separated
};

class SqlParser : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SqlParser, TurnsNamedParametersIntoMarkers)
{
    const ParseCase c = GetParam();
    const db::ParsedSql p = db::parseNamedParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(p.positional, QString::fromUtf8(c.positional));
    EXPECT_EQ(p.names.join(QLatin1Char(',')), QString::fromUtf8(c.names));
}

// The second case shows names compared without regard to case: :x after :X adds no name. In the
// q'...' cases the closing delimiter is the matching bracket or the same character. A word such as
// freq is not a q-quote, and a colon after a digit is not a parameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParser,
    ::testing::Values(
        ParseCase{"select * from T where A = :a and B = :b", "select * from T where A = ? and B = ?", "a,b"},
        ParseCase{"update T set X=:X where X = :OLD_X and Y=:x", "update T set X=? where X = ? and Y=?", "X,OLD_X"},
        ParseCase{"select ':no' from T where A = ':not' and B = :yes", "select ':no' from T where A = ':not' and B = ?", "yes"},
        ParseCase{"select 'it''s :x' from T where C=:c", "select 'it''s :x' from T where C=?", "c"},
        ParseCase{"select q'{it's :x}' from T where C=:c", "select q'{it's :x}' from T where C=?", "c"},
        ParseCase{"select Q'<a'>:b>' from T where C=:c", "select Q'<a'>:b>' from T where C=?", "c"},
        ParseCase{"select q'!:x!', q'(')', :c from T", "select q'!:x!', q'(')', ? from T", "c"},
        ParseCase{"select freq from T where C=:c and q = 'x'", "select freq from T where C=? and q = 'x'", "c"},
        ParseCase{"select \":q\" from T -- :comment\nwhere /* :c2 */ D=:d", "select \":q\" from T -- :comment\nwhere /* :c2 */ D=?", "d"},
        ParseCase{"select 1 from T where E =:pDWCANDIDATO", "select 1 from T where E =?", "pDWCANDIDATO"},
        ParseCase{"select 10:30 from T", "select 10:30 from T", ""}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(SqlParserMarkers, RepeatedNameBindsEveryOccurrence)
{
    // markerParams gives, for each ? in order, the index of its name in names, so :A reuses index
    // 0 of :a.
    const db::ParsedSql p = db::parseNamedParams(QStringLiteral("select :a, :b, :A from T"));
    ASSERT_EQ(p.markerParams.size(), 3u);
    EXPECT_EQ(p.markerParams[0], 0);
    EXPECT_EQ(p.markerParams[1], 1);
    EXPECT_EQ(p.markerParams[2], 0);
}

// What a released row is read again through: the select without its own order.
TEST(SqlParserOrder, DropsOnlyTheStatementsOwnLastOrderBy)
{
    // Each expected text keeps everything before ORDER, including its whitespace, and a following
    // rows clause is dropped with it. An ORDER BY inside parentheses, a string, a quoted name or a
    // comment stays, and so does one that is only part of a longer word.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from T order by A", "select * from T "},
        {"select * from T\nORDER\n  BY A desc rows 10", "select * from T\n"},
        {"select * from T", "select * from T"},
        {"select * from (select A from T order by A) order by 1", "select * from (select A from T order by A) "},
        {"select * from T where X = 'order by' and Y = \"ORDER BY\"", "select * from T where X = 'order by' and Y = \"ORDER BY\""},
        {"select * from T -- order by A\nwhere B = 1", "select * from T -- order by A\nwhere B = 1"},
        {"select * from T /* order by A */", "select * from T /* order by A */"},
        {"select A from T union all select A from U order by 1", "select A from T union all select A from U "},
        {"select BORDER by_x from T", "select BORDER by_x from T"},
        {"select * from T where X = 'it''s' order by A", "select * from T where X = 'it''s' "},
    };
    for (const auto& [sql, without] : cases)
        EXPECT_EQ(db::withoutTrailingOrderBy(QString::fromLatin1(sql)).toStdString(), std::string(without)) << sql;
}
