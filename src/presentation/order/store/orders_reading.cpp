#include "presentation/order/store/orders_reading.h"

#include <algorithm>
#include <utility>

#include "core/http/api_exception.h"
#include "core/json/json.h"
#include "presentation/order/store/write_verdict.h"

namespace {

// Whether the page lists the write's order (held or not, the verdict says).
bool listsWriteOrder(const OrdersResponse& page, const SentWrite& write)
{
    const auto rows = page.data.value_or(std::vector<std::shared_ptr<Order>> {});
    return std::any_of(rows.begin(), rows.end(), [&](const std::shared_ptr<Order>& row) {
        if (!row)
            return false;
        return write.orderId ? row->id == write.orderId : sameUuid(row->uuid, write.orderUuid);
    });
}

// One page as it was read, or none (`read` false) when its answer cannot be read. A failure
// to reach the back end passes.
struct PageRead {
    OrdersResponse page;
    bool read = false;
};

QCoro::Task<PageRead> readOrdersPage(GetOrdersUseCase& getOrders, GetOrdersParams query)
{
    PageRead result;
    try {
        result.page = co_await getOrders.call(std::move(query));
        result.read = true;
    } catch (const json::JsonReadError&) {
    } catch (const json::JsonParseError&) {
    } catch (const MalformedAnswerError&) { }
    co_return result;
}

} // namespace

QCoro::Task<OrdersReading> readOrders(
    GetOrdersUseCase& getOrders, GetOrdersParams query, SentWrite sought, qint64 maxPages)
{
    OrdersReading reading;
    for (qint64 page = 1; page <= maxPages; ++page) {
        query.page = page;
        GetOrdersParams asked = query;
        PageRead answer = co_await readOrdersPage(getOrders, std::move(asked));
        if (!answer.read) {
            reading.unreadable = true;
            break;
        }
        const OrdersResponse& read = reading.pages.emplace_back(std::move(answer.page));
        const std::optional<qint64> last = read.meta ? read.meta->lastPage : std::nullopt;
        const bool empty = !read.data || read.data->empty();
        if (listsWriteOrder(read, sought) || !last || page >= *last || empty)
            break;
    }
    co_return reading;
}
