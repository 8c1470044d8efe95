/*
 * Keeps the preferences as one JSON object in memory, filled once by the constructor's load. Reads
 * go to that object only. Every set or remove changes it first, then save writes the whole object
 * back to the file. A file that fails to load leaves the object empty and is copied aside, so
 * nothing in it is lost when the next save overwrites the file.
 */
#include "data/preferences/preference_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/files/durable_file.h"

PreferenceStore::PreferenceStore(QString filePath) : m_filePath(std::move(filePath))
{
    load();
}

QString PreferenceStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/preferences.json");
}

void PreferenceStore::load()
{
    QFile file(m_filePath);
    // No file yet, as on a first run, leaves m_values as the empty object it was given.
    if (!file.exists())
        return;
    QString problem;
    if (file.open(QIODevice::ReadOnly)) {
        try {
            Json values = json::parse(file.readAll());
            // Valid JSON that is not an object, such as an array, counts as damaged too; keeping
            // m_values an object lets later writes by key work.
            if (values.is_object()) {
                m_values = std::move(values);
                return;
            }
            problem = QStringLiteral("not a JSON object");
        } catch (const json::JsonParseError& e) {
            problem = QString::fromUtf8(e.what());
        }
        file.close();
    } else {
        problem = file.errorString();
    }
    const QString aside = m_filePath + QStringLiteral(".damaged");
    // QFile::copy does not overwrite an existing target, so an older ".damaged" copy is removed
    // first; otherwise the newest damaged file would not be kept.
    QFile::remove(aside);
    QFile::copy(m_filePath, aside);
    qWarning().noquote() << "preferences could not be read, starting empty:" << problem
                         << "- the old file is kept as" << aside;
}

bool PreferenceStore::save() const
{
    makeOwnFolder(QFileInfo(m_filePath).absolutePath());
    // The account, the store and the device settings: readable by their owner only.
    QString reason;
    if (!writeWholeFile(m_filePath, json::dump(m_values), &reason)) {
        qWarning().noquote() << "preferences not saved:" << reason;
        return false;
    }
    return true;
}

bool PreferenceStore::contains(const QString& key) const
{
    // True for a key holding any type, null included.
    return json::member(m_values, key.toUtf8().constData()) != nullptr;
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const
{
    return json::readBool(m_values, key.toUtf8().constData());
}

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    return json::readText(m_values, key.toUtf8().constData());
}

bool PreferenceStore::setBool(const QString& key, bool value)
{
    // Replaces whatever the key held before: a string "yes" stored under it becomes true.
    m_values[key.toStdString()] = value;
    return save();
}

bool PreferenceStore::setString(const QString& key, const QString& value)
{
    m_values[key.toStdString()] = value.toStdString();
    return save();
}

bool PreferenceStore::remove(const QString& key)
{
    // Erasing a missing key changes nothing, but the file is still rewritten.
    m_values.erase(key.toStdString());
    return save();
}
