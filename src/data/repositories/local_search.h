#pragma once

// The filters of the local product and customer lists and of the barcode look-up.

#include <vector>

#include <QString>

#include "core/local_db/db_filter.h"
#include "core/local_db/local_database.h"
#include "domain/params/list_params.h"

namespace local_search {

// Not deleted on this terminal; a search text matches the uuid, the barcode, or the name and
// description without regard to case; category and status when given.
std::vector<DbFilter> productFilters(const GetProductsParams& params);
// Not deleted on this terminal; a search text matches the uuid, or the name, e-mail and phone
// exactly as typed (case matters).
std::vector<DbFilter> customerFilters(const GetCustomersParams& params);
// The product carries the barcode itself or on one of its variants.
DbFilter barcodeFilter(const QString& barcode);
// What the database builds once it is open, before anyone scans or types: the reads of a
// barcode look-up and of a page of the product search (with a text, a category and a status);
// after the opening, the sale screen's first page of customers and its unsent orders.
std::vector<DbPreparedRead> preparedReads();

} // namespace local_search
