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

    QString SearchTable;
    QString SearchField;

    /// The key of the grid's current row; 0 without one.
    virtual int SelectedKey() const;
    QString SelectedText() const;

    void ActLocalizarExecute();
    void ActFecharExecute();
    void ActFecharPosicExecute();

    QLineEdit* searchEdit() const { return EdtLocalizar; }
    QCheckBox* wholeWord() const { return CkbPalavra; }
    QCheckBox* caseSensitive() const { return CkbSensitivo; }
    db::DataSet& results() { return QryLocalizar; }
    ui::DBGrid* grid() const { return DBGrid1; }

    /// The condition for column `column` with the options chosen; the text goes in as :TEXTO.
    static QString condition(const QString& column, bool wholeWord, bool caseSensitive);
    /// The value bound to :TEXTO.
    static QString searchValue(const QString& text, bool wholeWord);

protected:
    /// The statement's lines for a condition; the base dialog searches SearchTable.
    virtual QStringList queryLines(const QString& condition) const;
    /// Whether "Fechar e Posicionar" may close before a search ran.
    virtual bool closesWithoutSearch() const { return true; }
    /// Extra values the statement binds (besides :TEXTO).
    virtual void bindExtra(db::DataSet&) const {}
    void setColumns(const QStringList& titles, const QStringList& fields);
    void showEvent(QShowEvent* event) override;
    /// Where a search dialog puts its own options, under the searched text.
    QVBoxLayout* optionsArea() const;
    QPushButton* okButton() const { return BitBtn3; }

    AppContext m_context;
    db::DataSet QryLocalizar;
    ui::DataSource* DsLocalizar;
    QLabel* LblLocalizar;
    QLineEdit* EdtLocalizar;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    QCheckBox *CkbPalavra, *CkbSensitivo;
    ui::DBGrid* DBGrid1;
    ui::DBNavigator* DBNavigator1;
    QStringList m_fields;

private:
    std::unique_ptr<Ui::SearchDialog> m_ui;
    bool m_searched = false;
    bool m_translated = false;
};
