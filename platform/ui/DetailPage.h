#pragma once

#include <QWidget>

class QAction;
class QToolButton;

namespace ui {

class DataSource;
class DBGrid;
class DBNavigator;
class DBText;

/// A page of sub-records of one master row: a header with the master's code and name, a
/// navigator over the page's rows, flat buttons for the page's add, edit and delete actions, and
/// a read-only grid of the rows below it. A double click on a row runs the edit action.
class DetailPage final : public QWidget {
    Q_OBJECT
public:
    /// The names of the page's parts (as the window's design names them).
    struct Names {
        QString code, name, navigator, addButton, editButton, deleteButton, grid;
    };

    explicit DetailPage(QWidget* parent = nullptr);

    /// The master's code and name fields, shown in the header.
    void setMaster(DataSource* master, const QString& codeField, const QString& nameField);
    /// The page's rows: the navigator and the grid follow them.
    void setDetail(DataSource* detail);
    /// The three buttons run these actions (disabled and hidden buttons follow their actions).
    void setActions(QAction* add, QAction* edit, QAction* remove);
    /// Off: a double click on the grid does nothing (a page that keeps the grid's defaults).
    void setEditOnDoubleClick(bool on) { m_editOnDoubleClick = on; }
    void setNames(const Names& names);

    DBText* codeText() const { return m_code; }
    DBText* nameText() const { return m_name; }
    DBNavigator* navigator() const { return m_navigator; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }
    DBGrid* grid() const { return m_grid; }
    /// Where a page puts what it shows under its grid (the memo of an evaluation, ...).
    QWidget* footer() const { return m_footer; }

private:
    DBText* m_code;
    DBText* m_name;
    DBNavigator* m_navigator;
    QToolButton* m_add;
    QToolButton* m_edit;
    QToolButton* m_delete;
    DBGrid* m_grid;
    QWidget* m_footer;
    bool m_editOnDoubleClick = true;
};

} // namespace ui
