/*
 * Reads delimited source texts record by record from a FileReadBuffer. open() skips a byte order
 * mark, refuses UTF-32, and turns UTF-16 into a temporary UTF-8 copy that is read in its place.
 * nextRecordBytes() cuts the next record at a line break, outside quotes when setQuoting() turned
 * quoting on, and the read and skip methods decode or drop that record. splitLine() and
 * splitQuotedRecord() then break a decoded record into trimmed fields, the second with the same
 * quote rules as findRecordEnd().
 */
#include "corpus/sourcetext.h"

#include <QStringDecoder>
#include <cstring>

#include "app/vxglobal.h"

// Pieces are trimmed, and a separator at the very end adds no empty piece while one elsewhere
// does. With ';', "a;;b" gives a, "", b, and "a;b;" gives a, b. An empty line gives one empty
// piece.
QStringList splitLine(QStringView line, QChar separator)
{
    QStringList pieces;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = line.indexOf(separator, start);
        if (at < 0) {
            pieces << line.sliced(start).trimmed().toString();
            break;
        }
        pieces << line.sliced(start, at - start).trimmed().toString();
        start = at + 1;
        if (start == line.size())
            break;
    }
    return pieces;
}

// A quote opens quoting only as a field's first character, so a quote after a leading blank stays
// text. Inside quotes a doubled quote gives one quote and a separator is kept. With ';', "x;""y"""
// ; z; gives x;"y" and z, and the trailing separator adds no empty piece.
QStringList splitQuotedRecord(QStringView record, QChar separator)
{
    QStringList pieces;
    QString piece;
    bool inQuotes = false;
    bool fieldStart = true;
    bool endsWithSeparator = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar ch = record[i];
        endsWithSeparator = false;
        if (inQuotes) {
            if (ch != u'"')
                piece += ch;
            else if (i + 1 < record.size() && record[i + 1] == u'"')
                piece += record[++i];
            else
                inQuotes = false;
            continue;
        }
        if (ch == separator) {
            pieces << piece.trimmed();
            piece.clear();
            fieldStart = endsWithSeparator = true;
            continue;
        }
        if (ch == u'"' && fieldStart)
            inQuotes = true;
        else
            piece += ch;
        fieldStart = false;
    }
    // An empty record still gives one empty piece.
    if (!endsWithSeparator || record.isEmpty())
        pieces << piece.trimmed();
    return pieces;
}

// Spaces and control bytes count as blank, and an empty record is blank.
bool isBlankRecord(QByteArrayView bytes)
{
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) > ' ')
            return false;
    }
    return true;
}

bool SourceTextReader::open(const QString &fileName, SourceEncoding chosen, QString *error)
{
    m_encoding = chosen;
    // Destroys any UTF-16 copy left from a previous open.
    m_utf8Copy.reset();
    if (!m_buffer.open(fileName)) {
        if (error)
            *error = translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), fileName);
        return false;
    }
    // A file under four bytes gives a shorter view, and the mark tests below then simply fail.
    const QByteArrayView start = m_buffer.ensure(4);
    // The UTF-32 little-endian mark begins with the UTF-16 one, so it must be tested first or such
    // a file would be read as UTF-16.
    if (start.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || start.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        if (error)
            *error = translateFormat(QStringLiteral("Le fichier %s est un texte UTF-32 : enregistrez-le en UTF-8 ou en ANSI."), fileName);
        return false;
    }
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        return openUtf16(fileName, start.startsWith("\xFE"), error);
    // A mark found here forces UTF-8 over the chosen encoding and is consumed, so it never reaches
    // the first record.
    if (const qsizetype mark = byteOrderMarkLength(start)) {
        m_encoding = SourceEncoding::Utf8;
        m_buffer.advance(mark);
    }
    return true;
}

bool SourceTextReader::openUtf16(const QString &fileName, bool bigEndian, QString *error)
{
    m_encoding = SourceEncoding::Utf16;
    // The copy lives as long as the reader, because the buffer reads from its file after the
    // reopen at the end.
    m_utf8Copy = std::make_unique<QTemporaryFile>();
    if (!m_utf8Copy->open()) {
        if (error)
            *error = translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s : %s"), m_utf8Copy->fileTemplate(),
                                     m_utf8Copy->errorString());
        return false;
    }
    // The decoder keeps an odd byte cut by the block end; a high surrogate cut from its low
    // one is held back here, so that no character is split between two blocks.
    QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
    // Skips the two-byte mark; the first block is already loaded by ensure() in open().
    m_buffer.advance(2);
    QString pending;
    bool written = true;
    for (bool more = true; more;) {
        more = m_buffer.readMore();
        // Each pass decodes and consumes everything available, so compaction moves nothing and the
        // buffer never grows.
        QString text = pending + QString(decoder.decode(m_buffer.available()));
        m_buffer.advance(m_buffer.available().size());
        pending.clear();
        if (more && !text.isEmpty() && text.back().isHighSurrogate()) {
            pending = text.back();
            text.chop(1);
        }
        // After a failed write the && stops further writes, and the error is reported once the
        // loop ends.
        written = written && m_utf8Copy->write(text.toUtf8()) >= 0;
    }
    if (!written || !m_utf8Copy->flush()) {
        if (error)
            *error = translateFormat(QStringLiteral("Erreur d'écriture du fichier %s : %s"), m_utf8Copy->fileName(),
                                     m_utf8Copy->errorString());
        return false;
    }
    // Records are now read from the UTF-8 copy, from its first byte.
    return m_buffer.open(m_utf8Copy->fileName());
}

void SourceTextReader::setQuoting(bool quoted, QChar separator)
{
    m_quoted = quoted;
    // Kept as one byte because findRecordEnd compares it with raw bytes.
    m_separator = char(separator.unicode());
}

// Index of the byte that ends the record (a line break outside quotes), or -1 when the bytes
// read so far do not hold it. `scanned` and the quote state carry over between calls, as the
// buffer grows, so no byte is examined twice.
qsizetype SourceTextReader::findRecordEnd(qsizetype &scanned, bool &inQuotes, bool &fieldStart, bool atEnd) const
{
    const QByteArrayView data = m_buffer.available();
    const char *const bytes = data.data();
    const qsizetype size = data.size();
    if (!m_quoted) {
        // Without quoting, the first CR or LF ends the record, and CR is searched only up to the
        // first LF. In "ab\ncd\r" the LF at index 2 wins.
        const void *lineFeed = std::memchr(bytes + scanned, '\n', size_t(size - scanned));
        const qsizetype limit = lineFeed ? static_cast<const char *>(lineFeed) - bytes : size;
        if (const void *carriageReturn = std::memchr(bytes + scanned, '\r', size_t(limit - scanned)))
            return static_cast<const char *>(carriageReturn) - bytes;
        if (lineFeed)
            return limit;
        scanned = size;
        return -1;
    }
    for (qsizetype i = scanned; i < size; ++i) {
        const char ch = bytes[i];
        if (inQuotes) {
            if (ch != '"')
                continue;
            if (i + 1 == size && !atEnd) {   // a doubled quote may go on in the next block
                scanned = i;
                return -1;
            }
            if (i + 1 < size && bytes[i + 1] == '"')
                ++i;
            else
                inQuotes = false;
            continue;
        }
        // Outside quotes any CR or LF ends the record; inside quotes line breaks belong to the
        // field.
        if (ch == '\n' || ch == '\r')
            return i;
        if (ch == '"' && fieldStart) {
            inQuotes = true;
            fieldStart = false;
            continue;
        }
        // Only a separator keeps the next byte at a field start, so a blank before a quote makes
        // it an ordinary byte, as in splitQuotedRecord.
        fieldStart = ch == m_separator;
    }
    scanned = size;
    return -1;
}

bool SourceTextReader::nextRecordBytes(QByteArrayView &bytes)
{
    // The scan state starts afresh for each record. readMore() only moves unconsumed bytes to the
    // front, so available() and the index in scanned stay valid across reads.
    qsizetype scanned = 0;
    bool inQuotes = false;
    bool fieldStart = true;
    bool atEnd = false;
    for (;;) {
        const qsizetype end = findRecordEnd(scanned, inQuotes, fieldStart, atEnd);
        if (end >= 0) {
            const QByteArrayView data = m_buffer.available();
            if (data[end] == '\r' && end + 1 == data.size() && !atEnd) {   // CR LF cut by the block end
                atEnd = !m_buffer.readMore();
                scanned = end;
                continue;
            }
            // CR LF counts as one break and consumes both bytes, while a lone CR or LF consumes
            // one. "a\r\nb" thus gives a and b, with no empty record between them.
            const bool crLf = data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n';
            // The view points into the buffer and holds only until its next read, so callers
            // decode it at once.
            bytes = data.first(end);
            m_buffer.advance(end + (crLf ? 2 : 1));
            return true;
        }
        // At the end of the file the rest is the last record, even without a break. A file ending
        // in a break therefore yields no trailing empty record, and false means no records are
        // left.
        if (atEnd) {
            bytes = m_buffer.available();
            m_buffer.advance(bytes.size());
            return !bytes.isEmpty();
        }
        atEnd = !m_buffer.readMore();
    }
}

bool SourceTextReader::readRecord(QString &record)
{
    QByteArrayView bytes;
    if (!nextRecordBytes(bytes))
        return false;
    record = decodeSourceText(bytes, m_encoding);
    return true;
}

bool SourceTextReader::skipRecord()
{
    QByteArrayView bytes;
    return nextRecordBytes(bytes);
}

// Blank records are dropped by their bytes, before any decoding.
bool SourceTextReader::readNonBlankRecord(QString &record)
{
    QByteArrayView bytes;
    while (nextRecordBytes(bytes)) {
        if (!isBlankRecord(bytes)) {
            record = decodeSourceText(bytes, m_encoding);
            return true;
        }
    }
    return false;
}

// False only when the file ends before a non-blank record.
bool SourceTextReader::skipNonBlankRecord()
{
    QByteArrayView bytes;
    while (nextRecordBytes(bytes)) {
        if (!isBlankRecord(bytes))
            return true;
    }
    return false;
}
