#pragma once

#include "core/AppContext.h"

#include <QList>

class QObject;
class QWidget;

/// For an operator who may only read (a member of the consultation role), keeps the buttons and
/// actions that would write switched off, with a tool tip that says why; a window that enables
/// them again by its own state finds them off still. Their keys (shortcuts and the mnemonic of
/// their text) tell him why instead of doing nothing. For any other operator it does nothing.
/// `window` holds the keys; the controls are QWidgets or QActions.
void keepWritingOff(const AppContext& context, QWidget* window, const QList<QObject*>& controls);

/// The message a read-only operator is given when he tries to write.
QString readOnlyOperatorMessage();
