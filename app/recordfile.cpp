/*
 * Builds each record's text in memory and hands the whole of it to writeFileAtomically. Reading
 * rejects a file whose trimmed first line differs, then splits every later line at its first tab,
 * so tabs inside a value survive.
 */
#include "app/recordfile.h"

#include <QFile>

#include "app/fileutil.h"

bool writeRecordFile(const QString &fileName, const QByteArray &firstLine, const RecordLines &lines, QString *error)
{
    QByteArray text = firstLine + '\n';
    for (const auto &[key, value] : lines)
        text += key.toUtf8() + '\t' + QString(value).replace(u'\n', u' ').toUtf8() + '\n';
    return writeFileAtomically(fileName, text, error);
}

std::optional<QMap<QString, QString>> readRecordFile(const QString &fileName, const QByteArray &firstLine)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.readLine().trimmed() != firstLine)
        return std::nullopt;
    QMap<QString, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // A position above zero skips lines with no tab or an empty key, such as the empty piece
        // after the last line feed. A repeated key keeps the later value.
        if (tab > 0)
            values.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    return values;
}
