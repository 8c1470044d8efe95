#pragma once

#include <optional>

#include <QString>

#include "core/json/json.h"

// The installation's key-value preferences: one JSON object in one file, read once at start,
// answered from memory, and written whole (atomically) after every change.
class PreferenceStore {
public:
    // Reads the file; a missing file is an empty store. A file that cannot be read as a JSON
    // object is kept aside under "<name>.damaged" and the store starts empty.
    explicit PreferenceStore(QString filePath);

    // "preferences.json" in the application-data folder.
    static QString defaultFilePath();

    const QString& filePath() const { return m_filePath; }

    bool contains(const QString& key) const;
    // Typed reads: absent when the key is missing; json::JsonReadError when the stored value
    // has another type.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;

    // Each write changes memory at once, then saves the whole file; the answer is whether the
    // save succeeded. A value that could not be saved stays in memory for the run.
    bool setBool(const QString& key, bool value);
    bool setString(const QString& key, const QString& value);
    bool remove(const QString& key);

private:
    void load();
    bool save() const;

    QString m_filePath;
    Json m_values = Json::object();
};
