#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "domain/entities/product.h"

class ProductStore;
class QWidget;

// A scanned code no product has: asks "product_not_found" whether to create one. On "yes" the
// answer holds the shared catalogue's product for the code, or null when the catalogue has none
// (the caller then makes a product carrying only the code); empty on "no" or when `parent` is
// gone.
QCoro::Task<std::optional<std::shared_ptr<Product>>> askToCreateProductFor(
    QWidget* parent, ProductStore& products, QString code);
