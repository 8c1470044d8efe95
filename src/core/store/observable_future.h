#pragma once

#include <cstdint>
#include <optional>

#include <QString>

enum class FutureStatus { pending, fulfilled, rejected };

// The observable side of one request a state store started: whether it still runs, and what it
// gave. A store keeps one per kind of request; a newer request replaces the older one's, so the
// store stamps each with a number and lets only the newest one settle it.
template <class T> class ObservableFuture {
public:
    // An already completed request with no value, the state before any request.
    ObservableFuture() = default;

    FutureStatus status() const { return m_status; }
    bool pending() const { return m_status == FutureStatus::pending; }
    const std::optional<T>& value() const { return m_value; }

    // Starts tracking a new request and answers its stamp.
    std::uint64_t start()
    {
        m_status = FutureStatus::pending;
        m_value.reset();
        return ++m_stamp;
    }
    // Settles the request with the given stamp; answers false when a newer one replaced it.
    bool fulfil(std::uint64_t stamp, std::optional<T> value)
    {
        if (stamp != m_stamp)
            return false;
        m_status = FutureStatus::fulfilled;
        m_value = std::move(value);
        return true;
    }
    bool reject(std::uint64_t stamp)
    {
        if (stamp != m_stamp)
            return false;
        m_status = FutureStatus::rejected;
        return true;
    }

    QString toString() const
    {
        switch (m_status) {
        case FutureStatus::pending:
            return QStringLiteral("pending");
        case FutureStatus::rejected:
            return QStringLiteral("rejected");
        case FutureStatus::fulfilled:
            break;
        }
        return m_value ? QStringLiteral("fulfilled") : QStringLiteral("fulfilled (empty)");
    }

private:
    FutureStatus m_status = FutureStatus::fulfilled;
    std::optional<T> m_value;
    std::uint64_t m_stamp = 0;
};
