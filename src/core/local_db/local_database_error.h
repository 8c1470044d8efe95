#pragma once

#include <stdexcept>
#include <string>

// A failure of the local database: the file could not be opened, read or written, another
// process holds it, or a value cannot be stored. The English text names the file and the cause;
// `kind` lets the caller choose its own wording for the user.
class LocalDatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Locked, // another process has the database open
        Unreadable, // the file or its folder cannot be opened or read
        Unwritable, // appending to or rewriting the file failed
        DiskFull, // as Unwritable, because the disk (or this process's share of it) is full
        UnsupportedValue, // a value that cannot be written as JSON
    };

    LocalDatabaseError(Kind kind, const std::string& message)
        : std::runtime_error(message), m_kind(kind)
    { }

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
