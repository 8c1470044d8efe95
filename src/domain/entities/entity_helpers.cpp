/*
 * Small text helpers shared by entities: a combined email and phone line, a check for sync marks,
 * and keys joined from optional parts.
 */
#include "domain/entities/entity_helpers.h"

#include <QStringList>

namespace entity {

QString emailPhone(const std::optional<QString>& email, const std::optional<QString>& phone)
{
    // An absent email counts as empty, so only the phone is shown; for example, email "m" with
    // phone "5" gives "m, 5".
    QString text = email.value_or(QString());
    if (phone && !phone->isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += *phone;
    }
    return text;
}

bool isSyncMark(const std::optional<QString>& syncType)
{
    return syncType == QStringLiteral("create") || syncType == QStringLiteral("update")
        || syncType == QStringLiteral("delete");
}

QString joinKey(std::initializer_list<std::optional<QString>> parts)
{
    QStringList texts;
    // Absent parts are written as the text "null"; for example, "7" followed by an absent part
    // gives "7-null".
    for (const auto& part : parts)
        texts << part.value_or(QStringLiteral("null"));
    return texts.join(QLatin1Char('-'));
}

std::optional<QString> keyPart(const std::optional<qint64>& id)
{
    // An absent id stays absent, so joinKey writes it as "null".
    return id ? std::optional<QString>(QString::number(*id)) : std::nullopt;
}

} // namespace entity
