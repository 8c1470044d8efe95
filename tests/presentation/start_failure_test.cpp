#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>

#include "app/app_entry.h"
#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/local_db/local_database_client.h"
#include "data/preferences/preference_store.h"
#include "platform/secret_store.h"
#include "support/await.h"

namespace {

// Starts the program over the given documents folder and returns the message it shows.
QString startFailureShownFor(const QTemporaryDir& dir, const QString& documents)
{
    const QString preferences = dir.filePath(QStringLiteral("preferences.json"));
    PreferenceStore(preferences)
        .setString(QStringLiteral("current_language"), QStringLiteral("en"));
    DependencyOptions& options = dependencyOptions();
    options.preferencesFile = preferences;
    options.databaseFolder = documents;
    options.secretStore = [] { return std::make_unique<MemorySecretStore>(); };

    QMainWindow window;
    window.show();
    startApplication(window);
    QMessageBox* box = nullptr;
    test::waitUntil([&] {
        box = window.findChild<QMessageBox*>(QStringLiteral("startFailureBox"));
        return box && box->isVisible();
    });
    const QString text = box ? box->text() : QString();
    // Deleted unanswered and cut off first: answering would end the test program.
    if (box)
        QObject::disconnect(box, nullptr, nullptr, nullptr);
    delete box;
    locator.reset();
    dependencyOptions() = {};
    return text;
}

} // namespace

TEST(StartFailureTest, ASecondInstanceOrAnUnusableFolderSaysWhy)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    {
        // The first instance holds the database.
        auto first = test::await(LocalDatabaseClient::provideDatabase(documents));
        EXPECT_EQ(startFailureShownFor(dir, documents),
            QStringLiteral("The program is already running on this computer. Use the open "
                           "window, or close it before starting the program again."));
    }

    // A file where the folder should be: nothing can be created in it.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(startFailureShownFor(dir, blocked),
        QStringLiteral("The program cannot use its documents folder (%1). Make sure the folder "
                       "exists and can be written to, then start the program again.")
            .arg(blocked));
}
