/*
 * Walks every descendant widget of a Qt Designer form and attaches each grid, navigator and data
 * control to one of the given data sources, which sourceFor() picks by the widget's "dataSource"
 * property. A form mistake stops the walk with a std::logic_error built by faulty(). Path edits
 * also receive the services, and each source without an error handler gets one that sends its
 * errors to the services' error box.
 */
#include "platform/ui/FormBinding.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/PathControls.h"
#include "platform/ui/Services.h"

#include <QWidget>

#include <stdexcept>

namespace ui {

namespace {

[[noreturn]] void faulty(const QWidget* w, const QString& why)
{
    // The message names the widget and its class before the reason, so the faulty widget can be
    // found in the .ui file.
    throw std::logic_error(QStringLiteral("%1 (%2): %3").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), why).toStdString());
}

/// The data source a widget names, or the first one; null when it names none and is bound
/// already (it belongs to a part of the form that binds itself).
DataSource* sourceFor(const QWidget* w, const QList<DataSource*>& sources, DataSource* current)
{
    const QString name = w->property("dataSource").toString();
    // QList::value(0) gives null when no sources were passed, so the widget is then skipped.
    if (name.isEmpty())
        return current ? nullptr : sources.value(0);
    for (DataSource* s : sources)
        if (s && s->objectName() == name)
            return s;
    // A named source replaces one already bound; a name that matches no source is a form error.
    faulty(w, QStringLiteral("no data source named '%1'").arg(name));
}

} // namespace

int bindForm(QWidget* form, const QList<DataSource*>& sources, Services* services)
{
    int bound = 0;
    const auto widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (services)
            if (auto* path = qobject_cast<PathEdit*>(w))
                path->setServices(services);
        if (auto* grid = qobject_cast<DBGrid*>(w)) {
            if (DataSource* s = sourceFor(w, sources, grid->dataSource())) {
                grid->setDataSource(s);
                ++bound;
            }
            continue;
        }
        if (auto* navigator = qobject_cast<DBNavigator*>(w)) {
            if (DataSource* s = sourceFor(w, sources, navigator->dataSource())) {
                navigator->setDataSource(s);
                ++bound;
            }
            continue;
        }
        const QString field = w->property("dataField").toString();
        if (field.isEmpty())
            continue;
        // dynamic_cast, not qobject_cast: DataBound is a plain mixin outside the QObject
        // hierarchy.
        auto* control = dynamic_cast<DataBound*>(w);
        if (!control)
            faulty(w, QStringLiteral("carries dataField '%1' but is no data control").arg(field));
        if (DataSource* s = sourceFor(w, sources, control->dataSource())) {
            control->setDataField(field);
            control->setDataSource(s);
            ++bound;
        }
    }
    // Only sources without a handler get one, so a handler the window set itself is kept; the
    // lambda holds raw pointers, so the services must outlive the source's errors.
    if (services) {
        for (DataSource* s : sources) {
            if (s && !s->hasErrorHandler())
                s->setErrorHandler([s, services](const std::exception& e) { services->showError(s->operatorMessage(e), errorDetails(e)); });
        }
    }
    return bound;
}

} // namespace ui
