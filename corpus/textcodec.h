// Decoding of corpus and source text: the three source encodings of the converters and a fast
// UTF-8 decoder for the corpus reader. Invalid bytes never fail: they become U+FFFD.
#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 to text. Valid text takes a fast path; anything else goes through Qt's decoder, which
// puts a replacement character where the bytes are wrong. A leading U+FEFF is kept.
QString decodeUtf8(QByteArrayView bytes);

// The encodings a source text file may be read with. The user chooses among the first three;
// UTF-16 is only ever imposed by a byte-order mark (spreadsheets' "Unicode text" exports).
enum class SourceEncoding { Ansi, Ascii, Utf8, Utf16 };

// "ANSI", "ASCII", "UTF8" (and "UTF16"): the names shown to the user and written into the
// corpus metadata.
QString sourceEncodingName(SourceEncoding encoding);
// Accepts "ANSI", "ASCII" and "UTF8" without regard to case; false for anything else.
bool parseSourceEncoding(const QString &name, SourceEncoding &encoding);

// Length of a UTF-8 byte-order mark at the start of `start` (0 when none).
qsizetype byteOrderMarkLength(QByteArrayView start);

// Decodes a piece of source text. ANSI is Windows-1252; ASCII keeps the 7-bit codes and turns
// every other byte into U+FFFD; UTF-8 goes through decodeUtf8. (UTF-16 sources are turned
// into UTF-8 before they are cut into records, so their pieces are UTF-8 too.)
QString decodeSourceText(QByteArrayView bytes, SourceEncoding encoding);
