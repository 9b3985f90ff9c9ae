#pragma once

#include "consultations/CountReport.h"
#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

namespace ui {
class DataSource;
}
namespace Ui {
class CountWindow;
}

/// What tells the two count windows apart.
struct CountWindowDefinition {
    QString formKey;  // the window's object name: its section in the language files
    QString caption;
    QStringList sql;    // two date parameters: the first and the last day of the period
    QList<ui::DataSetModel::Column> gridColumns;
    QString labelColumn;
    double otherThresholdPercent = 0;
    std::function<std::unique_ptr<CountReport>(AppContext)> makeReport;
};

/// The design both count windows share: a period, a pie chart and a grid over the counts of the
/// candidates registered in the period, and the report of the counts.
class CountWindow : public QDialog {
    Q_OBJECT
public:
    ~CountWindow() override;

    // What the window does.
    void resetSortOrder();
    void countPeriod();
    void discardCounts();
    void printCounts();
    void closeWindow();

    // For those who watch the window (and tests).
    db::DataSet& counts() { return m_counts; }
    Ui::CountWindow& form() { return *m_ui; }
    /// The period the open counts were made for.
    QDate countedFirst() const { return m_countedFirst; }
    QDate countedLast() const { return m_countedLast; }

protected:
    CountWindow(AppContext context, CountWindowDefinition definition, QWidget* parent);

private:
    /// Runs the three checks of the period, each showing its message; true when none fired.
    bool periodIsValid();
    /// Checks the period as it stands and, when it is valid, counts; true when the counts are open.
    bool runCount();

    AppContext m_context;
    CountWindowDefinition m_definition;
    std::unique_ptr<Ui::CountWindow> m_ui;
    db::DataSet m_counts;
    ui::DataSource* m_countsSource;
    QDate m_countedFirst, m_countedLast;
};
