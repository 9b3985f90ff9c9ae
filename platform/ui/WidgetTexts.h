#pragma once

namespace ui {

/// Teaches the translation controllers the widget texts that are not Qt properties: the items
/// of combo boxes ("items", one per line), the titles of tab pages ("tabs") and the titles a
/// window gave its grid's columns ("titles").
void registerWidgetTextAdapters();

} // namespace ui
