/*
 * Keeps a window of the file in m_data covering offsets m_start to m_start + m_end, with m_pos at
 * the next unconsumed byte. Readers consume bytes with advance() and extend the window with
 * readMore() or ensure(). The device's own position is kept at m_start + m_end, which is where
 * each read appends.
 */
#include "corpus/filereadbuffer.h"

#include <QBuffer>
#include <QFile>
#include <cstring>
#include <fcntl.h>

bool FileReadBuffer::open(const QString &fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    m_start = m_pos = m_end = 0;
    // The old device goes before the new open, so a failed open leaves none and readMore then
    // reports the end at once.
    m_file.reset();
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
#ifdef POSIX_FADV_SEQUENTIAL
    // Readers go front to back: a larger read-ahead lets the disk work while we parse.
    ::posix_fadvise(file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    m_file = std::move(file);
    return true;
}

void FileReadBuffer::openBytes(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_start = m_pos = m_end = 0;
    m_file = std::move(buffer);
}

void FileReadBuffer::seek(qint64 offset)
{
    // An offset inside the window, its end included, only moves m_pos, because the device already
    // stands after the window's last byte.
    if (offset >= m_start && offset <= m_start + m_end) {
        m_pos = qsizetype(offset - m_start);
        return;
    }
    m_start = offset;
    m_pos = m_end = 0;
    if (m_file)
        m_file->seek(offset);
}

bool FileReadBuffer::readMore()
{
    // Keep only the unconsumed bytes, at the front, so the buffer never grows for them alone.
    if (m_pos > 0) {
        std::memmove(m_data.data(), m_data.constData() + m_pos, size_t(m_end - m_pos));
        m_start += m_pos;
        m_end -= m_pos;
        m_pos = 0;
    }
    // Example: a 1 MiB buffer holding 700 KiB has 324 KiB free, which is under half a block, so it
    // doubles to 2 MiB. An empty buffer starts at BlockSize.
    if (m_data.size() - m_end < BlockSize / 2)
        m_data.resize(qMax(m_data.size() * 2, BlockSize));
    const qint64 got = m_file ? m_file->read(m_data.data() + m_end, m_data.size() - m_end) : 0;
    if (got <= 0)
        return false;
    m_end += qsizetype(got);
    return true;
}

QByteArrayView FileReadBuffer::ensure(qsizetype count)
{
    while (available().size() < count && readMore()) {
    }
    return available().first(qMin(count, available().size()));
}
