#pragma once

// One list of a record's members, used three ways. A record that is stored in bulk (the
// catalogue's products and customers, a page of them per write) lists its members once, in
//     template <class Members> static void listMembers(Members& members);
// as members.integer("id", &Record::id), members.text("name", &Record::name), ...: each call
// names the member, its field and how the member is read (the reader of json.h of that name),
// and how an absent record or list is written. The list is used
// - by MemberReader to read the fields from an object (a built value or one read in place):
//   what fromJson does;
// - by MemberWriter to write the fields, to TreeMembers (the value toJson returns) or to
//   TextMembers (the compact text of that same value, byte for byte as dumpTo writes it, written
//   straight away: what the local database keeps of each record it stores, writtenObject);
// - by MemberCopier to read each member from a parsed answer and write its text at once,
//   without a record: byte for byte the text TextMembers writes of the record read from it
//   (writtenFromParsed).

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QString>

#include "core/json/json.h"

namespace json {

// A member's name as a member list gives it: a literal of printable ASCII without a quote or a
// backslash, not starting with "@", which JSON text therefore holds as it is between quotes.
// Checked as the program is compiled.
class Key {
public:
    template <size_t N> consteval Key(const char (&name)[N]) : m_name(name), m_size(N - 1)
    {
        for (size_t i = 0; i < m_size; ++i) {
            const char c = name[i];
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\' || (i == 0 && c == '@'))
                throw "a member name of a member list must be plain";
        }
    }

    const char* name() const { return m_name; }
    std::string_view view() const { return {m_name, m_size}; }
    // For the readers of json.h: of a Json by its name, of a Parsed by its view.
    operator const char*() const { return m_name; }
    operator std::string_view() const { return view(); }

private:
    const char* m_name;
    size_t m_size;
};

class TreeMembers {
public:
    explicit TreeMembers(size_t room = 0) : m_object(objectWithRoom(room)) { }

    template <class T> void put(Key key, const T& field) { m_object[key.name()] = write(field); }
    template <class T> void putWhenSet(Key key, const T& field)
    {
        writeWhenSet(m_object, key.name(), field);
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

    void put(Key key, const std::optional<qint64>& value);
    void put(Key key, const std::optional<double>& value);
    void put(Key key, const std::optional<QString>& value);
    void put(Key key, const std::optional<bool>& value);
    void put(Key key, const QString& value);
    // A text given as its UTF-8 (valid, as a parsed answer holds it), written as the QString
    // read from it is.
    void putUtf8(Key key, const std::optional<std::string_view>& value);

    template <class R> void put(Key key, const std::shared_ptr<R>& record)
    {
        startMember(key);
        putRecordOrNull(record.get());
    }

    template <class R> void put(Key key, const std::optional<R>& record)
    {
        startMember(key);
        putRecordOrNull(record ? &*record : nullptr);
    }

    template <class R> void put(Key key, const std::optional<std::vector<R>>& list)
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

    template <class T> void putWhenSet(Key key, const T& field)
    {
        if (field)
            put(key, field);
    }

private:
    friend class MemberCopier;

    void startMember(Key key);
    // A finite real in its shortest form ("5.0").
    void putReal(double number);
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

// The object `write` writes to the TextMembers it is given.
template <class Write> WrittenObject writtenWith(const Write& write)
{
    // Written straight into its own text, with room for a little more than the last object
    // written on this thread took: the records of a list are much alike.
    thread_local size_t lastSize = 0;
    WrittenObject written;
    written.text.reserve(lastSize + lastSize / 8 + 16);
    TextMembers members(written.text, written);
    write(members);
    members.close();
    lastSize = std::min(written.text.size(), size_t(1) << 16);
    return written;
}

// The record's value as TextMembers writes it.
template <class R> WrittenObject writtenObject(const R& record)
{
    return writtenWith([&record](TextMembers& members) { record.writeMembers(members); });
}

// writtenObject of each record of a list of shared records, in order.
template <class R>
std::vector<WrittenObject> writtenObjects(const std::vector<std::shared_ptr<R>>& records)
{
    std::vector<WrittenObject> texts;
    texts.reserve(records.size());
    for (const auto& record : records)
        texts.push_back(writtenObject(*record));
    return texts;
}

// A number member that lies within -limit to limit: one past it in an answer (a record read in
// place) fails the read as a member of the wrong type does, so the record is refused; in a copy
// kept on this terminal it reads as absent, as an unreadable number does.
struct Within {
    double limit;

    std::optional<double> checked(const std::optional<double>& value, Key key, bool answer) const
    {
        if (!value || (*value >= -limit && *value <= limit))
            return value;
        if (answer)
            throw JsonReadError(key.view(),
                "a number from -" + std::to_string(qint64(limit)) + " to "
                    + std::to_string(qint64(limit)));
        return std::nullopt;
    }
};

// How a record or a list that is absent is written: as null, or left out of the object.
enum class Absent { asNull, leftOut };

// Reads the fields of `record` from `object` (a Json or a Parsed), each with the reader its
// member names.
template <class R, class Object> class MemberReader {
public:
    MemberReader(R& record, const Object& object) : m_record(record), m_object(object) { }

    template <class F> void integer(Key key, F R::*field)
    {
        m_record.*field = readInt(m_object, key);
    }
    template <class F> void integerText(Key key, F R::*field)
    {
        m_record.*field = readIntText(m_object, key);
    }
    template <class F> void integerText(Key key, F R::*field, qint64 missingValue)
    {
        m_record.*field = readIntText(m_object, key, missingValue);
    }
    template <class F> void number(Key key, F R::*field)
    {
        m_record.*field = readNumber(m_object, key);
    }
    template <class F> void number(Key key, F R::*field, double missingValue)
    {
        m_record.*field = readNumber(m_object, key, missingValue);
    }
    template <class F> void number(Key key, F R::*field, Within within)
    {
        m_record.*field
            = within.checked(readNumber(m_object, key), key, std::is_same_v<Object, Parsed>);
    }
    template <class F> void numberOr(Key key, F R::*field)
    {
        m_record.*field = readNumberOr(m_object, key);
    }
    template <class F> void boolText(Key key, F R::*field)
    {
        m_record.*field = readBoolText(m_object, key);
    }
    template <class F, class... Shown> void text(Key key, F R::*field, Shown...)
    {
        m_record.*field = readText(m_object, key);
    }
    template <class F> void textUnlessObject(Key key, F R::*field)
    {
        m_record.*field = readTextUnlessObject(m_object, key);
    }
    template <class F> void textWhenSet(Key key, F R::*field)
    {
        m_record.*field = readText(m_object, key);
    }
    template <class F> void record(Key key, F R::*field, Absent = Absent::asNull)
    {
        m_record.*field = readShared<typename F::element_type>(m_object, key);
    }
    template <class F> void recordIfObject(Key key, F R::*field, Absent = Absent::asNull)
    {
        m_record.*field = readSharedIfObject<typename F::element_type>(m_object, key);
    }
    template <class F> void list(Key key, F R::*field, Absent = Absent::asNull)
    {
        using Element = typename F::value_type::value_type::element_type;
        m_record.*field = readSharedList<Element>(m_object, key);
    }

private:
    R& m_record;
    const Object& m_object;
};

// Writes the fields of `record` to `out` (TreeMembers or TextMembers).
template <class R, class Out> class MemberWriter {
public:
    MemberWriter(const R& record, Out& out) : m_record(record), m_out(out) { }

    template <class F, class... Reading> void integer(Key key, F R::*field, Reading...)
    {
        m_out.put(key, m_record.*field);
    }
    template <class F, class... Reading> void integerText(Key key, F R::*field, Reading...)
    {
        m_out.put(key, m_record.*field);
    }
    template <class F, class... Reading> void number(Key key, F R::*field, Reading...)
    {
        m_out.put(key, m_record.*field);
    }
    template <class F> void numberOr(Key key, F R::*field) { m_out.put(key, m_record.*field); }
    template <class F> void boolText(Key key, F R::*field) { m_out.put(key, m_record.*field); }
    template <class F> void text(Key key, F R::*field) { m_out.put(key, m_record.*field); }
    // A text written as `shown` gives it.
    template <class F, class Shown> void text(Key key, F R::*field, Shown shown)
    {
        m_out.put(key, shown(m_record.*field));
    }
    template <class F> void textUnlessObject(Key key, F R::*field)
    {
        m_out.put(key, m_record.*field);
    }
    // A text left out of the object while absent (a note this terminal adds to a record).
    template <class F> void textWhenSet(Key key, F R::*field)
    {
        m_out.putWhenSet(key, m_record.*field);
    }
    template <class F> void record(Key key, F R::*field, Absent absent = Absent::asNull)
    {
        putRecordOrList(key, m_record.*field, absent);
    }
    template <class F> void recordIfObject(Key key, F R::*field, Absent absent = Absent::asNull)
    {
        putRecordOrList(key, m_record.*field, absent);
    }
    template <class F> void list(Key key, F R::*field, Absent absent = Absent::asNull)
    {
        putRecordOrList(key, m_record.*field, absent);
    }

private:
    template <class F> void putRecordOrList(Key key, const F& value, Absent absent)
    {
        if (absent == Absent::leftOut)
            m_out.putWhenSet(key, value);
        else
            m_out.put(key, value);
    }

    const R& m_record;
    Out& m_out;
};

// Reads each member from an object of a parsed answer and writes it to `out` as MemberWriter
// writes the field that MemberReader reads of it, without the field: numbers and booleans as
// the readers give them, texts from the answer's UTF-8 as they are (escaped where JSON must),
// nested records that list their members the same way copied member by member, other nested
// records read and written whole. Fails where reading fails, with the same error.
class MemberCopier {
public:
    MemberCopier(const Parsed& object, TextMembers& out) : m_object(object), m_out(out) { }

    template <class R, class F> void integer(Key key, F R::*)
    {
        m_out.put(key, readInt(m_object, key));
    }
    template <class R, class F> void integerText(Key key, F R::*)
    {
        m_out.put(key, readIntText(m_object, key));
    }
    template <class R, class F> void integerText(Key key, F R::*, qint64 missingValue)
    {
        m_out.put(key, readIntText(m_object, key, missingValue));
    }
    template <class R, class F> void number(Key key, F R::*)
    {
        m_out.put(key, readNumber(m_object, key));
    }
    template <class R, class F> void number(Key key, F R::*, double missingValue)
    {
        m_out.put(key, readNumber(m_object, key, missingValue));
    }
    template <class R, class F> void number(Key key, F R::*, Within within)
    {
        m_out.put(key, within.checked(readNumber(m_object, key), key, true));
    }
    template <class R, class F> void numberOr(Key key, F R::*)
    {
        m_out.put(key, std::optional<double>(readNumberOr(m_object, key)));
    }
    template <class R, class F> void boolText(Key key, F R::*)
    {
        m_out.put(key, readBoolText(m_object, key));
    }
    template <class R, class F> void text(Key key, F R::*)
    {
        m_out.putUtf8(key, readTextUtf8(m_object, key));
    }
    template <class R, class F, class Shown> void text(Key key, F R::*, Shown shown)
    {
        // Written from the text's UTF-8 where `shown` can (shown.fromUtf8 gives the written
        // text), else from the QString read of it.
        if constexpr (requires { shown.fromUtf8(std::string_view()); }) {
            if (const std::optional<std::string_view> utf8 = readTextUtf8(m_object, key)) {
                if (const auto written = shown.fromUtf8(*utf8)) {
                    m_out.putUtf8(key, std::string_view(written->data(), written->size()));
                    return;
                }
            }
        }
        m_out.put(key, shown(readText(m_object, key)));
    }
    template <class R, class F> void textUnlessObject(Key key, F R::*)
    {
        m_out.putUtf8(key, readTextUtf8UnlessObject(m_object, key));
    }
    template <class R, class F> void textWhenSet(Key key, F R::*)
    {
        if (const std::optional<std::string_view> utf8 = readTextUtf8(m_object, key))
            m_out.putUtf8(key, utf8);
    }
    template <class R, class F> void record(Key key, F R::*, Absent absent = Absent::asNull)
    {
        copyRecordMember<typename F::element_type>(key, absent, false);
    }
    template <class R, class F> void recordIfObject(Key key, F R::*, Absent absent = Absent::asNull)
    {
        copyRecordMember<typename F::element_type>(key, absent, true);
    }
    template <class R, class F> void list(Key key, F R::*, Absent absent = Absent::asNull)
    {
        const Parsed::Value* value = member(m_object, key);
        if (!value)
            return putAbsent(key, absent);
        requireArray(*value, key);
        m_out.startMember(key);
        char separator = '[';
        forEachItem(*value, [&](const Parsed::Value& item) {
            requireObject(item, key);
            m_out.m_out += separator;
            separator = ',';
            copyRecord<typename F::value_type::value_type::element_type>(item);
        });
        m_out.m_out += separator == '[' ? "[]" : "]";
    }

private:
    void putAbsent(Key key, Absent absent);

    // A record member: one that is not an object fails the read, or with `ifObject` reads as
    // absent.
    template <class R> void copyRecordMember(Key key, Absent absent, bool ifObject)
    {
        const Parsed::Value* value = member(m_object, key);
        if (!value || (ifObject && !isObject(*value)))
            return putAbsent(key, absent);
        requireObject(*value, key);
        m_out.startMember(key);
        copyRecord<R>(*value);
    }

    template <class R> void copyRecord(const Parsed::Value& value)
    {
        if constexpr (requires(MemberCopier & copier) { R::listMembers(copier); }) {
            readObject(m_object, value, [this](const Parsed& object) {
                TextMembers members(m_out.m_out, m_out.m_found);
                MemberCopier copier(object, members);
                R::listMembers(copier);
                members.close();
            });
        } else {
            m_out.putRecord(readRecordOf<R>(m_object, value));
        }
    }

    const Parsed& m_object;
    TextMembers& m_out;
};

// R read from `object` and filled from its member list.
template <class R, class Object> R readMembers(const Object& object)
{
    R record;
    MemberReader<R, Object> reader(record, object);
    R::listMembers(reader);
    return record;
}

// The fields of `record` written to `out` from its member list.
template <class R, class Out> void writeMembers(const R& record, Out& out)
{
    MemberWriter<R, Out> writer(record, out);
    R::listMembers(writer);
}

// The text TextMembers writes of R::fromJson(object), written from the parsed object without
// reading the record.
template <class R> WrittenObject writtenFromParsed(const Parsed& object)
{
    return writtenWith([&object](TextMembers& members) {
        MemberCopier copier(object, members);
        R::listMembers(copier);
    });
}

// writtenFromParsed of every element of the list, in order; an element that is not an object
// fails as readSharedList fails.
template <class R> std::vector<WrittenObject> writtenList(const ListElements& elements)
{
    std::vector<WrittenObject> texts;
    texts.reserve(elements.sizeHint());
    elements.forEachObject(
        [&texts](const Parsed& element) { texts.push_back(writtenFromParsed<R>(element)); });
    return texts;
}

} // namespace json

// Defines, in the .cpp of a record with a member list and after its listMembers, what the
// record has from that list: both fromJson, writeMembers for TreeMembers and TextMembers, toJson
// (built with room for `room` members), and listMembers compiled for MemberCopier.
#define JSON_RECORD_FROM_MEMBER_LIST(Record, room)                                                 \
    template void Record::listMembers(json::MemberCopier&);                                        \
    Record Record::fromJson(const Json& j)                                                         \
    {                                                                                              \
        return json::readMembers<Record>(j);                                                       \
    }                                                                                              \
    Record Record::fromJson(const json::Parsed& j)                                                 \
    {                                                                                              \
        return json::readMembers<Record>(j);                                                       \
    }                                                                                              \
    template <class Members> void Record::writeMembers(Members& out) const                         \
    {                                                                                              \
        json::writeMembers(*this, out);                                                            \
    }                                                                                              \
    template void Record::writeMembers(json::TreeMembers&) const;                                  \
    template void Record::writeMembers(json::TextMembers&) const;                                  \
    Json Record::toJson() const                                                                    \
    {                                                                                              \
        json::TreeMembers members(room);                                                           \
        writeMembers(members);                                                                     \
        return members.take();                                                                     \
    }
