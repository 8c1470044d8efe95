#pragma once

#include "core/di/service_locator.h"
#include "presentation/category/store/category_store.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/product/store/product_store.h"
#include "presentation/table/store/table_store.h"

// The stores a sale goes through, as the object graph registers them: the sale's, the orders',
// and the feature stores whose sale lists the sale screen shows.
struct SaleStores {
    static SaleStore& sale() { return locator.get<SaleStore>(); }
    static OrdersStore& orders() { return locator.get<OrdersStore>(); }
    static ProductStore& productStore() { return locator.get<ProductStore>(); }
    static CustomerStore& customerStore() { return locator.get<CustomerStore>(); }
    static CategoryStore& categoryStore() { return locator.get<CategoryStore>(); }
    static TableStore& tableStore() { return locator.get<TableStore>(); }
};
