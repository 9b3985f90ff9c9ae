/*
 * Registers, once per process, adapters that let the i18n layer read and write widget texts that
 * are not Qt properties: combo box items, tab titles, grid column titles and a date edit's
 * calendar title. Each adapter pairs a class name and a key with a getter and a setter. For the
 * list-like texts, the getter joins the widget's texts into one newline-separated string, and the
 * setter splits such a string and writes the pieces back by index. The setters never add or remove
 * entries.
 */
#include "platform/ui/WidgetTexts.h"

#include "platform/i18n/Translator.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"

#include <QComboBox>
#include <QTabWidget>

namespace ui {

void registerWidgetTextAdapters()
{
    // The static flag makes every call after the first return at once, so each adapter is
    // registered only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    i18n::registerTextAdapter(
        {"QComboBox", QStringLiteral("items"),
         [](const QObject* o) {
             // The cast relies on the object being a QComboBox, the class name this adapter is
             // registered under.
             const auto* c = static_cast<const QComboBox*>(o);
             QStringList items;
             for (int i = 0; i < c->count(); ++i)
                 items << c->itemText(i);
             // For example, items "Sim" and "Não" become "Sim\nNão".
             return items.join(QLatin1Char('\n'));
         },
         [](QObject* o, const QString& text) {
             auto* c = static_cast<QComboBox*>(o);
             const QStringList items = text.split(QLatin1Char('\n'));
             // Stops at the shorter of the two counts. With three items and the text "x\ny", items
             // 0 and 1 change and item 2 keeps its text; extra lines are ignored.
             for (int i = 0; i < c->count() && i < items.size(); ++i)
                 c->setItemText(i, items[i]);
         }});
    i18n::registerTextAdapter(
        {"QTabWidget", QStringLiteral("tabs"),
         [](const QObject* o) {
             const auto* t = static_cast<const QTabWidget*>(o);
             QStringList tabs;
             for (int i = 0; i < t->count(); ++i)
                 tabs << t->tabText(i);
             return tabs.join(QLatin1Char('\n'));
         },
         [](QObject* o, const QString& text) {
             auto* t = static_cast<QTabWidget*>(o);
             const QStringList tabs = text.split(QLatin1Char('\n'));
             // Same bounded, by-index write as the combo box items, applied to tab titles.
             for (int i = 0; i < t->count() && i < tabs.size(); ++i)
                 t->setTabText(i, tabs[i]);
         }});
    // The titles a window gave its grid's columns; a grid showing its dataset's own fields has none.
    i18n::registerTextAdapter(
        {"ui::DBGrid", QStringLiteral("titles"),
         [](const QObject* o) {
             QStringList titles;
             // Titles come from the grid's data model columns, in column order.
             for (const DataSetModel::Column& c : static_cast<const DBGrid*>(o)->dataModel()->columns())
                 titles << c.title;
             return titles.join(QLatin1Char('\n'));
         },
         [](QObject* o, const QString& text) {
             DataSetModel* model = static_cast<DBGrid*>(o)->dataModel();
             const QStringList titles = text.split(QLatin1Char('\n'));
             // Bounded by both the model's column count and the number of lines, as with the other
             // list adapters.
             for (int i = 0; i < model->columns().size() && i < titles.size(); ++i)
                 model->setColumnTitle(i, titles[i]);
         }});
    // A calendar title a window gives its date edit is one of the window's texts.
    i18n::registerTextAdapter(
        {"ui::DBDateEdit", QStringLiteral("calendarTitle"),
         [](const QObject* o) { return static_cast<const DBDateEdit*>(o)->calendarTitle(); },
         [](QObject* o, const QString& text) { static_cast<DBDateEdit*>(o)->setCalendarTitle(text); }});
}

} // namespace ui
