#pragma once

namespace ui {

/// Turns SIGTERM, SIGINT and SIGHUP (a logout, a kill) into an orderly quit of the application,
/// as if its main window were closed: windows close, the database connection detaches.
///
/// Call first thing in main(), before any thread exists: the signals are blocked in every
/// thread the program will ever start (database engine threads included, so no signal ever
/// interrupts them) and one thread of our own waits for them.
void routeTerminationSignalsToQuit();

} // namespace ui
