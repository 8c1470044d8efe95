#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>

// Request headers in the order they were put; names compare without regard to case.
class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    bool contains(const QByteArray& name) const;
    std::optional<QByteArray> value(const QByteArray& name) const;
    // Puts the header unless one of that name is already there; answers whether it was put.
    bool putIfAbsent(const QByteArray& name, const QByteArray& value);
    void set(const QByteArray& name, const QByteArray& value);

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
