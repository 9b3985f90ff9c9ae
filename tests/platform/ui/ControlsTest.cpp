#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/EnterAsTab.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::TestDatabase;

/// A candidate dataset bound to controls on a window, as the registration windows do it.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest()
    {
        ds.setObjectName(QStringLiteral("QryCadastro"));
        ds.setConnection(&database.connection());
        ds.setTransaction(&transaction);
        ds.setSelectSql(QStringLiteral("select * from TCANDIDATO order by DWCANDIDATO"));
        ds.setModifySql(QStringLiteral("update TCANDIDATO set SNOME = :SNOME, DTDATANASC = :DTDATANASC, BYESTCIVIL = :BYESTCIVIL, "
                                       "BYSEXO = :BYSEXO, SFUMANTE = :SFUMANTE, WFORMARECEB = :WFORMARECEB "
                                       "where DWCANDIDATO = :OLD_DWCANDIDATO"));
        ds.open();
        source.setDataSet(&ds);
    }
    QVariant stored(const char* column)
    {
        transaction.commitRetaining();
        return database.scalar(QStringLiteral("select %1 from TCANDIDATO where DWCANDIDATO = 1").arg(QString::fromUtf8(column)));
    }

    TestDatabase database{30};
    db::Transaction transaction{&database.connection()};
    db::DataSet ds;
    ui::DataSource source;
    QWidget window;
};

TEST_F(ControlsTest, TypingIntoAnEditStartsEditingAndPostWritesTheText)
{
    auto* edit = new ui::DBEdit(&window);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("SNOME"));
    EXPECT_EQ(edit->text(), ds.fieldByName(QStringLiteral("SNOME")).asString());
    EXPECT_EQ(edit->maxLength(), 50);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Ana Conceicao"));
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Ana Conceicao"));
    ds.post();  // the typed text is written first
    EXPECT_EQ(stored("SNOME").toString(), QStringLiteral("Ana Conceicao"));
    ds.next();
    EXPECT_EQ(edit->text(), ds.fieldByName(QStringLiteral("SNOME")).asString());
}

TEST_F(ControlsTest, CancelShowsTheRowAsItWas)
{
    auto* edit = new ui::DBEdit(&window);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("SNOME"));
    const QString before = edit->text();
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    ds.cancel();
    EXPECT_EQ(edit->text(), before);
    EXPECT_EQ(ds.state(), db::DataSet::State::Browse);
}

TEST_F(ControlsTest, DateEditShowsAnEmptyDateAndReadsDayMonthYear)
{
    auto* date = new ui::DBDateEdit(&window);
    date->setDataSource(&source);
    date->setDataField(QStringLiteral("DTDATANASC"));
    ds.edit();
    ds.fieldByName(QStringLiteral("DTDATANASC")).clear();
    EXPECT_EQ(date->displayText(), ui::DBDateEdit::emptyText());
    date->setFocus();
    date->home(false);
    QTest::keyClicks(date, QStringLiteral("10051980"));
    ds.post();
    EXPECT_EQ(stored("DTDATANASC").toDate(), QDate(1980, 5, 10));
    EXPECT_EQ(date->text(), QStringLiteral("10/05/1980"));

    date->home(false);
    QTest::keyClicks(date, QStringLiteral("31021999"));
    EXPECT_THROW(ds.post(), db::DbError);
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    date->clear();
    date->setModified(true);
    QTest::keyClick(date, Qt::Key_Backspace);  // an edit the operator made: the date is empty
    ds.post();
    EXPECT_TRUE(stored("DTDATANASC").isNull());
}

TEST_F(ControlsTest, ChoiceControlsStoreTheirValues)
{
    auto* smoker = new ui::DBCheckBox(&window);
    smoker->setDataSource(&source);
    smoker->setDataField(QStringLiteral("SFUMANTE"));
    auto* marital = new ui::DBComboBox(&window);
    marital->setDataSource(&source);
    marital->setDataField(QStringLiteral("BYESTCIVIL"));
    marital->setItems({QStringLiteral("Solteiro"), QStringLiteral("Casado"), QStringLiteral("Viúvo")}, {1, 2, 3});
    auto* sex = new ui::DBRadioGroup(&window);
    sex->setObjectName(QStringLiteral("rgSexo"));
    sex->setDataSource(&source);
    sex->setDataField(QStringLiteral("BYSEXO"));
    sex->setItems({QStringLiteral("M"), QStringLiteral("F")}, {1, 2});
    db::DataSet ways;
    ways.setConnection(&database.connection());
    ways.setTransaction(&transaction);
    ways.setSelectSql(QStringLiteral("select * from TFORMARECEB order by WFORMARECEB"));
    auto* way = new ui::DBLookupComboBox(&window);
    way->setDataSource(&source);
    way->setDataField(QStringLiteral("WFORMARECEB"));
    way->setList(&ways, QStringLiteral("WFORMARECEB"), QStringLiteral("SDESCRFORMARECEB"));
    EXPECT_EQ(way->count(), 5);
    EXPECT_EQ(way->itemData(way->currentIndex()).toInt(), ds.fieldByName(QStringLiteral("WFORMARECEB")).asInteger());
    EXPECT_EQ(sex->itemIndex(), ds.fieldByName(QStringLiteral("BYSEXO")).asInteger() - 1);

    smoker->setChecked(false);
    smoker->click();
    marital->setCurrentIndex(1);
    emit marital->activated(1);
    sex->findChild<QRadioButton*>(QStringLiteral("rgSexo_item1"))->click();
    way->setCurrentIndex(0);
    emit way->activated(0);
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    ds.post();
    EXPECT_EQ(stored("SFUMANTE").toString(), QStringLiteral("S"));
    EXPECT_EQ(stored("BYESTCIVIL").toInt(), 2);
    EXPECT_EQ(stored("BYSEXO").toInt(), 2);
    EXPECT_EQ(stored("WFORMARECEB").toInt(), 1);
    smoker->click();
    ds.post();
    EXPECT_EQ(stored("SFUMANTE").toString(), QStringLiteral("N"));
}

TEST_F(ControlsTest, GridReadsRowsAsItScrollsAndFollowsTheDataSet)
{
    db::DataSet big;
    big.setConnection(&database.connection());
    big.setTransaction(&transaction);
    big.setSelectSql(QStringLiteral("execute block returns (N integer) as begin N = 0; "
                                    "while (N < 1000000) do begin N = N + 1; suspend; end end"));
    big.open();
    ui::DataSource bigSource(&big, nullptr);
    auto* grid = new ui::DBGrid(&window);
    grid->resize(400, 300);
    grid->setDataSource(&bigSource);
    window.show();
    QApplication::processEvents();
    EXPECT_LT(grid->model()->rowCount(), 1000);
    EXPECT_TRUE(grid->model()->canFetchMore({}));
    grid->model()->fetchMore({});
    const int rows = grid->model()->rowCount();
    EXPECT_GT(rows, ui::DataSetModel::kFetchBatch / 2);
    EXPECT_LT(rows, 1000);
    grid->setCurrentIndex(grid->model()->index(7, 0));
    EXPECT_EQ(big.fieldByName(QStringLiteral("N")).asInteger(), 8);
    big.setRecNo(20);
    EXPECT_EQ(grid->currentIndex().row(), 20);
    EXPECT_EQ(grid->model()->data(grid->model()->index(20, 0), Qt::DisplayRole).toString(), QStringLiteral("21"));
}

TEST_F(ControlsTest, NavigatorMovesAndKnowsTheEnds)
{
    auto* nav = new ui::DBNavigator(&window);
    nav->setDataSource(&source);
    EXPECT_FALSE(nav->firstButton()->isEnabled());
    EXPECT_TRUE(nav->nextButton()->isEnabled());
    nav->nextButton()->click();
    EXPECT_EQ(ds.recNo(), 1);
    nav->lastButton()->click();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 30);
    EXPECT_FALSE(nav->nextButton()->isEnabled());
    nav->firstButton()->click();
    EXPECT_EQ(ds.recNo(), 0);
}

TEST_F(ControlsTest, EnterMovesToTheNextControl)
{
    auto* first = new QLineEdit(&window);
    auto* memo = new QPlainTextEdit(&window);
    auto* second = new QLineEdit(&window);
    QWidget::setTabOrder(first, memo);
    QWidget::setTabOrder(memo, second);
    ui::EnterAsTab::install(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_Return);  // a memo keeps its Enter
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
}
