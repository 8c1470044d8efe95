#include "domain/params/report_params.h"

#include "utils/helpers.h"

Json GetReportSaleParams::toJson() const
{
    Json j = Json::object();
    j["search"] = Json();
    j["start_date"] = json::write(helpers::getFormattedDate(startDate));
    j["end_date"] = json::write(helpers::getFormattedDate(endDate));
    j["customer_id"] = json::write(customerId);
    j["user_id"] = json::write(userId);
    return j;
}

Json ReportPageParams::toJson() const
{
    Json j = Json::object();
    j["search"] = json::write(search);
    j["start_date"] = json::write(helpers::getFormattedDate(startDate));
    j["end_date"] = json::write(helpers::getFormattedDate(endDate));
    j["page"] = json::write(page);
    j["per_page"] = Json();
    return j;
}

Json GetReportByCustomersParams::toJson() const
{
    Json j = ReportPageParams::toJson();
    j["unpaid"] = json::write(unpaid);
    return j;
}
