#pragma once

// Readable values in test failures. Included into every test source by the build.

#include <optional>
#include <ostream>

#include <QByteArray>
#include <QString>

#include <gtest/gtest-printers.h>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

namespace std {
template <class T> void PrintTo(const std::optional<T>& value, std::ostream* os)
{
    if (value) {
        *os << "optional(";
        ::testing::internal::UniversalPrint(*value, os);
        *os << ')';
    } else {
        *os << "nullopt";
    }
}
} // namespace std
