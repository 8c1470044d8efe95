#pragma once

// One list of a record's members, written two ways. A record that is stored in bulk (the
// catalogue's products and customers, a page of them per write) lists its members once, in
//     template <class Members> void writeMembers(Members& out) const;
// with out.put(key, field) and out.putWhenSet(key, field), and:
// - TreeMembers builds the value from them: what its toJson returns;
// - TextMembers writes the compact text of that same value straight away, byte for byte as
//   dumpTo writes the built value, without building it: what the local database keeps of each
//   record it stores (writtenObject).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/json/json.h"

namespace json {

class TreeMembers {
public:
    explicit TreeMembers(size_t room = 0) : m_object(objectWithRoom(room)) { }

    template <class T> void put(const char* key, const T& field) { m_object[key] = write(field); }
    template <class T> void putWhenSet(const char* key, const T& field)
    {
        writeWhenSet(m_object, key, field);
    }
    Json take() { return std::move(m_object); }

private:
    Json m_object;
};

// A record's value as the compact text of it, and what that text holds that a reader of it
// may have to treat apart.
struct WrittenObject {
    std::string text;
    // A member name (at any depth) begins with "@".
    bool hasNamesWithAt = false;
    // The JSON type of a value that JSON text cannot hold as it is ("non-finite number", written
    // as null; "binary"), when there is one.
    const char* unwritableType = nullptr;
};

class TextMembers {
public:
    // Opens an object at the end of `out`; what it meets goes into `found` (its text aside).
    TextMembers(std::string& out, WrittenObject& found);
    // Closes the object.
    void close();

    void put(const char* key, const std::optional<qint64>& value);
    void put(const char* key, const std::optional<double>& value);
    void put(const char* key, const std::optional<QString>& value);
    void put(const char* key, const std::optional<bool>& value);
    void put(const char* key, const QString& value);

    template <class R> void put(const char* key, const std::shared_ptr<R>& record)
    {
        startMember(key);
        putRecordOrNull(record.get());
    }

    template <class R> void put(const char* key, const std::optional<R>& record)
    {
        startMember(key);
        putRecordOrNull(record ? &*record : nullptr);
    }

    template <class R> void put(const char* key, const std::optional<std::vector<R>>& list)
    {
        startMember(key);
        if (!list) {
            m_out += "null";
            return;
        }
        if (list->empty()) {
            m_out += "[]";
            return;
        }
        char separator = '[';
        for (const auto& element : *list) {
            m_out += separator;
            separator = ',';
            if constexpr (requires { element->toJson(); })
                putRecordOrNull(element.get());
            else
                putRecord(element);
        }
        m_out += ']';
    }

    template <class T> void putWhenSet(const char* key, const T& field)
    {
        if (field)
            put(key, field);
    }

private:
    void startMember(const char* key);
    // A record without writeMembers: its toJson value.
    void putValue(const Json& value);

    template <class R> void putRecord(const R& record)
    {
        if constexpr (requires(TextMembers & inner) { record.writeMembers(inner); }) {
            TextMembers inner(m_out, m_found);
            record.writeMembers(inner);
            inner.close();
        } else {
            putValue(record.toJson());
        }
    }

    template <class R> void putRecordOrNull(const R* record)
    {
        if (record)
            putRecord(*record);
        else
            m_out += "null";
    }

    std::string& m_out;
    WrittenObject& m_found;
    bool m_first = true;
};

// The record's value as TextMembers writes it.
template <class R> WrittenObject writtenObject(const R& record)
{
    // Written into a buffer that keeps its room, then copied to a text of its own size.
    thread_local std::string buffer;
    buffer.clear();
    WrittenObject written;
    TextMembers members(buffer, written);
    record.writeMembers(members);
    members.close();
    written.text = std::string(buffer);
    if (buffer.capacity() > (size_t(1) << 20))
        buffer = std::string(); // the room of a rare large record is not kept
    return written;
}

} // namespace json
