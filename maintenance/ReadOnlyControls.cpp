/*
 * For an operator whose data module is read-only, switches off the given writing controls and
 * keeps them off, gives each a tool tip with the read-only message, and turns their keys into a
 * shortcut on the window that shows that message. Widgets are kept off by an event filter and
 * actions by their changed signal. For any other operator keepWritingOff returns at once.
 */
#include "maintenance/ReadOnlyControls.h"

#include "core/DataModule.h"
#include "platform/ui/Services.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

namespace {

/// Switches a widget off again whenever its window switches it on.
class StayDisabled final : public QObject {
public:
    using QObject::QObject;
    // Disabling inside the filter sends a second EnabledChange, in which isEnabled is false and
    // nothing more happens; returning false lets every event go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isEnabled())
                widget->setEnabled(false);
        }
        return false;
    }
};

// An action gives all of its shortcuts and a button its single shortcut, if any; either adds the
// mnemonic of its text, so "&Save" adds Alt+S.
QList<QKeySequence> keysOf(QObject* control)
{
    QList<QKeySequence> keys;
    QString text;
    if (auto* action = qobject_cast<QAction*>(control)) {
        keys = action->shortcuts();
        text = action->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (!button->shortcut().isEmpty())
            keys << button->shortcut();
        text = button->text();
    }
    if (const QKeySequence mnemonic = QKeySequence::mnemonic(text); !mnemonic.isEmpty())
        keys << mnemonic;
    return keys;
}

} // namespace

QString readOnlyOperatorMessage()
{
    return QCoreApplication::translate("operators", "Você entrou como operador de consulta: pode ver todos os registros, mas não gravar.");
}

void keepWritingOff(const AppContext& context, QWidget* window, const QList<QObject*>& controls)
{
    if (!context.dataModule.isReadOnly())
        return;
    ui::Services* services = &context.services;
    for (QObject* control : controls) {
        // Null entries in the list are skipped.
        if (!control)
            continue;
        if (auto* action = qobject_cast<QAction*>(control)) {
            action->setEnabled(false);
            action->setToolTip(readOnlyOperatorMessage());
            // changed is emitted for any change to the action, so it is disabled again only when
            // it was enabled; the action is the connection's context, so the connection goes with
            // it.
            QObject::connect(action, &QAction::changed, action, [action] {
                if (action->isEnabled())
                    action->setEnabled(false);
            });
        } else if (auto* widget = qobject_cast<QWidget*>(control)) {
            widget->setEnabled(false);
            widget->setToolTip(readOnlyOperatorMessage());
            // The filter is parented to the widget and deleted along with it.
            widget->installEventFilter(new StayDisabled(widget));
        }
        for (const QKeySequence& key : keysOf(control)) {
            // The control is off, so its own keys no longer act; a shortcut on the window answers
            // each key with the message instead.
            auto* refusal = new QShortcut(key, window);
            // services is captured as a pointer because context is only a reference that may not
            // outlive this call.
            QObject::connect(refusal, &QShortcut::activated, window, [services] { services->showMessage(readOnlyOperatorMessage()); });
        }
    }
}
