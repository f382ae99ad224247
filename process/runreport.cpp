/*
 * Builds the HTML run report for the logbook, and the per-field piece tables it reads.
 * IndexFieldsCollector fills one FieldPieces per index field on a worker thread, fed batches of
 * values laid out document by document; the pieces may be read only after finish, or the
 * destructor, has joined that thread. reportClusterDocuments turns each cluster's terms into the
 * list of documents holding at least two of them, and mostFoundItems counts the pieces found over
 * such a list. writeRunReport places the clusters on the strategic diagram, then writes a summary
 * table, a linked table of clusters and one section per cluster with the ten most found items of
 * every field.
 */
#include "process/runreport.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>

#include "app/feedback.h"
#include "app/vxglobal.h"
#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/descendingquicksort.h"
#include "process/occurrences.h"
#include "process/strategicdiagram.h"
#include "process/textindex.h"

namespace {

QString tr(const char16_t *text)
{
    return translateText(QString::fromUtf16(text));
}

// Percentage with one decimal, or 0 when the whole is zero or negative; 3 of 8 gives "37.5".
QString percent(int64_t part, int64_t whole)
{
    return QString::number(whole > 0 ? static_cast<double>(part) * 100.0 / static_cast<double>(whole) : 0.0, 'f', 1);
}

// Four random lowercase letters that start every anchor name of one report, so two reports in the
// same page rarely share anchors.
QString anchorPrefix()
{
    QString prefix;
    for (int i = 0; i < 4; ++i)
        prefix += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return prefix;
}

} // namespace

FieldPieces::FieldPieces(const std::vector<QString> &fieldValues)
{
    for (const QString &value : fieldValues)
        addDocument(value);
}

// The pieces are sized before the worker starts, since from then on only the worker writes into
// them until finish joins it.
IndexFieldsCollector::IndexFieldsCollector(CorpusIndexFields &fields, int fieldCount, int cutElsewhere)
    : m_fields(fields), m_fieldCount(fieldCount), m_cutElsewhere(cutElsewhere)
{
    m_fields.pieces.assign(fieldCount, FieldPieces());
    m_thread = std::thread([this] { work(); });
}

IndexFieldsCollector::~IndexFieldsCollector()
{
    finish();
}

// `values` must hold one value per field, in field order, because the worker finds each value's
// field by its position modulo the field count. With 3 fields the batch is handed over at 12288
// values.
void IndexFieldsCollector::addDocument(const std::vector<QString> &values)
{
    constexpr std::size_t kDocumentsPerBatch = 4096;
    m_batch.insert(m_batch.end(), values.begin(), values.end());
    if (m_batch.size() >= kDocumentsPerBatch * std::size_t(std::max(1, m_fieldCount)))
        handOver();
}

// The moved-from batch is reassigned so it starts empty, and the worker is woken after the lock is
// released.
void IndexFieldsCollector::handOver()
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(m_batch));
    }
    m_batch = {};
    m_changed.notify_one();
}

// The joinable test makes a second call a no-op, such as the destructor after an explicit finish.
// The last, possibly empty, batch is handed over before the end flag is set under the lock.
void IndexFieldsCollector::finish()
{
    if (!m_thread.joinable())
        return;
    handOver();
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

// Batches are taken first in, first out, and the loop returns only once the queue is empty and the
// end is flagged, so every handed-over batch is processed before join returns.
void IndexFieldsCollector::work()
{
    for (;;) {
        std::vector<QString> batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_ended; });
            if (m_queue.empty())
                return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // With 3 fields and m_cutElsewhere 1, values 0, 3, 6 go to field 0, values 2, 5 go to
        // field 2, and values 1, 4 are dropped, leaving field 1's pieces empty.
        for (std::size_t v = 0; v < batch.size(); ++v)
            if (int(v % m_fieldCount) != m_cutElsewhere)
                m_fields.pieces[v % m_fieldCount].addDocument(batch[v]);
    }
}

std::vector<std::vector<int32_t>> reportClusterDocuments(const std::vector<QStringList> &clusterTerms, const FieldPieces &pieces)
{
    // The term each distinct piece stands for, compared with the ";" that closes the piece.
    QHash<QString, std::pair<int32_t, int32_t>> termOf;
    // QHash::insert replaces an earlier value, so a term that appears in several clusters counts
    // only for the last of them.
    for (std::size_t k = 0; k < clusterTerms.size(); ++k)
        for (qsizetype slot = 0; slot < clusterTerms[k].size(); ++slot)
            termOf.insert(clusterTerms[k][slot], { static_cast<int32_t>(k), static_cast<int32_t>(slot) });
    std::vector<std::pair<int32_t, int32_t>> termOfPiece(pieces.distinctCount(), { -1, -1 });
    // Pieces that match no cluster term keep {-1, -1} and are ignored below.
    for (int32_t p = 0; p < pieces.distinctCount(); ++p) {
        const auto found = termOf.constFind(descriptorKey(QString(pieces.text(p).toString() + u';')));
        if (found != termOf.cend())
            termOfPiece[p] = *found;
    }

    std::vector<std::vector<int32_t>> documents(clusterTerms.size());
    std::vector<std::pair<int32_t, int32_t>> hits;
    for (int32_t d = 0; d < pieces.documentCount(); ++d) {
        hits.clear();
        for (int32_t p : pieces.of(d))
            if (termOfPiece[p].first >= 0)
                hits.push_back(termOfPiece[p]);
        // After sorting by cluster then slot and removing repeats of one term, two distinct terms
        // of the same cluster sit side by side. Hits (2,0), (2,3), (2,5), (4,1) add the document
        // once to cluster 2, and not to cluster 4. The back() test stops a document being added
        // twice, and document numbers are stored 1-based and ascending.
        if (hits.size() < 2)
            continue;
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        for (std::size_t h = 0; h + 1 < hits.size(); ++h)
            if (hits[h].first == hits[h + 1].first
                && (documents[hits[h].first].empty() || documents[hits[h].first].back() != d + 1))
                documents[hits[h].first].push_back(d + 1);
    }
    return documents;
}

std::vector<ItemCount> countFieldItems(const FieldPieces &pieces, const std::vector<int32_t> &documents)
{
    // Every distinct piece is returned, with no limit on the number kept.
    return mostFoundItems(pieces, documents, std::numeric_limits<std::size_t>::max()).first;
}

MostFoundItems mostFoundItems(const FieldPieces &pieces, const std::vector<int32_t> &documents, std::size_t kept)
{
    struct Item { int32_t piece; int32_t count; };
    std::vector<Item> items;   // in order of first appearance
    // The shared scratch vector must be all -1; resize fills only new entries, so the entries used
    // here are set back to -1 once counting ends.
    std::vector<int32_t> &itemOfPiece = pieces.itemScratch();
    itemOfPiece.resize(pieces.distinctCount(), -1);
    for (int32_t d : documents) {
        // Document numbers are 1-based; out-of-range ones are skipped. A count rises once for
        // every entry that pieces.of gives for a document.
        if (d < 1 || d > pieces.documentCount())
            continue;
        for (int32_t p : pieces.of(d - 1)) {
            if (itemOfPiece[p] < 0) {
                itemOfPiece[p] = static_cast<int32_t>(items.size());
                items.push_back({ p, 0 });
            }
            ++items[itemOfPiece[p]].count;
        }
    }
    for (const Item &item : items)
        itemOfPiece[item.piece] = -1;
    // Only the first `kept` items after this sort are copied out, while `distinct` still counts
    // every item found.
    descendingQuickSortFirst(items, kept, [](const Item &item) { return item.count; });
    MostFoundItems found;
    found.distinct = items.size();
    found.first.reserve(std::min(kept, items.size()));
    for (std::size_t i = 0; i < items.size() && i < kept; ++i)
        found.first.push_back({ pieces.text(items[i].piece).toString(), items[i].count });
    return found;
}

bool writeRunReport(const RunReportInput &input, const std::function<void(const QString &)> &status, UserMessages &messages,
                    const std::function<void(const QString &)> &logbook)
{
    // No cluster list, an empty one or no dictionary all give the same message and write nothing
    // to the logbook.
    if (!input.clusters || input.clusters->empty() || !input.dictionary) {
        messages.message(UserMessages::Kind::Error, tr(u"Impossible de lire le fichier des clusters"));
        return false;
    }
    const std::vector<TCluster> &clusters = *input.clusters;
    const StrategicDiagram diagram = placeClusters(clusters);
    const Dictionary &dictionary = *input.dictionary;
    auto textOf = [&](int32_t descriptor) {
        // Index 0 and out-of-range descriptors give empty text; index 0 is also left out of the
        // descriptor count, written as dictionary.size() - 1 below.
        return descriptor > 0 && descriptor < int32_t(dictionary.size()) ? dictionary[descriptor].mot : QString();
    };
    std::vector<QStringList> terms;
    for (const TCluster &cluster : clusters) {
        QStringList texts;
        // At most kClusterSlots terms are taken, even when termCount is larger.
        for (int32_t slot = 0; slot < cluster.termCount && slot < kClusterSlots; ++slot)
            texts << textOf(cluster.terms[slot]);
        terms.push_back(texts);
    }
    const CorpusIndexFields *fields = input.fields;
    const FieldPieces noPieces;
    // Without fields or a chosen field, empty pieces are used, so every cluster shows no documents
    // while its rows are still written.
    const auto documents = reportClusterDocuments(terms, fields && fields->chosen >= 0 ? fields->pieces[fields->chosen] : noPieces);
    const int32_t total = input.documents;

    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    logbook(QStringLiteral("<h1>Process<br />Clusters &nbsp;&nbsp;") + now + QStringLiteral("</h1>"));
    auto row = [&](const QString &label, const QString &value) {
        logbook(QStringLiteral("<tr><td class=\"tar\">") + label + QStringLiteral("</td><td>") + value + QStringLiteral("</td></tr>"));
    };
    logbook(QStringLiteral("<table>"));
    logbook(QStringLiteral("<tr><td class=\"tar\">Corpus </td><td>") + input.corpusPath.toHtmlEscaped() + QStringLiteral("</td></tr>"));
    row(tr(u"Nombre de documents"), QString::number(total));
    row(tr(u"Nombre de clusters"), QString::number(clusters.size()));
    row(tr(u"Nombre de descripteurs"), QString::number(dictionary.size() - 1));
    row(tr(u"Centralité médiane"), QString::number(diagram.medianCentrality));
    row(tr(u"Densité médiane"), QString::number(diagram.medianDensity));
    row(tr(u"Nombre de documents bruyants"), QString::number(input.noisyDocuments));
    logbook(QStringLiteral("</table>"));

    logbook(QStringLiteral("<p>&nbsp;</p><table><tr><td class=\"tac\">Cluster ID</td><td class=\"tac\">") + tr(u"Mot central")
            + QStringLiteral("</td><td class=\"tac\">") + tr(u"Distance<br />centralité<br />/ médiane")
            + QStringLiteral("</td><td class=\"tac\">") + tr(u"Distance<br />densité<br />/ médiane")
            + QStringLiteral("</td><td class=\"tac\">") + tr(u"Nombre<br />mots<br />constructeurs")
            + QStringLiteral("</td><td class=\"tac\">") + tr(u"Nombre<br />documents<br />rattachés")
            + QStringLiteral("</td><td class=\"tac\">") + tr(u"Couverture<br />du corpus") + QStringLiteral("</td><td>Quadrant</td></tr>"));
    // One prefix serves both the links of the table and the section anchors; an anchor uses the
    // 0-based index, while the shown number is i + 1.
    const QString prefix = anchorPrefix();
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const TCluster &cluster = clusters[i];
        const QString quadrant = QString::number(diagram.quadrants[i]);
        const qsizetype count = static_cast<qsizetype>(documents[i].size());
        // The distances are the cluster's centrality and density minus the medians, and the
        // coverage is the cluster's documents over the total; the quadrant picks the image
        // "q<quadrant>.png".
        logbook(QStringLiteral("<tr><td class=\"tac\">") + QString::number(i + 1) + QStringLiteral("</td><td><a href=\"#") + prefix
                + QString::number(i) + QStringLiteral("\">") + withoutClosingSemicolon(terms[i].value(0)).toHtmlEscaped() + QStringLiteral("</a></td>")
                + QStringLiteral("<td class=\"tac\">") + QString::number(cluster.centrality - diagram.medianCentrality) + QStringLiteral("</td>")
                + QStringLiteral("<td class=\"tac\">") + QString::number(cluster.density - diagram.medianDensity) + QStringLiteral("</td>")
                + QStringLiteral("<td class=\"tac\">") + QString::number(cluster.termCount) + QStringLiteral("</td><td class=\"tac\">")
                + QString::number(count) + QStringLiteral("</td><td class=\"tac\">") + percent(count, total)
                + QStringLiteral("%</td><td class=\"tac\"><img src=\"q") + quadrant + QStringLiteral(".png\" alt=\"") + quadrant
                + QStringLiteral("\" /></td></tr>"));
    }
    logbook(QStringLiteral("</table>"));

    logbook(QStringLiteral("<h1>") + tr(u"Analyse du contenu de tous les champs des documents des clusters") + QStringLiteral("</h1>"));
    // The percentage is filled in as text already rounded by percent, so its "%.1f" becomes "%s".
    const QString documentsFormat = tr(u"<p><b>%d documents (%.1f%%) rattachés :</b> %s</p>").replace(QStringLiteral("%.1f"), QStringLiteral("%s"));
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const QString number = QString::number(i + 1);
        const QString centre = terms[i].value(0).toHtmlEscaped();
        // The status shows the cluster number and its central term as stored, neither escaped nor
        // trimmed of its ";".
        status(number + QStringLiteral(", ") + terms[i].value(0));
        logbook(QStringLiteral("<h2><a name=\"") + prefix + QString::number(i) + QStringLiteral("\"></a>CLUSTER ") + number
                + QStringLiteral(" &quot;") + centre + QStringLiteral("&quot;</h2>"));
        logbook(QStringLiteral("<p><b>") + tr(u"Termes constructeurs") + QStringLiteral("</b> :") + QStringLiteral(" ")
                + terms[i].join(QStringLiteral(" ")).toHtmlEscaped() + QStringLiteral("</p>"));
        QString list;
        // Each number is followed by ", ", the last one too.
        for (int32_t d : documents[i])
            list += QString::number(d) + QStringLiteral(", ");
        logbook(formatText(documentsFormat, { static_cast<qlonglong>(documents[i].size()),
                                              percent(static_cast<int64_t>(documents[i].size()), total), list }));
        if (!fields)
            continue;
        // Field names keep their "index_" prefix, which mid(6) strips, so "index_motscles" shows
        // as "motscles".
        for (qsizetype f = 0; f < fields->names.size(); ++f) {
            logbook(QStringLiteral("<h3>Cluster ") + number + QStringLiteral(" &quot;") + centre + QStringLiteral("&quot; : ")
                    + tr(u"champ") + QStringLiteral(" &quot;") + fields->names[f].mid(6).toHtmlEscaped() + QStringLiteral("&quot;</h3>"));
            // The items are counted over the cluster's documents; a field dropped by the collector
            // has empty pieces and shows 0 items.
            const MostFoundItems found = mostFoundItems(fields->pieces[f], documents[i], 10);
            const std::vector<ItemCount> &items = found.first;
            QString html = QStringLiteral("<p><b>") + QString::number(found.distinct) + QStringLiteral("</b> items ");
            if (!items.empty()) {
                // "first 10" is said only when more than ten distinct items were found.
                if (found.distinct > 10)
                    html += tr(u"dont suivent les 10 premiers:");
                html += QStringLiteral("</p><table style=\"margin-left:20px;\"><tr><td>") + tr(u"Terme") + QStringLiteral("</td><td>")
                        + tr(u"Fréquence") + QStringLiteral("</td><td>") + tr(u"Couverture dans sous-corpus cluster")
                        + QStringLiteral("</td><td>") + tr(u"Couverture dans corpus entier") + QStringLiteral("</td></tr>");
                for (std::size_t r = 0; r < items.size() && r < 10; ++r)
                    html += QStringLiteral("<tr><td>") + items[r].item.toHtmlEscaped() + QStringLiteral("</td><td class=\"tac\">")
                            + QString::number(items[r].count) + QStringLiteral("</td><td class=\"tac\">")
                            + percent(items[r].count, static_cast<int64_t>(documents[i].size()))
                            + QStringLiteral("%</td><td class=\"tac\">") + percent(items[r].count, total) + QStringLiteral("%</td></tr>");
                html += QStringLiteral("</table>");
            } else {
                html += QStringLiteral("</p>");
            }
            logbook(html);
        }
    }
    return true;
}
