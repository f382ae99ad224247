// The documents behind one cluster of a period: the cluster's constructor terms, the documents
// the clustering attached to it ranked by how many of those terms they hold, and the
// sub-corpus of the documents holding at least two of them (a corpus file and a tab-delimited
// text file that can be converted again).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "app/projet.h"
#include "corpus/xmldocvx.h"
#include "process/cowordtypes.h"

class UserMessages;

struct TViewerPeriod;

// One period of an analysis as these operations need it.
struct ClusterPeriodSource
{
    TProjet project;
    QString indexation;   // corpus × field
    QString corpusName;   // corpus file name without folder and extension
    QString fieldName;    // the analysed field, without "index_"

    static ClusterPeriodSource of(const TProjet &project, const TViewerPeriod &period);
    static ClusterPeriodSource of(const TProjet &project, const QString &indexation);
    QString corpusFile() const;      // folderCorpusXML + corpusName + ".xml"
    QString indexFieldName() const;  // "index_" + fieldName
};

// One document of a cluster: its number (1-based in the period's corpus) and the number of the
// cluster's constructor terms its analysed index field holds.
struct TDoc
{
    int32_t document = 0;
    int32_t count = 0;
    bool operator==(const TDoc &) const = default;
};

// The words of the cluster's descriptors as stored (with their closing ";"), in the cluster's
// order, up to the first empty slot; `descriptors` is the period's 1-based descriptor table.
QStringList constructorTerms(const TCluster &cluster, const Dictionary &descriptors);

// How many constructor terms the value of an index field holds, each term matched whole
// (a term that is only the tail of a longer one does not count).
int countConstructorTerms(const QString &indexValue, const QStringList &terms);

struct ClusterDocumentList
{
    QStringList terms;               // constructor terms
    std::vector<TDoc> documents;     // most constructor terms first, then by document number
    int corpusDocumentCount = 0;     // documents of the whole period corpus
    QString corpusFile;
    QString error;                   // set when the corpus or the database could not be read
};

// The documents the clustering attached to cluster `clusterNumber` of the period, each with
// its count of constructor terms, read from the project's clustering database and corpus.
ClusterDocumentList listClusterDocuments(const ClusterPeriodSource &period, int clusterNumber,
                                         const QStringList &terms);

// One document as (field name, value) pairs, in field order.
using DocumentFields = QList<QPair<QString, QString>>;

// A corpus indexed once and then read document by document, one seek each: what browsing
// through the documents of a period needs.
class CorpusDocumentReader
{
public:
    // Indexes the documents of `corpusFile`; false when it cannot be read.
    bool open(const QString &corpusFile);
    bool isOpen() const { return !m_fileName.isEmpty(); }
    int documentCount() const { return m_count; }
    // Document `document` (1-based); empty when there is no such document.
    DocumentFields document(int document);

private:
    TXMLdocvx m_corpus;
    QString m_fileName;
    int m_count = 0;
};

// The fields of the documents `numbers` (0-based, ascending) of a corpus, read in one pass.
QList<DocumentFields> readCorpusDocuments(const QString &corpusFile,
                                                         const std::vector<int> &numbers);

// The two files of a sub-corpus.
struct SubCorpusFiles
{
    QString textFile;     // in folderCorpusSource
    QString corpusFile;   // in folderCorpusXML
};
// Named after the indexation and the cluster name, without "×"; a "/" or "\" of the cluster
// name becomes "_" so that the name cannot lead the files out of their folder.
SubCorpusFiles subCorpusFiles(const ClusterPeriodSource &period, const QString &clusterName);

enum class SubCorpusOutcome { Written, Declined, Failed };

struct SubCorpusResult
{
    SubCorpusOutcome outcome = SubCorpusOutcome::Declined;
    int documentsWritten = 0;
    SubCorpusFiles files;
};

// Asks through `messages` whether to write (and whether to replace an existing sub-corpus),
// then writes every document of the period corpus that holds at least two constructor terms
// to both files, with the added fields "nom_fichier" and "nombre_constructeurs". A failure is
// told through `messages` and leaves any earlier files as they were.
SubCorpusResult writeSubCorpus(const ClusterPeriodSource &period, int clusterNumber,
                               const QString &clusterName, const QStringList &terms,
                               UserMessages &messages);
