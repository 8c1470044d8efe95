#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "domain/entities/product.h"

class CurrentContext;
class ProductStore;
class QWidget;

// A scanned code no product has: asks "product_not_found" whether to create one. On "yes" the
// answer is the product for the form: the shared catalogue's product for the code, or, when the
// catalogue has none, a new product carrying only the code (productScan::newProduct); null on
// "no" or when `parent` is gone.
QCoro::Task<std::shared_ptr<Product>> askToCreateProductFor(
    QWidget* parent, ProductStore& products, const CurrentContext& context, QString code);
