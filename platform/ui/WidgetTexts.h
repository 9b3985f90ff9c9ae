#pragma once

namespace ui {

/// Teaches the translation controllers the widget texts that are not Qt properties: the items
/// of combo boxes ("items", one per line), the titles of tab pages ("tabs"), the titles a
/// window gave its grid's columns ("titles") and the calendar title a window gives a date edit
/// ("calendarTitle").
void registerWidgetTextAdapters();

} // namespace ui
