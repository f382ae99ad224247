// TXMLdocvx: the reader and writer of corpus XML files, the one way every module reads and
// writes corpora.
//
// The file looks like XML but is a text format of its own, written and parsed by exact string
// search: values are written as they stand but for the tags of the corpus itself, which are
// escaped so that every value reads back as written (xmldocvxescape.h); the reader takes the
// declaration, the DOCTYPE and the metadata from the first 4096 bytes only, and documents are
// found by byte offsets so that a corpus never has to be loaded whole. Offsets are 64-bit, so
// corpora above 2 GiB read and write like any other. A document is never read beyond
// DocumentLimit bytes: a larger one, or one that never closes, is a damaged document, which
// ends the reading and is reported by damage().
//
// Typical uses:
//   sequential   openCorpus, nextDocument until false, closeReader
//   random       openCorpus, indexDocuments, closeReader, readDocument(i) as often as needed
//   twice        openCorpus, indexDocuments, rewind, nextDocument...
//   writing      addMetadata..., addField..., createCorpus, per document fill values() and
//                writeDocument, closeCorpus
//   filtering    open a reader and create a writer, then per document skipDocument or
//                copyDocument(writer), as a loop of nextDocument and writeDocument would, without
//                decoding the values
// Callers fill values() by index before writeDocument (often through fieldIndex) and read it
// after a read. An object is single-threaded.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "corpus/xmldocvxescape.h"

class FileReadBuffer;
class QIODevice;
class QTemporaryFile;

class TXMLdocvx
{
public:
    // Results of openCorpus.
    enum OpenResult { OpenOk = 0, OpenCannotRead = 1, OpenNotCorpus = 2 };

    // Sizes the reader relies on: the header is parsed from the first HeaderLimit bytes,
    // rewind looks for the first document within the first RewindLimit bytes.
    static constexpr qint64 HeaderLimit = 4096;
    static constexpr qint64 RewindLimit = 16384;
    // The largest document read: far beyond any real one (a 500-page book is a few MB), small
    // enough that a document that never closes cannot take the whole file into memory.
    static constexpr qint64 DocumentLimit = 64 << 20;

    // The first damaged document met by the last reading: one without its end tag, or one
    // larger than DocumentLimit. number is counted from 1 (0: no damage found).
    struct Damage
    {
        enum Kind { Unclosed, TooLarge };
        int number = 0;
        qint64 offset = 0;   // byte offset of its start tag (or where reading stood)
        Kind kind = Unclosed;
    };

    TXMLdocvx();
    ~TXMLdocvx();
    TXMLdocvx(const TXMLdocvx &) = delete;
    TXMLdocvx &operator=(const TXMLdocvx &) = delete;

    // Empties the field, value and metadata lists and the offsets and drops the handle (an
    // unfinished corpus being written is abandoned); keeps the file name, names and count.
    void reset();

    // Model --------------------------------------------------------------------------------
    void addField(const QString &name);
    void addMetadata(const QString &name, const QString &value);

    const QStringList &fields() const { return m_fields; }
    // Values of the current document, one per field, in field order.
    QStringList &values() { return m_values; }
    const QStringList &values() const { return m_values; }
    const QList<QPair<QString, QString>> &metadata() const { return m_metadata; }

    // Value of field `index` of the current document; empty when `index` is out of range.
    QString fieldValue(int index) const;
    int fieldCount() const { return int(m_fields.size()); }
    int metadataCount() const { return int(m_metadata.size()); }
    // Value of the last metadata pair with exactly this name; empty when none.
    QString getMetadata(const QString &name) const;
    // Index of the last field with exactly this name; -1 when none.
    int fieldIndex(const QString &name) const;

    QString fileName() const { return m_fileName; }
    QString rootName() const { return m_rootName; }
    QString documentElementName() const { return m_documentName; }

    // Reading ------------------------------------------------------------------------------
    // Parses the header and positions at the first document: OpenOk, OpenCannotRead when the
    // file cannot be opened, OpenNotCorpus when it does not begin with the declaration.
    // Lists found are appended to the current ones: reset an object before reusing it.
    int openCorpus(const QString &fileName);
    // As openCorpus, on a corpus file's content already in memory (tools, tests, fuzzing);
    // every reading operation then reads these bytes.
    int openCorpusBytes(const QByteArray &bytes);
    // Records the byte offset of every document start tag; returns their number.
    int indexDocuments();
    // Count found by the last indexDocuments.
    int documentCount() const { return m_documentCount; }
    // Positions at the first document again.
    void rewind();
    // Reads the next document into values(); false at the end (or on a document without its
    // end tag, or a blank one).
    bool nextDocument();
    // From now on nextDocument and the readDocument calls decode only the values of these
    // fields (by index) and leave the others empty; an empty list decodes every field again.
    void readOnlyFields(const QList<int> &fieldIndexes);
    // Moves past the next document as nextDocument would, without reading its values (which
    // stay as they were); false where nextDocument would be false.
    bool skipDocument();
    // Moves past the next document and appends it to `target`, a corpus being written: the same
    // bytes as nextDocument, target.values() = values() and target.writeDocument() would give,
    // whatever readOnlyFields says, without decoding valid UTF-8. Returns what nextDocument would;
    // values() stay as they were. A failed write shows, as for writeDocument, in target's
    // errorString() and closeCorpus.
    bool copyDocument(TXMLdocvx &target);
    // As copyDocument, with the target's field `replacedField` (an index of target.fields())
    // holding `replacement`, the UTF-8 form of a value, instead of what the document holds
    // there: the bytes of target.values()[replacedField] = the value before writeDocument.
    bool copyDocument(TXMLdocvx &target, int replacedField, QByteArrayView replacement);
    // The UTF-8 form of value `index` of the document copyDocument copied last, that is of
    // fieldValue(index) after nextDocument; valid until the next reading operation. Only the
    // values that are not valid UTF-8 as they stand are decoded.
    QByteArrayView copiedValueUtf8(int index);
    // Reads document `index` (from indexDocuments) through a handle of its own; ends
    // sequential reading. Out of range: the values stay as they are.
    void readDocument(int index);
    // As readDocument, through the handle already open, which stays open.
    void readDocumentShared(int index);
    // Closes the read handle; returns 0.
    int closeReader();
    // What indexDocuments, nextDocument, skipDocument, copyDocument or readDocument found
    // damaged since the corpus was opened, rewound or indexed; and the message telling the user
    // (empty when nothing was).
    Damage damage() const { return m_damage; }
    QString damageText() const;

    // Writing ------------------------------------------------------------------------------
    // Creates the file and writes the header. The corpus is written to a temporary file that
    // closeCorpus moves into place, so a failed or abandoned run leaves an earlier file intact.
    // False when it cannot be created; errorString() then holds the system's message.
    [[nodiscard]] bool createCorpus(const QString &fileName);
    // Appends values() as a document. False once a write has failed (see errorString()).
    bool writeDocument();
    // Writes the end of the root and moves the file into place; false on any write failure.
    bool closeCorpus();

    // The system's message of the last failure of createCorpus, writeDocument or closeCorpus.
    QString errorString() const { return m_error; }
    // The bytes handed to the file since createCorpus: the size the file must have once closed.
    qint64 writtenSize() const { return m_writtenSize; }

    // Byte offset of document `index` found by indexDocuments (for tools and tests).
    qint64 documentOffset(int index) const { return m_offsets.value(index, -1); }

private:
    void setTags();
    void parseHeader(const QString &header);
    QByteArrayView takeDocument();
    bool moveToStartTag();
    bool fillFromDocument(QByteArrayView document);
    void findValueBytes(QByteArrayView text);
    bool findPlainValues(QByteArrayView text);
    void appendCopy(TXMLdocvx &target, int replacedField, QByteArrayView replacement, bool plainValues);
    bool findFieldTags(QByteArrayView text, QList<qsizetype> &starts, QList<qsizetype> &ends) const;
    int openReader(const QString &fileName);
    bool readDocumentBytes(QIODevice &file, int index, QByteArray &bytes);
    bool documentFits(int index, qint64 size);
    void noteDamage(int number, qint64 offset, Damage::Kind kind);
    void noteIfUnclosed(int index, QByteArrayView bytes);
    bool flushWriteBuffer();
    bool writeBytes(const QByteArray &bytes);

    QString m_fileName;
    QByteArray m_sourceBytes;   // the corpus read from memory (null when read from a file)
    QString m_rootName;
    QString m_documentName;
    QByteArray m_startTag;   // UTF-8 "<article>"
    QByteArray m_endTag;     // UTF-8 "</article>"
    QList<QPair<QString, QString>> m_metadata;
    QStringList m_fields;
    QStringList m_values;
    QList<QByteArray> m_fieldStartTags;
    QList<QByteArray> m_fieldEndTags;
    QList<QByteArray> m_fieldNames;   // UTF-8
    QList<bool> m_decodedFields;      // by field; empty: every field
    QList<QByteArrayView> m_valueBytes;   // the trimmed value of every field, while one document is read
    bool m_valueBytesArePlain = false;    // and they read as they stand (copyDocument)
    QList<qsizetype> m_tagStarts;         // where each field's first start and end tag lie, by field
    QList<qsizetype> m_tagEnds;
    bool m_fieldNamesAreSimple = true;
    // The fields' tags tell every field apart and from the document's (set with the tags).
    bool m_fieldTagsAreDistinct = false;
    QList<qint64> m_offsets;
    int m_documentCount = 0;
    CorpusTagEscaper m_escaper;   // the tags of this corpus that values must not spell out
    QByteArray m_unescaped;       // storage for values whose escapes are undone
    QByteArray m_copiedValue;     // storage for copiedValueUtf8
    std::vector<QByteArrayView> m_copyPieces;   // scratch of copyDocument
    int m_documentsTaken = 0;     // documents passed by sequential reading since the first
    Damage m_damage;
    bool m_stoppedAtDamage = false;   // sequential reading met a damaged document

    std::unique_ptr<FileReadBuffer> m_reader;
    std::unique_ptr<QTemporaryFile> m_writer;   // next to the target, renamed onto it when closed
    QByteArray m_writeBuffer;
    qint64 m_writtenSize = 0;
    QString m_error;
};
