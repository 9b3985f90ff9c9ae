#include "platform/chart/PieChartView.h"
#include "platform/db/MemTable.h"
#include "tests/platform/chart/PiePicture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

/// The window's chart follows its count query: filled when it opens, empty when it closes.
TEST(PieChartView, FollowsItsDatasetWithTheOtherSliceAndALegend)
{
    db::MemTable counts;
    counts.addField(QStringLiteral("SDESCRFORMARECEB"), db::FieldType::String, 50);
    counts.addField(QStringLiteral("QUANT"), db::FieldType::Integer);
    chart::PieChartView view;
    view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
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
    // In Portuguese the same shares are written with a decimal comma.
    view.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(view.markTexts(), (QStringList{QStringLiteral("60,0%"), QStringLiteral("20,0%"), QStringLiteral("16,0%"), QStringLiteral("4,0%")}));

    counts.close();
    EXPECT_TRUE(view.slices().empty());
    EXPECT_TRUE(view.markTexts().isEmpty());
}

/// Two dozen slices, one with a description as long as the column allows: at any size the
/// legend draws every entry's colour and text (in columns, in a font no smaller than the floor),
/// cuts only what does not fit its column, and tells the whole text in the entry's tool tip.
TEST(PieChartView, ALegendOfTwoDozenEntriesShowsEveryTextAtAnySize)
{
    const QString longText = QStringLiteral("Operador de Empilhadeira e Máquina de Carga Pesada");
    std::vector<chart::PieSlice> slices;
    for (int k = 0; k < 24; ++k) {
        const QString label = k == 5 ? longText : QStringLiteral("Função número %1").arg(k + 1);
        slices.push_back(chart::PieSlice{label.toStdString(), 10.0 - k * 0.2, 0, 4.2, false});
    }
    chart::PieChartView view;
    view.setSlices(slices);
    // In a window's size the long text is whole (in a smaller font if need be); in a small one it
    // is cut, and the marks crowd.
    struct Size {
        int width, height;
        bool wholeTexts, marksApart;
    };
    for (const Size size : {Size{1000, 700, true, true}, Size{620, 380, true, true}, Size{400, 300, false, false}}) {
        view.resize(size.width, size.height);
        const chart::PieLayout layout = view.currentLayout();
        ASSERT_EQ(layout.legend.size(), 24u) << size.width;
        EXPECT_GE(layout.legendFont.pointSizeF(), 7) << size.width;
        EXPECT_GT(layout.legendColumns, 1) << size.width;
        const QImage picture = view.grab().toImage();
        EXPECT_EQ(testing_support::undrawnLegendEntries(picture, layout), QStringList()) << size.width;
        bool elided = false;
        for (const auto& e : layout.legend) {
            EXPECT_TRUE(view.rect().contains(e.textBox.toAlignedRect())) << size.width << " entry " << e.slice;
            elided = elided || e.text != e.fullText;
            EXPECT_EQ(view.toolTipAt(e.textBox.center().toPoint()), e.fullText);
            // An elided text keeps its beginning.
            EXPECT_TRUE(e.text == e.fullText || (e.text.size() > 6 && e.fullText.startsWith(e.text.left(e.text.size() - 1))))
                << e.text.toStdString();
        }
        if (size.wholeTexts)
            EXPECT_FALSE(elided) << size.width;
        else
            EXPECT_NE(layout.legend[5].text, longText) << size.width;
        // The marks stand apart: no two of them overlap.
        for (size_t a = 0; size.marksApart && a < layout.marks.size(); ++a)
            for (size_t b = a + 1; b < layout.marks.size(); ++b)
                EXPECT_FALSE(layout.marks[a].box.intersects(layout.marks[b].box)) << size.width << ": " << a << " and " << b;
    }
}

} // namespace
