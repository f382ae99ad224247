#include "corpus/filereadbuffer.h"

#include <cstring>
#include <fcntl.h>

bool FileReadBuffer::open(const QString &fileName)
{
    m_file.close();
    m_file.setFileName(fileName);
    m_start = m_pos = m_end = 0;
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
#ifdef POSIX_FADV_SEQUENTIAL
    // Readers go front to back: a larger read-ahead lets the disk work while we parse.
    ::posix_fadvise(m_file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return true;
}

void FileReadBuffer::seek(qint64 offset)
{
    if (offset >= m_start && offset <= m_start + m_end) {
        m_pos = qsizetype(offset - m_start);
        return;
    }
    m_start = offset;
    m_pos = m_end = 0;
    m_file.seek(offset);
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
    if (m_data.size() - m_end < BlockSize / 2)
        m_data.resize(qMax(m_data.size() * 2, BlockSize));
    const qint64 got = m_file.read(m_data.data() + m_end, m_data.size() - m_end);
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
