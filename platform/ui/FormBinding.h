#pragma once

// The bind step of a window laid out in Qt Designer. Each data control in the .ui file carries
// the column it shows as the property "dataField" (and, on a form with several data sources,
// the object name of its data source as "dataSource"); grids and navigators carry only
// "dataSource". One call after setupUi() connects the whole form:
//
//     ui.setupUi(this);
//     ui::bindForm(this, {m_recordSource, DsEscolar}, &m_context.services);
//
// A control without "dataSource" goes to the first data source given, unless it is bound
// already (a widget of its own inside the form). A widget that carries "dataField" but is no
// data control (a QLineEdit whose promotion to DBEdit was forgotten) would show and store
// nothing: the bind step refuses it, as it refuses an unknown data source name.

#include <QList>

class QWidget;

namespace ui {

class DataSource;
class Services;

/// Binds every data control, grid, navigator and path edit of `form` (its children at any
/// depth). With services, path edits get them for their choosers, and each data source without
/// an error handler shows its controls' errors in the error box, a required field named by
/// its control's label. Returns the number of widgets bound. Throws std::logic_error on a
/// faulty form.
int bindForm(QWidget* form, const QList<DataSource*>& sources, Services* services = nullptr);

} // namespace ui
