// The documents of a corpus image that hold a group, and where the group shows in the text of
// one of them: the workbench's "back to documents" and the document view rely on both.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "extract/extractionimage.h"
#include "extract/lexicon.h"

struct TFoundDocuments
{
    QList<int> documents;    // document numbers, counted from 1, in corpus order
    QStringList words;       // the group's words (its reference forms)
    QStringList textForms;   // for each word, the form the text has for it at the first find
};

// Scans the reference forms of every document for the group's words in a row (exact
// comparison); the first such window of a document lists it, and the first window found in
// the corpus gives the text forms.
TFoundDocuments findDocumentsWithGroup(const TDocumentImage &image, const TGroupe &group);

struct THighlight
{
    int start = 0;
    int length = 0;
    int style = 2;   // 1: a complete occurrence of the group; 2: a single word of it
};

// The spans of `displayedText` to paint: every occurrence of each word, under its text form
// and, when it differs, its reference form, searched as substrings of the normalised text
// (style 2), then every run of occurrences that follows the group's words in order (style 1,
// from the start of the first to the end of the last). Style 2 spans come first, in word order.
QList<THighlight> groupHighlights(const QString &displayedText, const TFoundDocuments &found);
