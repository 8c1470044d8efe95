#include <gtest/gtest.h>

#include <QTimeZone>

#include "presentation/report/report_presets.h"

namespace {

struct Case {
    QDate today;
    ReportPreset preset;
    QDate start;
    QDate end;
};

} // namespace

TEST(ReportPresets, RangesFollowTheCalendar)
{
    const Case cases[] = {
        // Today keeps the moment itself.
        {{2026, 3, 18}, ReportPreset::today, {2026, 3, 18}, {2026, 3, 18}},
        // 1 January: yesterday is the last day of the year before.
        {{2026, 1, 1}, ReportPreset::yesterday, {2025, 12, 31}, {2025, 12, 31}},
        // A Sunday: Monday six days before to today; a Monday: today to the Sunday after.
        {{2026, 3, 22}, ReportPreset::thisWeek, {2026, 3, 16}, {2026, 3, 22}},
        {{2026, 3, 16}, ReportPreset::thisWeek, {2026, 3, 16}, {2026, 3, 22}},
        // The 3rd: last week lies in the month before.
        {{2026, 3, 3}, ReportPreset::lastWeek, {2026, 2, 23}, {2026, 3, 1}},
        {{2028, 2, 10}, ReportPreset::thisMonth, {2028, 2, 1}, {2028, 2, 29}},
        {{2026, 1, 15}, ReportPreset::lastMonth, {2025, 12, 1}, {2025, 12, 31}},
        {{2026, 3, 31}, ReportPreset::lastMonth, {2026, 2, 1}, {2026, 2, 28}},
    };
    for (const Case& c : cases) {
        const QDateTime now(c.today, QTime(14, 30));
        const auto [start, end] = reportPresetRange(c.preset, now);
        EXPECT_EQ(start.date(), c.start) << reportPresetKey(c.preset) << " " << c.today.day();
        EXPECT_EQ(end.date(), c.end) << reportPresetKey(c.preset) << " " << c.today.day();
    }
    const auto [start, end]
        = reportPresetRange(ReportPreset::today, QDateTime(QDate(2026, 3, 18), QTime(14, 30)));
    EXPECT_EQ(start.time(), QTime(14, 30));
    EXPECT_EQ(end.time(), QTime(14, 30));
}

TEST(ReportPresets, ADaylightSavingChangeInTheWeekKeepsTheDays)
{
    // Berlin leaves summer time on Sunday 25 October 2026: that week has 169 hours. Late on
    // that Sunday, six steps of 24 hours back would land on Tuesday.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const QDateTime lateSunday(QDate(2026, 10, 25), QTime(23, 30), berlin);
    const auto [start, end] = reportPresetRange(ReportPreset::thisWeek, lateSunday);
    EXPECT_EQ(start.date(), QDate(2026, 10, 19));
    EXPECT_EQ(end.date(), QDate(2026, 10, 25));

    // Summer time starts Sunday 29 March 2026: late on the Monday before, six steps of 24 hours
    // forward would land on the Monday after.
    const QDateTime lateMonday(QDate(2026, 3, 23), QTime(23, 30), berlin);
    const auto [from, to] = reportPresetRange(ReportPreset::thisWeek, lateMonday);
    EXPECT_EQ(from.date(), QDate(2026, 3, 23));
    EXPECT_EQ(to.date(), QDate(2026, 3, 29));
    const auto [yesterday, same] = reportPresetRange(
        ReportPreset::yesterday, QDateTime(QDate(2026, 3, 30), QTime(0, 30), berlin));
    EXPECT_EQ(yesterday.date(), QDate(2026, 3, 29));
    EXPECT_EQ(yesterday.time(), QTime(0, 0));
}
