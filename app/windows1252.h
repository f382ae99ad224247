// The single-byte code page of every file that travels between installations:
// Windows-1252, converted by our own table so the result never depends on ICU or the locale.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString decodeWindows1252(QByteArrayView bytes);
// Characters with no Windows-1252 code become '?'.
QByteArray encodeWindows1252(QStringView text);
bool fitsWindows1252(QStringView text);
// The Unicode character that Windows-1252 puts at `code` (U+FFFD for its five holes).
char16_t windows1252ToUnicode(unsigned char code);
// The Windows-1252 code of `ch`, or -1 when it has none.
int unicodeToWindows1252(char16_t ch);

// Single-byte text files are written in Windows-1252 when all their text fits it, otherwise
// in UTF-8 with a byte-order mark; readers accept both through decodeSingleByteText.
QByteArray encodeSingleByteText(QStringView text);
QString decodeSingleByteText(QByteArrayView bytes);
