/*
 * Helpers shared by the data sources, and the base constructor, which opens the named collection
 * through the client and keeps the client for subclasses.
 */
#include "data/local/local_data_source.h"

QString toText(InsertOrUpdateResult result)
{
    switch (result) {
    case InsertOrUpdateResult::Insert:
        return QStringLiteral("insert");
    case InsertOrUpdateResult::NoAction:
        return QStringLiteral("no-action");
    // Update falls through to the final return, so any value outside the three also reads as
    // "update".
    case InsertOrUpdateResult::Update:
        break;
    }
    return QStringLiteral("update");
}

DbFilter allFilters(std::vector<DbFilter> filters)
{
    return DbFilter::allOf(std::move(filters));
}

LocalDataSource::LocalDataSource(LocalDatabaseClient& client, std::string collection)
    : m_collection(client.collection(std::move(collection))), m_client(client)
{ }
