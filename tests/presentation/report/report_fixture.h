#pragma once

#include "presentation/session_fixture.h"

#include <QSignalSpy>

#include "core/time/clock.h"
#include "core/widgets/record_list.h"
#include "core/widgets/routes.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/report/store/report_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "support/enter_store.h"
#include "support/stores.h"

namespace reportTest {

// The rows of a report list as their texts.
inline QStringList rowsOf(RecordTableView* view)
{
    QStringList rows;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        rows << view->model()->index(row, 0).data().toString();
    return rows;
}

inline void clickRow(RecordTableView* view, int row)
{
    view->scrollTo(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
        view->visualRect(view->model()->index(row, 0)).center());
}

} // namespace reportTest

// The owner of "Corner Mart" signed in, with the store chosen and the back end holding the
// sales the reports sum up.
class ReportTest : public SessionTest {
protected:
    void signIn(const char* storeType = "mart", QStringList permissions = test::allPermissions())
    {
        build();
        ASSERT_TRUE(test::await(locator.get<UserStore>().login(ownerEmail, ownerPassword)).ok());
        test::enterStore(
            storeType, permissions, {.id = storeId, .name = QStringLiteral("Corner Mart")});
    }

    // A sale of the given total on that day; `received` below the total leaves it unpaid.
    qint64 addOrder(const std::string& day, double total, double received,
        std::optional<qint64> customerId = std::nullopt,
        std::optional<qint64> userId = std::nullopt, Json payment = Json())
    {
        Json order {{"status", "A"}, {"created_at", day + " 10:00:00"}, {"total", total},
            {"received_amount", received}, {"user_id", userId.value_or(ownerId)},
            {"items", Json::array()}};
        if (customerId)
            order["customer_id"] = *customerId;
        if (!payment.is_null())
            order["payments"] = Json::array({payment});
        return backend.add(storeId, "orders", std::move(order));
    }

    static ReportStore& reports() { return locator.get<ReportStore>(); }
    static bool settled()
    {
        return test::waitUntil([] { return !reports().loading(); });
    }

    // The raw queries the back end received on a path, oldest first.
    std::vector<std::string> queriesTo(const std::string& path) const
    {
        std::vector<std::string> found;
        for (const auto& request : requestsTo("GET", path))
            found.push_back(request.rawQuery);
        return found;
    }
};
