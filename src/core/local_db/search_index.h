#pragma once

// The texts that text searches read (DbFilter::containsText), kept for each record of a
// collection: the members of a search joined and, where case does not matter, lowered once
// when the record is written, rather than for every record on every keystroke. A set of search
// fields is kept from the first search over it on, and every write after that keeps it in step.

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "core/local_db/db_filter.h"

class DbSearchTexts {
public:
    // Keeps the texts of `fields` from now on, building them from `records` (pairs of key and
    // value in ascending key order) unless they are kept already.
    template <class Records> void keep(const DbSearchFields& fields, const Records& records);

    // The keys, ascending, of the records whose text of `fields` contains `needle`; none when
    // those fields are not kept.
    std::optional<std::vector<qint64>> keysContaining(
        const DbSearchFields& fields, const QString& needle) const;
    // The kept text of `fields` of the record under `key`; null when not kept.
    const QString* textOf(const DbSearchFields& fields, qint64 key) const;

    // The record under `key` was stored with `value`, or deleted (null).
    void update(qint64 key, const Json* value);

private:
    struct Entry {
        qint64 key = 0;
        QString text;
    };
    struct Texts {
        std::vector<Entry> entries; // ascending keys
        // Where the last look-up by key ended: filters visit records in ascending key order,
        // so the next key is usually the next entry.
        mutable size_t hint = 0;
    };

    std::map<DbSearchFields, Texts> m_texts;
};

template <class Records>
void DbSearchTexts::keep(const DbSearchFields& fields, const Records& records)
{
    if (m_texts.contains(fields))
        return;
    Texts& texts = m_texts[fields];
    texts.entries.reserve(records.size());
    for (const auto& [key, value] : records)
        texts.entries.push_back({key, fields.textOf(value)});
}
