/*
 * Checks the wording relativeTime gives for a past moment against a fixed now, from "a moment ago"
 * up to years, using the installed English localization table. It then checks that installing the
 * Chinese or Khmer table changes the words. useLanguage replaces the process-wide table, so the
 * test ends by installing English again for the tests that follow.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/i18n/app_localizations.h"
#include "utils/relative_time.h"

namespace {

void useLanguage(const char* code)
{
    // Each call builds and loads a table for the code and installs it, replacing whatever table
    // was installed before.
    auto table = std::make_shared<AppLocalizations>(QLocale(QString::fromLatin1(code)));
    table->load();
    AppLocalizations::install(table);
}

} // namespace

TEST(RelativeTimeTest, TellsHowLongAgoInWordsOfTheInterfaceLanguage)
{
    useLanguage("en");
    // A fixed now keeps the results independent of the real clock.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    // The bands are uneven: 44 s is still a moment, 50 minutes is already about an hour, 30 hours
    // is a day, 40 days is about a month and 400 days is about a year.
    const struct {
        qint64 secondsAgo;
        const char* expected;
    } cases[] = {
        {0, "a moment ago"},
        {44, "a moment ago"},
        {-300, "a moment ago"}, // a terminal clock behind the back end's
        {60, "a minute ago"},
        {5 * 60, "5 minutes ago"},
        {50 * 60, "about an hour ago"},
        {3 * 3600, "3 hours ago"},
        {30 * 3600, "a day ago"},
        {5 * 86400, "5 days ago"},
        {40 * 86400, "about a month ago"},
        {100 * 86400, "3 months ago"},
        {400 * 86400, "about a year ago"},
        {800 * 86400, "2 years ago"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeTime(now.addSecs(-c.secondsAgo), now), QString::fromLatin1(c.expected))
            << c.secondsAgo;

    // An absent time counts as now.
    EXPECT_EQ(relativeTime(std::nullopt, now), QStringLiteral("a moment ago")) << "absent is now";
    // Text is parsed first: 11:40 against a 12:00 now is 20 minutes. Text that does not parse
    // gives an empty string.
    EXPECT_EQ(
        relativeTime(QStringLiteral("2026-03-01 11:40:00"), now), QStringLiteral("20 minutes ago"));
    EXPECT_EQ(relativeTime(QStringLiteral("yesterday-ish"), now), QString());

    useLanguage("zh");
    EXPECT_EQ(relativeTime(now.addSecs(-5 * 60), now), QStringLiteral("5 \u5206\u949f\u524d"));
    useLanguage("km");
    EXPECT_FALSE(relativeTime(now.addSecs(-5 * 60), now).contains(QLatin1String("minutes")));
    // Put English back so later tests see the table they expect.
    useLanguage("en");
}
