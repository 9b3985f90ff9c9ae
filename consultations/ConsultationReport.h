#pragma once

#include "platform/report/Report.h"

namespace ui {
class DBGrid;
}

/// The frame the consultation reports share (and how their windows show a result): A4 portrait with margins of 10 mm, the window's
/// query (opened when closed, read whole before the layout), a title with a label under it, and
/// a footer with the date and time of printing and the page number.
namespace consultation {

inline constexpr qreal kWidth = 190;  // A4 less two margins of 10 mm

void prepare(report::Report& report, const QString& title, db::DataSet* query, const QDateTime& printTime);
/// The title, the label under it (empty: nothing printed) and a line.
void addPageHeader(report::Report& report, const QString& subtitle);
void addPageFooter(report::Report& report);

/// Shows the columns of an open query in a grid, in their order, with these widths in
/// characters: the statements name the columns in the operator's language.
void showColumns(ui::DBGrid& grid, db::DataSet& query, const QList<int>& widths);

} // namespace consultation
