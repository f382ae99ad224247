/*
 * Reads the corpus once for a preview. Which fields show is decided from their names before any
 * document is read, and the documents are then read in order until the limit or the end of the
 * corpus.
 */
#include "corpus/corpuspreview.h"

#include "corpus/xmldocvx.h"

bool loadCorpusPreview(const QString &path, int documentLimit, const CorpusPreviewOptions &options,
                       QList<CorpusPreviewRow> &rows)
{
    TXMLdocvx doc;
    if (doc.openCorpus(path) != TXMLdocvx::OpenOk)
        return false;
    QList<bool> shown;
    for (const QString &field : doc.fields()) {
        // A field is hidden only if it is a data_ field while data fields are hidden, or an index_
        // field while index fields are hidden. With both options off, "index_F" is hidden and
        // "title" shown.
        shown << ((options.displayDataFields || !field.startsWith(QLatin1String("data_")))
                  && (options.displayIndexFields || !field.startsWith(QLatin1String("index_"))));
    }
    QList<CorpusPreviewRow> filled{{CorpusPreviewRow::Header, {}, {}}};
    for (const auto &item : doc.metadata())
        filled.append({CorpusPreviewRow::Metadata, item.first, item.second});
    // documentLimit 0 gives only the header and metadata rows.
    for (int document = 0; document < documentLimit && doc.nextDocument(); ++document) {
        filled.append({CorpusPreviewRow::Separator, {}, {}});
        for (int field = 0; field < doc.fieldCount(); ++field) {
            if (shown[field])
                filled.append({CorpusPreviewRow::Field, doc.fields()[field], doc.fieldValue(field)});
        }
    }
    doc.closeReader();
    rows = filled;
    return true;
}
