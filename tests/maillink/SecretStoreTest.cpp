// The mailbox password in the desktop's secret store, against GNOME Keyring on a private session
// bus. This program's tests must be the first in the process to use D-Bus.

#include "platform/ini/IniFile.h"
#include "platform/secrets/SecretStore.h"
#include "tests/maillink/MailLinkFixture.h"
#include "tests/support/SecretServiceSession.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

SecretServiceSession* session = nullptr;

class SecretStoreTest : public MailLinkTest {
protected:
    static void SetUpTestSuite()
    {
        session = new SecretServiceSession;
        if (!session->start())
            ADD_FAILURE() << session->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete session;
        session = nullptr;
    }
    QString passwordInFile()
    {
        return ini::IniFile(appDir + QStringLiteral("KRVLink.ini")).readString(QStringLiteral("Pop3"), QStringLiteral("ServerPassword"), QString());
    }
    void typePassword(MailLinkWindow& w, const QString& password)
    {
        auto* edit = w.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
        edit->setFocus();
        QTest::keyClicks(edit, password);
        auto* save = w.findChild<QPushButton*>(QStringLiteral("saveButton"));
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    }
};

} // namespace

TEST_F(SecretStoreTest, SecretsAreWrittenReadAndRemoved)
{
    const secrets::SecretStore store(QStringLiteral("Korvane test"));
    ASSERT_TRUE(store.available()) << store.lastError().toStdString();
    EXPECT_EQ(store.write(QStringLiteral("a key"), QStringLiteral("s3cret ção")), secrets::SecretStore::Status::Ok);
    QString secret;
    EXPECT_EQ(store.read(QStringLiteral("a key"), &secret), secrets::SecretStore::Status::Ok);
    EXPECT_EQ(secret, QStringLiteral("s3cret ção"));
    EXPECT_EQ(store.remove(QStringLiteral("a key")), secrets::SecretStore::Status::Ok);
    EXPECT_EQ(store.read(QStringLiteral("a key"), &secret), secrets::SecretStore::Status::NotFound);
}

// A password typed in the window goes to the store, never to KRVLink.ini, and the next window
// logs in with it; one found in the file from before moves into the store.
TEST_F(SecretStoreTest, TheMailboxPasswordLivesInTheStore)
{
    configure(server.port(), QStringLiteral("ServerPassword=qz81604927qz\n"));
    MailLinkWindow& first = open();
    EXPECT_TRUE(passwordInFile().isEmpty());  // moved into the store
    EXPECT_TRUE(first.findChild<QLabel*>(QStringLiteral("passwordStoreLabel"))->text().contains(QStringLiteral("cofre de senhas da sessão")));
    first.show();
    typePassword(first, QStringLiteral("wrong-one"));
    EXPECT_TRUE(passwordInFile().isEmpty());

    server.deliver(cvMessage(QStringLiteral("<cofre@web>"), cvText(501, QStringLiteral("Do Cofre"))));
    MailLinkWindow& second = open();
    second.startScan();  // the wrong password from the store: no login
    EXPECT_FALSE(second.timer().isActive());
    EXPECT_EQ(server.messageCount(), 1);

    second.show();
    typePassword(second, QStringLiteral("qz81604927qz"));
    MailLinkWindow& third = open();
    third.startScan();
    EXPECT_EQ(names(), QStringLiteral("Do Cofre"));
    EXPECT_FALSE(readFile(appDir + QStringLiteral("KRVLink.ini")).contains("qz81604927qz"));
}
