/*
 * Gives the engines all-or-nothing file writes plus small path and CSV helpers. AtomicFileWriter
 * gathers bytes in a 64 KiB buffer and writes each full chunk unbuffered into a QSaveFile. It then
 * syncs with fsync and lets commit() rename the temporary file into place. The first failure is
 * kept in m_error, the temporary file is cancelled, and every later call returns false.
 * writeFileAtomically and copyFileReplacing wrap the open, write, commit sequence; the other
 * functions are independent helpers.
 */
#include "app/fileutil.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Bytes gather in m_buffer until they reach this size. For example, three writes of 30000 bytes
// cause a single write of 90000 bytes on the third call.
constexpr qsizetype kWriteChunk = 1 << 16;

// The reason of the last failed system call, in the user's language when the system has it.
QString systemReason(int code)
{
    // A failed call that left errno at 0 still gets a reason: the text for EIO.
    return QString::fromLocal8Bit(std::strerror(code ? code : EIO));
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &fileName) : m_fileName(fileName), m_file(fileName) {}

// After commit() the QSaveFile is closed, so only an uncommitted writer discards its temporary
// file here.
AtomicFileWriter::~AtomicFileWriter()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

// Returns false so that callers can write `return fail(...)`. A later failure never replaces the
// first reason.
bool AtomicFileWriter::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    if (m_file.isOpen())
        m_file.cancelWriting();
    m_buffer.clear();
    return false;
}

bool AtomicFileWriter::open()
{
    // Unbuffered: a write that fails must fail here, not later in close() where QSaveFile
    // would not notice it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(m_file.errorString());
    return true;
}

bool AtomicFileWriter::write(QByteArrayView bytes)
{
    // New data means a sync done earlier no longer covers the file, so flushToDisk must run again.
    m_flushed = false;
    if (!m_error.isEmpty() || !m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("file not open") : m_error);
    m_buffer.append(bytes.data(), bytes.size());
    return m_buffer.size() < kWriteChunk || flushBuffer();
}

bool AtomicFileWriter::flushBuffer()
{
    if (m_buffer.isEmpty())
        return true;
    // Cleared so that a short write with no QFileDevice error reports the reason from this very
    // call.
    errno = 0;
    const qint64 written = m_file.write(m_buffer);
    if (written != m_buffer.size()) {
        const int code = errno;
        return fail(m_file.error() != QFileDevice::NoError ? m_file.errorString() : systemReason(code));
    }
    m_buffer.clear();
    return true;
}

bool AtomicFileWriter::flushToDisk()
{
    // Repeated calls, for example flushToDisk followed by commit, sync only once.
    if (m_flushed)
        return true;
    if (!m_error.isEmpty() || !m_file.isOpen() || !flushBuffer())
        return fail(m_error.isEmpty() ? QStringLiteral("file not open") : m_error);
    // QSaveFile syncs but ignores the result; a file system that reports a full disk only
    // when the data reaches it reports it here.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return fail(systemReason(errno));
    m_flushed = true;
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!flushToDisk())
        return false;
    // Only the rename is left here. A failure keeps QSaveFile's reason and leaves the old target
    // in place.
    if (!m_file.commit())
        return fail(m_file.errorString());
    return true;
}

bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    AtomicFileWriter file(fileName);
    // Short-circuits at the first failing step; errorString holds that step's reason.
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

bool copyFileReplacing(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    AtomicFileWriter out(target);
    bool copied = in.open(QIODevice::ReadOnly);
    // A source that cannot be opened is reported with the reader's reason, and the target is never
    // opened.
    if (!copied && error)
        *error = in.errorString();
    copied = copied && out.open();
    char buffer[1 << 16];
    while (copied) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0 && error)
            *error = in.errorString();
        // A negative count is a read error and 0 is the end of the source; only the end leads to
        // commit().
        if (got <= 0) {
            copied = got == 0 && out.commit();
            break;
        }
        copied = out.write(QByteArrayView(buffer, got));
    }
    // A reason already stored from the reading side is kept; otherwise the writer's reason is
    // used.
    if (!copied && error && error->isEmpty())
        *error = out.errorString();
    return copied;
}

QByteArray readFileBytes(const QString &fileName)
{
    // An empty name gives an empty array without trying to open anything.
    if (fileName.isEmpty())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString safeFileNameComponent(const QString &name)
{
    QString safe = name;
    for (QChar &ch : safe)
        if (ch == u'/' || ch == u'\\' || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = u'_';
    // This test covers the empty name, ".", "..", and any run of dots. For example, "" becomes "_"
    // and "..." becomes "___".
    if (safe.count(u'.') == safe.size())   // empty, "." or ".."
        safe.fill(u'_', std::max<qsizetype>(safe.size(), 1));
    return safe;
}

QByteArray csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); }))
        return text.toUtf8();
    // For example, say "hi", ok becomes "say ""hi"", ok" inside outer quotes.
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return (u'"' + quoted + u'"').toUtf8();
}
