#pragma once

// Small text rules that several records share.

#include <initializer_list>
#include <optional>

#include <QString>
#include <QtGlobal>

namespace entity {

// The email, then ", " and the phone when a phone is set; the separator only after a
// non-empty email.
QString emailPhone(const std::optional<QString>& email, const std::optional<QString>& phone);

// Whether a sync mark ("create", "update", "delete") says the record still has to be sent.
bool isSyncMark(const std::optional<QString>& syncType);

// A check key: the parts joined with "-", an absent part written as "null".
QString joinKey(std::initializer_list<std::optional<QString>> parts);
std::optional<QString> keyPart(const std::optional<qint64>& id);

} // namespace entity
