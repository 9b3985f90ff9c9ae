/*
 * Turns exceptions into error boxes. errorText() and errorDetails() split a database error into
 * the operator's wording and the server's text, guarded() wraps a single handler, and
 * GuardedApplication::notify() wraps every event delivery.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/db/DbError.h"
#include "platform/db/ErrorWording.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/ui/Services.h"

#include <cstdio>

namespace ui {

namespace {
QString unexpectedErrorText() { return QCoreApplication::translate(i18n::kPlatformContext, "Unexpected error."); }
} // namespace

QString errorText(const std::exception& e)
{
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) {
        const QString wording = db::operatorWording(*dbError);
        // With no wording for this error the server's own message is shown, and errorDetails()
        // then stays empty so the same text is not shown twice.
        return wording.isEmpty() ? dbError->message() : wording;
    }
    return QString::fromUtf8(e.what());
}

QString errorDetails(const std::exception& e)
{
    const auto* dbError = dynamic_cast<const db::DbError*>(&e);
    return dbError && !db::operatorWording(*dbError).isEmpty() ? dbError->message() : QString();
}

bool guarded(Services& services, const std::function<void()>& handler)
{
    return guarded(services, handler, [](const std::exception& e) { return errorText(e); });
}

bool guarded(Services& services, const std::function<void()>& handler, const std::function<QString(const std::exception&)>& describe)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        services.showError(describe(e), errorDetails(e));
    } catch (...) {
        // An exception of unknown type carries no text, so only the generic message is shown.
        services.showError(unexpectedErrorText());
    }
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // Before services are set, a std::exception is printed to standard error and an unknown
        // one is dropped.
        if (m_services)
            m_services->showError(errorText(e), errorDetails(e));
        else
            std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
    } catch (...) {
        if (m_services)
            m_services->showError(unexpectedErrorText());
    }
    // False tells Qt the event was not handled.
    return false;
}

} // namespace ui
