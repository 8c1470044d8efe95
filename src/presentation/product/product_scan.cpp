/*
 * Turns a scanned code into what the scanning screens act on. lookUp asks the product store for
 * the local product carrying the code and sorts the result into one of the three match kinds.
 * chosenVariant and priceKnown then decide which variant goes to the cart and whether it may go at
 * all. newProduct builds the record the product form opens with when the code is unknown. No state
 * is kept here between calls.
 */
#include "presentation/product/product_scan.h"

#include <QUuid>

#include "core/i18n/app_localizations.h"

#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/context/current_context.h"
#include "presentation/product/store/product_store.h"
#include "utils/widgets/notification_banner.h"

namespace productScan {

QCoro::Task<Match> lookUp(ProductStore& products, QString code)
{
    Match match;
    try {
        Product found = co_await products.findProductByBarcode(std::move(code));
        match.product = std::make_shared<Product>(std::move(found));
    } catch (...) {
        // Every exception, including a code nobody has, ends here: the kind stays unknown and the
        // product stays null.
        co_return match;
    }
    // A product found only through a variant has an absent or empty code of its own, so it becomes
    // variantOnly.
    match.kind = match.product->barcode && !match.product->barcode->isEmpty()
        ? Match::Kind::product
        : Match::Kind::variantOnly;
    co_return match;
}

std::shared_ptr<Variant> chosenVariant(
    const std::vector<std::shared_ptr<Variant>>& variants, const std::optional<QString>& scanned)
{
    // With exactly one variant it is taken even when its code differs from the scanned one.
    if (variants.size() == 1)
        return variants.front();
    // Without a scanned code, no variant may match, not even one whose own code is also absent.
    if (!scanned || scanned->isEmpty())
        return nullptr;
    for (const auto& variant : variants)
        if (variant && variant->barcode == scanned)
            return variant;
    return nullptr;
}

bool priceKnown(QWidget* context, const Product& product, const Variant* variant)
{
    // When a variant is given, only its price counts; the product's price is not used as a
    // fallback.
    const std::optional<double>& price = variant ? variant->price : product.price;
    if (price)
        return true;
    QString name = product.name.value_or(QString());
    // The message names both, e.g. product "Tea" with variant "Large" gives "Tea (Large)".
    if (variant)
        name += QStringLiteral(" (") + variant->name.value_or(QString()) + QStringLiteral(")");
    showErrorMessage(context, translate("price_unknown", {{QStringLiteral("name"), name}}));
    return false;
}

std::shared_ptr<Product> newProduct(const CurrentContext& context, std::optional<QString> barcode)
{
    auto product = std::make_shared<Product>();
    product->status = 1;
    product->type = 1;
    product->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Without a current store or user, storeId or userId is left as the new Product has it.
    if (const std::shared_ptr<StoreModel> store = context.store())
        product->storeId = store->id;
    if (const std::shared_ptr<User> user = context.user())
        product->userId = user->id;
    product->barcode = std::move(barcode);
    return product;
}

} // namespace productScan
