/*
 * Builds the JSON behind a report's GET query, picking its keys from the Keys value, and leaves
 * unset optionals for json::write to encode.
 */
#include "domain/params/report_params.h"

#include "core/format/dates.h"

Json ReportQuery::toJson(Keys keys) const
{
    Json j = Json::object();
    // A null Json keeps search present for the sale report, which the query sends as an empty key.
    j["search"] = keys == Keys::sale ? Json() : json::write(search);
    j["start_date"] = json::write(helpers::getFormattedDate(startDate));
    j["end_date"] = json::write(helpers::getFormattedDate(endDate));
    if (keys == Keys::sale) {
        j["customer_id"] = json::write(customerId);
        j["user_id"] = json::write(userId);
        return j;
    }
    j["page"] = json::write(page);
    j["per_page"] = Json();
    if (keys == Keys::pageAndUnpaid)
        j["unpaid"] = json::write(unpaid);
    return j;
}
