/*
 * Builds a search dialog over one dataset (QryLocalizar) on the data module's connection and
 * transaction, shown by a grid and a navigator that share one data source. A search rebuilds the
 * statement from queryLines and the condition on searchField, binds the typed text as :TEXTO plus
 * whatever bindExtra adds, and reopens the dataset. Subclasses change the statement, the bound
 * values and the columns through the virtual hooks. The caller reads selectedKey or selectedText
 * after the dialog returns Accepted.
 */
#include "maintenance/SearchDialog.h"

#include "core/DataModule.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include "ui_SearchDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SearchDialog::SearchDialog(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_resultsSource(new ui::DataSource(&m_results, this)), m_ui(std::make_unique<Ui::SearchDialog>())
{
    m_ui->setupUi(this);
    m_results.setObjectName(QStringLiteral("QryLocalizar"));
    m_results.setConnection(&m_context.dataModule.connection);
    m_results.setTransaction(&m_context.dataModule.transaction);
    m_searchLabel = m_ui->searchLabel;
    m_searchEdit = m_ui->searchEdit;
    m_searchButton = m_ui->searchButton;
    m_closeButton = m_ui->closeButton;
    m_closeOnSelectedButton = m_ui->closeOnSelectedButton;
    m_wholeWordBox = m_ui->wholeWordBox;
    m_caseSensitiveBox = m_ui->caseSensitiveBox;
    m_grid = m_ui->resultsGrid;
    m_navigator = m_ui->resultsNavigator;
    m_navigator->setDataSource(m_resultsSource);
    m_grid->setDataSource(m_resultsSource);

    // Wraps a member handler in a slot that runs it through ui::guarded with the application's
    // services, so the buttons, Enter in the text and row activation all share one guard.
    auto guard = [this](void (SearchDialog::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_searchButton, &QPushButton::clicked, this, guard(&SearchDialog::runSearch));
    connect(m_searchEdit, &QLineEdit::returnPressed, this, guard(&SearchDialog::runSearch));
    connect(m_closeButton, &QPushButton::clicked, this, guard(&SearchDialog::closeWithoutChoice));
    connect(m_closeOnSelectedButton, &QPushButton::clicked, this, guard(&SearchDialog::closeOnSelected));
    connect(m_grid, &ui::DBGrid::rowActivated, this, guard(&SearchDialog::closeOnSelected));
    // Starts with titles and no field names, so the grid shows the result's own first columns
    // until runSearch names them.
    setColumns({QStringLiteral("Cod"), QStringLiteral("Descr.")}, {});
    m_searchEdit->setFocus();
}

SearchDialog::~SearchDialog() = default;

QVBoxLayout* SearchDialog::optionsArea() const { return m_ui->optionsLayout; }

void SearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_translated) {
        m_translated = true;
        new i18n::Translator(this, m_context.languages);
    }
}

void SearchDialog::setColumns(const QStringList& titles, const QStringList& fields)
{
    // Titles pair with fields by position, with an empty name where fields is shorter; the first
    // column is 8 wide and each other one 40, so three titles give 8, 40, 40.
    m_fields = fields;
    QList<ui::DataSetModel::Column> columns;
    for (int i = 0; i < titles.size(); ++i)
        columns << ui::DataSetModel::Column{fields.value(i), titles[i], i == 0 ? 8 : 40};
    // Without field names the grid shows the first columns of the result, in order.
    if (!fields.isEmpty())
        m_grid->setColumns(columns);
    else
        m_grid->setColumns({});
}

void SearchDialog::setCodeAndDescriptionColumns(const QString& keyField)
{
    setColumns({QStringLiteral("Cod"), QStringLiteral("Descr.")}, {keyField, searchField});
}

// Both options give equality; case-sensitive alone gives LIKE; whole word alone compares the
// column with the upper-cased text; neither upper-cases both sides under LIKE.
QString SearchDialog::condition(const QString& c, bool wholeWord, bool caseSensitive)
{
    static const QString text = QStringLiteral("CAST(:TEXTO AS VARCHAR(1000))");
    if (wholeWord && caseSensitive)
        return c + QStringLiteral(" = ") + text;
    if (caseSensitive)
        return c + QStringLiteral(" LIKE ") + text;
    if (wholeWord)
        return c + QStringLiteral(" = UPPER(") + text + QLatin1Char(')');
    return QStringLiteral("UPPER( ") + c + QStringLiteral(") LIKE UPPER(") + text + QLatin1Char(')');
}

QString SearchDialog::searchValue(const QString& text, bool wholeWord)
{
    // Without whole word the text gets wildcards for LIKE, so "ana" becomes "%ana%"; with it the
    // text goes in unchanged.
    return wholeWord ? text : QLatin1Char('%') + text + QLatin1Char('%');
}

QStringList SearchDialog::queryLines(const QString& cond) const
{
    return {QStringLiteral("SELECT * FROM ") + searchTable, QStringLiteral("WHERE"), cond};
}

void SearchDialog::runSearch()
{
    // The dataset is closed before its statement is replaced; the statement is set before :TEXTO
    // and the extra values are bound, since those parameters come from it.
    m_results.close();
    m_results.setSelectSql(queryLines(condition(searchField, m_wholeWordBox->isChecked(), m_caseSensitiveBox->isChecked())));
    m_results.paramByName(QStringLiteral("TEXTO")).setAsString(searchValue(m_searchEdit->text(), m_wholeWordBox->isChecked()));
    bindExtra(m_results);
    m_results.open();
    // Reached only after open returns, so a failed search still counts as no search for
    // closeOnSelected.
    m_searched = true;
    if (m_fields.isEmpty() && m_results.fieldCount() >= 2) {
        // The catalog dialogs show the table's first two columns: the key and the description.
        m_grid->setColumns({{m_results.field(0).name(), QStringLiteral("Cod"), 8},
                             {m_results.field(1).name(), QStringLiteral("Descr."), 40}});
        i18n::Translator::retranslateWindow(this);  // the titles in the interface's language
    }
}

void SearchDialog::closeWithoutChoice() { done(QDialog::Rejected); }

void SearchDialog::closeOnSelected()
{
    // When closesWithoutSearch is false and no search has run yet, accepting is refused: the
    // TXTLOCALREG message is shown and focus returns to the text.
    if (!closesWithoutSearch() && !m_searched) {
        m_context.services.showError(m_context.languages.constant(QStringLiteral("TXTLOCALREG")));
        m_searchEdit->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

int SearchDialog::selectedKey() const
{
    // Returns 0 when the result is closed, empty or has no columns; otherwise the first column of
    // the current row as an integer.
    if (!m_results.isActive() || m_results.isEmpty() || m_results.fieldCount() == 0)
        return 0;
    return const_cast<db::DataSet&>(m_results).field(0).asInteger();
}

QString SearchDialog::selectedText() const
{
    if (!m_results.isActive() || m_results.isEmpty())
        return {};
    // Empty when the result is closed or empty, or has no searchField column.
    db::Field* f = m_results.findField(searchField);
    return f ? f->asString() : QString();
}
