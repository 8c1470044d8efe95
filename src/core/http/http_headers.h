#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

// Request headers in the order they were put; names compare without regard to case.
class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    // The longest value a header takes here: back ends refuse a header line of 8 KiB or more.
    static constexpr qsizetype maxValueBytes = 8000;
    // Whether `value` goes into a header as it is: printable ASCII characters, with blanks and
    // tabs only between them, and no longer than maxValueBytes. A line break would end the
    // header and begin another; a blank at either end would be dropped on the way.
    static bool carriable(QByteArrayView value);

    bool contains(const QByteArray& name) const;
    std::optional<QByteArray> value(const QByteArray& name) const;
    // Puts the header unless one of that name is already there; answers whether it was put.
    bool putIfAbsent(const QByteArray& name, const QByteArray& value);
    void set(const QByteArray& name, const QByteArray& value);

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
