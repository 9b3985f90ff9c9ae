/*
 * Filters every key press of the application, acting only on Return and Enter aimed at widgets of
 * its own window. It skips widgets that use Enter themselves, then moves the focus along the focus
 * chain the way Tab or Shift+Tab would.
 */
#include "platform/ui/EnterAsTab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

EnterAsTab* EnterAsTab::install(QWidget* window) { return new EnterAsTab(window); }

// Installed on the application so it sees keys before any child widget. The window is its parent.
EnterAsTab::EnterAsTab(QWidget* window) : QObject(window) { qApp->installEventFilter(this); }

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto* focus = qobject_cast<QWidget*>(watched);
    auto* window = qobject_cast<QWidget*>(parent());
    // Keys for other windows are left alone, so several windows can each have their own filter.
    if (!focus || !window || focus->window() != window)
        return false;
    if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QAbstractButton*>(focus) || qobject_cast<QAbstractItemView*>(focus))
        return false;
    // An open combo popup needs Enter to pick its item.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->view()->isVisible())
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        emit edit->returnPressed();  // editors that act on Enter still see it
    const bool back = key->modifiers() & Qt::ShiftModifier;
    QWidget* next = back ? focus->previousInFocusChain() : focus->nextInFocusChain();
    // Skips disabled, hidden and non-tab-focus widgets, and stops after a full circle back to the
    // starting widget.
    while (next && next != focus && !(next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)))
        next = back ? next->previousInFocusChain() : next->nextInFocusChain();
    if (next && next != focus)
        next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    // Enter is consumed even when no other widget can take the focus.
    return true;
}

} // namespace ui
