// Small file helpers shared by the engines: every rewritten file goes through a temporary
// file and a rename, so a crash or a full disk never leaves half a file in place.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `fileName` atomically; false (and the old file intact) on failure.
bool writeFileAtomically(const QString &fileName, const QByteArray &bytes);
// Copies `source` over `target` atomically; false when the source cannot be read or the
// target cannot be written.
bool copyFileReplacing(const QString &source, const QString &target);
// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFileBytes(const QString &fileName);
// `path` with a final '/' added when missing (an empty path stays empty).
QString withTrailingSlash(const QString &path);
