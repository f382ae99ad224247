// What the link views of the Viewer count and draw: the terms of another index field met in
// the documents of a cluster (or of one descriptor of a cluster), their population and their
// proportional bar chart, and the external links of a descriptor grouped by the other cluster.
#pragma once

#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "viewer/viewerdataset.h"

class QFont;
class QPainter;
class QRandomGenerator;
class QSize;
class SqliteDatabase;

// A term of the other field: how many times the selected documents hold it, and its frequency
// (its occurrences in the whole corpus for a cluster, the same count as the hits for a
// descriptor).
struct TAterme
{
    QString term;   // as shown, without the closing ";"
    int hits = 0;
    int frequency = 0;
    bool operator==(const TAterme &) const = default;
};

struct FieldTermTable
{
    enum class Status { Ok, CannotRead, MissingField };
    Status status = Status::Ok;
    std::vector<TAterme> terms;
    int documents = 0;   // documents that contributed to the table
};

// The ";"-terminated terms of an index field value, each keeping its ";" (empty pieces dropped).
QStringList indexTerms(const QString &value);

// The analysed field of a period: "index_" + the field part of its indexation name.
QString analysedIndexField(const TViewerPeriod &period);
// A field name without its "index_" prefix.
QString shownFieldName(const QString &fieldName);

// A cluster's constructor set: its descriptor words as stored (with ";").
QSet<QString> clusterConstructors(const TViewerPeriod &period, int cluster);

// Terms of `otherField` in the documents whose analysed field holds more than one constructor
// term; the frequency of each is its number of occurrences in the whole corpus. A term held
// twice by one document counts twice.
FieldTermTable clusterFieldTerms(const QString &corpusFile, const QString &analysedField, const QString &otherField,
                                 const QSet<QString> &constructors);
// Terms of `otherField` in the documents `documents` (1-based numbers) whose analysed field
// holds the descriptor `word` (shown form) as a whole term; terms containing "xxx" are left out.
FieldTermTable descriptorFieldTerms(const QString &corpusFile, const QString &analysedField,
                                    const QString &otherField, const QString &word,
                                    const std::vector<int32_t> &documents);

// The documents of a cluster (the `documents` rows of the indexation), in increasing order.
std::vector<int32_t> clusterDocumentNumbers(SqliteDatabase &database, const QString &indexation, int cluster);

// Most hits first (ties keep their order), or alphabetical.
void sortTermsByHits(std::vector<TAterme> &terms);
void sortTermsAlphabetically(std::vector<TAterme> &terms);

// Height of the population bar of i hits (index i - 1): the percentage of the terms that have
// exactly i hits, for i = 1 … the largest hits.
std::vector<double> populationPercentages(const std::vector<TAterme> &terms);

double hitsMean(const std::vector<TAterme> &terms);
// The middle value of the sorted hits, or the mean of the two middle values for an even count.
double hitsMedian(const std::vector<TAterme> &terms);
// "Moyenne :", tab, mean, "Médiane :", tab, median, then one "term<tab>hits" line per term,
// numbers in `locale`.
QString fieldTableText(const std::vector<TAterme> &terms, const QLocale &locale);

constexpr int kMaxBarChartTerms = 30;

// The proportional bar chart of the selected terms (at most 30 drawn): header centred in bold
// at the top, one bar per term whose length is its share of the documents and whose height is
// its share of its frequency, and a percentage scale along the bottom.
void paintFieldBarChart(QPainter &painter, QSize size, const QString &header, const std::vector<TAterme> &selected,
                        int documents, const QFont &font, QRandomGenerator &random);

// External links --------------------------------------------------------------------------

// The descriptors of one other cluster that a descriptor is linked to.
struct ExternalLinkGroup
{
    int cluster = 0;
    QString name;        // the other cluster's name
    int32_t weight = 0;  // strength of the descriptor's first link to that cluster
    QStringList words;   // the linked descriptors there, as shown, in record order
    double share = 0;    // percent of all weights
    // name, " ~ ", the share with one decimal, "%".
    QString rootText() const;
};

// The groups of the external links of descriptor `descriptor` of cluster `cluster`, in the
// order their clusters first appear in the cluster's link records.
std::vector<ExternalLinkGroup> externalLinkGroups(const TViewerPeriod &period, int cluster, int descriptor);
// "Cluster " + the cluster's first descriptor as stored + " " + "%s : liens externes" (word).
QString externalLinksCaption(const TViewerPeriod &period, int cluster, const QString &word);
// "Liens externes de %s" (caption), then one line per root and per word, words after a tab.
QString externalLinksText(const QString &caption, const std::vector<ExternalLinkGroup> &groups);
