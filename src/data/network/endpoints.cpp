#include "data/network/endpoints.h"

QString Endpoints::id(std::optional<qint64> id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}
