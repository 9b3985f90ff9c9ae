#pragma once

#include "platform/chart/PiePainter.h"

#include <QPointer>
#include <QWidget>

namespace db {
class DataSet;
}

namespace chart {

/// A pie chart for the windows, drawn as the reports draw theirs: no title and no axes, a mark
/// beside each slice and a legend below that names every slice, in columns, with the whole text
/// of an elided entry in its tool tip. Percentages are written with the decimal point of the
/// widget's locale. It shows given slices, or follows a dataset: rebuilt whenever the dataset
/// opens or is refreshed, and empty while it is closed.
class PieChartView final : public QWidget {
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);

    void setMarks(PieMarks marks);
    void setOptions(const PieOptions& options) { m_options = options; }
    const PieOptions& options() const { return m_options; }

    /// Shows these slices (an empty list empties the chart).
    void setSlices(const std::vector<PieSlice>& slices);
    const std::vector<PieSlice>& slices() const { return m_slices; }

    /// Follows a dataset: one input row per dataset row, labels from one column and values from
    /// another (columns by name, any case). Reading the rows does not move the dataset.
    void bindDataSet(db::DataSet* dataSet, const QString& labelColumn, const QString& valueColumn);
    /// Rebuilds the chart from the bound dataset as it stands.
    void reload();

    /// The texts the legend entries name and the slice marks show, in slice order (tests and
    /// screen readers read them).
    QStringList legendTexts() const;
    QStringList markTexts() const;
    /// Where the chart puts its parts at its present size.
    PieLayout currentLayout() const;
    /// The tool tip at a point of the widget: the whole text of the legend entry or mark there.
    QString toolTipAt(const QPoint& point) const;

    QSize sizeHint() const override { return {480, 360}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PieDrawing drawing() const;

    PieMarks m_marks = PieMarks::Percent;
    PieOptions m_options;
    std::vector<PieSlice> m_slices;
    QPointer<db::DataSet> m_dataSet;
    QString m_labelColumn, m_valueColumn;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace chart
