#include "platform/chart/PieSlices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace chart {

namespace {

// Neighbours differ in hue or lightness, and no two of the colours are alike to the eye (at least
// 16 apart in CIE Lab): a chart of two dozen slices still tells each from its legend entry.
constexpr std::array<std::uint32_t, 26> kPalette{
    0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC, 0x2F4B7C, 0xA05195, 0x17BECF,
    0xB6992D, 0x8CD17D, 0xD37295, 0xA0CBE8, 0x79706E, 0xFFBE7D, 0x9D2C2C, 0x665191, 0x1B7A3A, 0xD4A6C8, 0x5C3B1E, 0xC8D84C, 0x0B5E73};

/// Rounds each share on its own: equal slices show equal figures, and the figures shown may add
/// up to a little more or less than 100.
void roundPercents(std::vector<PieSlice>& slices, int decimals)
{
    const double unitsPerPercent = std::pow(10.0, decimals);
    for (PieSlice& slice : slices)
        slice.roundedPercent = double(std::llround(slice.percent * unitsPerPercent)) / unitsPerPercent;
}

} // namespace

std::vector<PieSlice> computePie(const std::vector<PieInput>& rows, const PieOptions& options)
{
    std::vector<PieSlice> slices;
    double total = 0;
    for (const PieInput& r : rows) {
        const double v = std::max(0.0, r.value);
        slices.push_back(PieSlice{r.label, v, 0, 0, false});
        total += v;
    }
    std::stable_sort(slices.begin(), slices.end(), [](const PieSlice& a, const PieSlice& b) { return a.value > b.value; });
    if (total <= 0)
        return slices;

    // value / total < threshold / 100, compared without dividing: a slice exactly at the
    // threshold (1 of 25 at 4 %) must not be lost to rounding.
    std::vector<PieSlice> kept;
    PieSlice other{options.otherLabel, 0, 0, 0, true};
    bool gathered = false;
    for (PieSlice& s : slices) {
        if (options.otherThresholdPercent > 0 && s.value * 100 < options.otherThresholdPercent * total) {
            other.value += s.value;
            gathered = true;
        } else {
            kept.push_back(std::move(s));
        }
    }
    if (gathered)
        kept.push_back(std::move(other));
    for (PieSlice& s : kept)
        s.percent = s.value * 100 / total;
    roundPercents(kept, std::max(0, options.decimals));
    return kept;
}

std::string formatPercent(double percent, int decimals, const std::string& decimalPoint)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f%%", std::max(0, decimals), percent);
    std::string text = buffer;
    // snprintf writes the C locale's point whatever the process locale: the language decides.
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, decimalPoint);
    return text;
}

std::string markText(const PieSlice& slice, PieMarks marks, int decimals, const std::string& decimalPoint)
{
    const std::string percent = formatPercent(slice.roundedPercent, decimals, decimalPoint);
    return marks == PieMarks::Percent ? percent : slice.label + ' ' + percent;
}

int paletteSize()
{
    return int(kPalette.size());
}

std::uint32_t sliceColor(int index)
{
    return kPalette[size_t(std::max(0, index)) % kPalette.size()];
}

} // namespace chart
