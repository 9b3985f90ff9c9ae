/*
 * Tests the pie arithmetic, text and colours: computePie turns label and value rows into slices
 * sorted by falling value, with equal values kept in their input order, gathers those under the
 * threshold share into one "Outras Funções" slice, and rounds each slice's share on its own. A
 * table of cases runs through one parameterised test, named by each case's text. Separate tests
 * cover markText's wording and decimal separator and the palette's spread of colours.
 */
#include "platform/chart/PieSlices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>

namespace {

// One wanted slice; isOther is not listed because the test derives it from the label.
struct Expected {
    std::string label;
    double value;
    double roundedPercent;
};

// threshold is a percentage, so a share equal to it is kept and only smaller shares are gathered;
// decimals sets how roundedPercent is rounded.
struct PieCase {
    const char* name;
    std::vector<chart::PieInput> rows;
    double threshold;
    int decimals;
    std::vector<Expected> slices;
};

// gtest prints a failing parameter through this, so a failure shows the case's name and not its
// bytes.
void PrintTo(const PieCase& c, std::ostream* os) { *os << c.name; }

class PieSlicesTest : public ::testing::TestWithParam<PieCase> {};

// Rounding on its own means the figures need not add up to 100: eleven shares of 5/99 = 5.05% each
// show 5.1.
TEST_P(PieSlicesTest, SlicesAreSortedGatheredAndEachRoundedOnItsOwn)
{
    const PieCase& c = GetParam();
    const std::vector<chart::PieSlice> slices = chart::computePie(c.rows, chart::PieOptions{c.threshold, "Outras Funções", c.decimals});
    ASSERT_EQ(slices.size(), c.slices.size());
    for (size_t i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i].label, c.slices[i].label) << i;
        EXPECT_DOUBLE_EQ(slices[i].value, c.slices[i].value) << i;
        EXPECT_DOUBLE_EQ(slices[i].roundedPercent, c.slices[i].roundedPercent) << i;
        // Only the gathered slice may carry the isOther flag, and it must carry it.
        EXPECT_EQ(slices[i].isOther, c.slices[i].label == "Outras Funções") << i;
    }
}

// 25 candidates: 1 of them is exactly 4 %; 50 candidates: 3 of them are exactly 6 %.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieSlicesTest,
    ::testing::Values(
        PieCase{"empty", {}, 4, 1, {}},
        PieCase{"one slice", {{"Analista", 7}}, 4, 1, {{"Analista", 7, 100}}},
        PieCase{"exactly 4 % is kept",
                {{"Vendedor", 1}, {"Analista", 20}, {"Motorista", 4}},
                4,
                1,
                {{"Analista", 20, 80}, {"Motorista", 4, 16}, {"Vendedor", 1, 4}}},
        PieCase{"below 4 % is gathered",
                {{"Vendedor", 1}, {"Analista", 30}, {"Motorista", 1}, {"Copeiro", 1}},
                4,
                1,
                {{"Analista", 30, 90.9}, {"Outras Funções", 3, 9.1}}},
        PieCase{"exactly 6 % is kept, 5 % is gathered",
                {{"Jornal", 3}, {"Web", 39.5}, {"Indicação", 5}, {"Pessoalmente", 2.5}, {"E-mail", -1}},
                6,
                0,
                {{"Web", 39.5, 79}, {"Indicação", 5, 10}, {"Jornal", 3, 6}, {"Outras Funções", 2.5, 5}}},
        PieCase{"every slice below the threshold",
                {{"A", 1}, {"B", 1}, {"C", 1}},
                50,
                1,
                {{"Outras Funções", 3, 100}}},
        PieCase{"equal thirds show equal figures, equal values keep their order",
                {{"A", 1}, {"B", 1}, {"C", 1}},
                0,
                1,
                {{"A", 1, 33.3}, {"B", 1, 33.3}, {"C", 1, 33.3}}},
        PieCase{"eleven slices of 5 in 99 all show 5.1",
                {{"A", 5}, {"B", 5}, {"C", 5}, {"D", 5}, {"E", 5}, {"F", 5}, {"G", 5}, {"H", 5}, {"I", 5}, {"J", 5}, {"K", 5}, {"L", 44}},
                0,
                1,
                {{"L", 44, 44.4}, {"A", 5, 5.1}, {"B", 5, 5.1}, {"C", 5, 5.1}, {"D", 5, 5.1}, {"E", 5, 5.1}, {"F", 5, 5.1},
                 {"G", 5, 5.1}, {"H", 5, 5.1}, {"I", 5, 5.1}, {"J", 5, 5.1}, {"K", 5, 5.1}}}),
    [](const ::testing::TestParamInfo<PieCase>& info) {
        // gtest accepts only letters, digits and underscores in a test name, so "exactly 4 % is
        // kept" becomes "exactly_4___is_kept".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// The separator argument replaces only the decimal point of the percentage, never a point inside
// the label.
TEST(PieMarks, ShowThePercentageOrTheLabelWithItInTheLanguagesDecimalPoint)
{
    const chart::PieSlice s{"Analista 2.0", 5, 6.25, 6.25, false};
    // 6.25 shown with one decimal is expected as 6.2, not 6.3.
    EXPECT_EQ(chart::markText(s, chart::PieMarks::Percent, 1), "6.2%");
    EXPECT_EQ(chart::markText(s, chart::PieMarks::Percent, 1, ","), "6,2%");
    EXPECT_EQ(chart::markText(s, chart::PieMarks::LabelAndPercent, 2, ","), "Analista 2.0 6,25%");  // the label stays as written
    EXPECT_EQ(chart::markText(s, chart::PieMarks::LabelAndPercent, 0, ","), "Analista 2.0 6%");
}

/// Two dozen slices, each told from the others by its colour (no two closer than a clear step
/// in each channel taken together); the palette then starts over.
TEST(PieColours, TwoDozenSlicesHaveColoursOfTheirOwn)
{
    // The palette must hold at least one distinct colour for each of two dozen slices.
    ASSERT_GE(chart::paletteSize(), 24);
    // Splits a 0xRRGGBB value into its red, green and blue bytes.
    auto channels = [](std::uint32_t c) { return std::array<int, 3>{int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)}; };
    for (int a = 0; a < chart::paletteSize(); ++a)
        for (int b = a + 1; b < chart::paletteSize(); ++b) {
            const auto x = channels(chart::sliceColor(a));
            const auto y = channels(chart::sliceColor(b));
            // Straight-line distance in RGB space, so a step of 35 may be spread over the three
            // channels.
            const double distance = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
            EXPECT_GT(distance, 35) << a << " and " << b;
        }
    // Indexes past the palette wrap around, starting again at the first colour.
    EXPECT_EQ(chart::sliceColor(chart::paletteSize()), chart::sliceColor(0));
}

} // namespace
