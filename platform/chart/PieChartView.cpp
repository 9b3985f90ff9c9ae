#include "platform/chart/PieChartView.h"

#include "platform/db/DataSet.h"

#include <QTextDocumentFragment>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

namespace chart {

namespace {

QColor colorAt(int index)
{
    return QColor(QRgb(sliceColor(index)));
}

/// Qt Charts draws slice and legend labels as rich text: a label holding markup characters goes
/// escaped inside a span, so that a description such as "A & <B>" shows as written. An empty
/// label is a blank, since an empty legend label falls back to the slice's mark.
QString literalLabel(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')) && !text.contains(QLatin1Char('>')))
        return text;
    return QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

/// What a label shows: Qt Charts reads every label as rich text.
QString shownText(const QString& label)
{
    return QTextDocumentFragment::fromHtml(label).toPlainText();
}

} // namespace

PieChartView::PieChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    QChart* c = chart();
    c->setTitle(QString());
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->setVisible(true);
    c->legend()->setAlignment(Qt::AlignBottom);
    c->setBackgroundRoundness(0);
}

void PieChartView::setSlices(const std::vector<PieSlice>& slices)
{
    m_slices = slices;
    QChart* c = chart();
    c->removeAllSeries();
    if (m_slices.empty())
        return;
    auto* series = new QPieSeries;
    series->setPieSize(0.6);
    for (size_t i = 0; i < m_slices.size(); ++i) {
        const PieSlice& s = m_slices[i];
        QPieSlice* slice = series->append(literalLabel(QString::fromStdString(markText(s, m_marks, m_options.decimals))), s.value);
        slice->setColor(colorAt(int(i)));
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelOutside);
    }
    c->addSeries(series);
    // The legend names the slices; the marks beside them carry the shares.
    const QList<QLegendMarker*> markers = c->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < int(m_slices.size()); ++i)
        markers[i]->setLabel(literalLabel(QString::fromStdString(m_slices[size_t(i)].label)));
}

void PieChartView::bindDataSet(db::DataSet* dataSet, const QString& labelColumn, const QString& valueColumn)
{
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
    reload();
}

void PieChartView::reload()
{
    std::vector<PieInput> rows;
    db::DataSet* ds = m_dataSet.data();
    if (ds && ds->isActive()) {
        const db::Field* label = ds->findField(m_labelColumn);
        const db::Field* value = ds->findField(m_valueColumn);
        if (label && value) {
            ds->fetchAll();
            for (int r = 0; r < ds->recordCount(); ++r)
                rows.push_back(PieInput{ds->valueAt(r, label->index()).toString().toStdString(),
                                        ds->valueAt(r, value->index()).toDouble()});
        }
    }
    setSlices(computePie(rows, m_options));
}

QStringList PieChartView::legendTexts() const
{
    QStringList out;
    for (QLegendMarker* m : chart()->legend()->markers())
        out << shownText(m->label());
    return out;
}

QStringList PieChartView::markTexts() const
{
    QStringList out;
    for (QAbstractSeries* s : chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(s))
            for (QPieSlice* slice : pie->slices())
                out << shownText(slice->label());
    return out;
}

} // namespace chart
