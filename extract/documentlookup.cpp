// Finding a group in the document image and in the displayed text of a document.
#include "extract/documentlookup.h"

#include <algorithm>

#include "extract/normalise.h"

// Finds the documents of an image whose reference forms hold a group's words in a row, then turns
// those words into spans to paint on a document's displayed text. findDocumentsWithGroup fills the
// TFoundDocuments that groupHighlights reads.
TFoundDocuments findDocumentsWithGroup(const TDocumentImage &image, const TGroupe &group)
{
    TFoundDocuments found;
    // At most four words are taken, and the first empty one ends the list.
    for (int i = 0; i < 4 && !group.mot(i).isEmpty(); ++i)
        found.words << group.mot(i);
    const qsizetype n = found.words.size();
    if (n == 0)
        return found;
    for (qsizetype d = 0; d < image.size(); ++d) {
        const QStringList &references = image[d].references;
        for (qsizetype start = 0; start + n <= references.size(); ++start) {
            if (!std::equal(found.words.cbegin(), found.words.cend(), references.cbegin() + start))
                continue;
            // Only a document's first matching window counts; the break moves on to the next
            // document.
            found.documents << int(d + 1);
            // Text forms come from the first document matched, at its window.
            if (found.textForms.isEmpty())
                found.textForms = image[d].formes.mid(start, n);
            break;
        }
    }
    return found;
}

namespace {

struct Occurrence
{
    int rank;   // 1..n
    int start;
    int length;
};

} // namespace

QList<THighlight> groupHighlights(const QString &displayedText, const TFoundDocuments &found)
{
    // Normalising maps one character to one, so positions in the copy are positions on screen.
    const QString text = upperAsciiLetters(normalise(displayedText));
    QList<Occurrence> occurrences;
    QList<THighlight> spans;
    const qsizetype n = found.words.size();
    for (qsizetype w = 0; w < n; ++w) {
        // When textForms is shorter, for instance empty because no document matched, the reference
        // form is searched instead.
        QStringList searched{found.textForms.value(w, found.words[w])};
        if (found.words[w] != searched.first())
            searched << found.words[w];
        for (const QString &piece : std::as_const(searched)) {
            if (piece.isEmpty())
                continue;
            for (qsizetype at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) {
                occurrences.append({int(w + 1), int(at), int(piece.size())});
                spans.append({int(at), int(piece.size()), 2});
            }
        }
    }
    // A stable sort keeps word order between occurrences that start at the same place.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    // A complete occurrence is n neighbouring entries ranked 1..n. For example, ranks 1 and 2 at
    // starts 0 and 6 with a last length of 4 give a span of start 0 and length 10.
    for (qsizetype i = 0; i + n <= occurrences.size(); ++i) {
        bool inOrder = true;
        for (qsizetype r = 0; r < n && inOrder; ++r)
            inOrder = occurrences[i + r].rank == r + 1;
        if (!inOrder)
            continue;
        const Occurrence &last = occurrences[i + n - 1];
        spans.append({occurrences[i].start, last.start + last.length - occurrences[i].start, 1});
    }
    return spans;
}
