/*
 * Keeps request headers as an ordered list of name/value pairs, matched by name without regard to
 * case through a linear search. value and contains find the first match. set overwrites that match
 * in place, so the header keeps its position, and appends only a new name, as putIfAbsent does.
 * carriable is a static check on a value that none of these methods applies.
 */
#include "core/http/http_headers.h"

#include <algorithm>

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool HttpHeaders::carriable(QByteArrayView value)
{
    if (value.size() > maxValueBytes)
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (!value.isEmpty() && (blank(value.front()) || blank(value.back())))
        return false;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Refuses control bytes, DEL and every byte from 0x80 up, so any non-ASCII UTF-8 value
        // fails.
        if ((byte < 0x21 || byte > 0x7e) && !blank(c))
            return false;
    }
    return true;
}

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
