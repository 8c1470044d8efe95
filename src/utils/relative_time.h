#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

// How long ago a moment was, in the interface language: "a moment ago", "5 minutes ago",
// "about an hour ago", "3 days ago". A moment after `now` (a terminal whose clock runs behind
// the back end's) reads as "a moment ago".
QString relativeTime(const QDateTime& then, const QDateTime& now);

// The same for a date-time text of the back end; absent counts as now, and a text that is no
// date-time gives the empty text.
QString relativeTime(const std::optional<QString>& then, const QDateTime& now);
