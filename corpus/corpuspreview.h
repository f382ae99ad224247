// The rows of the preview grid that shows a converted corpus (names on the left, values on
// the right): the converters' windows fill their grid from these.
#pragma once

#include <QList>
#include <QString>

struct CorpusPreviewRow
{
    enum Kind { Header, Metadata, Separator, Field };
    Kind kind = Header;
    QString name;
    QString value;
};

struct CorpusPreviewOptions
{
    bool displayDataFields = false;    // fields named data_...
    bool displayIndexFields = false;   // fields named index_...
};

// One header row, one row per metadata item, then per document a separator row and one row
// per shown field, for the first `documentLimit` documents. False, with `rows` unchanged, when
// the file is no corpus.
bool loadCorpusPreview(const QString &path, int documentLimit, const CorpusPreviewOptions &options,
                       QList<CorpusPreviewRow> &rows);
