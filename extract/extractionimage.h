// The image of one field of one corpus: every document's token stream as extraction left it
// (forms and reference forms, "|" for a segment break), kept in a ".vxdim" file of the
// lexicon folder and read back by annotation and the workbench.
//
// File layout (little-endian): a 32-bit document count, then per document a 32-bit token
// count n, n forms and n reference forms; each string is one length byte and that many bytes
// of UTF-8. A token longer than 255 bytes is cut to its longest prefix of whole characters.
// After the documents comes the record of what the image was made from: the 8 bytes
// "VXDIMSRC" and the SHA-256 digest of the working field of every document (TImageSource), so
// that annotation can refuse an image of a corpus that has changed since. Images written
// before the record existed end with the last document; they read as before, without a record.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class ProgressSink;

struct TImageDocument
{
    QStringList formes;       // the tokens of the document
    QStringList references;   // the reference form of each token
};
using TDocumentImage = QList<TImageDocument>;

// The process-wide image that the workbench, annotation and the document view read.
TDocumentImage &documentImage();

// The file name of the image of `field` in the corpus `corpusKey`: key, "×", field, ".vxdim".
QString imageFileName(const QString &corpusKey, const QString &field);

// Empties the process-wide image and reads `fileName` of the lexicon folder `folder` into it.
// Returns the number of documents; 0 when the file cannot be opened or read.
int readImage(const QString &folder, const QString &fileName);
// The same into `image`, with the documents read as progress positions; it asks
// progress.cancelRequested() as it goes and, stopped, leaves `image` empty and returns 0.
int readImage(const QString &folder, const QString &fileName, TDocumentImage &image, ProgressSink &progress);

// Reads image bytes; false when they end early or hold more than they announce.
bool parseImage(QByteArrayView bytes, TDocumentImage &image);

// The digest of the working field of a corpus, document after document, as extraction read it.
// Annotation computes it again over the corpus it annotates and compares.
// SHA-256 through the system's crypto library, which uses the processor's hashing
// instructions: a corpus field of 100 MB hashes in a fraction of the time of a portable one.
class TImageSource
{
public:
    TImageSource();
    ~TImageSource();
    TImageSource(const TImageSource &) = delete;
    TImageSource &operator=(const TImageSource &) = delete;

    void addFieldValue(QStringView value);
    // The same, for a value given in UTF-8.
    void addFieldValueUtf8(QByteArrayView utf8);
    QByteArray digest() const;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// The closing record of an image file: the marker and the source digest.
void appendImageSourceRecord(QByteArray &out, const QByteArray &digest);

// Reads an image: the file is mapped into memory (or read whole where it cannot be) and its
// whole layout checked when it is opened. The documents are then read one after the other, or
// the reference forms of any document, from any number of threads at once.
class TImageReader
{
public:
    // Checks the whole layout, then stands before the first document. Returns the number of
    // documents, or -1 when the file is missing or damaged (ends early, or holds more than it
    // announces). A device is read whole; it need not stay open.
    int open(QIODevice *device);
    int open(const QString &fileName);
    // As open(fileName), with the layout checked on a thread of its own: meanwhile
    // awaitDocuments tells which documents may already be read, and finishOpen waits for the
    // end of the check and returns what open would.
    void startOpen(const QString &fileName);
    int finishOpen();
    // Waits until the first `count` documents are checked (true), or the check has ended short
    // of them (false).
    bool awaitDocuments(int count) const;
    // The next document's forms and reference forms; a null list is skipped without decoding.
    bool nextDocument(QStringList *formes, QStringList *references);
    // The reference forms of document `document` (from 0, below the number open gave) as views
    // of their UTF-8 bytes, valid while the reader stays open; the forms are skipped.
    void referenceBytes(int document, std::vector<QByteArrayView> &references) const;
    // The source digest of the file's closing record; empty for an image written before images
    // carried one.
    QByteArray sourceDigest() const { return m_sourceDigest; }

    TImageReader() = default;
    ~TImageReader();
    TImageReader(const TImageReader &) = delete;
    TImageReader &operator=(const TImageReader &) = delete;

private:
    bool mapFile(const QString &fileName);
    int checkLayout();
    void publishChecked(qint64 state);

    QFile m_file;
    QByteArray m_copy;       // the bytes, where the file is not mapped
    QByteArrayView m_bytes;  // the whole image
    // Where each document's token count lies; sized before the check so that it never moves
    // while documents are read.
    std::unique_ptr<qsizetype[]> m_documents;
    qsizetype m_documentCount = 0;
    qsizetype m_next = 0;    // the document nextDocument reads
    QByteArray m_sourceDigest;
    // The documents checked so far, with kCheckEnded once the check is over.
    static constexpr qint64 kCheckEnded = qint64(1) << 40;
    std::atomic<qint64> m_checked {0};
    std::thread m_checking;
    int m_openResult = -1;
};

// The bytes of one image string: a length byte and the UTF-8 text, cut to 255 bytes at a
// character boundary.
void appendImageString(QByteArray &out, QStringView text);
void appendImageInt32(QByteArray &out, qint32 value);
// The UTF-8 form of `text` cut to at most 255 bytes without splitting a character.
QByteArray imageStringBytes(QStringView text);
