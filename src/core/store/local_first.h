#pragma once

#include <utility>

#include <QCoro/QCoroTask>

#include "core/store/store_action.h"

// A list shown from this terminal's copy first: the local read runs through `reading` and is
// shown; when it worked, the back end is asked through `fetching` without waiting, and its
// answer is shown the same way. A store gone meanwhile is not touched (the actions are its
// members).
template <class T, class Fetch, class Show>
QCoro::Task<void> showLocalThenFetch(
    StoreAction& reading, QCoro::Task<T> local, StoreAction& fetching, Fetch fetch, Show show)
{
    QCoro::Task<ActionOutcome<T>> shown = reading.run(std::move(local), show);
    const ActionOutcome<T> outcome = co_await std::move(shown);
    if (outcome.ok())
        fetching.start(fetch(), std::move(show));
}
