#pragma once

// Drawing a pie with its marks and its legend, the same on a window and on paper: the layout is
// worked out for a box on a paint device (its fonts measured at the device's resolution), then
// painted.

#include "platform/chart/PieSlices.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QPaintDevice;

namespace chart {

enum class LegendPlace { None, Right, Bottom };

/// What a pie shows and in which fonts.
struct PieDrawing {
    std::vector<PieSlice> slices;
    PieMarks marks = PieMarks::Percent;
    int decimals = 1;
    /// The decimal point of the operator's language ("," in Portuguese).
    QString decimalPoint = QStringLiteral(".");
    LegendPlace legend = LegendPlace::Bottom;
    /// The marks' font; the legend starts at legendPointSize and shrinks, when its entries do not
    /// fit, down to legendMinPointSize, below which it elides its texts instead.
    QFont font;
    qreal legendPointSize = 9;
    qreal legendMinPointSize = 7;
    /// The disc's radius is at least this share of the width beside the legend (as far as the
    /// height allows): marks too wide for the room left keep their share and elide their label.
    /// 0 keeps every mark whole, however small the disc gets.
    qreal minRadiusShare = 0;

    /// "12,5%" or "Analista 12,5%".
    QString markText(int slice) const;
};

/// Where each part of a pie goes, in the paint device's pixels.
struct PieLayout {
    struct Mark {
        int slice = 0;
        QString text;      // as drawn
        QString fullText;  // the whole mark
        QPointF edge, elbow, end;  // the leader line: from the slice's rim out, then to the text
        QRectF box;                // the text's box
        bool right = true;         // the text stands right of its line's end
    };
    struct LegendEntry {
        int slice = 0;
        QRectF swatch;
        QRectF textBox;
        QString text;      // as drawn: elided when the whole text does not fit its column
        QString fullText;  // the slice's label
    };
    QRectF disc;
    std::vector<Mark> marks;  // the slices with a value, in slice order
    QFont markFont;
    std::vector<LegendEntry> legend;  // every slice, in slice order, down the columns
    QRectF legendArea;
    QFont legendFont;
    int legendColumns = 0;
};

/// Lays a pie out in a box of a paint device. The legend's entries stand in as many columns as
/// the place allows (below the pie: as many as fit side by side; right of it: as few as hold
/// the entries in the box's height), in the largest font that lets every text be read whole,
/// and no smaller than the floor; at the floor, texts too long for their column are elided.
/// The marks stand on both sides of the disc, moved apart where they would overlap.
PieLayout layoutPie(const PieDrawing& pie, const QRectF& box, const QPaintDevice* device);

/// Paints a pie as laid out (the painter's device must be the one the layout measured on).
void paintPie(QPainter& painter, const PieDrawing& pie, const PieLayout& layout);

} // namespace chart
