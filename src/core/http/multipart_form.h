#pragma once

#include <map>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "core/json/json.h"

// A multipart/form-data body: text fields and file parts, in order.
class MultipartForm {
public:
    struct Field {
        QString name;
        QByteArray value;
        bool isFile = false;
    };

    // Every file part travels under this name and as application/octet-stream.
    static constexpr const char* fileName = "upload.png";

    // Flattens a JSON map into fields: a map member contributes its members as
    // name[member], a list its map or list elements as name[index] and its plain elements
    // under the bare name; a plain value becomes a text field (null as the empty text).
    // A field whose flattened name is a key of `files` becomes a file part with those bytes.
    static MultipartForm fromMap(const Json& map, const std::map<QString, QByteArray>& files = {});

    void addText(const QString& name, const QByteArray& value);
    void addFile(const QString& name, const QByteArray& content);

    const std::vector<Field>& fields() const { return m_fields; }

private:
    void addValue(
        const QString& name, const Json& value, const std::map<QString, QByteArray>& files);

    std::vector<Field> m_fields;
};
