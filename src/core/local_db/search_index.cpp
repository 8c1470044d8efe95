#include "core/local_db/search_index.h"

#include <algorithm>

namespace {

template <class Entries> auto entryAt(Entries& entries, qint64 key)
{
    return std::lower_bound(entries.begin(), entries.end(), key,
        [](const auto& entry, qint64 wanted) { return entry.key < wanted; });
}

} // namespace

std::optional<std::vector<qint64>> DbSearchTexts::keysContaining(
    const DbSearchFields& fields, const QString& needle) const
{
    const auto it = m_texts.find(fields);
    if (it == m_texts.end())
        return std::nullopt;
    std::vector<qint64> keys;
    for (const Entry& entry : it->second.entries) {
        if (entry.text.contains(needle))
            keys.push_back(entry.key);
    }
    return keys;
}

const QString* DbSearchTexts::textOf(const DbSearchFields& fields, qint64 key) const
{
    const auto it = m_texts.find(fields);
    if (it == m_texts.end())
        return nullptr;
    const Texts& texts = it->second;
    const std::vector<Entry>& entries = texts.entries;
    size_t at = texts.hint;
    if (at >= entries.size() || entries[at].key != key) {
        if (at + 1 < entries.size() && entries[at + 1].key == key)
            ++at;
        else
            at = size_t(entryAt(entries, key) - entries.begin());
    }
    if (at >= entries.size() || entries[at].key != key)
        return nullptr;
    texts.hint = at;
    return &entries[at].text;
}

void DbSearchTexts::update(qint64 key, const Json* value)
{
    for (auto& [fields, texts] : m_texts) {
        std::vector<Entry>& entries = texts.entries;
        // New records come with the largest key so far.
        const auto at
            = !entries.empty() && entries.back().key < key ? entries.end() : entryAt(entries, key);
        const bool held = at != entries.end() && at->key == key;
        if (value && held)
            at->text = fields.textOf(*value);
        else if (value)
            entries.insert(at, {key, fields.textOf(*value)});
        else if (held)
            entries.erase(at);
    }
}
