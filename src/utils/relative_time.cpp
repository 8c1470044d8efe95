/*
 * Turns the time between two moments into translated relative text, choosing a key by thresholds
 * on seconds, minutes, hours and days. The text overload parses a back-end date-time first.
 */
#include "utils/relative_time.h"

#include <cmath>

#include "core/i18n/app_localizations.h"
#include "utils/helpers.h"

namespace {

QString counted(const char* key, qint64 count)
{
    return translate(key, {{QStringLiteral("count"), count}});
}

} // namespace

QString relativeTime(const QDateTime& then, const QDateTime& now)
{
    // This is negative when then is after now, which falls into the first branch.
    const qint64 seconds = then.secsTo(now);
    const double minutes = seconds / 60.0;
    const double hours = minutes / 60.0;
    const double days = hours / 24.0;
    if (seconds < 45)
        return translate("time_moment_ago");
    if (seconds < 90)
        return translate("time_minute_ago");
    // The count is rounded: 2,000 seconds is 33.3 minutes, shown as 33.
    if (minutes < 45)
        return counted("time_minutes_ago", std::lround(minutes));
    if (minutes < 90)
        return translate("time_hour_ago");
    if (hours < 24)
        return counted("time_hours_ago", std::lround(hours));
    if (hours < 48)
        return translate("time_day_ago");
    if (days < 30)
        return counted("time_days_ago", std::lround(days));
    if (days < 60)
        return translate("time_month_ago");
    // Months are 30-day blocks: 100 days gives 3.33, rounded to 3.
    if (days < 365)
        return counted("time_months_ago", std::lround(days / 30));
    if (days < 730)
        return translate("time_year_ago");
    return counted("time_years_ago", std::lround(days / 365));
}

QString relativeTime(const std::optional<QString>& then, const QDateTime& now)
{
    // Measuring now against itself gives zero seconds, so the moment-ago text.
    if (!then)
        return relativeTime(now, now);
    const std::optional<QDateTime> moment = helpers::parseDateTime(*then);
    if (!moment || !moment->isValid())
        return {};
    return relativeTime(*moment, now);
}
