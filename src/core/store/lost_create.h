#pragma once

#include <memory>

#include <QString>

#include <QCoro/QCoroTask>

// A create whose answer was lost (the request went out, no answer came) may have been stored
// by the back end. Its store looks it up again by the uuid it was sent with, so that saving
// again edits that record instead of making a second one.
namespace lostCreate {

// After a failed write of `sent`: when the answer was `lost` and `sent` was a create (no id
// yet, a uuid), asks `find` (a uuid to the stored record, or null) for it and, found, gives
// `sent` the stored id and runs `adopted` (the store goes on editing it). True for a lost
// create, found or not (finding it read the list again); false for any other failure, which
// the store handles itself.
template <class Record, class Find, class Adopted>
QCoro::Task<bool> settle(bool lost, std::shared_ptr<Record> sent, Find find, Adopted adopted)
{
    if (!lost || !sent || sent->id || !sent->uuid)
        co_return false;
    QString uuid = *sent->uuid;
    QCoro::Task<std::shared_ptr<Record>> finding = find(std::move(uuid));
    const std::shared_ptr<Record> stored = co_await std::move(finding);
    if (stored) {
        sent->id = stored->id;
        adopted();
    }
    co_return true;
}

} // namespace lostCreate
