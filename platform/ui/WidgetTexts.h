#pragma once

namespace ui {

/// Teaches the translation controllers the widget texts that are not Qt properties: the items
/// of combo boxes ("items", one per line) and the titles of tab pages ("tabs").
void registerWidgetTextAdapters();

} // namespace ui
