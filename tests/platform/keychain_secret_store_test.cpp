#include <gtest/gtest.h>

#include <QStringList>

#include "platform/keychain_secret_store.h"
#include "support/await.h"

namespace {

// Wherever it runs (a desktop keychain, or a headless machine without one), a written secret
// reads back for the run and a removed one is gone.
TEST(KeychainSecretStore, KeepsSecretsForTheRunWithOrWithoutAKeychain)
{
    KeychainSecretStore store(QStringLiteral("sarvelinto_pos_tests"));
    const QString key = QStringLiteral("test-secret");
    EXPECT_TRUE(test::await(store.write(key, QStringLiteral("value-1"))));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("value-1"));
    EXPECT_TRUE(test::await(store.remove(key)));
    EXPECT_FALSE(test::await(store.read(key)));
}

// Where no keychain answers (no secret service runs on a headless machine), the log names that
// cause rather than the keychain's bare "Unknown error".
TEST(KeychainSecretStore, AMissingKeychainIsNamedInTheLog)
{
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { logged << line; });
    KeychainSecretStore store(QStringLiteral("sarvelinto_pos_tests"));
    const QString key = QStringLiteral("test-cause");
    test::await(store.write(key, QStringLiteral("value")));
    test::await(store.remove(key));
    qInstallMessageHandler(previous);
    if (store.keychainAvailable())
        GTEST_SKIP() << "a keychain answers on this machine";
    const QStringList told = logged.filter(QStringLiteral("keychain unavailable"));
    ASSERT_EQ(told.size(), 1) << logged.join(u'|').toStdString();
    const QString& line = told.front();
    EXPECT_TRUE(line.contains(QStringLiteral("no secret service is running"))
        || line.contains(QStringLiteral("offers no keychain"))
        || line.contains(QStringLiteral("refused access")))
        << line.toStdString();
    EXPECT_FALSE(line.endsWith(QStringLiteral(": Unknown error"))) << line.toStdString();
}

} // namespace
