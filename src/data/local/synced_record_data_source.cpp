/*
 * Builds the unsynced filter. The uuid test is required alongside the others, so a record without
 * a uuid never counts, whatever its id or sync_type.
 */
#include "data/local/synced_record_data_source.h"

DbFilter unsyncedRecordFilter()
{
    return DbFilter::allOf({
        DbFilter::notNull("uuid"),
        DbFilter::anyOf({
            DbFilter::isNull("id"),
            DbFilter::equals("sync_type", "create"),
            DbFilter::equals("sync_type", "update"),
            DbFilter::equals("sync_type", "delete"),
        }),
    });
}
