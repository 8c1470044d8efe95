#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "core/modules/optional_module.h"
#include "core/printing/barcodes.h"
#include "support/await.h"

// A built module is found and its entries resolve; a missing module or entry answers null (and
// says so in the log) rather than failing the program, and the feature's own functions then
// give what they give for input they cannot draw.
TEST(OptionalModule, FindsBuiltModulesAndAnswersNullForMissingOnes)
{
    EXPECT_NE(optional_module::entry("barcodes", "pos_barcodes_encoder"), nullptr);
    EXPECT_EQ(optional_module::entry("barcodes", "pos_no_such_entry"), nullptr);
    EXPECT_EQ(optional_module::entry("no_such_module", "pos_barcodes_encoder"), nullptr);
    EXPECT_EQ(optional_module::entry("no_such_module", "pos_barcodes_encoder"), nullptr)
        << "asked again, still null";

    // The barcode functions go through the module.
    const auto bars = barcodes::code128(QStringLiteral("A-1"));
    ASSERT_TRUE(bars.has_value());
    EXPECT_TRUE(bars->front()) << "Code 128 starts with a bar";
    EXPECT_EQ(barcodes::qrCode(QStringLiteral("hello")).width(), 21) << "a version 1 symbol";
}

// The program's own folder comes first; a test binary, which lives elsewhere in the build, adds
// the build's module folder. Empty and repeated folders are not added.
TEST(OptionalModule, SearchesTheProgramFolderFirstThenAddedFolders)
{
    const QStringList before = optional_module::searchFolders();
    ASSERT_GE(before.size(), 2);
    EXPECT_EQ(before.front(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(before.contains(QStringLiteral(POS_BUILD_MODULE_DIR)));

    optional_module::addSearchFolder(QString());
    optional_module::addSearchFolder(QCoreApplication::applicationDirPath());
    optional_module::addSearchFolder(QStringLiteral(POS_BUILD_MODULE_DIR));
    EXPECT_EQ(optional_module::searchFolders(), before);
}

// Loaded on a thread of its own: the callback runs on the caller's thread once the library is
// loaded, the entry then resolves, and a missing module still ends in the callback (the entry
// answers null). Asked meanwhile, entry() waits for the load.
TEST(OptionalModule, LoadsAModuleInTheBackground)
{
    QObject context;
    Qt::HANDLE calledOn = nullptr;
    optional_module::loadInBackground(
        "network", &context, [&] { calledOn = QThread::currentThreadId(); });
    EXPECT_NE(optional_module::entry("network", "pos_network_services"), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return calledOn != nullptr; }));
    EXPECT_EQ(calledOn, QThread::currentThreadId());

    bool missingDone = false;
    optional_module::loadInBackground("no_such_module", &context, [&] { missingDone = true; });
    ASSERT_TRUE(test::waitUntil([&] { return missingDone; }));
    EXPECT_EQ(optional_module::entry("no_such_module", "pos_network_services"), nullptr);
}
