#pragma once

// The filters of the local product and customer lists and of the barcode look-up.

#include <vector>

#include <QString>

#include "core/local_db/db_filter.h"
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

} // namespace local_search
