/*
 * Builds a form's field list by walking a JSON value recursively. fromMap hands each top-level
 * member to addValue, which turns it into file parts, bracketed nested names or text fields. These
 * are appended through addFile and addText in walk order.
 */
#include "core/http/multipart_form.h"

namespace {

QByteArray plainText(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QByteArray::fromStdString(value.get<std::string>());
    return QByteArray::fromStdString(json::textForm(value));
}

} // namespace

MultipartForm MultipartForm::fromMap(const Json& map, const std::map<QString, QByteArray>& files)
{
    MultipartForm form;
    if (!map.is_object())
        return form;
    for (const auto& [key, value] : map.items())
        form.addValue(json::toQString(key), value, files);
    return form;
}

void MultipartForm::addText(const QString& name, const QByteArray& value)
{
    m_fields.push_back({name, value, false});
}

void MultipartForm::addFile(const QString& name, const QByteArray& content)
{
    m_fields.push_back({name, content, true});
}

void MultipartForm::addValue(
    const QString& name, const Json& value, const std::map<QString, QByteArray>& files)
{
    // The file lookup comes before the type checks, so a name found in files replaces whatever
    // value it had, even a map or a list.
    if (const auto file = files.find(name); file != files.end()) {
        addFile(name, file->second);
        return;
    }
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            addValue(name + u'[' + json::toQString(key) + u']', member, files);
        return;
    }
    if (value.is_array()) {
        int index = 0;
        for (const Json& element : value) {
            // Example: tags ["a", {"x":1}] gives a field tags with a, then a field tags[1][x]; the
            // index counts every element, so plain ones still advance it.
            if (element.is_object() || element.is_array())
                addValue(name + u'[' + QString::number(index) + u']', element, files);
            else
                addValue(name, element, files);
            ++index;
        }
        return;
    }
    addText(name, plainText(value));
}
