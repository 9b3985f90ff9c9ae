#pragma once

struct AppContext;
class MainWindow;

/// Makes every window that exists reachable from the main window's menu and tool bar: one
/// opening routine per window. Entries without a window stay disabled.
void registerWindows(MainWindow& mainWindow, AppContext& context);
