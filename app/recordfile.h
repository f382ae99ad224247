// The small records the engines keep beside their results: what a run was asked and what it
// found, so that a later look at the results (stability, the study report) knows where they
// come from. A first line names the kind of record and its version; every other line is a key,
// a tab and a value.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

using RecordLines = QList<QPair<QString, QString>>;

// Replaces the file whole; line feeds inside values become spaces. False with `error` set when
// the file cannot be written.
bool writeRecordFile(const QString &fileName, const QByteArray &firstLine, const RecordLines &lines, QString *error);
// The values by key; nothing when the file is missing or does not begin with `firstLine`.
std::optional<QMap<QString, QString>> readRecordFile(const QString &fileName, const QByteArray &firstLine);
