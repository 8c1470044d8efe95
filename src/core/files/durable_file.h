#pragma once

#include <QByteArray>
#include <QString>

// Pushes what the operating system holds in its cache for a file, or for a folder's entries
// (a rename), down to the disk, so that a power cut cannot undo it. Returns false on failure.
bool syncFileToDisk(const QString& path);
bool syncFolderToDisk(const QString& path);
// The same for a file this process holds open (its data, and its size after an append).
bool syncOpenFileToDisk(int handle);

// Renames `from` to `to`, replacing `to` in one step where it exists. Returns false on failure
// and sets `error` to the reason.
bool replaceFile(const QString& from, const QString& to, QString* error);

// Creates the folder `path` and those missing on the way to it; the folders it makes are open to
// this account alone (0700), those that were there keep their permissions. Returns false when
// the folder is not there afterwards.
bool makeOwnFolder(const QString& path);

// Writes `bytes` as the whole content of the file at `path`, readable and writable by its owner
// alone, replacing an existing file only once every byte is written: a failed write (a full
// disk) leaves the old file as it was and no file cut short. Returns false on failure and sets
// `error` to the system's own reason where it gave one.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error);
