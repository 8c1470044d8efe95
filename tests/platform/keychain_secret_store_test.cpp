#include <gtest/gtest.h>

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

} // namespace
