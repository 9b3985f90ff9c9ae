#include "platform/ui/CellEditing.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QMetaObject>
#include <QWidget>

namespace ui {

namespace {

/// The editor a view opened for a cell: a visible direct child of its viewport, where views
/// create their editors (our grids keep no persistent editors).
QWidget* openEditor(QAbstractItemView* view)
{
    const auto children = view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w->isVisible() || w->hasFocus())
            return w;
    return nullptr;
}

} // namespace

bool endCellEditing(QAbstractItemView* view, bool commit)
{
    QWidget* editor = view ? openEditor(view) : nullptr;
    if (!editor)
        return false;
    // commitData and closeEditor are the view's own (protected) slots: the same path the
    // delegate takes when the operator presses Return or Escape in the cell.
    if (commit)
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    return true;
}

} // namespace ui
