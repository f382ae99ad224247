// The Viewer's model of an open data set, loaded in the order the Viewer needs it.
#include "viewer/viewerdataset.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/inifile.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "process/clusteringstore.h"
#include "process/clusterstability.h"
#include "process/occurrences.h"
#include "process/strategicdiagram.h"

namespace {

// Section of the data set file; kIndexPrefix picks the corpus fields that count as index fields.
const QString kDataSetSection = QStringLiteral("Jeu Tavirene Viewer");
const QString kIndexPrefix = QStringLiteral("index_");

} // namespace

MapExtremes mapExtremes(const std::vector<TCluster> &clusters)
{
    MapExtremes extremes;
    // A list holding only the placeholder, or nothing, leaves every extreme at zero.
    if (clusters.size() < 2)
        return extremes;
    std::vector<int32_t> centralities;
    std::vector<int32_t> densities;
    for (std::size_t k = 1; k < clusters.size(); ++k) {
        centralities.push_back(clusters[k].centrality);
        densities.push_back(clusters[k].density);
    }
    // Safe to dereference: the size check guarantees at least one real cluster, so neither vector
    // is empty.
    const auto [minC, maxC] = std::minmax_element(centralities.begin(), centralities.end());
    const auto [minD, maxD] = std::minmax_element(densities.begin(), densities.end());
    extremes.minCentrality = *minC;
    extremes.maxCentrality = *maxC;
    extremes.minDensity = *minD;
    extremes.maxDensity = *maxD;
    // The vectors are moved into integerMedian only after the min and max are taken, since they
    // are no longer needed.
    extremes.medianCentrality = integerMedian(std::move(centralities));
    extremes.medianDensity = integerMedian(std::move(densities));
    return extremes;
}

QString TViewerPeriod::displayWord(int id) const
{
    // Id 0 is the placeholder entry and is rejected like an id past the table.
    if (id <= 0 || id >= int(descriptors.size()))
        return {};
    return withoutClosingSemicolon(descriptors[id].mot);
}

int TViewerPeriod::findDescriptor(const QString &shownWord) const
{
    // Both forms are compared, so an entry stored with or without its closing ";" matches; for
    // example "crise" finds "crise;". The first matching id wins.
    const QString stored = shownWord + u';';
    for (std::size_t id = 1; id < descriptors.size(); ++id)
        if (descriptors[id].mot == stored || descriptors[id].mot == shownWord)
            return int(id);
    return 0;
}

QString TViewerPeriod::clusterName(int cluster) const
{
    if (cluster <= 0 || cluster >= int(clusters.size()))
        return {};
    // The name comes from the first term slot.
    return displayWord(clusters[cluster].terms[0]);
}

int TViewerPeriod::clusterOfDescriptor(int id) const
{
    if (id <= 0)
        return 0;
    for (std::size_t k = 1; k < clusters.size(); ++k) {
        const TCluster &cluster = clusters[k];
        // termCount is clamped to 0..kClusterSlots, so the search never reads past the slot array;
        // clusters are tried in order, so the lowest-numbered holder is returned.
        const int count = std::clamp(cluster.termCount, 0, kClusterSlots);
        if (std::find(cluster.terms.begin(), cluster.terms.begin() + count, id) != cluster.terms.begin() + count)
            return int(k);
    }
    return 0;
}

bool TViewerPeriod::wordInClusters(const QString &shownWord) const
{
    // binary_search needs the same QString ordering that std::sort used when clusterWords built
    // sortedWords.
    return std::binary_search(sortedWords.begin(), sortedWords.end(), shownWord);
}

void splitIndexation(const QString &indexation, QString *corpus, QString *field)
{
    // Example: "presse×index_theme" gives corpus "presse" and field "index_theme"; without "×" the
    // whole name is the corpus and the field is empty.
    const qsizetype cut = indexation.indexOf(QChar(0x00D7));
    *corpus = cut < 0 ? indexation : indexation.left(cut);
    *field = cut < 0 ? QString() : indexation.mid(cut + 1);
}

QString periodClustersFile(const TProjet &project, const QString &indexation)
{
    // The folder is joined as it is, with no separator added, and the file-name cleaning covers
    // the name with its extension.
    return project.folderClustering + safeFileNameComponent(indexation + QStringLiteral(".clusters"));
}

QString periodImageFile(const TProjet &project, const QString &indexation)
{
    return project.folderClustering + safeFileNameComponent(indexation + QStringLiteral(".dim"));
}

QString periodCorpusFile(const TProjet &project, const QString &corpusName)
{
    return project.folderCorpusXML + safeFileNameComponent(corpusName + QStringLiteral(".xml"));
}

QStringList clusterWords(const std::vector<TCluster> &clusters, const Dictionary &descriptors)
{
    QStringList words;
    // Starts at 1 to skip the placeholder; ids outside the descriptor table are dropped, and a
    // word in several clusters appears once per cluster.
    for (std::size_t k = 1; k < clusters.size(); ++k) {
        const TCluster &cluster = clusters[k];
        for (int slot = 0; slot < std::clamp(cluster.termCount, 0, kClusterSlots); ++slot) {
            const int id = cluster.terms[slot];
            if (id > 0 && id < int(descriptors.size()))
                words << withoutClosingSemicolon(descriptors[id].mot);
        }
    }
    std::sort(words.begin(), words.end());
    return words;
}

std::optional<double> TViewerPeriod::reformedShare(int cluster) const
{
    // Also nothing when reformedShares is empty, that is, when stability was never measured.
    if (cluster < 1 || cluster >= int(reformedShares.size()))
        return std::nullopt;
    return reformedShares[cluster];
}

bool TViewerPeriod::isUnstable(int cluster) const
{
    const auto share = reformedShare(cluster);
    // A cluster without a measured share never counts as unstable.
    return share && *share < kStableShare;
}

TViewerPeriod loadViewerPeriod(const TProjet &project, SqliteDatabase &database, const QString &indexation,
                               UserMessages &messages)
{
    TViewerPeriod period;
    period.indexation = indexation;
    splitIndexation(indexation, &period.corpusName, &period.fieldName);
    period.descriptors = ClusteringStore(database, indexation).readDescriptors();
    // Position 0 is the placeholder, so cluster k sits at index k once the read clusters are
    // appended.
    period.clusters.resize(1);

    const QString clustersFile = periodClustersFile(project, indexation);
    std::optional<std::vector<TCluster>> clusters = readClustersFile(clustersFile);
    // The error does not stop the load: the period keeps its descriptors, and with only the
    // placeholder its words list is empty and its extremes are zero.
    if (!clusters || clusters->empty()) {
        messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Erreur accès au fichier %s"), clustersFile));
    } else {
        period.clusters.insert(period.clusters.end(), std::make_move_iterator(clusters->begin()),
                               std::make_move_iterator(clusters->end()));
        period.clustersLoaded = true;
    }
    // A missing or unreadable image file leaves images empty without any message.
    if (std::optional<DocumentImages> images = readDocumentImageFile(periodImageFile(project, indexation)))
        period.images = std::move(*images);
    period.sortedWords = clusterWords(period.clusters, period.descriptors);
    period.extremes = mapExtremes(period.clusters);
    // A table of another clustering (fewer or more clusters) would name the wrong clusters.
    const auto stability = readStabilityFile(stabilityFileName(project, indexation));
    // Clusters with no row keep share 0, and rows numbering a cluster outside 1..clusterCount are
    // ignored.
    if (stability && int(stability->clusters.size()) == period.clusterCount()) {
        period.reformedShares.assign(period.clusters.size(), 0);
        for (const ClusterStability &row : stability->clusters)
            if (row.cluster >= 1 && row.cluster <= period.clusterCount())
                period.reformedShares[row.cluster] = row.reformedShare;
    }
    return period;
}

DataSetFileContents readDataSetFile(const QString &fileName)
{
    const IniFile file(fileName);
    DataSetFileContents contents;
    contents.visu = file.readString(kDataSetSection, QStringLiteral("visu"), QString());
    // Keys "1" to "10" are read in order; the first empty one ends the list, so periods after a
    // gap are never loaded.
    for (int key = 1; key <= kMaxViewerPeriods; ++key) {
        const QString name = file.readString(kDataSetSection, QString::number(key), QString());
        if (name.isEmpty())
            break;
        contents.periods << name;
    }
    return contents;
}

QStringList corpusIndexFields(const QString &corpusFile)
{
    TXMLdocvx corpus;
    QStringList fields;
    // An unopenable corpus yields no fields; closeReader runs only after a successful open.
    if (corpus.openCorpus(corpusFile) != TXMLdocvx::OpenOk)
        return fields;
    for (const QString &field : corpus.fields())
        if (field.startsWith(kIndexPrefix))
            fields << field;
    corpus.closeReader();
    return fields;
}

QStringList readAllDescriptorWords(SqliteDatabase &database)
{
    QStringList words;
    // "WHERE 1" keeps every row.
    SqliteStatement select = database.prepare(QStringLiteral("SELECT mot FROM descripteurs WHERE 1;"));
    while (select.step())
        words << select.columnText(0);
    return words;
}

QStringList buildDocumentsPageDescriptors(const QStringList &storedWords, const std::vector<TViewerPeriod> &periods)
{
    QStringList list;
    list.reserve(storedWords.size());
    for (const QString &stored : storedWords) {
        const QString word = withoutClosingSemicolon(stored);
        const bool clustered = std::any_of(periods.begin(), periods.end(),
                                           [&](const TViewerPeriod &period) { return period.wordInClusters(word); });
        // The word is trimmed only when marked; stored words that differ only by their ";"
        // collapse into one entry, because the sort makes duplicates adjacent for std::unique.
        list << (clustered ? word.trimmed() + QStringLiteral(">>") : word);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

bool TViewerDataSet::open(const TProjet &project, const QString &dataSetFileName, UserMessages &messages,
                          ProgressSink &progress)
{
    // Clearing first keeps periods of a previous data set from mixing with the new ones.
    release();
    m_dataSetFileName = QDir::isAbsolutePath(dataSetFileName) ? dataSetFileName
                                                              : project.folderClustering + dataSetFileName;
    const DataSetFileContents contents = readDataSetFile(m_dataSetFileName);
    if (!contents.visu.isEmpty())
        m_dynamicsFileName = project.folderClustering + QFileInfo(contents.visu).fileName();
    if (contents.periods.isEmpty())
        return false;

    // The database is opened only once the data set is known to name at least one period.
    SqliteDatabase database = openDatabase(dbClustering, project);
    progress.setMaximum(contents.periods.size());
    for (const QString &indexation : contents.periods) {
        progress.status(indexation);
        m_periods.push_back(loadViewerPeriod(project, database, indexation, messages));
        progress.setPosition(qint64(m_periods.size()));
        // Cancel is checked after each period is loaded; release then empties the whole model,
        // file names included.
        if (progress.cancelRequested()) {
            release();
            return false;
        }
    }

    for (const TViewerPeriod &period : m_periods)
        m_indexFields << corpusIndexFields(periodCorpusFile(project, period.corpusName));
    std::sort(m_indexFields.begin(), m_indexFields.end());
    // Periods sharing a corpus would list its fields twice; sort then unique keeps each once.
    m_indexFields.erase(std::unique(m_indexFields.begin(), m_indexFields.end()), m_indexFields.end());

    // Every period lists the same rows of the whole database, so one reading serves them all.
    m_documentsPageDescriptors = buildDocumentsPageDescriptors(readAllDescriptorWords(database), m_periods);
    return true;
}

void TViewerDataSet::release()
{
    m_dataSetFileName.clear();
    m_dynamicsFileName.clear();
    m_periods.clear();
    // shrink_to_fit also frees the memory held by the released periods.
    m_periods.shrink_to_fit();
    m_indexFields.clear();
    m_documentsPageDescriptors.clear();
}

QString TViewerDataSet::documentsPageLabel() const
{
    // The count includes the words marked with ">>".
    return translateFormat(QStringLiteral("Lexique complet: %d descripteurs"), int(m_documentsPageDescriptors.size()));
}
