#include "presentation/product/product_scan.h"

#include <QUuid>

#include "presentation/product/store/product_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"

namespace productScan {

QCoro::Task<Match> lookUp(ProductStore& products, QString code)
{
    Match match;
    try {
        Product found = co_await products.findProductByBarcode(std::move(code));
        match.product = std::make_shared<Product>(std::move(found));
    } catch (...) {
        co_return match;
    }
    match.kind = match.product->barcode && !match.product->barcode->isEmpty()
        ? Match::Kind::product
        : Match::Kind::variantOnly;
    co_return match;
}

std::shared_ptr<Variant> chosenVariant(
    const std::vector<std::shared_ptr<Variant>>& variants, const std::optional<QString>& scanned)
{
    if (variants.size() == 1)
        return variants.front();
    if (!scanned || scanned->isEmpty())
        return nullptr;
    for (const auto& variant : variants)
        if (variant && variant->barcode == scanned)
            return variant;
    return nullptr;
}

std::shared_ptr<Product> newProduct(
    const StoreStore& stores, const UserStore& users, std::optional<QString> barcode)
{
    auto product = std::make_shared<Product>();
    product->status = 1;
    product->type = 1;
    product->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const auto& store = stores.currentStore())
        product->storeId = store->id;
    if (const auto& user = users.authUser())
        product->userId = user->id;
    product->barcode = std::move(barcode);
    return product;
}

} // namespace productScan
