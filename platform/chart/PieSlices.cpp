#include "platform/chart/PieSlices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace chart {

namespace {

// Neighbours differ in hue or lightness, and no two of the colours are alike to the eye (at least
// 16 apart in CIE Lab): a chart of two dozen slices still tells each from its legend entry.
constexpr std::array<std::uint32_t, 26> kPalette{
    0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC, 0x2F4B7C, 0xA05195, 0x17BECF,
    0xB6992D, 0x8CD17D, 0xD37295, 0xA0CBE8, 0x79706E, 0xFFBE7D, 0x9D2C2C, 0x665191, 0x1B7A3A, 0xD4A6C8, 0x5C3B1E, 0xC8D84C, 0x0B5E73};

/// Rounds the shares so that they add up to exactly 100 at the given decimals: every share is
/// cut down to whole units, and the units still missing go to the largest cut-off remainders.
void roundPercents(std::vector<PieSlice>& slices, int decimals)
{
    const double unitsPerPercent = std::pow(10.0, decimals);
    const long long target = std::llround(100 * unitsPerPercent);
    std::vector<long long> units(slices.size());
    std::vector<double> remainders(slices.size());
    long long given = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        const double exact = slices[i].percent * unitsPerPercent;
        units[i] = static_cast<long long>(std::floor(exact + 1e-9));
        remainders[i] = exact - double(units[i]);
        given += units[i];
    }
    std::vector<size_t> order(slices.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    for (size_t k = 0; given < target && k < order.size(); ++k, ++given)
        ++units[order[k]];
    for (size_t i = 0; i < slices.size(); ++i)
        slices[i].roundedPercent = double(units[i]) / unitsPerPercent;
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
