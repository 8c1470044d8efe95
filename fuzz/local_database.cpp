// Feeds arbitrary file contents to the local database loader: open, read every collection,
// write one record, reopen and find it again. Opening a damaged file may fail with
// LocalDatabaseError; anything else (a crash, a lost acknowledged write) is a finding.

#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/local_db/local_database_client.h"
#include "core/local_db/local_database_error.h"

namespace {

const char* const collections[]
    = {"products", "customers", "orders", "categories", "tables", "stores", "printers", "users"};

template <class T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QCoro::Task<bool> exercise(QString folder)
{
    qint64 key = 0;
    {
        auto client = co_await LocalDatabaseClient::provideDatabase(folder);
        for (const char* name : collections)
            co_await client->collection(name).find();
        Json record = Json::object();
        record["name"] = "fuzz";
        record["price"] = 1.5;
        key = co_await client->collection("products").add(record);
    }
    auto reopened = co_await LocalDatabaseClient::provideDatabase(folder);
    for (const auto& found : co_await reopened->collection("products").find()) {
        if (found.key == key && found.value.value("name", "") == "fuzz")
            co_return true;
    }
    co_return false;
}

QCoro::Task<int> guarded(QString folder)
{
    try {
        co_return (co_await exercise(folder)) ? 0 : 1;
    } catch (const LocalDatabaseError&) {
        co_return 0;
    } catch (const std::exception& e) {
        qFatal("unexpected exception: %s", e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(QStringLiteral("svl_pos.db")));
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    if (run(guarded(dir.path())) != 0)
        std::abort();
    return 0;
}
