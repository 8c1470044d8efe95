/*
 * Tests SharedPreferenceHelper over a preferences file in a temporary folder and an in-memory
 * secret store. restart() rebuilds the store and the helper on the same path while keeping the
 * same secrets, which plays the part of a second run. Writing through store->setString directly
 * puts raw text in place, as damaged data or an older version would leave it. The cases cover
 * defaults, persistence across restarts, file permissions, keeping secrets out of the file, moving
 * an older plain token, damaged text or file, failed saves and tokens that no header can carry.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/preferences/shared_preference_helper.h"
#include "platform/secret_store.h"
#include "support/await.h"
#include "support/file_size_limit.h"

namespace {

class SharedPreferenceHelperTest : public ::testing::Test {
protected:
    // Member order matters: path uses folder, store uses path, and helper uses store and secrets.
    // The prefs folder does not exist yet, so a save must create it.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("prefs/preferences.json"));
    std::unique_ptr<PreferenceStore> store = std::make_unique<PreferenceStore>(path);
    MemorySecretStore secrets;
    std::unique_ptr<SharedPreferenceHelper> helper
        = std::make_unique<SharedPreferenceHelper>(*store, secrets);

    QByteArray fileText() const
    {
        QFile file(path);
        // Gives empty text when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A second run over the same file.
    void restart()
    {
        // helper refers to *store, so it goes before store is replaced. secrets is kept, as
        // protected storage outlives a run.
        helper.reset();
        store = std::make_unique<PreferenceStore>(path);
        helper = std::make_unique<SharedPreferenceHelper>(*store, secrets);
    }
};

TEST_F(SharedPreferenceHelperTest, FreshInstallationAnswersTheDefaults)
{
    EXPECT_FALSE(test::await(helper->isLoggedIn()));
    EXPECT_FALSE(test::await(helper->authToken()));
    EXPECT_FALSE(helper->checkIn());
    EXPECT_FALSE(helper->isDarkMode());
    EXPECT_FALSE(helper->currentLanguage());
    const User user = test::await(helper->authUser());
    EXPECT_EQ(user.toJson(), User().toJson()) << "an empty account, never an absent one";
}

TEST_F(SharedPreferenceHelperTest, ValuesSurviveARestart)
{
    // Each save answers true once the value is stored.
    EXPECT_TRUE(test::await(helper->saveIsLoggedIn(true)));
    EXPECT_TRUE(test::await(helper->setCheckIn(true)));
    EXPECT_TRUE(test::await(helper->changeBrightnessToDark(true)));
    EXPECT_TRUE(test::await(helper->changeLanguage(QStringLiteral("km"))));
    User user;
    user.id = 5;
    user.name = QStringLiteral("Sokha");
    EXPECT_TRUE(test::await(helper->saveUser(user)));
    restart();
    EXPECT_TRUE(test::await(helper->isLoggedIn()));
    EXPECT_TRUE(helper->checkIn());
    EXPECT_TRUE(helper->isDarkMode());
    EXPECT_EQ(helper->currentLanguage(), QStringLiteral("km"));
    EXPECT_EQ(test::await(helper->authUser()).name, QStringLiteral("Sokha"));
}

TEST_F(SharedPreferenceHelperTest, TheFileIsReadableByItsOwnerOnly)
{
    EXPECT_TRUE(test::await(helper->saveIsLoggedIn(true)));
    // No group or other bit may be set, and the owner must be able to read the file.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
}

TEST_F(SharedPreferenceHelperTest, StoreAndPrinterRoundTrip)
{
    EXPECT_FALSE(test::await(helper->getStore()));
    EXPECT_FALSE(test::await(helper->getPrinter()));
    StoreModel store;
    store.id = 12;
    store.name = QStringLiteral("Mart");
    EXPECT_TRUE(test::await(helper->saveStore(store)));
    // Saving no store answers false and, as checked after the restart, leaves the saved one in
    // place.
    EXPECT_FALSE(test::await(helper->saveStore(std::nullopt)));
    PrinterModel printer;
    printer.address = QStringLiteral("192.168.1.9");
    EXPECT_TRUE(test::await(helper->savePrinter(printer)));
    restart();
    const auto stored = test::await(helper->getStore());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, 12) << "an absent store left the stored one untouched";
    EXPECT_EQ(test::await(helper->getPrinter())->address, QStringLiteral("192.168.1.9"));
}

// The store id every request carries follows the stored store through switches, a store
// without an id, damaged text and no store at all.
TEST_F(SharedPreferenceHelperTest, StoreIdFollowsTheStoredStore)
{
    EXPECT_FALSE(test::await(helper->getStoreId()));
    StoreModel selected;
    selected.id = 12;
    selected.name = QStringLiteral("Mart");
    test::await(helper->saveStore(selected));
    EXPECT_EQ(test::await(helper->getStoreId()), 12);
    // A second read gives the same id.
    EXPECT_EQ(test::await(helper->getStoreId()), 12);
    selected.id = 15;
    test::await(helper->saveStore(selected));
    EXPECT_EQ(test::await(helper->getStoreId()), 15);
    // A store without an id gives no id.
    selected.id.reset();
    test::await(helper->saveStore(selected));
    EXPECT_FALSE(test::await(helper->getStoreId()));
    // Damaged text makes the read throw instead of answering no id.
    store->setString(QStringLiteral("store"), QStringLiteral("{not json"));
    EXPECT_THROW(test::await(helper->getStoreId()), json::JsonParseError);
    // An id stored as a string is a type error, not a parse error.
    store->setString(QStringLiteral("store"), QStringLiteral(R"({"id":"31","name":"Cafe"})"));
    EXPECT_THROW(test::await(helper->getStoreId()), json::JsonReadError);
    // Field order does not matter: the id 31 is read after the name.
    store->setString(QStringLiteral("store"), QStringLiteral(R"({"name":"Cafe","id":31})"));
    EXPECT_EQ(test::await(helper->getStoreId()), 31);
    test::await(helper->forgetStore());
    EXPECT_FALSE(test::await(helper->getStoreId()));
}

TEST_F(SharedPreferenceHelperTest, SecretsNeverReachTheFile)
{
    User user;
    user.email = QStringLiteral("a@b.c");
    user.password = QStringLiteral("hunter2-pass");
    // The user's password and the token are both saved, but neither may appear in the preferences
    // file.
    test::await(helper->saveUser(user));
    test::await(helper->saveAuthToken(QStringLiteral("tok-abc")));
    EXPECT_EQ(test::await(helper->authToken()), QStringLiteral("tok-abc"));
    EXPECT_FALSE(fileText().contains("hunter2-pass"));
    EXPECT_FALSE(fileText().contains("tok-abc"));
    // The user comes back without its password.
    EXPECT_FALSE(test::await(helper->authUser()).password);
}

TEST_F(SharedPreferenceHelperTest, PlainTokenOfAnOlderVersionMovesToProtectedStorage)
{
    // A token left in the plain file is found on the next start. It is moved into secrets and
    // removed from the file, and a second restart still reads it from secrets.
    store->setString(QStringLiteral("authToken"), QStringLiteral("legacy-token"));
    restart();
    EXPECT_EQ(test::await(helper->authToken()), QStringLiteral("legacy-token"));
    EXPECT_FALSE(fileText().contains("legacy-token"));
    EXPECT_EQ(
        test::await(secrets.read(QStringLiteral("authToken"))), QStringLiteral("legacy-token"));
    restart();
    EXPECT_EQ(test::await(helper->authToken()), QStringLiteral("legacy-token"));
}

TEST_F(SharedPreferenceHelperTest, WrongTypesAndDamagedTextFailTheRead)
{
    // "yes" is not a boolean, so the read fails.
    store->setString(QStringLiteral("isLoggedIn"), QStringLiteral("yes"));
    EXPECT_THROW(test::await(helper->isLoggedIn()), json::JsonReadError);
    store->setString(QStringLiteral("user"), QStringLiteral("{not json"));
    EXPECT_THROW(test::await(helper->authUser()), json::JsonParseError);
    // "[1]" is valid JSON but not an object, so it is a read error and not a parse error.
    store->setString(QStringLiteral("user"), QStringLiteral("[1]"));
    EXPECT_THROW(test::await(helper->authUser()), json::JsonReadError);
}

TEST_F(SharedPreferenceHelperTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    test::await(helper->changeLanguage(QStringLiteral("zh")));
    {
        // Overwrites the saved file with text cut short before its closing brace.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"current_language\": \"zh\"");
    }
    // The store starts empty, and the damaged text is kept byte for byte beside the file with
    // ".damaged" added to its name.
    restart();
    EXPECT_FALSE(helper->currentLanguage());
    QFile aside(path + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{\"current_language\": \"zh\""));
}

TEST_F(SharedPreferenceHelperTest, UnsavableValueStaysInMemoryAndReportsFalse)
{
    // A folder where the file should be makes every save fail.
    ASSERT_TRUE(QDir().mkpath(path));
    // The save answers false, yet the new language is already in memory.
    EXPECT_FALSE(test::await(helper->changeLanguage(QStringLiteral("en"))));
    EXPECT_EQ(helper->currentLanguage(), QStringLiteral("en"));
    EXPECT_TRUE(test::await(helper->setCheckIn(true))) << "only a thrown error answers false";
}

#ifdef Q_OS_LINUX
// A full disk during a save: the save reports false and the file keeps what it held, never
// a file cut short that the next start would have to set aside with every setting in it.
TEST_F(SharedPreferenceHelperTest, AFullDiskLeavesTheSavedFileAsItWas)
{
    ASSERT_TRUE(test::await(helper->changeLanguage(QStringLiteral("zh"))));
    const QByteArray before = fileText();
    {
        // The file may grow only 16 bytes past what it holds, so a 4096-character value cannot
        // fit. full belongs to the block, so the reads after it run once full is destroyed.
        const test::FileSizeLimit full(before.size() + 16);
        EXPECT_FALSE(store->setString(QStringLiteral("receipt_footer"), QString(4096, u'x')));
    }
    // The file is unchanged, and the next start finds it whole, so nothing is set aside.
    EXPECT_EQ(fileText(), before);
    restart();
    EXPECT_EQ(helper->currentLanguage(), QStringLiteral("zh"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
}
#endif

} // namespace

namespace {

// A token no request header can carry as it is, in protected storage, in the plain preferences
// of an older version or handed to the save: there is none then, and nothing of it stays.
TEST_F(SharedPreferenceHelperTest, ATokenNoHeaderCanCarryIsDropped)
{
    // The value contains a carriage return and a line feed.
    const QString injected = QStringLiteral("T-owner\r\nX-Injected: from-file");
    const QString tokenKey = QString::fromLatin1(SharedPreferenceHelper::authTokenKey);

    // Read from protected storage, the token gives none and is erased there.
    test::await(secrets.write(tokenKey, injected));
    EXPECT_FALSE(test::await(helper->authToken()));
    EXPECT_FALSE(test::await(secrets.read(tokenKey)));

    restart();
    // Read from the plain file, it gives none and is left in neither place.
    store->setString(tokenKey, injected);
    EXPECT_FALSE(test::await(helper->authToken()));
    EXPECT_FALSE(test::await(secrets.read(tokenKey)));
    EXPECT_FALSE(store->contains(tokenKey));

    restart();
    test::await(helper->saveAuthToken(QStringLiteral("1|good-token")));
    // A 200,003-character token fails the save. The good token saved just before is gone too,
    // whether the read then gives none or an empty text.
    EXPECT_FALSE(test::await(helper->saveAuthToken(QString(200'003, u'x'))));
    EXPECT_EQ(test::await(helper->authToken()).value_or(QString()), QString());
    EXPECT_FALSE(test::await(secrets.read(tokenKey)));

    restart();
    // After a restart a good token saves and reads back as given.
    test::await(helper->saveAuthToken(QStringLiteral("1|good-token")));
    EXPECT_EQ(test::await(helper->authToken()), QStringLiteral("1|good-token"));
}

} // namespace
