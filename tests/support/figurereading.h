// Reading a written figure back as other programs do: the texts of an SVG file, parsed as
// XML, and the size and text of the first page of a PDF file, opened with poppler.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

// The contents of every <text> element, whitespace simplified; empty with `error` set when
// the file cannot be read or is not well-formed XML.
QStringList svgTexts(const QString &fileName, QString *error);

struct PdfFirstPage
{
    int pages = 0;      // 0: the file did not open as a PDF
    QSizeF points;      // of the first page
    QString text;       // of the first page, whitespace simplified
};
PdfFirstPage readPdfFirstPage(const QString &fileName);
