#include "core/http/http_headers.h"

#include <algorithm>

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool HttpHeaders::contains(const QByteArray& name) const
{
    return value(name).has_value();
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray& name) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& e) { return sameName(e.first, name); });
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

bool HttpHeaders::putIfAbsent(const QByteArray& name, const QByteArray& value)
{
    if (contains(name))
        return false;
    m_entries.emplace_back(name, value);
    return true;
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value)
{
    for (Entry& e : m_entries) {
        if (sameName(e.first, name)) {
            e.second = value;
            return;
        }
    }
    m_entries.emplace_back(name, value);
}
