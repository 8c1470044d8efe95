/*
 * Builds repeatable test data from an index. uuidOf gives each (kind, index) pair its own
 * identifier, and the *Answer functions shape back-end JSON around it. The stored* functions turn
 * those answers into stored form, and writeDatabase streams products, then customers, then orders
 * into a database file behind a header line. The same index always yields the same record, so a
 * benchmark can find a written record again by recomputing its uuid.
 */
#pragma once

// Records of a large shop, in the form the program stores them (each built as the back end
// would send it and passed through the record's own fromJson and toJson), and database files
// made of them in the local database's line format.

#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "core/local_db/local_database.h"
#include "domain/entities/customer.h"
#include "domain/entities/order.h"
#include "domain/entities/product.h"

namespace bench {

// Puts i in the first group and kind in the second, so two calls differ whenever either differs;
// uuidOf(1, 5) begins "00000005-0001-4000-8000-". The 36 characters fit the 40-byte buffer.
inline std::string uuidOf(int kind, int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4000-8000-%012x", unsigned(i), unsigned(kind),
        unsigned(i) * 2654435761u);
    return text;
}

// As the back end sends it.
inline Json productAnswer(int i)
{
    // Each product gets two variants with ids i * 10 and i * 10 + 1, so product 3 owns variants 30
    // and 31. Their uuids use kind 2, so they never equal a product's.
    Json variants = Json::array();
    for (int v = 0; v < 2; ++v)
        variants.push_back(Json {{"id", i * 10 + v}, {"uuid", uuidOf(2, i * 10 + v)},
            {"name", v == 0 ? "Small" : "Large"}, {"barcode", "88500" + std::to_string(i * 10 + v)},
            {"price", 1.5 + v}, {"cost", 0.75}, {"qty_conversion", 1}, {"quantity", 40.0},
            {"is_sale", true}, {"is_purchase", true}});
    // Price steps by 0.1 with i % 100, so i = 123 gives 2.5 + 2.3 = 4.8; category_id runs from 1
    // to 20.
    return Json {{"id", i}, {"name", "Product " + std::to_string(i)},
        {"description", "Imported goods, shelf " + std::to_string(i % 40)}, {"image", nullptr},
        {"barcode", "885000" + std::to_string(i)}, {"price", 2.5 + (i % 100) / 10.0},
        {"cost", 1.25}, {"quantity", 120.0}, {"notify_quantity", 10}, {"status", 1}, {"type", 1},
        {"created_at", "2024-05-01 10:00:00"}, {"updated_at", "2024-05-02 11:30:00"},
        {"deleted_at", nullptr}, {"uuid", uuidOf(1, i)}, {"store_id", 7}, {"user_id", 3},
        {"category_id", i % 20 + 1}, {"items_per_box", 12}, {"sync_type", nullptr},
        {"variants", variants}};
}

inline Json customerAnswer(int i)
{
    return Json {{"id", i}, {"uuid", uuidOf(3, i)}, {"name", "Customer " + std::to_string(i)},
        {"phone", "+855 12 " + std::to_string(100000 + i)},
        {"email", "customer" + std::to_string(i) + "@example.test"},
        {"address", "Street " + std::to_string(i % 300) + ", Phnom Penh"}, {"note", nullptr},
        {"status", 1}, {"person_count", 2}, {"store_id", 7}, {"user_id", 3},
        {"created_at", "2024-05-01T10:00:00.000000Z"},
        {"updated_at", "2024-05-02T11:30:00.000000Z"}, {"deleted_at", nullptr},
        {"sync_type", nullptr}};
}

// One answer of the catalogue's list: 100 products or 100 customers with its links and meta.
inline QByteArray cataloguePageAnswer(bool products)
{
    // Ids are always 1 to 100 and the meta reports one page, so the answer never has a next page.
    Json data = Json::array();
    for (int i = 1; i <= 100; ++i)
        data.push_back(products ? productAnswer(i) : customerAnswer(i));
    const Json page = {{"data", std::move(data)},
        {"links", {{"first", "http://h/api/products?page=1"}, {"next", nullptr}}},
        {"meta", {{"current_page", 1}, {"last_page", 1}, {"per_page", 100}, {"total", 100}}}};
    return QByteArray::fromStdString(page.dump());
}

inline Json orderAnswer(int i)
{
    Json items = Json::array();
    // Each of the three items costs 2 × 3.5 = 7, so the total and the single payment are 21 and
    // tax_amount 2.1 is 10% of it. The product uuids use kind 1, matching products 1 to 3.
    for (int n = 0; n < 3; ++n)
        items.push_back(Json {{"product_id", n + 1}, {"product_uuid", uuidOf(1, n + 1)},
            {"name", "Product " + std::to_string(n + 1)}, {"qty", 2.0}, {"price", 3.5},
            {"cost", 1.25}, {"discount", 0.0}, {"discount_type", "percentage"},
            {"note", "less sugar"}, {"total", 7.0}});
    Json payments = Json::array();
    payments.push_back(Json {{"uuid", uuidOf(5, i)}, {"amount", 21.0}, {"payment_method_id", 1},
        {"created_at", "2024-05-01 10:00:00"}});
    return Json {{"uuid", uuidOf(4, i)}, {"order_number", "ORD-" + std::to_string(100000 + i)},
        {"status", "A"}, {"user_id", 3}, {"store_id", 7}, {"discount", 0.0},
        {"discount_type", "percentage"}, {"tax", 10.0}, {"tax_amount", 2.1}, {"total", 21.0},
        {"created_at", "2024-05-01 10:00:00"}, {"items", items}, {"payments", payments}};
}

// As the program stores them.
inline Json storedProduct(int i)
{
    // Each call rebuilds the answer and passes it through the record type, so writeDatabase pays
    // that cost for every record.
    return Product::fromJson(productAnswer(i)).toJson();
}

inline Json storedCustomer(int i)
{
    return Customer::fromJson(customerAnswer(i)).toJson();
}

inline Json storedOrder(int i)
{
    return Order::fromJson(orderAnswer(i)).toJson();
}

inline QByteArray recordLine(const char* store, int key, const Json& value)
{
    // store goes in without escaping, so it must be a plain name such as "products". The value is
    // dumped on one line, and the newline ends the record.
    return "{\"key\":" + QByteArray::number(key) + ",\"store\":\"" + store
        + "\",\"value\":" + QByteArray::fromStdString(value.dump()) + "}\n";
}

// Counts of records of each kind that writeDatabase writes; a zero leaves that kind out.
struct ShopSize {
    int products = 0;
    int customers = 0;
    int orders = 0;
};

// Writes "svl_pos.db" into `folder` with the given numbers of records; returns its size.
inline qint64 writeDatabase(const QString& folder, const ShopSize& size)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::fileName)));
    // Truncate empties any earlier file, so it holds only this header and these records.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the benchmark database");
    QByteArray text = "{\"version\":1,\"svl_db\":1}\n";
    // Writes the whole buffer or stops the program, then empties it. Text waits only until it
    // passes 4,000,000 bytes, so a large shop is never held whole in memory.
    const auto flush = [&] {
        if (file.write(text) != text.size())
            qFatal("cannot write the benchmark database");
        text.clear();
    };
    // Keys restart at 1 in each store and equal the index given to the builders.
    for (int i = 1; i <= size.products; ++i) {
        text += recordLine("products", i, storedProduct(i));
        if (text.size() > 4'000'000)
            flush();
    }
    for (int i = 1; i <= size.customers; ++i) {
        text += recordLine("customers", i, storedCustomer(i));
        if (text.size() > 4'000'000)
            flush();
    }
    for (int i = 1; i <= size.orders; ++i) {
        text += recordLine("orders", i, storedOrder(i));
        if (text.size() > 4'000'000)
            flush();
    }
    // Writes what is left; with no records the file holds only the header line.
    flush();
    return file.size();
}

} // namespace bench
