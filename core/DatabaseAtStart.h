#pragma once

struct AppContext;

/// Attaches the program's database before any window is shown. When it cannot be attached (the
/// file named in AP001.INI is missing or is no database, the server cannot be reached, the login
/// is refused) the operator is told which database, why, and where its name is set, in the
/// language chosen at the last run; the result is then false and the program ends instead of
/// showing windows that cannot work.
bool OpenDatabaseAtStart(const AppContext& context);
