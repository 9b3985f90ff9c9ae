#pragma once

#include "platform/chart/PieSlices.h"

#include <QPointer>
#include <QtCharts/QChartView>

namespace db {
class DataSet;
}

namespace chart {

/// A pie chart for the windows, drawn by Qt Charts: no title and no axes, a mark beside each
/// slice and a legend at the bottom. It shows given slices, or follows a dataset: rebuilt
/// whenever the dataset opens or is refreshed, and empty while it is closed.
class PieChartView final : public QChartView {
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);

    void setMarks(PieMarks marks) { m_marks = marks; }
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

    /// The texts the legend entries and the slice marks show, in slice order (tests and screen
    /// readers read them).
    QStringList legendTexts() const;
    QStringList markTexts() const;

private:
    PieMarks m_marks = PieMarks::Percent;
    PieOptions m_options;
    std::vector<PieSlice> m_slices;
    QPointer<db::DataSet> m_dataSet;
    QString m_labelColumn, m_valueColumn;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace chart
