/*
 * Builds and runs the operator's login dialog: name and password fields, a remember box, a red
 * message label hidden until needed, and a read-only field with the connection's database name. On
 * construction it fills in the last operator's name from AP001.INI. Where the secret store is
 * available and holds a password for that operator on this database, it fills in the password too
 * and ticks the box. logIn() turns empty names, database errors and refusals into a message in the
 * label. Only when the data module reports a read-write or read-only login does it save the name,
 * keep or drop the stored password, and accept.
 */
#include "core/LoginDialog.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/db/ErrorWording.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/secrets/SecretStore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The section and key in AP001.INI that hold the last operator's name.
const QString kDataBase = QStringLiteral("DataBase");
const QString kOperatorKey = QStringLiteral("Operador");

// Looks the text up in the "operators" translation context, with the Portuguese source as the key,
// so the Portuguese shows whenever no translation is installed.
QString loginText(const char* portuguese) { return QCoreApplication::translate("operators", portuguese); }

// Each call makes a fresh SecretStore for the service name "Korvane"; the dialog keeps no store
// between calls.
secrets::SecretStore store() { return secrets::SecretStore(QStringLiteral("Korvane")); }

} // namespace

LoginDialog::LoginDialog(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_nameEdit(new QLineEdit(this)), m_passwordEdit(new QLineEdit(this)),
      m_rememberBox(new QCheckBox(QStringLiteral("Lembrar a senha neste computador"), this)), m_messageLabel(new QLabel(this)),
      m_loginButton(new QPushButton(QStringLiteral("&Entrar"), this)), m_cancelButton(new QPushButton(QStringLiteral("&Cancelar"), this))
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("Korvane - Entrar"));
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_rememberBox->setObjectName(QStringLiteral("rememberBox"));
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    // The label stays hidden until showMessage(), and message() reports nothing while it is
    // hidden.
    m_messageLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->hide();
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    // As the default button, it is pressed by Enter in either field.
    m_loginButton->setDefault(true);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* nameLabel = new QLabel(QStringLiteral("&Operador:"), this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setBuddy(m_nameEdit);
    auto* passwordLabel = new QLabel(QStringLiteral("&Senha:"), this);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel->setBuddy(m_passwordEdit);
    // Which database: data, shown in a read-only field (no language file translates it).
    auto* databaseName = new QLineEdit(m_context.dataModule.connection.databaseName(), this);
    databaseName->setObjectName(QStringLiteral("databaseName"));
    databaseName->setReadOnly(true);
    databaseName->setFrame(false);
    // With no focus, Tab moves only between the name, password, box and buttons.
    databaseName->setFocusPolicy(Qt::NoFocus);

    auto* form = new QFormLayout;
    form->addRow(nameLabel, m_nameEdit);
    form->addRow(passwordLabel, m_passwordEdit);
    form->addRow(QString(), m_rememberBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_loginButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(databaseName);
    layout->addLayout(form);
    layout->addWidget(m_messageLabel);
    layout->addLayout(buttons);
    m_nameEdit->setMinimumWidth(220);

    // Without a secret store in the session, nothing could keep the password: no box offers it.
    const bool storeAnswers = store().available();
    m_rememberBox->setVisible(storeAnswers);
    // A missing file or key gives an empty name, as on the first run.
    const QString lastOperator = ini::IniFile(iniPath()).readString(kDataBase, kOperatorKey, QString());
    m_nameEdit->setText(lastOperator);
    // The stored password is looked up only with a name, because the store's key is built from it.
    if (storeAnswers && !lastOperator.isEmpty()) {
        QString kept;
        // For "ana" on database "rh" the key read is "login ANA@rh". Any status but Ok leaves the
        // password empty and the box unticked.
        if (store().read(secretKey(lastOperator), &kept) == secrets::SecretStore::Status::Ok) {
            m_passwordEdit->setText(kept);
            m_rememberBox->setChecked(true);
        }
    }
    (lastOperator.isEmpty() ? m_nameEdit : m_passwordEdit)->setFocus();

    connect(m_loginButton, &QPushButton::clicked, this, [this] { logIn(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    new i18n::Translator(this, m_context.languages);
}

// The label is never hidden again, so after the first message this returns the latest one.
QString LoginDialog::message() const { return m_messageLabel->isVisible() ? m_messageLabel->text() : QString(); }

// appDir is joined without a separator, so it must already end with one.
QString LoginDialog::iniPath() const { return m_context.appDir + QStringLiteral("AP001.INI"); }

QString LoginDialog::secretKey(const QString& user) const
{
    // Upper-casing makes "ana" and "Ana" share one entry, and the database name keeps the same
    // operator's passwords on two databases apart.
    return QStringLiteral("login ") + user.toUpper() + QLatin1Char('@') + m_context.dataModule.connection.databaseName();
}

void LoginDialog::showMessage(const QString& text)
{
    m_messageLabel->setText(text);
    m_messageLabel->show();
}

void LoginDialog::logIn()
{
    // Only the name is trimmed; the password is passed exactly as typed.
    const QString user = m_nameEdit->text().trimmed();
    const QString password = m_passwordEdit->text();
    if (user.isEmpty()) {
        showMessage(loginText("Informe o nome do operador."));
        m_nameEdit->setFocus();
        return;
    }
    DataModule::Login login = DataModule::Login::Refused;
    try {
        login = m_context.dataModule.logIn(user, password);
    } catch (const db::DbError& e) {
        const QString worded = db::operatorWording(e);
        showMessage(worded.isEmpty() ? e.message() : worded);
        return;
    }
    switch (login) {
    case DataModule::Login::Refused:
        showMessage(loginText("Nome ou senha incorretos."));
        // After a refusal the password is cleared, so a stored or mistyped one is not sent again
        // as it stands.
        m_passwordEdit->clear();
        m_passwordEdit->setFocus();
        return;
    case DataModule::Login::NoRole:
        showMessage(loginText("O operador %1 não tem acesso a este banco de dados. Peça ao administrador que lhe dê um papel "
                              "(korvane-operators).")
                        .arg(user.toUpper()));
        return;
    case DataModule::Login::ReadWrite:
    case DataModule::Login::ReadOnly:
        break;
    }
    // The name is saved only after a successful login, so a refused name is never remembered.
    ini::IniFile(iniPath()).writeString(kDataBase, kOperatorKey, user);
    // isVisible() is false when the store is missing, and also whenever the dialog itself is not
    // shown.
    if (m_rememberBox->isVisible())
        keepPassword(user, m_rememberBox->isChecked() ? password : QString());
    accept();
}

// An empty password, which includes an unticked box, removes the operator's entry; any other
// password is written under the same key.
void LoginDialog::keepPassword(const QString& user, const QString& password)
{
    // A store that fails now only means the operator types the password next time.
    if (password.isEmpty())
        store().remove(secretKey(user));
    else
        store().write(secretKey(user), password);
}
