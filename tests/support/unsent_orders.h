#pragma once

// Orders kept on the terminal as if sold while the back end was out of reach, and what the
// fake back end received of them through the orders' send-temp uploads.

#include <map>
#include <string>
#include <vector>

#include <QString>

#include "data/local/order_data_source.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"

namespace test {

// `count` paid sales with no server id, the n-th a second newer than the one before.
inline std::vector<QString> storeUnsentOrders(
    OrderDataSource& orders, int count, std::optional<qint64> storeId = {})
{
    std::vector<QString> uuids;
    for (int i = 0; i < count; ++i) {
        Order order;
        order.uuid = QStringLiteral("unsent-%1").arg(i, 4, 10, QLatin1Char('0'));
        order.storeId = storeId;
        order.status = OrderStatus::completed;
        order.allowOfflineUsage = true;
        order.createdAt = QStringLiteral("2026-03-01 %1:%2:%3")
                              .arg(10 + i / 3600, 2, 10, QLatin1Char('0'))
                              .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(i % 60, 2, 10, QLatin1Char('0'));
        auto payment = std::make_shared<Payment>();
        payment->uuid = *order.uuid + QStringLiteral("-pay");
        payment->amount = 5;
        order.payments = std::vector {payment};
        test::await(orders.insert(order));
        uuids.push_back(*order.uuid);
    }
    return uuids;
}

// How often each order uuid reached the back end in a send-temp upload.
inline std::map<std::string, int> postedOrderUuids(const FakeBackend& backend)
{
    std::map<std::string, int> posted;
    for (const auto& request : backend.requests()) {
        if (request.path != "/api/orders/send-temp" || !request.json.is_object())
            continue;
        for (const Json& order : request.json.value("data", Json::array()))
            ++posted[order.value("uuid", std::string())];
    }
    return posted;
}

} // namespace test
