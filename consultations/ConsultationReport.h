#pragma once

#include "platform/report/Report.h"

/// The frame the consultation reports share: A4 portrait with margins of 10 mm, the window's
/// query (opened when closed, read whole before the layout), a title with a label under it, and
/// a footer with the date and time of printing and the page number.
namespace consultation {

inline constexpr qreal kWidth = 190;  // A4 less two margins of 10 mm

void prepare(report::Report& report, const QString& title, db::DataSet* query, const QDateTime& printTime);
/// The title, the label under it (empty: nothing printed) and a line.
void addPageHeader(report::Report& report, const QString& subtitle);
void addPageFooter(report::Report& report);

} // namespace consultation
