// The Boolean document query of the viewer: a grid of 3 groups of 3 descriptor words, the
// words of a group joined by "and", the groups by "or", evaluated over the index fields of the
// period corpora; the text of a result document with the words to highlight; and the basket
// files where the user keeps documents.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class ProgressSink;

constexpr int kQueryGroups = 3;
constexpr int kQuerySlots = 3;

// The query grid: groups[g][s] is one descriptor word (without ";"), empty when the slot is free.
struct QueryGrid
{
    std::array<std::array<QString, kQuerySlots>, kQueryGroups> groups;

    bool isEmpty() const;
    // The words moved left within each group, then the non-empty groups moved up, in order.
    QueryGrid packed() const;
    // The words of each non-empty group, in slot order.
    std::vector<QStringList> wordGroups() const;
    // The first free slot in reading order (group, slot), or {-1, -1}; `group` limits the
    // search to that group.
    QPair<int, int> firstFreeSlot(int group = -1) const;
};

// True when `term` (with its ";") occurs at the start of `text` or directly after a ";".
bool containsQueryTerm(QStringView text, QStringView term);
// True when every word of at least one group, followed by ";", is found in `indexText`.
bool matchesQuery(QStringView indexText, const std::vector<QStringList> &wordGroups);

// The searched text of a document: the values of every field whose name contains "index_",
// joined without separator, in field order.
QString indexTextOf(const QStringList &fields, const QStringList &values);

// One period as the query sees it.
struct QueryPeriod
{
    QString indexation;
    QString corpusFile;
    bool searched = true;   // its check box on the query panel
};

struct QueryResults
{
    // Per period, the 0-based numbers of the matching documents in corpus order.
    std::vector<std::vector<int>> documents;
    QStringList unreadable;   // corpus files that could not be opened
    int total() const;
};

QueryResults runDocumentQuery(const std::vector<QStringList> &wordGroups,
                              const std::vector<QueryPeriod> &periods, ProgressSink &progress);

// The highlight groups: each word group extended, when `lexiconFolder` is given, with the
// synonyms of its words in the report lexicon of that lexicon folder (a preferential term
// brings all its synonyms, a synonym the ones listed after it).
std::vector<QStringList> highlightGroups(const std::vector<QStringList> &wordGroups,
                                         const QString &lexiconFolder);

// "Requête : A et B ou C" in the interface language; empty words are left out.
QString querySentence(const std::vector<QStringList> &groups);

// The terms to highlight: every word of the groups once, "_" read as a space.
QStringList highlightTerms(const std::vector<QStringList> &groups);
// Start and length of every occurrence of the terms in `text` as whole terms: letter case and
// accents ignored, a hyphen or a line break read as a space, never inside a longer word nor
// inside a web address.
QList<QPair<int, int>> highlightRanges(const QString &text, const QStringList &terms);

// What the text pane shows for one result.
struct ResultDocument
{
    int position = 0;             // 0-based position in the period's result list
    int document = 0;             // 1-based number in the corpus
    int period = 0;               // 1-based period number
    QString indexation;
    QList<QPair<QString, QString>> fields;   // name, value
};
// The composed text: the result's heading, the query sentence (empty when not shown), the
// fields, and the closing line.
QString resultDocumentText(const ResultDocument &result, const QString &sentence);

// Basket files: plain UTF-8 text to which documents are appended (created when absent). Both
// write the whole new content through a temporary file, so a failed write leaves the basket
// as it was; false when it could not be written.
bool appendToBasket(const QString &basketFile, const QString &shownText);
bool appendAllToBasket(const QString &basketFile, const QList<ResultDocument> &results,
                       const QString &sentence);
