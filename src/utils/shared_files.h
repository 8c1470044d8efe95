#pragma once

#include <QByteArray>
#include <QString>

// Files the program writes for other applications: the documents it saves and the copies it
// shares.
namespace sharedFiles {

// The folder this run shares files from: made at first use in the system's temporary folder
// under a name nobody can know beforehand, open to this account alone (0700), and removed when
// the program ends. Empty when it cannot be made.
QString privateFolder();

// Writes `bytes` whole as `fileName`, a bare name this program made, into `folder`, which is
// created when missing. The file's path, or empty when it could not be written (the reason
// goes to the log).
QString writeFile(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace sharedFiles
