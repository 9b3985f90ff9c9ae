#pragma once

// The slices of a pie chart, worked out without any toolkit so that the windows' charts, the
// printed charts and the tests all agree on what a chart shows.

#include <cstdint>
#include <string>
#include <vector>

namespace chart {

/// One row of the data behind a pie: a label and a value (negative values count as 0).
struct PieInput {
    std::string label;
    double value = 0;
};

struct PieOptions {
    /// Slices whose share of the total is below this percentage are gathered into one slice;
    /// 0 gathers nothing. A slice exactly at the threshold is kept.
    double otherThresholdPercent = 0;
    /// The label of the gathered slice.
    std::string otherLabel;
    /// Decimals of the rounded percentages.
    int decimals = 1;
};

struct PieSlice {
    std::string label;
    double value = 0;
    /// The exact share of the total, in percent.
    double percent = 0;
    /// The share rounded to the given decimals, each slice on its own (so equal slices show
    /// equal figures; the rounded shares need not add up to exactly 100).
    double roundedPercent = 0;
    bool isOther = false;

    bool operator==(const PieSlice&) const = default;
};

/// What the mark beside each slice shows.
enum class PieMarks { Percent, LabelAndPercent };

/// The slices of a pie, largest first (equal values keep their order); the gathered slice,
/// when any slice was gathered, comes last. No input gives no slices; a total of 0 gives
/// slices of 0 %.
std::vector<PieSlice> computePie(const std::vector<PieInput>& rows, const PieOptions& options);

/// A percentage as a mark shows it: "12.5%", or "12,5%" with a decimal comma (decimals as given;
/// the decimal point is the operator's language's).
std::string formatPercent(double percent, int decimals, const std::string& decimalPoint = ".");

/// The text of a slice's mark: "12.5%" or "Label 12.5%" (the rounded share).
std::string markText(const PieSlice& slice, PieMarks marks, int decimals, const std::string& decimalPoint = ".");

/// The colour of the slice at a position, as 0xRRGGBB: a fixed palette, so a chart on screen and
/// on paper colour the same slice alike. The first paletteSize() positions all differ; past
/// them the colours start over.
std::uint32_t sliceColor(int index);
int paletteSize();

} // namespace chart
