#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::TestDatabase;

/// A grid over 3,000 candidates whose dataset may keep only a few kilobytes of rows: scrolling
/// far releases the rows left behind, and coming back reads them again.
class GridScrollTest : public ::testing::Test {
protected:
    static constexpr int kCandidates = 3000;

    GridScrollTest()
    {
        database.exec(QStringLiteral("execute block as declare n integer = 1; begin while (n <= %1) do begin "
                                     "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (:n, 'Candidato ' || :n); "
                                     "n = n + 1; end end")
                          .arg(kCandidates));
        connection.setDatabaseName(database.path());
        ds.setConnection(&connection);
        ds.setTransaction(&transaction);
        ds.setSelectSql(QStringLiteral("select DWCANDIDATO, SNOME from TCANDIDATO order by DWCANDIDATO"));
        ds.setModifySql(QStringLiteral("update TCANDIDATO set SNOME = :SNOME where DWCANDIDATO = :OLD_DWCANDIDATO"));
        ds.setResidentLimit(16 * 1024);
        ds.open();
        source.setDataSet(&ds);
        grid = new ui::DBGrid(&window);
        grid->resize(500, 300);
        grid->setEditable(true);
        grid->setDataSource(&source);
        window.resize(500, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        grid->setFocus();
    }
    ~GridScrollTest() override
    {
        ds.close();
        if (transaction.isActive())
            transaction.rollback();
        connection.close();
    }

    QString shown(int row, int column = 1) const
    {
        return grid->model()->data(grid->model()->index(row, column), Qt::DisplayRole).toString();
    }
    /// Ctrl+End until the grid has read every row, as an operator who holds on to the end.
    void goToTheEnd()
    {
        do
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        while (grid->model()->canFetchMore({}));
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    }
    QString committedName(int candidate)
    {
        transaction.commitRetaining();
        return database.scalar(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = %1").arg(candidate)).toString();
    }
    /// A click on the name of a row, a double click to edit it and the text typed over it.
    void typeIntoCell(int row, const QString& text)
    {
        const QModelIndex cell = grid->model()->index(row, 1);
        grid->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    TestDatabase database;
    db::Connection connection;
    db::Transaction transaction{&connection};
    db::DataSet ds;
    ui::DataSource source;
    QWidget window;
    ui::DBGrid* grid = nullptr;
};

TEST_F(GridScrollTest, ScrollingFarAndBackShowsTheRightRows)
{
    const int total = kCandidates;
    goToTheEnd();
    ASSERT_EQ(grid->model()->rowCount(), total);
    EXPECT_EQ(ds.recNo(), total - 1);
    EXPECT_EQ(shown(total - 1), QStringLiteral("Candidato %1").arg(kCandidates));
    // The rows left far behind were let go.
    EXPECT_LT(ds.residentRowCount(), total / 2);

    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 1);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(shown(row, 0), QString::number(row + 1)) << row;

    // The middle, by the scroll bar, and one page down from there.
    grid->scrollTo(grid->model()->index(1500, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    EXPECT_EQ(shown(1500, 0), QStringLiteral("1501"));
    EXPECT_EQ(shown(1500), ds.valueAt(1500, 1).toString());
    grid->setCurrentIndex(grid->model()->index(1500, 0));
    QTest::keyClick(grid, Qt::Key_PageDown);
    const int row = ds.recNo();
    EXPECT_GT(row, 1500);
    EXPECT_EQ(grid->currentIndex().row(), row);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), row + 1);
}

TEST_F(GridScrollTest, EditingAfterScrollingFarWritesTheRightRow)
{
    goToTheEnd();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    // Row 2 was released while the grid stood at the end, and read again on the way back.
    typeIntoCell(2, QStringLiteral("Nome Perto"));
    QTest::keyClick(grid, Qt::Key_Down);  // moving on posts the row
    EXPECT_EQ(committedName(3), QStringLiteral("Nome Perto"));
    EXPECT_EQ(committedName(2), QStringLiteral("Candidato 2"));
    EXPECT_EQ(committedName(4), QStringLiteral("Candidato 4"));

    // And far again: the last rows were released meanwhile.
    goToTheEnd();
    const int last = grid->model()->rowCount() - 1;
    typeIntoCell(last - 1, QStringLiteral("Nome Longe"));
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(committedName(kCandidates - 1), QStringLiteral("Nome Longe"));
    EXPECT_EQ(committedName(kCandidates), QStringLiteral("Candidato %1").arg(kCandidates));
    EXPECT_EQ(shown(last - 1), QStringLiteral("Nome Longe"));
    EXPECT_EQ(shown(2), QStringLiteral("Nome Perto"));
}
