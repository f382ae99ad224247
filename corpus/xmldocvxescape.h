// Escaping of corpus values, so that every value reads back as it was written.
//
// The reader finds documents and values by searching for their tags, so a value must never
// spell out a tag of its corpus: "<article>" inside a value would start a document of its own,
// "</Titre>" would cut the value short. The writer therefore turns the '<' of such a tag into
// "&lt;", and a '&' that would otherwise read back as that escape ("&lt;article>",
// "&amp;lt;article>", ...) gains one "amp;". Nothing else changes: ordinary text, with its
// '<', '>' and '&', HTML entities and markup included, is written as it stands, and corpora
// written before values were escaped read exactly as before (unless a value literally held an
// escaped tag of its own corpus, such as "&lt;article>").
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class CorpusTagEscaper
{
public:
    // The element names (UTF-8) whose start and end tags values must not hold: the document
    // element, the fields and the metadata items.
    void setNames(QList<QByteArray> names);

    // Appends `value` to `out`, escaped.
    void appendEscaped(QByteArray &out, QByteArrayView value) const;
    // `value` with its escapes undone: `value` itself when it holds none, else a view of
    // `storage`, which receives the unescaped bytes.
    QByteArrayView unescaped(QByteArrayView value, QByteArray &storage) const;

private:
    // True when `text` continues at `at` with one of the tags, without its '<': a name and
    // '>', or '/', a name and '>'.
    bool isTagAt(QByteArrayView text, qsizetype at) const;
    // Where the text from `at` (just after a '&') is "amp;" repeated, "lt;" and a tag, the
    // number of "amp;"; -1 otherwise.
    int escapedTagDepth(QByteArrayView text, qsizetype at) const;

    QList<QByteArray> m_names;
};
