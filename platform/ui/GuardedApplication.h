#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace ui {

class Services;

/// Runs a handler inside the application's general error guard: an exception it does not catch
/// itself is shown in an error box (a database error with the server's text) and goes no
/// further. Returns false when the handler failed.
bool guarded(Services& services, const std::function<void()>& handler);
/// The same, with the window's own wording of an error (a required field named by its label).
bool guarded(Services& services, const std::function<void()>& handler, const std::function<QString(const std::exception&)>& describe);

/// The text the general error box shows for an exception: a database server's common errors
/// in the operator's words.
QString errorText(const std::exception& e);
/// What stands behind errorText() when that is a wording of the server's error: the server's
/// own text, for the box's details; empty otherwise.
QString errorDetails(const std::exception& e);

/// The application object: every event handler (actions, buttons, timers, menus) runs inside
/// the general error guard, so no exception ever reaches Qt's event loop.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    void setServices(Services* services) { m_services = services; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Services* m_services = nullptr;
};

} // namespace ui
