#pragma once

#include <utility>

#include <QDateTime>

// The date ranges the report filter offers at a press. Weeks run Monday to Sunday. Days are
// counted on the calendar (a day before is the same time of day on the date before), never as
// 24-hour steps, so a change to or from daylight-saving time cannot move a range to another
// day. Dates keep the time zone of `now`.
enum class ReportPreset { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth };

// The start and end of the preset's range, seen at `now`.
std::pair<QDateTime, QDateTime> reportPresetRange(ReportPreset preset, const QDateTime& now);

// The translation key of the preset's button ("today", "this_week", ...).
const char* reportPresetKey(ReportPreset preset);
