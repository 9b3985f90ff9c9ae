#pragma once

#include "core/AppContext.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The operator's login to a database on a server: his name (the last one is remembered in
/// AP001.INI) and password, which is never written to a file; it may be kept in the desktop's
/// secret store when he asks, and only where the session has one. Accepted once the data module
/// is attached with the operator's role.
class LoginDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(AppContext context, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QCheckBox* rememberBox() const { return m_rememberBox; }
    QPushButton* loginButton() const { return m_loginButton; }
    QString message() const;

private:
    void logIn();
    void showMessage(const QString& text);
    QString iniPath() const;
    /// Where the secret store keeps the password of this operator on this database.
    QString secretKey(const QString& user) const;
    void keepPassword(const QString& user, const QString& password);

    AppContext m_context;
    QLineEdit* m_nameEdit;
    QLineEdit* m_passwordEdit;
    QCheckBox* m_rememberBox;
    QLabel* m_messageLabel;
    QPushButton* m_loginButton;
    QPushButton* m_cancelButton;
};
