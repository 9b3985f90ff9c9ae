#pragma once

class QAbstractItemView;

namespace ui {

/// Ends the cell editor open in a view, if any: with `commit` what was typed reaches the model
/// first, otherwise it is dropped. A button that posts or cancels the row calls it before
/// acting, so that the editor cannot write its text into whatever row is current afterwards.
/// Returns true when an editor was open.
bool endCellEditing(QAbstractItemView* view, bool commit);

} // namespace ui
