/*
 * Reads written figures back for tests. svgTexts streams an SVG file through QXmlStreamReader and
 * gathers the text of each text element. readPdfFirstPage loads a PDF with poppler and reports its
 * page count and the size and text of page one. Both report failure through empty results instead
 * of exceptions.
 */
#include "tests/support/figurereading.h"

#include <QFile>
#include <QXmlStreamReader>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

QStringList svgTexts(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QStringList texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    if (xml.hasError()) {
        *error = xml.errorString();
        return {};
    }
    return texts;
}

PdfFirstPage readPdfFirstPage(const QString &fileName)
{
    PdfFirstPage read;
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(fileName.toStdString()));
    if (!document || document->is_locked() || document->pages() < 1)
        return read;
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page)
        return read;
    // On every early return pages stays 0, which is how callers tell a file that failed to open
    // from a page with no text.
    read.pages = document->pages();
    const poppler::rectf box = page->page_rect();
    read.points = QSizeF(box.width(), box.height());
    const poppler::byte_array utf8 = page->text().to_utf8();
    read.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).simplified();
    return read;
}
