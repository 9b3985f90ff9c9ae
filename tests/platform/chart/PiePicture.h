#pragma once

#include "platform/chart/PiePainter.h"
#include "platform/chart/PieSlices.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <cstdlib>

namespace testing_support {

/// Whether a part of a picture holds ink: some pixel far darker than the white paper.
inline bool hasInk(const QImage& picture, const QRectF& box)
{
    const QRect r = box.toAlignedRect().intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                return true;
    return false;
}

/// Whether a part of a picture shows a colour (within a small tolerance).
inline bool showsColour(const QImage& picture, const QRectF& box, QColor wanted)
{
    const QRect r = box.toAlignedRect().intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) < 6 && std::abs(c.green() - wanted.green()) < 6 && std::abs(c.blue() - wanted.blue()) < 6)
                return true;
        }
    return false;
}

/// The legend entries of a drawn pie whose text or colour the picture lacks ("3: text", "3:
/// colour"): empty when every entry is drawn.
inline QStringList undrawnLegendEntries(const QImage& picture, const chart::PieLayout& layout)
{
    QStringList missing;
    for (const chart::PieLayout::LegendEntry& e : layout.legend) {
        if (e.text.isEmpty() || !hasInk(picture, e.textBox))
            missing << QStringLiteral("%1: text").arg(e.slice);
        if (!showsColour(picture, e.swatch, QColor(QRgb(chart::sliceColor(e.slice)))))
            missing << QStringLiteral("%1: colour").arg(e.slice);
    }
    return missing;
}

} // namespace testing_support
