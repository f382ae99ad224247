// Decoding of corpus and source text: the three source encodings of the converters and a fast
// UTF-8 decoder for the corpus reader. Invalid bytes never fail: they become U+FFFD.
#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 to text. Valid text takes a fast path; anything else goes through Qt's decoder, which
// puts a replacement character where the bytes are wrong. A leading U+FEFF is kept.
QString decodeUtf8(QByteArrayView bytes);

// The encodings a source text file may be read with.
enum class SourceEncoding { Ansi, Ascii, Utf8 };

// "ANSI", "ASCII", "UTF8": the names shown to the user and written into the corpus metadata.
QString sourceEncodingName(SourceEncoding encoding);
// Accepts the names above without regard to case; false for anything else.
bool parseSourceEncoding(const QString &name, SourceEncoding &encoding);

// The encoding a file's byte-order mark imposes, and the mark's length (0 when none).
// A UTF-8 mark decides UTF-8; UTF-16 marks are not source encodings and are left alone.
qsizetype byteOrderMarkLength(QByteArrayView start);

// Decodes a piece of source text. ANSI is Windows-1252; ASCII keeps the 7-bit codes and turns
// every other byte into U+FFFD; UTF-8 goes through decodeUtf8.
QString decodeSourceText(QByteArrayView bytes, SourceEncoding encoding);
