#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace Ui {
class SearchDialog;
}
namespace ui {
class DataSource;
class DBGrid;
class DBNavigator;
} // namespace ui

/// The search dialog: finds records of a table by a typed text (whole word and case options),
/// shows them in a grid and returns the chosen record's key.
///
/// The typed text is bound to the statement as a value, so a text with a quote finds the rows
/// that hold it; the four matching rules are those of the classic dialog.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    SearchDialog(AppContext context, QWidget* parent = nullptr);
    ~SearchDialog() override;

    QString searchTable;
    QString searchField;

    /// The key of the grid's current row; 0 without one.
    virtual int selectedKey() const;
    QString selectedText() const;

    void runSearch();
    void closeWithoutChoice();
    void closeOnSelected();

    QLineEdit* searchEdit() const { return m_searchEdit; }
    QCheckBox* wholeWord() const { return m_wholeWordBox; }
    QCheckBox* caseSensitive() const { return m_caseSensitiveBox; }
    db::DataSet& results() { return m_results; }
    ui::DBGrid* grid() const { return m_grid; }

    /// The condition for column `column` with the options chosen; the text goes in as :TEXTO.
    static QString condition(const QString& column, bool wholeWord, bool caseSensitive);
    /// The value bound to :TEXTO.
    static QString searchValue(const QString& text, bool wholeWord);

protected:
    /// The statement's lines for a condition; the base dialog searches searchTable.
    virtual QStringList queryLines(const QString& condition) const;
    /// Whether "Fechar e Posicionar" may close before a search ran.
    virtual bool closesWithoutSearch() const { return true; }
    /// Extra values the statement binds (besides :TEXTO).
    virtual void bindExtra(db::DataSet&) const {}
    void setColumns(const QStringList& titles, const QStringList& fields);
    /// A catalog's two columns from the start: its code (`keyField`) and the searched description.
    void setCodeAndDescriptionColumns(const QString& keyField);
    void showEvent(QShowEvent* event) override;
    /// Where a search dialog puts its own options, under the searched text.
    QVBoxLayout* optionsArea() const;
    QPushButton* okButton() const { return m_closeOnSelectedButton; }

    AppContext m_context;
    db::DataSet m_results;
    ui::DataSource* m_resultsSource;
    QLabel* m_searchLabel;
    QLineEdit* m_searchEdit;
    QPushButton *m_searchButton, *m_closeButton, *m_closeOnSelectedButton;
    QCheckBox *m_wholeWordBox, *m_caseSensitiveBox;
    ui::DBGrid* m_grid;
    ui::DBNavigator* m_navigator;
    QStringList m_fields;

private:
    std::unique_ptr<Ui::SearchDialog> m_ui;
    bool m_searched = false;
    bool m_translated = false;
};
