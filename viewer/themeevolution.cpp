/*
 * Traces how the clusters of a data set's periods carry over from one period to the next. Clusters
 * of adjacent periods are linked when their term lists overlap by at least a minimum index, and
 * each cluster is then classed from the number of links entering and leaving it.
 * readDataSetClusters loads period names and cluster summaries from a data set file,
 * traceDataSetEvolution passes them to traceThemeEvolution, and evolutionLinksCsv writes the
 * resulting links. Links hold 0-based periods but 1-based cluster numbers, while the period
 * vectors are indexed from 0.
 */
#include "viewer/themeevolution.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "app/fileutil.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "viewer/viewerdataset.h"

// When continuing() holds, only its name is returned. Otherwise the set flags are joined with '+'
// in the order emerging, vanishing, splitting, merging, for example "vanishing+splitting", and no
// flag gives an empty string. translated passes the French text through translateText, else
// English is used.
QString evolutionClassName(const EvolutionClass &kind, bool translated)
{
    auto word = [translated](const char *french, const char *english) {
        return translated ? translateText(QString::fromUtf8(french)) : QString::fromLatin1(english);
    };
    if (kind.continuing())
        return word("continu", "continuing");
    QStringList names;
    if (kind.emerging)
        names << word("émergent", "emerging");
    if (kind.vanishing)
        names << word("disparaissant", "vanishing");
    if (kind.splitting)
        names << word("scission", "splitting");
    if (kind.merging)
        names << word("fusion", "merging");
    return names.join(QLatin1Char('+'));
}

// Counts distinct terms, and lists shared terms once each, in the order of their first appearance
// in the earlier list. For earlier {a, b, c} and later {b, c, d, e}, 2 terms are shared. Inclusion
// gives 2/3 ≈ 0.667, using the smaller count, and the other index gives 2/(3 + 4 - 2) = 0.4, using
// the union. sharedTerms is filled even when 0 is returned.
double overlapIndex(const QStringList &earlierTerms, const QStringList &laterTerms, OverlapIndex index,
                    QStringList *sharedTerms)
{
    const QSet<QString> later(laterTerms.cbegin(), laterTerms.cend());
    QSet<QString> earlierSeen;
    QStringList shared;
    for (const QString &term : earlierTerms) {
        if (later.contains(term) && !earlierSeen.contains(term))
            shared << term;
        earlierSeen.insert(term);
    }
    if (sharedTerms)
        *sharedTerms = shared;
    const qsizetype earlierCount = earlierSeen.size();
    const qsizetype laterCount = later.size();
    if (shared.isEmpty() || earlierCount == 0 || laterCount == 0)
        return 0;
    const qsizetype denominator = index == OverlapIndex::Inclusion ? std::min(earlierCount, laterCount)
                                                                   : earlierCount + laterCount - shared.size();
    return double(shared.size()) / double(denominator);
}

namespace {

// Counts the links leaving and entering each cluster, with 1-based cluster numbers shifted to
// vector positions. Emerging applies only after the first period and vanishing only before the
// last. Two or more links mark splitting or merging, and the flags can combine.
void classifyClusters(ThemeEvolution &evolution)
{
    const int periodCount = int(evolution.periods.size());
    std::vector<std::vector<int>> linksForward(periodCount), linksBack(periodCount);
    for (int p = 0; p < periodCount; ++p) {
        linksForward[p].assign(evolution.periods[p].size(), 0);
        linksBack[p].assign(evolution.periods[p].size(), 0);
    }
    for (const EvolutionLink &link : evolution.links) {
        ++linksForward[link.period][link.fromCluster - 1];
        ++linksBack[link.period + 1][link.toCluster - 1];
    }
    for (int p = 0; p < periodCount; ++p) {
        for (std::size_t c = 0; c < evolution.periods[p].size(); ++c) {
            EvolutionClass &kind = evolution.periods[p][c].kind;
            kind.emerging = p > 0 && linksBack[p][c] == 0;
            kind.vanishing = p < periodCount - 1 && linksForward[p][c] == 0;
            kind.splitting = linksForward[p][c] >= 2;
            kind.merging = linksBack[p][c] >= 2;
        }
    }
}

} // namespace

ThemeEvolution traceThemeEvolution(const QStringList &periodNames, const std::vector<std::vector<ClusterSummary>> &periods,
                                   OverlapIndex index, double minimumIndex)
{
    ThemeEvolution evolution;
    evolution.periodNames = periodNames;
    for (const auto &clusters : periods) {
        std::vector<EvolutionCluster> row;
        row.reserve(clusters.size());
        for (const ClusterSummary &summary : clusters)
            row.push_back({ summary, {} });
        evolution.periods.push_back(std::move(row));
    }
    for (std::size_t p = 0; p + 1 < periods.size(); ++p) {
        // Only clusters sharing a term can be linked: each cluster is compared with the clusters
        // of the next period that hold one of its terms, in their order, not with all of them.
        QHash<QString, std::vector<int>> clustersOfTerm;
        // Within one cluster j is fixed, so checking back() keeps a term repeated in that cluster
        // from listing j twice.
        for (std::size_t j = 0; j < periods[p + 1].size(); ++j)
            for (const QString &term : periods[p + 1][j].terms) {
                std::vector<int> &holders = clustersOfTerm[term];
                if (holders.empty() || holders.back() != int(j))
                    holders.push_back(int(j));
            }
        for (std::size_t i = 0; i < periods[p].size(); ++i) {
            std::vector<int> candidates;
            for (const QString &term : periods[p][i].terms) {
                const auto holders = clustersOfTerm.constFind(term);
                if (holders != clustersOfTerm.cend())
                    candidates.insert(candidates.end(), holders->begin(), holders->end());
            }
            // Sorting and removing duplicates scores each pair once, whichever shared term found
            // it. Links then come out ordered by earlier cluster, then later cluster.
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            for (const int j : candidates) {
                EvolutionLink link;
                link.index = overlapIndex(periods[p][i].terms, periods[p + 1][j].terms, index, &link.sharedTerms);
                // Pairs scoring below minimumIndex yield no link; a zero score never links, even
                // with a minimum of 0.
                if (link.index <= 0 || link.index < minimumIndex)
                    continue;
                link.period = int(p);
                link.fromCluster = int(i) + 1;
                link.toCluster = int(j) + 1;
                evolution.links.push_back(std::move(link));
            }
        }
    }
    // Runs only after every link exists, because the classes depend on the complete counts.
    classifyClusters(evolution);
    return evolution;
}

// A file naming no period sets an error naming the file. If clusterSummaries fails, nullopt is
// returned; clusterSummaries receives the same error pointer.
std::optional<DataSetClusters> readDataSetClusters(const TProjet &project, const QString &dataSetFile, QString *error)
{
    const DataSetFileContents contents = readDataSetFile(dataSetFile);
    if (contents.periods.isEmpty()) {
        if (error)
            *error = translateFormat(QStringLiteral("Le jeu de données %s ne nomme aucune période."), dataSetFile);
        return std::nullopt;
    }
    auto periods = clusterSummaries(project, contents.periods, error);
    if (!periods)
        return std::nullopt;
    return DataSetClusters{contents.periods, std::move(*periods)};
}

std::optional<ThemeEvolution> traceDataSetEvolution(const TProjet &project, const QString &dataSetFile,
                                                    OverlapIndex index, double minimumIndex, QString *error)
{
    const auto clusters = readDataSetClusters(project, dataSetFile, error);
    if (!clusters)
        return std::nullopt;
    return traceThemeEvolution(clusters->periodNames, clusters->periods, index, minimumIndex);
}

QByteArray evolutionLinksCsv(const ThemeEvolution &evolution)
{
    // Periods are written 1-based, so link.period 0 gives period 1 and next_period 2. The index
    // has four decimals, and the shared terms are joined with "; " inside one field, for example
    // 1,2,2,1,0.4000,b; c.
    QByteArray csv = "period,cluster,next_period,next_cluster,index,shared_terms\n";
    for (const EvolutionLink &link : evolution.links) {
        csv += QByteArray::number(link.period + 1) + ',' + QByteArray::number(link.fromCluster) + ','
               + QByteArray::number(link.period + 2) + ',' + QByteArray::number(link.toCluster) + ','
               + QByteArray::number(link.index, 'f', 4) + ',' + csvField(link.sharedTerms.join(QLatin1String("; ")))
               + '\n';
    }
    return csv;
}
