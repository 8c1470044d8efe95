#include "data/repositories/local_search.h"

#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/product_data_source.h"

namespace {

// Name and description joined by a blank, without regard to case.
DbFilter nameOrDescription(const QString& search)
{
    return DbFilter::containsText({{"name", "description"}, true}, search);
}

DbFilter notDeleted()
{
    return DbFilter::notEquals("sync_type", "delete");
}

std::optional<QString> searchText(const std::optional<QString>& search)
{
    if (!search || search->isEmpty())
        return std::nullopt;
    return search;
}

} // namespace

std::vector<DbFilter> local_search::productFilters(const GetProductsParams& params)
{
    std::vector<DbFilter> filters {notDeleted()};
    if (const auto search = searchText(params.search)) {
        const std::string exact = search->toStdString();
        // The kept search text first: it decides most records without reading them.
        filters.push_back(DbFilter::anyOf({
            nameOrDescription(*search),
            DbFilter::equals("uuid", exact),
            DbFilter::equals("barcode", exact),
        }));
    }
    if (params.categoryId)
        filters.push_back(DbFilter::equals("category_id", *params.categoryId));
    if (params.status)
        filters.push_back(DbFilter::equals("status", *params.status));
    return filters;
}

std::vector<DbFilter> local_search::customerFilters(const GetCustomersParams& params)
{
    std::vector<DbFilter> filters {notDeleted()};
    if (const auto search = searchText(params.search)) {
        filters.push_back(DbFilter::anyOf({
            DbFilter::containsText({{"name", "email", "phone"}, false}, *search),
            DbFilter::equals("uuid", search->toStdString()),
        }));
    }
    return filters;
}

DbFilter local_search::barcodeFilter(const QString& barcode)
{
    // Both tests have indexes of their own: a scan reads only the products they name.
    const std::string code = barcode.toStdString();
    return DbFilter::anyOf({
        DbFilter::equals("barcode", code),
        DbFilter::anyElementEquals("variants", "barcode", code),
    });
}

std::vector<DbPreparedRead> local_search::preparedReads()
{
    // The texts compared with do not matter: what is built depends on what is tested.
    GetProductsParams search;
    search.search = QStringLiteral("0");
    search.categoryId = 1;
    search.status = 1;
    std::vector<DbPreparedRead> reads;
    reads.push_back(
        {"products", ProductDataSource::sortedFinder({barcodeFilter(QStringLiteral("0"))})});
    reads.push_back(
        {"products", ProductDataSource::pageFinder(allFilters(productFilters(search)), 1)});
    // Read again on the thread that reads the database once it is open, each whole and its
    // products built as the sale screen builds them: the screen's first page (the catalogue
    // sorted) and a search of it. A search there then reads what the opening built from its own
    // processor's caches rather than another's, and builds its page in heap memory it has used
    // before.
    GetProductsParams firstPage;
    firstPage.status = 1;
    GetProductsParams typed = firstPage;
    typed.search = QStringLiteral("0");
    for (const GetProductsParams& params : {firstPage, typed}) {
        DbPreparedRead whole {
            "products", ProductDataSource::pageFinder(allFilters(productFilters(params)), 1)};
        whole.readWhenOpened = [](const DbPage& page) {
            std::vector<std::shared_ptr<Product>> products;
            products.reserve(page.records.size());
            for (const DbRecord& record : page.records)
                products.push_back(std::make_shared<Product>(Product::fromJson(record.value)));
        };
        reads.push_back(std::move(whole));
    }
    // What the sale screen reads when it opens, besides its products: the first page of
    // customers and the orders saved on this terminal and not yet sent. Built after the opening,
    // so the products can be read meanwhile; reads of these wait for them.
    reads.push_back(
        {"customers", CustomerDataSource::pageFinder(allFilters(customerFilters({})), 1), true});
    reads.push_back({"orders",
        OrderDataSource::sortedFinder({OrderDataSource::tempOrderFilter(),
            DbFilter::equals("status", json::write(orderStatusLetter(OrderStatus::pending)))}),
        true});
    return reads;
}
