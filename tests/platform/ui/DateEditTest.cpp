/*
 * Checks ui::DateEdit through keyboard input, and ui::checkPeriod over two such edits. Each case
 * types digits through the type helper, then reads back state(), date() or displayText(), or the
 * list of messages checkPeriod returns. Cases cover valid dates, impossible dates, incomplete
 * entries and cleared entries.
 */
#include "platform/ui/DateEdit.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

/// Types into a date edit as an operator does: the digits only, the mask places the slashes.
void type(ui::DateEdit& edit, const QString& digits)
{
    edit.setFocus();
    // Home moves the cursor to the first mask position, so the typed digits always start at the
    // day, wherever the cursor was before.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, digits);
}

// One typed string, with the state and date the edit must then report; the date stays null for
// Empty and Invalid.
struct StateCase {
    const char* typed;
    ui::DateEdit::State state;
    QDate date;
};

class DateEditStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(DateEditStates, ReadsDayMonthYear)
{
    ui::DateEdit edit;
    edit.show();
    type(edit, QString::fromLatin1(GetParam().typed));
    // The shown text is streamed on failure, to show how the mask took the digits.
    EXPECT_EQ(edit.state(), GetParam().state) << edit.text().toStdString();
    EXPECT_EQ(edit.date(), GetParam().date);
}

// The cases are nothing typed, a plain date, 29 February of a leap year, 31 February, month 13,
// year 0000, and six digits that leave the year short. The last four must all be Invalid.
INSTANTIATE_TEST_SUITE_P(Cases, DateEditStates,
                         ::testing::Values(StateCase{"", ui::DateEdit::State::Empty, {}},
                                           StateCase{"10051980", ui::DateEdit::State::Valid, QDate(1980, 5, 10)},
                                           StateCase{"29022004", ui::DateEdit::State::Valid, QDate(2004, 2, 29)},
                                           StateCase{"31022003", ui::DateEdit::State::Invalid, {}},
                                           StateCase{"13132003", ui::DateEdit::State::Invalid, {}},
                                           StateCase{"01010000", ui::DateEdit::State::Invalid, {}},
                                           StateCase{"120520", ui::DateEdit::State::Invalid, {}}));

TEST(DateEdit, EmptiesAndShowsTheBlankMask)
{
    ui::DateEdit edit;
    edit.show();
    EXPECT_EQ(edit.displayText(), ui::DateEdit::emptyText());
    edit.setDate(QDate(2003, 9, 30));
    EXPECT_EQ(edit.displayText(), QStringLiteral("30/09/2003"));
    edit.setFocus();
    // Ctrl+A selects the whole text, so Delete clears every mask position and not just one
    // character; the edit must then be Empty and show emptyText() again.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.state(), ui::DateEdit::State::Empty);
    EXPECT_EQ(edit.displayText(), ui::DateEdit::emptyText());
}

struct PeriodCase {
    const char* first;
    const char* last;
    QStringList messages;
};

class PeriodCheck : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodCheck, GivesItsMessagesInOrder)
{
    ui::DateEdit first, last;
    first.show();
    last.show();
    type(first, QString::fromLatin1(GetParam().first));
    type(last, QString::fromLatin1(GetParam().last));
    EXPECT_EQ(ui::checkPeriod(first, last), GetParam().messages);
}

// The three message identifiers expected from checkPeriod, compared only as strings.
const QString kMissing = QStringLiteral("MSGINFPERIO");
const QString kInvalid = QStringLiteral("ERRDTINVALI");
const QString kInverted = QStringLiteral("ERRDTINVERT");

// Equal dates pass. An empty last date after a filled first one also gives the inverted message,
// while an empty first date gives only the missing one. An invalid date gives the invalid message,
// after the missing one when the other date is empty.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodCheck,
                         ::testing::Values(PeriodCase{"01092003", "30092003", {}}, PeriodCase{"30092003", "30092003", {}},
                                           PeriodCase{"", "", {kMissing}},
                                           // an empty date is day zero: only the first date gives "inverted" too
                                           PeriodCase{"01092003", "", {kMissing, kInverted}}, PeriodCase{"", "30092003", {kMissing}},
                                           PeriodCase{"31022003", "30092003", {kInvalid}},
                                           PeriodCase{"310220", "", {kMissing, kInvalid}},
                                           PeriodCase{"30092003", "01092003", {kInverted}}));

} // namespace
