#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "core/json/json.h"
#include "core/printing/print_blocks.h"
#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"

namespace test {

// A paid coffee-shop sale: two lines (one with a note), a 10 % discount, VAT, two cash
// payments around a card payment, more received than the total.
inline Json paidOrderJson()
{
    return json::parse(std::string_view(R"({
        "status": "A", "order_number": "ORD-0042", "uuid": "3f2c8d4e-1b7a-4c55-9e0f-2a6b8c9d0e11",
        "created_at": "2024-03-05 14:07:09",
        "customer": {"name": "Dara"}, "user": {"name": "Sokha"},
        "items": [
            {"name": "Latte", "note": "less sugar", "price": 2.5, "quantity": 2.0, "total": 5.0},
            {"name": "Bagel", "price": 40.0, "quantity": 1.0, "total": 40.0}
        ],
        "subtotal": 45.0, "discount_type": "percentage", "discount_percentage": 10,
        "discount": 4.5, "tax_name": "VAT", "tax_rate": 10.0, "tax_amount": 2.0, "total": 42.5,
        "received_amount": 50.0,
        "payments": [
            {"amount": 20.0},
            {"amount": 10.0, "payment_method_id": 2, "payment_method": {"id": 2, "title": "ABA"}},
            {"amount": 20.0}
        ]
    })"));
}

inline Order orderFrom(const Json& j)
{
    return Order::fromJson(j);
}

inline StoreModel demoStore()
{
    StoreModel store;
    store.name = QStringLiteral("Corner Cafe");
    store.phone = QStringLiteral("012 345 678");
    store.address = QStringLiteral("St. 51, Phnom Penh");
    return store;
}

inline Currency dollar()
{
    Currency currency;
    currency.symbol = QStringLiteral("$");
    currency.position = QStringLiteral("before");
    return currency;
}

inline QStringList idsOf(const std::vector<PrintBlock>& blocks)
{
    QStringList ids;
    for (const auto& block : blocks)
        ids << block.id;
    return ids;
}

// The texts of every block with the id, in order.
inline std::vector<QStringList> textsOf(const std::vector<PrintBlock>& blocks, const char* id)
{
    std::vector<QStringList> texts;
    for (const auto& block : blocks)
        if (block.id == QLatin1String(id))
            texts.push_back(block.texts);
    return texts;
}

inline const PrintBlock* blockOf(const std::vector<PrintBlock>& blocks, const char* id)
{
    for (const auto& block : blocks)
        if (block.id == QLatin1String(id))
            return &block;
    return nullptr;
}

} // namespace test
