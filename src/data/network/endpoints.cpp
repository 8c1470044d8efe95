/*
 * Turns a record's optional id into its decimal path segment, or throws.
 */
#include "data/network/endpoints.h"

#include "core/http/api_exception.h"

QString Endpoints::id(std::optional<qint64> id)
{
    if (!id)
        throw MissingRecordIdError("the record has no id for its address");
    return QString::number(*id);
}
