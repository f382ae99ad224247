// The image of one field of one corpus: every document's token stream as extraction left it
// (forms and reference forms, "|" for a segment break), kept in a ".vxdim" file of the
// lexicon folder and read back by annotation and the workbench.
//
// File layout (little-endian): a 32-bit document count, then per document a 32-bit token
// count n, n forms and n reference forms; each string is one length byte and that many bytes
// of UTF-8. A token longer than 255 bytes is cut to its longest prefix of whole characters.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// Reads image bytes; false when they end early or hold more than they announce.
bool parseImage(QByteArrayView bytes, TDocumentImage &image);

// The bytes of one image string: a length byte and the UTF-8 text, cut to 255 bytes at a
// character boundary.
void appendImageString(QByteArray &out, QStringView text);
void appendImageInt32(QByteArray &out, qint32 value);
// The UTF-8 form of `text` cut to at most 255 bytes without splitting a character.
QByteArray imageStringBytes(QStringView text);
