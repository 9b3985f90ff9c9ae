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
    : QDialog(parent), m_context(context), DsLocalizar(new ui::DataSource(&QryLocalizar, this)), m_ui(std::make_unique<Ui::SearchDialog>())
{
    m_ui->setupUi(this);
    QryLocalizar.setObjectName(QStringLiteral("QryLocalizar"));
    QryLocalizar.setConnection(&m_context.dm.DtbAP001);
    QryLocalizar.setTransaction(&m_context.dm.IBTransactionAP001);
    LblLocalizar = m_ui->LblLocalizar;
    EdtLocalizar = m_ui->EdtLocalizar;
    BitBtn1 = m_ui->BitBtn1;
    BitBtn2 = m_ui->BitBtn2;
    BitBtn3 = m_ui->BitBtn3;
    CkbPalavra = m_ui->CkbPalavra;
    CkbSensitivo = m_ui->CkbSensitivo;
    DBGrid1 = m_ui->DBGrid1;
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator1->setDataSource(DsLocalizar);
    DBGrid1->setDataSource(DsLocalizar);

    auto guard = [this](void (SearchDialog::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(BitBtn1, &QPushButton::clicked, this, guard(&SearchDialog::ActLocalizarExecute));
    connect(EdtLocalizar, &QLineEdit::returnPressed, this, guard(&SearchDialog::ActLocalizarExecute));
    connect(BitBtn2, &QPushButton::clicked, this, guard(&SearchDialog::ActFecharExecute));
    connect(BitBtn3, &QPushButton::clicked, this, guard(&SearchDialog::ActFecharPosicExecute));
    connect(DBGrid1, &ui::DBGrid::rowActivated, this, guard(&SearchDialog::ActFecharPosicExecute));
    setColumns({QStringLiteral("Cod"), QStringLiteral("Descr.")}, {});
    EdtLocalizar->setFocus();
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
    m_fields = fields;
    QList<ui::DataSetModel::Column> columns;
    for (int i = 0; i < titles.size(); ++i)
        columns << ui::DataSetModel::Column{fields.value(i), titles[i], i == 0 ? 8 : 40};
    // Without field names the grid shows the first columns of the result, in order.
    if (!fields.isEmpty())
        DBGrid1->setColumns(columns);
    else
        DBGrid1->setColumns({});
}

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
    return wholeWord ? text : QLatin1Char('%') + text + QLatin1Char('%');
}

QStringList SearchDialog::queryLines(const QString& cond) const
{
    return {QStringLiteral("SELECT * FROM ") + SearchTable, QStringLiteral("WHERE"), cond};
}

void SearchDialog::ActLocalizarExecute()
{
    QryLocalizar.close();
    QryLocalizar.setSelectSql(queryLines(condition(SearchField, CkbPalavra->isChecked(), CkbSensitivo->isChecked())));
    QryLocalizar.paramByName(QStringLiteral("TEXTO")).setAsString(searchValue(EdtLocalizar->text(), CkbPalavra->isChecked()));
    bindExtra(QryLocalizar);
    QryLocalizar.open();
    m_searched = true;
    if (m_fields.isEmpty() && QryLocalizar.fieldCount() >= 2) {
        // The catalog dialogs show the table's first two columns: the key and the description.
        DBGrid1->setColumns({{QryLocalizar.field(0).name(), QStringLiteral("Cod"), 8},
                             {QryLocalizar.field(1).name(), QStringLiteral("Descr."), 40}});
    }
}

void SearchDialog::ActFecharExecute() { done(QDialog::Rejected); }

void SearchDialog::ActFecharPosicExecute()
{
    if (!closesWithoutSearch() && !m_searched) {
        m_context.services.showError(m_context.languages.constant(QStringLiteral("TXTLOCALREG")));
        EdtLocalizar->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

int SearchDialog::SelectedKey() const
{
    if (!QryLocalizar.isActive() || QryLocalizar.isEmpty() || QryLocalizar.fieldCount() == 0)
        return 0;
    return const_cast<db::DataSet&>(QryLocalizar).field(0).asInteger();
}

QString SearchDialog::SelectedText() const
{
    if (!QryLocalizar.isActive() || QryLocalizar.isEmpty())
        return {};
    db::Field* f = QryLocalizar.findField(SearchField);
    return f ? f->asString() : QString();
}
