/*
 * Turns a preset and the current moment into a start and end QDateTime, and gives each preset the
 * key of its button text. Ranges are found by stepping calendar days and months from the date of
 * `now`. Today and this week keep the time of day of `now`, while yesterday, last week and the
 * month ranges start from midnight.
 */
#include "presentation/report/report_presets.h"

#include <QTimeZone>

namespace {

// The first moment of the date in the zone of `like`.
QDateTime midnight(const QDate& date, const QDateTime& like)
{
    // A local-time moment takes the system zone's start of day; any other time spec takes the
    // start of day in the zone it carries.
    if (like.timeSpec() == Qt::LocalTime)
        return date.startOfDay();
    return date.startOfDay(like.timeZone());
}

} // namespace

std::pair<QDateTime, QDateTime> reportPresetRange(ReportPreset preset, const QDateTime& now)
{
    const QDate today = now.date();
    switch (preset) {
    case ReportPreset::today:
        return {now, now};
    case ReportPreset::yesterday: {
        const QDateTime day = midnight(today.addDays(-1), now);
        return {day, day};
    }
    case ReportPreset::thisWeek: {
        const int weekday = today.dayOfWeek();
        // Example: on a Wednesday (dayOfWeek 3) the start is now minus 2 days, which is Monday,
        // and the end is now plus 4 days, which is Sunday. Both keep now's time of day.
        return {now.addDays(-(weekday - 1)), now.addDays(7 - weekday)};
    }
    case ReportPreset::lastWeek: {
        const QDateTime day = midnight(today.addDays(-7), now);
        const int weekday = day.date().dayOfWeek();
        return {day.addDays(-(weekday - 1)), day.addDays(7 - weekday)};
    }
    case ReportPreset::thisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {midnight(first, now), midnight(first.addMonths(1).addDays(-1), now)};
    }
    case ReportPreset::lastMonth: {
        // Example: on 15 March the first is 1 March minus one month, so 1 February, and the end is
        // 1 March minus a day, so 28 or 29 February.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {midnight(first, now), midnight(first.addMonths(1).addDays(-1), now)};
    }
    }
    // Reached only for a value outside the enum; it falls back to the today range.
    return {now, now};
}

const char* reportPresetKey(ReportPreset preset)
{
    switch (preset) {
    case ReportPreset::today:
        return "today";
    case ReportPreset::yesterday:
        return "yesterday";
    case ReportPreset::thisWeek:
        return "this_week";
    case ReportPreset::lastWeek:
        return "last_week";
    case ReportPreset::thisMonth:
        return "this_month";
    case ReportPreset::lastMonth:
        return "last_month";
    }
    // Reached only for a value outside the enum; it falls back to the today key.
    return "today";
}
