// The Viewer's model of an open data set: the periods named by a ".tavviewer" file, each with
// its clusters, descriptors and document images, plus what the documents page lists (every
// descriptor of the project, marked when it belongs to a cluster) and the index fields of the
// periods' corpora. The dynamics file is only located here; its reader lives beside the trends.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "process/clustersfile.h"
#include "process/cowordtypes.h"

class ProgressSink;
class SqliteDatabase;
class UserMessages;
struct TProjet;

// A descriptor of a period: word with its closing ";", frequency, cluster number.
using tMot = TMot;

// What a clickable label of a map stands for.
struct TIdentifier
{
    QString word;         // as shown (no closing ";")
    int period = 0;       // 0-based period number
    int cluster = 0;      // 1-based cluster number
    int descriptor = 0;   // descriptor id (1-based row of the period's descriptor table)
};

// The span and the medians of the clusters of a period, which fix the scales and the axes of
// its strategic map. All zero when there is no cluster.
struct MapExtremes
{
    int32_t minCentrality = 0;
    int32_t maxCentrality = 0;
    int32_t minDensity = 0;
    int32_t maxDensity = 0;
    int32_t medianCentrality = 0;
    int32_t medianDensity = 0;
};

// Over clusters 1..count-1 (position 0 is the placeholder of a period's cluster list). The
// medians are those of the strategic diagram of the analysis (integerMedian).
MapExtremes mapExtremes(const std::vector<TCluster> &clusters);

// One period of a data set.
struct TViewerPeriod
{
    QString indexation;   // corpus base name, "×", field name
    QString corpusName;   // before "×"
    QString fieldName;    // after "×"

    Dictionary descriptors;             // entry 0 is an empty placeholder
    std::vector<TCluster> clusters;     // position 0 is an empty placeholder
    DocumentImages images;              // one image per corpus document, in corpus order
    QStringList sortedWords;            // shown words of every descriptor of every cluster, sorted
    MapExtremes extremes;
    bool clustersLoaded = false;        // false when the ".clusters" file was missing, unreadable or empty
    // Per cluster (entry k for cluster k, entry 0 unused), the share of draws of the documents
    // where it formed again; empty when its stability was never measured.
    std::vector<double> reformedShares;

    int clusterCount() const { return clusters.empty() ? 0 : int(clusters.size()) - 1; }
    int descriptorCount() const { return descriptors.empty() ? 0 : int(descriptors.size()) - 1; }
    // The word of descriptor `id` as shown (closing ";" dropped); empty for an unknown id.
    QString displayWord(int id) const;
    // The id of a shown word (";" is appended for the look-up); 0 when absent.
    int findDescriptor(const QString &shownWord) const;
    // The cluster's name: the shown word of its first descriptor.
    QString clusterName(int cluster) const;
    // The first cluster that holds descriptor `id`; 0 when none.
    int clusterOfDescriptor(int id) const;
    // The share of draws where cluster `cluster` formed again; nothing when not measured.
    std::optional<double> reformedShare(int cluster) const;
    // Measured, and below the share that counts as stable.
    bool isUnstable(int cluster) const;
    // Whether a shown word belongs to some cluster of the period.
    bool wordInClusters(const QString &shownWord) const;
};

// Splits an indexation name at "×" into corpus and field (the field is empty without "×").
void splitIndexation(const QString &indexation, QString *corpus, QString *field);

// File paths of a period's results and corpus.
QString periodClustersFile(const TProjet &project, const QString &indexation);
QString periodImageFile(const TProjet &project, const QString &indexation);
QString periodCorpusFile(const TProjet &project, const QString &corpusName);

// Loads one period: clusters (its ".clusters" file), descriptors ("descripteurs" rows of the
// indexation), document images (its ".dim" file), sorted words and extremes. A clusters file
// that cannot be read or holds no cluster gives the error "Erreur accès au fichier %s" through
// `messages` and leaves clustersLoaded false; the descriptors are still loaded.
TViewerPeriod loadViewerPeriod(const TProjet &project, SqliteDatabase &database, const QString &indexation,
                               UserMessages &messages);
// The sorted shown words of every descriptor of clusters 1..count-1.
QStringList clusterWords(const std::vector<TCluster> &clusters, const Dictionary &descriptors);

// What the Viewer reads of a data set file: section "Jeu Tavirene Viewer", key "visu", and the
// period keys "1", "2", ... up to the first absent or empty one, ten at most.
struct DataSetFileContents
{
    QString visu;
    QStringList periods;
};
DataSetFileContents readDataSetFile(const QString &fileName);
constexpr int kMaxViewerPeriods = 10;

class TViewerDataSet
{
public:
    // Replaces the whole model by the data set `dataSetFileName` (relative to folderClustering,
    // or absolute): reads the data set file, loads every period, builds the sorted word lists,
    // the index fields of the corpora and the descriptor list of the documents page. False when
    // the data set file names no period, or when a cancel is asked between two periods (the
    // model is then empty). SqliteError escapes when the database cannot be read.
    bool open(const TProjet &project, const QString &dataSetFileName, UserMessages &messages,
              ProgressSink &progress);
    void release();

    bool isOpen() const { return !m_periods.empty(); }
    const QString &dataSetFileName() const { return m_dataSetFileName; }
    const std::vector<TViewerPeriod> &periods() const { return m_periods; }   // 0-based
    std::vector<TViewerPeriod> &periods() { return m_periods; }
    int periodCount() const { return int(m_periods.size()); }
    // The dynamics file: the file-name part of "visu" joined to folderClustering; empty when
    // the data set file has no "visu".
    const QString &dynamicsFileName() const { return m_dynamicsFileName; }
    // Sorted names of the "index_" fields of every period's corpus, each once.
    const QStringList &indexFields() const { return m_indexFields; }
    // Every descriptor of the project database, shown, each once, sorted; a word of some
    // cluster of the data set is followed by ">>".
    const QStringList &documentsPageDescriptors() const { return m_documentsPageDescriptors; }
    // "Lexique complet: %d descripteurs", translated.
    QString documentsPageLabel() const;

private:
    QString m_dataSetFileName;
    QString m_dynamicsFileName;
    std::vector<TViewerPeriod> m_periods;
    QStringList m_indexFields;
    QStringList m_documentsPageDescriptors;
};

// The "index_" field names of a corpus file, in field order; empty when it cannot be opened.
QStringList corpusIndexFields(const QString &corpusFile);
// The documents page list from all descriptor texts (with their closing ";") of the database
// and the periods whose cluster words mark them.
QStringList buildDocumentsPageDescriptors(const QStringList &storedWords, const std::vector<TViewerPeriod> &periods);
// Every "mot" of "descripteurs" ("SELECT mot FROM descripteurs WHERE 1;").
QStringList readAllDescriptorWords(SqliteDatabase &database);
