/*
 * A widget that shows a pie chart. It keeps the slices, either given directly or rebuilt by
 * computePie from a bound dataset's label and value columns. Paints, tool tips and the text
 * queries each build a fresh PieDrawing from the marks, options, font and locale decimal point.
 * They then lay it out with layoutPie at the widget's current size; no layout is kept. So a change
 * of size, font or locale shows on the next paint, and setMarks and setSlices only schedule one.
 */
#include "platform/chart/PieChartView.h"

#include "platform/db/DataSet.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace chart {

namespace {

/// The smallest legend text a window shows; longer texts are elided below it.
constexpr qreal kLegendFloorPointSize = 7;

} // namespace

PieChartView::PieChartView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole widget white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void PieChartView::setMarks(PieMarks marks)
{
    m_marks = marks;
    update();
}

void PieChartView::setSlices(const std::vector<PieSlice>& slices)
{
    m_slices = slices;
    update();
}

void PieChartView::bindDataSet(db::DataSet* dataSet, const QString& labelColumn, const QString& valueColumn)
{
    // Rebinding drops the old dataset's connections, so it can no longer reload this chart.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    m_labelColumn = labelColumn;
    m_valueColumn = valueColumn;
    if (dataSet) {
        // rowsReset comes with every open, refresh and close.
        m_connections << connect(dataSet, &db::DataSet::closed, this, &PieChartView::reload)
                      << connect(dataSet, &db::DataSet::rowsReset, this, &PieChartView::reload);
    }
    // The chart follows the dataset at once: empty when the dataset is null or closed.
    reload();
}

void PieChartView::reload()
{
    std::vector<PieInput> rows;
    db::DataSet* ds = m_dataSet.data();
    // A closed dataset or a column name that is not found leaves no rows, which empties the chart.
    if (ds && ds->isActive()) {
        const db::Field* label = ds->findField(m_labelColumn);
        const db::Field* value = ds->findField(m_valueColumn);
        if (label && value) {
            // Fetches every row first, so recordCount counts all of them and not only those
            // fetched so far.
            ds->fetchAll();
            for (int r = 0; r < ds->recordCount(); ++r)
                rows.push_back(PieInput{ds->valueAt(r, label->index()).toString().toStdString(),
                                        ds->valueAt(r, value->index()).toDouble()});
        }
    }
    setSlices(computePie(rows, m_options));
}

PieDrawing PieChartView::drawing() const
{
    PieDrawing d;
    d.slices = m_slices;
    d.marks = m_marks;
    d.decimals = m_options.decimals;
    d.decimalPoint = locale().decimalPoint();
    d.legend = LegendPlace::Bottom;
    d.font = font();
    // The legend starts at the widget's font size but never below 7 points; the layout may shrink
    // it down to that floor.
    d.legendPointSize = std::max(font().pointSizeF(), kLegendFloorPointSize);
    d.legendMinPointSize = kLegendFloorPointSize;
    // A window shows the whole mark in its tool tip: the disc need not shrink for long labels.
    d.minRadiusShare = 0.2;
    return d;
}

PieLayout PieChartView::currentLayout() const
{
    // A margin of half a line around the chart.
    const qreal margin = fontMetrics().height() / 2.0;
    // For example, a 14-pixel line leaves 7 pixels on each side.
    return layoutPie(drawing(), QRectF(rect()).adjusted(margin, margin, -margin, -margin), this);
}

QStringList PieChartView::legendTexts() const
{
    QStringList out;
    for (const PieSlice& s : m_slices)
        out << QString::fromStdString(s.label);
    return out;
}

QStringList PieChartView::markTexts() const
{
    const PieDrawing d = drawing();
    QStringList out;
    for (int k = 0; k < int(m_slices.size()); ++k)
        out << d.markText(k);
    return out;
}

QString PieChartView::toolTipAt(const QPoint& point) const
{
    const PieLayout layout = currentLayout();
    // Legend entries are checked before marks. The united rectangle also counts the gap between a
    // swatch and its text.
    for (const PieLayout::LegendEntry& e : layout.legend)
        if (e.swatch.united(e.textBox).contains(point))
            return e.fullText;
    for (const PieLayout::Mark& m : layout.marks)
        if (m.box.contains(point))
            return m.fullText;
    return {};
}

void PieChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paintPie(painter, drawing(), currentLayout());
}

bool PieChartView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Returns true even with no text, so the base handler shows no tool tip of its own.
        return true;
    }
    return QWidget::event(event);
}

void PieChartView::changeEvent(QEvent* event)
{
    // A new language writes the percentages with its own decimal point.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace chart
