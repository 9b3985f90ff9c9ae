#include "platform/chart/PieChartView.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

namespace {

/// The window's chart follows its count query: filled when it opens, empty when it closes.
TEST(PieChartView, FollowsItsDatasetWithTheOtherSliceAndALegend)
{
    db::MemTable counts;
    counts.addField(QStringLiteral("SDESCRFORMARECEB"), db::FieldType::String, 50);
    counts.addField(QStringLiteral("QUANT"), db::FieldType::Integer);
    chart::PieChartView view;
    view.setOptions(chart::PieOptions{6, "Outras Funções", 1});
    view.setMarks(chart::PieMarks::Percent);
    view.bindDataSet(&counts, QStringLiteral("sdescrformareceb"), QStringLiteral("QUANT"));
    EXPECT_TRUE(view.slices().empty());

    counts.createDataSet();
    counts.appendRecord({QStringLiteral("Jornal"), 5});
    counts.appendRecord({QStringLiteral("Web"), 15});
    counts.appendRecord({QStringLiteral("Indicação"), 1});
    counts.appendRecord({QStringLiteral("Pessoalmente"), 4});
    counts.setRecNo(1);
    view.reload();
    EXPECT_EQ(view.legendTexts(), (QStringList{QStringLiteral("Web"), QStringLiteral("Jornal"), QStringLiteral("Pessoalmente"),
                                               QStringLiteral("Outras Funções")}));
    EXPECT_EQ(view.markTexts(), (QStringList{QStringLiteral("60.0%"), QStringLiteral("20.0%"), QStringLiteral("16.0%"), QStringLiteral("4.0%")}));
    EXPECT_EQ(counts.recNo(), 1);  // reading the rows leaves the grid's row alone

    counts.close();
    EXPECT_TRUE(view.slices().empty());
    EXPECT_TRUE(view.markTexts().isEmpty());
}

} // namespace
