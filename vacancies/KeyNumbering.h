#pragma once

class RecordWindow;
namespace ui {
class DBEdit;
}

/// Shows the key edit as the numbering switch wants it: read-only with the button-face colour
/// while the counter gives the key, editable with the window colour while the operator types it.
void showKeyEdit(ui::DBEdit* edit, bool autoCode);

/// A row begun by typing into an empty table (not by Adicionar) has no key yet. With numbering
/// on, it takes the next number of the window's counter before it is saved, as an added row does.
void numberTypedRow(RecordWindow& window);
