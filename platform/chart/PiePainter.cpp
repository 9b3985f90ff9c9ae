#include "platform/chart/PiePainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace chart {

QString PieDrawing::markText(int slice) const
{
    return QString::fromStdString(chart::markText(slices.at(size_t(slice)), marks, decimals, decimalPoint.toStdString()));
}

namespace {

QFont sized(const QFont& font, qreal pointSize)
{
    QFont f(font);
    f.setPointSizeF(pointSize);
    return f;
}

/// The legend's entries as a grid, filled down the columns.
struct LegendGrid {
    QFont font;
    int columns = 1;
    int rows = 0;
    qreal rowHeight = 0;
    qreal columnWidth = 0;  // the swatch, the text and the gap before the next column
    qreal swatch = 0;
    qreal gap = 0;        // between the swatch and the text
    qreal columnGap = 0;  // between the columns
    QSizeF size() const { return {columns * columnWidth - columnGap, rows * rowHeight}; }
};

/// Measures the legend in one font size: the grid that holds the texts whole.
LegendGrid measure(const QStringList& texts, const QFont& font, const QPaintDevice* device, qreal& widest)
{
    LegendGrid g;
    g.font = font;
    const QFontMetricsF metrics(font, device);
    g.rowHeight = metrics.lineSpacing() * 1.2;
    g.swatch = metrics.ascent() * 0.8;
    g.gap = metrics.averageCharWidth() * 0.8;
    g.columnGap = metrics.averageCharWidth() * 2;
    widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, metrics.horizontalAdvance(t));
    g.columnWidth = g.swatch + g.gap + widest + g.columnGap;
    return g;
}

void balance(LegendGrid& g, int entries, int columns)
{
    g.columns = std::clamp(columns, 1, std::max(1, entries));
    g.rows = (entries + g.columns - 1) / g.columns;
    g.columns = std::max(1, (entries + g.rows - 1) / std::max(1, g.rows));  // no empty column
}

/// The legend in a place of at most this width and height. `wide` (below the pie) puts as many
/// columns side by side as fit; otherwise (beside it) as few as hold the entries in the height.
LegendGrid fitLegend(const QStringList& texts, const PieDrawing& pie, qreal maxWidth, qreal maxHeight, bool wide,
                     const QPaintDevice* device)
{
    const int n = int(texts.size());
    const qreal floorSize = std::min(pie.legendMinPointSize, pie.legendPointSize);
    LegendGrid g;
    qreal widest = 0;
    for (qreal size = pie.legendPointSize;; size = std::max(floorSize, size - 0.5)) {
        g = measure(texts, sized(pie.font, size), device, widest);
        const int rowsFit = std::max(1, int(std::floor(maxHeight / g.rowHeight)));
        const int sideBySide = std::max(1, int(std::floor((maxWidth + g.columnGap) / g.columnWidth)));
        balance(g, n, wide ? sideBySide : (n + rowsFit - 1) / rowsFit);
        if (g.rows <= rowsFit && g.size().width() <= maxWidth)
            return g;
        if (size <= floorSize)
            break;
    }
    // At the floor the columns share the width and elide what does not fit them, but keep room
    // for about a dozen letters: past that the legend grows taller than asked (or is cut).
    const QFontMetricsF metrics(g.font, device);
    const qreal readable = g.swatch + g.gap + metrics.horizontalAdvance(QStringLiteral("Abcdefghijkl")) + g.columnGap;
    const int rowsFit = std::max(1, int(std::floor(maxHeight / g.rowHeight)));
    const int byHeight = (n + rowsFit - 1) / rowsFit;
    const int byWidth = std::max(1, int(std::floor((maxWidth + g.columnGap) / readable)));
    balance(g, n, std::min(byHeight, byWidth));
    g.columnWidth = std::min(g.columnWidth, (maxWidth + g.columnGap) / g.columns);
    return g;
}

/// Moves the marks of one side of the disc apart: each at least a line below the one above,
/// all within [top, bottom]; sorted top to bottom.
void spread(std::vector<qreal>& ys, qreal top, qreal bottom, qreal step)
{
    const size_t n = ys.size();
    if (n == 0)
        return;
    if (n > 1 && qreal(n - 1) * step > bottom - top) {
        // More lines than the height holds: evenly, overlapping as little as can be.
        for (size_t i = 0; i < n; ++i)
            ys[i] = top + (bottom - top) * qreal(i) / qreal(n - 1);
        return;
    }
    ys[0] = std::clamp(ys[0], top, bottom);
    for (size_t i = 1; i < n; ++i)
        ys[i] = std::max(ys[i], ys[i - 1] + step);
    if (ys[n - 1] > bottom) {
        ys[n - 1] = bottom;
        for (size_t i = n - 1; i-- > 0;)
            ys[i] = std::min(ys[i], ys[i + 1] - step);
    }
}

double totalOf(const std::vector<PieSlice>& slices)
{
    double total = 0;
    for (const PieSlice& s : slices)
        total += s.value;
    return total;
}

void layoutLegend(PieLayout& out, const PieDrawing& pie, const QRectF& box, QRectF& area, const QPaintDevice* device)
{
    QStringList texts;
    for (const PieSlice& s : pie.slices)
        texts << QString::fromStdString(s.label);
    const bool below = pie.legend == LegendPlace::Bottom;
    const LegendGrid g = below ? fitLegend(texts, pie, box.width(), box.height() * 0.45, true, device)
                               : fitLegend(texts, pie, box.width() * 0.45, box.height(), false, device);
    const QSizeF size = g.size();
    if (below) {
        const qreal height = std::min(size.height(), box.height() * 0.7);
        out.legendArea = QRectF(box.left() + std::max<qreal>(0, (box.width() - size.width()) / 2), box.bottom() - height,
                                std::min(size.width(), box.width()), height);
        area.setBottom(out.legendArea.top() - g.rowHeight * 0.5);
    } else {
        const qreal width = std::min(size.width(), box.width() * 0.7);
        const qreal height = std::min(size.height(), box.height());
        out.legendArea = QRectF(box.right() - width, box.top() + (box.height() - height) / 2, width, height);
        area.setRight(out.legendArea.left() - g.columnGap);
    }
    out.legendFont = g.font;
    out.legendColumns = g.columns;
    const QFontMetricsF metrics(g.font, device);
    for (int k = 0; k < int(texts.size()); ++k) {
        const qreal x = out.legendArea.left() + (k / g.rows) * g.columnWidth;
        const qreal y = out.legendArea.top() + (k % g.rows) * g.rowHeight;
        PieLayout::LegendEntry e;
        e.slice = k;
        e.swatch = QRectF(x, y + (g.rowHeight - g.swatch) / 2, g.swatch, g.swatch);
        e.textBox = QRectF(x + g.swatch + g.gap, y, std::max<qreal>(0, g.columnWidth - g.swatch - g.gap - g.columnGap), g.rowHeight);
        e.fullText = texts[k];
        // A hair of slack: the column was measured on these very texts.
        e.text = metrics.elidedText(e.fullText, Qt::ElideRight, e.textBox.width() + 0.01);
        out.legend.push_back(e);
    }
}

void layoutMarks(PieLayout& out, const PieDrawing& pie, const QRectF& area, const QPaintDevice* device)
{
    out.markFont = pie.font;
    const QFontMetricsF metrics(pie.font, device);
    const qreal lineHeight = metrics.height();
    const qreal pad = metrics.averageCharWidth();
    const double total = totalOf(pie.slices);
    qreal widest = 0;
    for (int k = 0; k < int(pie.slices.size()); ++k)
        widest = std::max(widest, metrics.horizontalAdvance(pie.markText(k)));
    // The disc leaves room on both sides for the widest mark and its leader line, and above and
    // below for a line of text.
    const qreal byHeight = (area.height() / 2 - lineHeight / 2) / 1.1;
    const qreal byWidth = (area.width() / 2 - widest - 2 * pad) / 1.1;
    const qreal wanted = std::min(byHeight, area.width() * pie.minRadiusShare);
    const qreal radius = std::max({std::min(area.height(), area.width()) * 0.15, std::min(byHeight, byWidth), wanted, qreal(1)});
    // The room a mark has beside the disc; a wider one gives up the end of its label.
    const qreal markRoom = area.width() / 2 - radius * 1.1 - 2 * pad;
    const QPointF centre = area.center();
    out.disc = QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    if (total <= 0)
        return;

    double before = 0;
    for (int k = 0; k < int(pie.slices.size()); ++k) {
        const PieSlice& s = pie.slices[size_t(k)];
        if (s.value <= 0)
            continue;
        const double mid = (90 - (before + s.value / 2) / total * 360) * M_PI / 180;
        before += s.value;
        const QPointF dir(std::cos(mid), -std::sin(mid));
        PieLayout::Mark m;
        m.slice = k;
        m.fullText = pie.markText(k);
        m.text = m.fullText;
        if (metrics.horizontalAdvance(m.text) > markRoom && pie.marks == PieMarks::LabelAndPercent) {
            const QString share = QString::fromStdString(formatPercent(s.roundedPercent, pie.decimals, pie.decimalPoint.toStdString()));
            const QString label = QString::fromStdString(s.label);
            m.text = metrics.elidedText(label, Qt::ElideRight, std::max<qreal>(0, markRoom - metrics.horizontalAdvance(QLatin1Char(' ') + share))) +
                     QLatin1Char(' ') + share;
        }
        m.edge = centre + dir * radius;
        m.elbow = centre + dir * radius * 1.1;
        m.right = dir.x() >= 0;
        out.marks.push_back(m);
    }
    for (const bool right : {true, false}) {
        std::vector<size_t> side;
        for (size_t i = 0; i < out.marks.size(); ++i)
            if (out.marks[i].right == right)
                side.push_back(i);
        std::stable_sort(side.begin(), side.end(), [&](size_t a, size_t b) { return out.marks[a].elbow.y() < out.marks[b].elbow.y(); });
        std::vector<qreal> ys;
        for (size_t i : side)
            ys.push_back(out.marks[i].elbow.y());
        // A little air between the lines of marks stacked one above the other.
        spread(ys, area.top() + lineHeight / 2, area.bottom() - lineHeight / 2, lineHeight * 1.05);
        for (size_t j = 0; j < side.size(); ++j) {
            PieLayout::Mark& m = out.marks[side[j]];
            const qreal x = right ? std::max(m.elbow.x(), centre.x() + radius * 1.1) + pad : std::min(m.elbow.x(), centre.x() - radius * 1.1) - pad;
            m.end = QPointF(x, ys[j]);
            const qreal w = metrics.horizontalAdvance(m.text) + 2;
            m.box = right ? QRectF(x + pad / 2, ys[j] - lineHeight / 2, w, lineHeight) : QRectF(x - pad / 2 - w, ys[j] - lineHeight / 2, w, lineHeight);
        }
    }
}

} // namespace

PieLayout layoutPie(const PieDrawing& pie, const QRectF& box, const QPaintDevice* device)
{
    PieLayout out;
    if (pie.slices.empty() || box.isEmpty())
        return out;
    QRectF area = box;
    if (pie.legend != LegendPlace::None)
        layoutLegend(out, pie, box, area, device);
    layoutMarks(out, pie, area, device);
    return out;
}

void paintPie(QPainter& painter, const PieDrawing& pie, const PieLayout& layout)
{
    if (pie.slices.empty())
        return;
    const qreal pxPerPoint = painter.device() ? painter.device()->logicalDpiY() / 72.0 : 1;
    const double total = totalOf(pie.slices);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, std::max<qreal>(1, 0.5 * pxPerPoint)));
    // Clockwise from twelve o'clock; each slice ends where the running total puts it, so the
    // slices close the circle without gaps.
    double before = 0;
    for (size_t k = 0; k < pie.slices.size(); ++k) {
        const PieSlice& s = pie.slices[k];
        if (total <= 0 || s.value <= 0)
            continue;
        const double startDeg = 90 - before / total * 360;
        const double spanDeg = -s.value / total * 360;
        before += s.value;
        painter.setBrush(QColor(QRgb(sliceColor(int(k)))));
        painter.drawPie(layout.disc, int(std::lround(startDeg * 16)), int(std::lround(spanDeg * 16)));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, std::max<qreal>(1, 0.4 * pxPerPoint)));
    painter.setFont(layout.markFont);
    for (const PieLayout::Mark& m : layout.marks) {
        const QPointF line[] = {m.edge, m.elbow, m.end};
        painter.drawPolyline(line, 3);
        painter.drawText(m.box, int(m.right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, m.text);
    }
    if (!layout.legend.empty()) {
        painter.setFont(layout.legendFont);
        painter.setClipRect(layout.legendArea.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        for (const PieLayout::LegendEntry& e : layout.legend) {
            painter.fillRect(e.swatch, QColor(QRgb(sliceColor(e.slice))));
            painter.drawText(e.textBox, int(Qt::AlignLeft | Qt::AlignVCenter), e.text);
        }
    }
    painter.restore();
}

} // namespace chart
