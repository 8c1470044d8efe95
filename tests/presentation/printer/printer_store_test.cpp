/*
 * Exercises PrinterStore over a FakePrinterRepository, wired through the five use cases that
 * PrinterStoreOver builds. Tests cover list loading and how a failed load behaves, the numbers
 * that insert, update and remove yield, matching records by uuid or by id, and how failures are
 * reported. Failure texts are collected from the store's error store as they are signalled.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "fake_printer/fake_printer_repository.h"
#include "presentation/printer/printer_store_fixture.h"
#include "support/await.h"

namespace {

std::shared_ptr<PrinterModel> printerNamed(const char* name, std::optional<QString> uuid)
{
    auto printer = std::make_shared<PrinterModel>();
    printer->name = QString::fromLatin1(name);
    printer->uuid = std::move(uuid);
    return printer;
}

class PrinterStoreTest : public testing::Test {
protected:
    PrinterStoreTest()
    {
        // Connected in the constructor, so every failure during a test ends up in errors.
        QObject::connect(&store.errorStore(), &ErrorStore::failed,
            [this](const Failure& failure) { errors << failure.text; });
    }

    QStringList storedNames()
    {
        QStringList names;
        for (const auto& record : repository.records)
            names << record->name.value_or(QString());
        return names;
    }

    test::FakePrinterRepository repository;
    // Declared after repository so it is built over an already constructed repository; the store
    // reference below must follow it.
    test::PrinterStoreOver parts {repository};
    PrinterStore& store = parts.store;
    QStringList errors;
};

TEST_F(PrinterStoreTest, ListsStayAbsentUntilLoadedAndKeepTheirValueOnFailure)
{
    // The list is absent, not empty, before the first load.
    EXPECT_FALSE(store.printers());
    repository.records = {printerNamed("front", QStringLiteral("u1"))};
    repository.fromApi = {printerNamed("kitchen", std::nullopt)};
    QSignalSpy changed(&store, &PrinterStore::printersChanged);

    test::await(store.getPrinters());
    test::await(store.getPrintersFromApi());
    ASSERT_TRUE(store.printers() && store.printersFromApi());
    EXPECT_EQ(store.printers()->size(), 1u);
    EXPECT_EQ(store.printersFromApi()->front()->name, QStringLiteral("kitchen"));
    // Both loads emit a single printersChanged between them.
    EXPECT_EQ(changed.size(), 1);

    repository.failNext = true;
    // A failed getPrinters throws out of the await and keeps the old list. Unlike a failed insert,
    // it reports nothing through the error store.
    EXPECT_THROW(test::await(store.getPrinters()), std::runtime_error);
    EXPECT_EQ(store.printers()->size(), 1u);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrinterStoreTest, InsertUpdateAndDeleteYieldCountsAndReloadTheList)
{
    QSignalSpy loading(&store, &PrinterStore::loadingChanged);
    store.setPrinter(printerNamed("bar", QStringLiteral("u1")));
    EXPECT_EQ(test::await(store.insert()).value, 1);
    EXPECT_EQ(test::await(store.insert()).value, 2); // the same uuid twice: two records
    // Loading switches on and off around each insert, so two inserts give four signals.
    EXPECT_EQ(loading.size(), 4);
    // The list reloads after an insert asynchronously, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return store.printers() && store.printers()->size() == 2; }));

    store.setPrinter(printerNamed("bar 2", QStringLiteral("u1")));
    // Update matches by uuid, so both u1 records are renamed and it yields 2.
    EXPECT_EQ(test::await(store.update()).value, 2);
    EXPECT_EQ(storedNames(), (QStringList {QStringLiteral("bar 2"), QStringLiteral("bar 2")}));

    store.setPrinter(printerNamed("other", QStringLiteral("nobody")));
    // An unknown uuid matches nothing, so update and remove both yield 0.
    EXPECT_EQ(test::await(store.update()).value, 0);
    EXPECT_EQ(test::await(store.remove()).value, 0);

    store.setPrinter(printerNamed("bar", QStringLiteral("u1")));
    // Remove by uuid deletes both u1 records, and the reloaded list ends up empty.
    EXPECT_EQ(test::await(store.remove()).value, 2);
    ASSERT_TRUE(test::waitUntil([&] { return store.printers() && store.printers()->empty(); }));
    EXPECT_FALSE(store.loading());
}

TEST_F(PrinterStoreTest, PrinterWithoutUuidTouchesOnlyItsOwnRecord)
{
    repository.records = {printerNamed("a", std::nullopt), printerNamed("b", std::nullopt)};
    repository.records[0]->id = 1;
    repository.records[1]->id = 2;

    auto second = printerNamed("b renamed", std::nullopt);
    second->id = 2;
    store.setPrinter(second);
    // Without a uuid, the update matches by id and touches only record 2.
    EXPECT_EQ(test::await(store.update()).value, 1);
    EXPECT_EQ(storedNames(), (QStringList {QStringLiteral("a"), QStringLiteral("b renamed")}));

    // Neither uuid nor record key: no record is named, none is touched.
    store.setPrinter(nullptr);
    EXPECT_EQ(test::await(store.update()).value, 0);
    EXPECT_EQ(test::await(store.remove()).value, 0);
    EXPECT_EQ(repository.records.size(), 2u);
    // The null printer reaches the repository for neither update nor remove; only the earlier
    // update by id was recorded.
    EXPECT_EQ(repository.calls.size(), 1);
}

TEST_F(PrinterStoreTest, FailureIsReportedAndYieldsNoNumber)
{
    // With no printer set, insert stores a fresh default printer.
    EXPECT_EQ(test::await(store.insert()).value, 1);
    // The default printer is Bluetooth with automatic receipt printing on.
    EXPECT_EQ(repository.calls.back().typePrinter, PrinterModel::Type::Bluetooth);
    EXPECT_EQ(repository.calls.back().autoPrintReceipt, true);

    repository.failNext = true;
    // A failed insert yields no value and reports the generic text. Loading ends and the record
    // count stays 1.
    EXPECT_EQ(test::await(store.insert()).value, std::nullopt);
    EXPECT_EQ(errors, QStringList {QStringLiteral("Unexpected error occurred")});
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(repository.records.size(), 1u);
}

} // namespace
