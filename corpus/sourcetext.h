// Reading source text files for the converters: records one at a time (memory bounded by one
// record), in the chosen encoding or the one a byte-order mark imposes, and the rules that cut
// a record into values.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

#include "corpus/filereadbuffer.h"
#include "corpus/textcodec.h"

// Cuts a line at a separator character: the pieces between separators, each trimmed of
// blanks; a final separator adds no empty last value ("a;;c" and "a;;c;" both give a, "", c).
QStringList splitLine(QStringView line, QChar separator);

// Cuts a record with quoted fields (doubled quotes inside quotes stand for one quote;
// separators and line breaks inside quotes belong to the value). A quote opens a quoted field
// only as the field's first character; elsewhere it is an ordinary character. Pieces are
// trimmed and a final separator adds no empty value, as in splitLine.
QStringList splitQuotedRecord(QStringView record, QChar separator);

class SourceTextReader
{
public:
    // Opens the file; false with `error` (translated) when it cannot be read or is a UTF-32
    // text. A byte-order mark imposes its encoding: UTF-8, or UTF-16, which is first turned into
    // UTF-8 in a temporary file (read block by block) so that records are cut the same way.
    bool open(const QString &fileName, SourceEncoding chosen, QString *error);
    SourceEncoding encoding() const { return m_encoding; }

    // With quoting on, a record runs on over line breaks inside an open quoted field.
    void setQuoting(bool quoted, QChar separator);

    // The next record without its line break (LF, CR LF or a lone CR); false at the end.
    bool readRecord(QString &record);
    // The same, without decoding: for counting.
    bool skipRecord();
    // The next record that holds more than blanks (blank lines are no documents).
    bool readNonBlankRecord(QString &record);
    bool skipNonBlankRecord();

    // Bytes of the file read so far, for progress.
    qint64 position() const { return m_buffer.position(); }
    qint64 fileSize() const { return m_buffer.fileSize(); }

private:
    // The bytes of the next record, valid until the next call.
    bool nextRecordBytes(QByteArrayView &bytes);
    qsizetype findRecordEnd(qsizetype &scanned, bool &inQuotes, bool &fieldStart, bool atEnd) const;

    bool openUtf16(const QString &fileName, bool bigEndian, QString *error);

    FileReadBuffer m_buffer;
    std::unique_ptr<QTemporaryFile> m_utf8Copy;   // UTF-16 sources only
    SourceEncoding m_encoding = SourceEncoding::Ansi;
    bool m_quoted = false;
    char m_separator = '\t';
};

// True when the bytes hold nothing but blanks and control characters.
bool isBlankRecord(QByteArrayView bytes);
