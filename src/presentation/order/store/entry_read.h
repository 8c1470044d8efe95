#pragma once

#include <optional>
#include <utility>

#include <QtGlobal>

#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/context/current_context.h"

// What is kept on disk for the store and account entered (a sale or a payment of unknown
// outcome) is read once per entry; a read finished after another entry was made is dropped,
// the new entry's own read bringing what is its.
class EntryRead {
public:
    // The store's and the account's ids.
    using Entry = std::pair<qint64, qint64>;

    // The entry to read for now, or none when nothing is entered or it was read already.
    std::optional<Entry> begin(const CurrentContext& context)
    {
        const auto store = context.store();
        const auto user = context.user();
        if (!store || !store->id || !user || !user->id)
            return std::nullopt;
        const Entry entered {*store->id, *user->id};
        if (m_readFor == entered)
            return std::nullopt;
        m_readFor = entered;
        return entered;
    }
    // Whether a read begun for `entry` still belongs to the entry made.
    bool current(const Entry& entry) const { return m_readFor == entry; }
    // The next entry reads again.
    void forget() { m_readFor.reset(); }

private:
    std::optional<Entry> m_readFor;
};
