#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <QCoro/QCoroTask>

#include "domain/entities/product.h"

class ProductStore;
class QWidget;
class CurrentContext;

// What a scanned code does on the screens that take scans (the sale screen and the stock
// adjustment): the local look-up, the variant a variant's code picks and the product the form
// gets for a code nobody has. The screens keep what they show.
namespace productScan {

struct Match {
    enum class Kind {
        // A product with a code of its own: it goes to the cart.
        product,
        // Found through a variant's code only (the product has no code): nothing happens.
        variantOnly,
        // No local product has the code, or the look-up failed: creating one is offered.
        unknown,
    };
    Kind kind = Kind::unknown;
    std::shared_ptr<Product> product;
};

// Looks `code` up among the local products (their own codes and their variants' codes).
QCoro::Task<Match> lookUp(ProductStore& products, QString code);

// The variant chosen before the variant dialog opens: the only one, else the first whose own
// code is the scanned one; null when the user must choose.
std::shared_ptr<Variant> chosenVariant(
    const std::vector<std::shared_ptr<Variant>>& variants, const std::optional<QString>& scanned);

// Whether the cart may take the product, or its variant where one is given: not while the
// price it would be sold at is unknown (it could not be read), which `context` then shows.
bool priceKnown(QWidget* context, const Product& product, const Variant* variant);

// A new product for the product form: status 1, type 1, a fresh uuid, the current store and
// the signed-in user (none without one), and the scanned code when there is one.
std::shared_ptr<Product> newProduct(const CurrentContext& context, std::optional<QString> barcode);

} // namespace productScan
