// A file read in big blocks and searched in memory: the readers of corpora and source texts
// move a logical position through the buffer instead of asking the file for small pieces.
// The same reading works on bytes already in memory (tools, tests, fuzzing).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <memory>

class FileReadBuffer
{
public:
    // Bytes read from the file at a time; longer pieces simply grow the buffer.
    static constexpr qsizetype BlockSize = 1 << 20;

    bool open(const QString &fileName);
    // Reads `bytes` as if they were a file's content.
    void openBytes(const QByteArray &bytes);
    qint64 fileSize() const { return m_file ? m_file->size() : 0; }
    // File offset of the current position.
    qint64 position() const { return m_start + m_pos; }
    // The bytes read but not yet consumed.
    QByteArrayView available() const { return QByteArrayView(m_data.constData() + m_pos, m_end - m_pos); }
    void advance(qsizetype count) { m_pos += count; }
    void seek(qint64 offset);
    // Reads one more block after the available bytes; false at the end of the file.
    bool readMore();
    // The next `count` bytes, or all that is left of the file.
    QByteArrayView ensure(qsizetype count);

private:
    std::unique_ptr<QIODevice> m_file;
    QByteArray m_data;    // allocated once; bytes [0, m_end) hold the file from m_start on
    qint64 m_start = 0;   // file offset of m_data[0]
    qsizetype m_pos = 0;  // current position within m_data
    qsizetype m_end = 0;
};
