#pragma once

// Files only the current user may read: folders 0700 owned by the user, files 0600, never
// reached through a symbolic link.

#include <QByteArray>
#include <QString>

#include <optional>

namespace TarelBarcode::UI::Services::PrivateFiles {

// Creates the folder (and missing parents) and makes sure it is a real folder of the current user
// that nobody else can enter; false when that can't be had.
bool EnsureFolder(const QString& path);

// Replaces the file through a temporary file and a rename, mode 0600; throws std::runtime_error.
void WriteAtomically(const QString& path, const QByteArray& bytes);

// Creates a new file (never an existing one, never through a link), mode 0600; -1 on failure.
int CreateExclusive(const QString& path);

// The whole file when it is a regular file of the current user, reached without a link and at
// most maxBytes long (and, with privateOnly, readable by nobody else); none otherwise.
std::optional<QByteArray> ReadOwned(const QString& path, qint64 maxBytes, bool privateOnly = false);

// Rewrites "password=..." style values (PWD=, Password=, ...) so the secret is not shown.
QString Redact(const QString& text);

}  // namespace TarelBarcode::UI::Services::PrivateFiles
