/*
 * Builds and presents the term tables of the field-links view. For a cluster or for one
 * descriptor, it scans the corpus once and counts how often each term of a second field occurs in
 * the qualifying documents. Sorting, statistics, a text export and a bar chart are then derived
 * from those rows. Index fields store terms each closed by ';': indexTerms keeps the ';' when it
 * splits them, while rows store the term without it. The external-link functions group a cluster's
 * outside links for one descriptor by target cluster and give each group its share of the weight.
 */
#include "viewer/fieldlinks.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QSize>
#include <algorithm>
#include <cmath>

#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "process/clusteringstore.h"
#include "viewer/drawing.h"

namespace {

const QString kIndexPrefix = QStringLiteral("index_");
const QChar kTermEnd = QLatin1Char(';');

QString withoutTermEnd(const QString &term)
{
    return term.endsWith(kTermEnd) ? term.chopped(1) : term;
}

// The table keeps the order terms are first met; `positions` finds a term's row.
class TermTableBuilder
{
public:
    // Returns the existing row or appends a zeroed one, keyed by the ';'-closed term. The
    // reference stays valid only until the next new term, since push_back may move the vector.
    TAterme &row(const QString &term)
    {
        const auto found = m_positions.constFind(term);
        if (found != m_positions.constEnd())
            return m_terms[*found];
        m_positions.insert(term, int(m_terms.size()));
        m_terms.push_back({withoutTermEnd(term), 0, 0});
        return m_terms.back();
    }
    TAterme *find(const QString &term)
    {
        const auto found = m_positions.constFind(term);
        return found == m_positions.constEnd() ? nullptr : &m_terms[*found];
    }
    std::vector<TAterme> take() { return std::move(m_terms); }

private:
    QHash<QString, int> m_positions;
    std::vector<TAterme> m_terms;
};

// Opens the corpus and finds both fields; the status says what went wrong.
FieldTermTable::Status openFields(TXMLdocvx &corpus, const QString &corpusFile, const QString &analysedField,
                                  const QString &otherField, int *analysedIndex, int *otherIndex)
{
    // Only the other field's absence gives MissingField.
    if (corpus.openCorpus(corpusFile) != TXMLdocvx::OpenOk)
        return FieldTermTable::Status::CannotRead;
    *analysedIndex = corpus.fieldIndex(analysedField);
    *otherIndex = corpus.fieldIndex(otherField);
    if (*otherIndex < 0)
        return FieldTermTable::Status::MissingField;
    return FieldTermTable::Status::Ok;
}

} // namespace

QStringList indexTerms(const QString &value)
{
    QStringList terms;
    // Empty pieces are skipped and ';' is put back on each, so "a;b;;c" gives "a;", "b;" and "c;".
    for (const QString &piece : value.split(kTermEnd, Qt::SkipEmptyParts))
        terms << piece + kTermEnd;
    return terms;
}

QString analysedIndexField(const TViewerPeriod &period)
{
    return kIndexPrefix + period.fieldName;
}

QString shownFieldName(const QString &fieldName)
{
    return fieldName.startsWith(kIndexPrefix) ? fieldName.mid(kIndexPrefix.size()) : fieldName;
}

QSet<QString> clusterConstructors(const TViewerPeriod &period, int cluster)
{
    QSet<QString> constructors;
    // Cluster numbers start at 1. The term list stops at the first id that is not positive or not
    // a descriptor position.
    if (cluster < 1 || cluster >= int(period.clusters.size()))
        return constructors;
    for (const int32_t id : period.clusters[cluster].terms) {
        if (id <= 0 || id >= int(period.descriptors.size()))
            break;
        constructors.insert(period.descriptors[id].mot);
    }
    return constructors;
}

FieldTermTable clusterFieldTerms(const QString &corpusFile, const QString &analysedField, const QString &otherField,
                                 const QSet<QString> &constructors)
{
    FieldTermTable table;
    TXMLdocvx corpus;
    int analysedIndex = -1, otherIndex = -1;
    table.status = openFields(corpus, corpusFile, analysedField, otherField, &analysedIndex, &otherIndex);
    if (table.status != FieldTermTable::Status::Ok)
        return table;

    // One pass: the hits come from the qualifying documents, the frequencies from all of them.
    TermTableBuilder builder;
    QHash<QString, int> corpusCounts;
    while (corpus.nextDocument()) {
        const QStringList otherTerms = indexTerms(corpus.fieldValue(otherIndex));
        for (const QString &term : otherTerms)
            ++corpusCounts[term];
        const QStringList analysed = indexTerms(corpus.fieldValue(analysedIndex));
        const auto held = std::count_if(analysed.begin(), analysed.end(),
                                        [&](const QString &term) { return constructors.contains(term); });
        // A document qualifies only when its analysed field holds two or more constructor terms.
        if (held <= 1)
            continue;
        ++table.documents;
        for (const QString &term : otherTerms)
            ++builder.row(term).hits;
    }
    corpus.closeReader();
    table.terms = builder.take();
    for (TAterme &row : table.terms)
        row.frequency = corpusCounts.value(row.term + kTermEnd);
    return table;
}

FieldTermTable descriptorFieldTerms(const QString &corpusFile, const QString &analysedField,
                                    const QString &otherField, const QString &word,
                                    const std::vector<int32_t> &documents)
{
    FieldTermTable table;
    TXMLdocvx corpus;
    int analysedIndex = -1, otherIndex = -1;
    table.status = openFields(corpus, corpusFile, analysedField, otherField, &analysedIndex, &otherIndex);
    if (table.status != FieldTermTable::Status::Ok)
        return table;

    const QString stored = word + kTermEnd;
    const QSet<int32_t> wanted(documents.begin(), documents.end());
    TermTableBuilder builder;
    // Documents are numbered from 1 in reading order to match `documents`; duplicates there count
    // once, since they go into a set.
    int32_t number = 0;
    while (corpus.nextDocument()) {
        ++number;
        if (!wanted.contains(number) || !indexTerms(corpus.fieldValue(analysedIndex)).contains(stored))
            continue;
        ++table.documents;
        for (const QString &term : indexTerms(corpus.fieldValue(otherIndex))) {
            if (term.contains(QLatin1String("xxx")))
                continue;
            TAterme &row = builder.row(term);
            ++row.hits;
            // Here frequency equals hits: both count only within the selected documents, not over
            // the whole corpus.
            ++row.frequency;
        }
    }
    corpus.closeReader();
    table.terms = builder.take();
    return table;
}

std::vector<int32_t> clusterDocumentNumbers(SqliteDatabase &database, const QString &indexation, int cluster)
{
    std::vector<int32_t> numbers = ClusteringStore(database, indexation).readClusterDocuments(cluster);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void sortTermsByHits(std::vector<TAterme> &terms)
{
    // Stable, so equal hits keep their earlier order. Sorting alphabetically first and then by
    // hits gives ties in alphabetical order.
    std::stable_sort(terms.begin(), terms.end(), [](const TAterme &a, const TAterme &b) { return a.hits > b.hits; });
}

void sortTermsAlphabetically(std::vector<TAterme> &terms)
{
    std::stable_sort(terms.begin(), terms.end(), [](const TAterme &a, const TAterme &b) { return a.term < b.term; });
}

std::vector<double> populationPercentages(const std::vector<TAterme> &terms)
{
    int largest = 0;
    for (const TAterme &row : terms)
        largest = std::max(largest, row.hits);
    // bars[h − 1] is the percentage of all rows with exactly h hits. Rows with 0 hits count in the
    // denominator but get no bar. Example: hits 1, 1, 3, 0 give [50, 0, 25].
    std::vector<double> bars(largest, 0.0);
    for (const TAterme &row : terms)
        if (row.hits > 0)
            bars[row.hits - 1] += 100.0 / double(terms.size());
    return bars;
}

double hitsMean(const std::vector<TAterme> &terms)
{
    if (terms.empty())
        return 0;
    double sum = 0;
    for (const TAterme &row : terms)
        sum += row.hits;
    return sum / double(terms.size());
}

double hitsMedian(const std::vector<TAterme> &terms)
{
    if (terms.empty())
        return 0;
    std::vector<int> hits;
    for (const TAterme &row : terms)
        hits.push_back(row.hits);
    std::sort(hits.begin(), hits.end());
    // Example: sorted hits 1, 2, 5, 9 give (2 + 5) / 2 = 3.5; 1, 2, 5 give 2.
    const std::size_t middle = hits.size() / 2;
    if (hits.size() % 2 == 1)
        return hits[middle];
    return (hits[middle - 1] + hits[middle]) / 2.0;
}

QString fieldTableText(const std::vector<TAterme> &terms, const QLocale &locale)
{
    const QString tab = QStringLiteral("\t");
    const QString lineEnd = QStringLiteral("\n");
    // Mean and median lines come first, then one tab-separated line per row in the given order,
    // with numbers formatted by `locale`.
    QString text = translateText(QStringLiteral("Moyenne :")) + tab + locale.toString(hitsMean(terms)) + lineEnd
        + translateText(QStringLiteral("Médiane :")) + tab + locale.toString(hitsMedian(terms)) + lineEnd;
    for (const TAterme &row : terms)
        text += row.term + tab + locale.toString(row.hits) + lineEnd;
    return text;
}

void paintFieldBarChart(QPainter &painter, QSize size, const QString &header, const std::vector<TAterme> &selected,
                        int documents, const QFont &font, QRandomGenerator &random)
{
    const int width = size.width();
    const int height = size.height();
    const QColor scaleColour(160, 102, 153);
    const QColor frequencyColour(113, 96, 187);
    QFont bold = font;
    bold.setBold(true);
    const int textHeight = QFontMetrics(font).height();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    // A header wider than the chart starts at its left edge rather than losing both ends.
    const bool fits = QFontMetrics(bold).horizontalAdvance(header) <= width;
    painter.drawText(QRect(fits ? 0 : 4, 0, width, 20), (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                     header);

    // The percentage scale along the bottom edge.
    painter.setFont(font);
    painter.setPen(scaleColour);
    for (int percent = 0; percent <= 100; percent += 10) {
        // Ticks span x = 10 to width − 10. Example: width 220 puts 50% at 110.
        const int x = int(std::lround(percent * (width - 20) / 100.0)) + 10;
        painter.drawLine(x, height - 18, x, height - 22);
        painter.drawText(QRect(x - 30, height - 18, 60, 18), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(percent) + QLatin1Char('%'));
    }

    const std::size_t count = std::min<std::size_t>(selected.size(), kMaxBarChartTerms);
    // A bar's height is its hits/frequency ratio times unit, so together the bars fill about the
    // height left after the header, the scale and the text rows. Example: height 400, three rows,
    // textHeight 15 and ratios summing to 2 give unit = 330 / 2 = 165.
    double ratioSum = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (selected[i].frequency > 0)
            ratioSum += double(selected[i].hits) / selected[i].frequency;
    if (count == 0 || documents <= 0 || ratioSum <= 0) {
        painter.restore();
        return;
    }
    // A chart too small for its bars draws them one pixel high rather than upside down.
    const double unit = std::max(0.0, std::trunc((height - ((int(count) - 1) * textHeight + 40)) / ratioSum));

    int top = 20;
    for (std::size_t i = 0; i < count; ++i) {
        const TAterme &row = selected[i];
        // Length is the document share on the same scale as the ticks. A bar ending at or before
        // 10 gets 4 pixels so it stays visible.
        int right = int(std::lround((width - 20) * double(row.hits) / documents)) + 10;
        if (right <= 10)
            right = 14;
        const int barHeight =
            row.frequency > 0 ? int(std::lround(row.hits * unit / row.frequency)) : 0;
        const QRect bar(10, top, right - 10, std::max(barHeight, 1));
        // Each bar takes one colour from `random`, so the same generator state repeats the
        // colours.
        painter.fillRect(bar, randomPastelColour(random));
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawLine(bar.topLeft(), bar.topRight() - QPoint(1, 0));
        painter.drawLine(bar.topLeft(), bar.bottomLeft() - QPoint(0, 1));

        // The term, then its share of the documents, then its share of its frequency.
        int x = 13;
        // x advances by each piece's width, so the pieces sit side by side on the bar's first
        // line.
        const auto writePiece = [&](const QString &text, const QFont &pieceFont, const QColor &colour) {
            painter.setFont(pieceFont);
            painter.setPen(colour);
            const QFontMetrics metrics(pieceFont);
            painter.drawText(x, top + metrics.ascent(), text);
            x += metrics.horizontalAdvance(text);
        };
        writePiece(row.term, bold, Qt::black);
        writePiece(QStringLiteral("    %1% = %2/%3")
                       .arg(QString::number(100.0 * row.hits / documents, 'f', 1))
                       .arg(row.hits)
                       .arg(documents),
                   font, scaleColour);
        if (row.frequency > 0)
            writePiece(QStringLiteral("   %1% = %2/%3")
                           .arg(QString::number(100.0 * row.hits / row.frequency, 'f', 1))
                           .arg(row.hits)
                           .arg(row.frequency),
                       font, frequencyColour);
        top = bar.top() + bar.height() + textHeight;
    }
    painter.restore();
}

QString ExternalLinkGroup::rootText() const
{
    // Example: share 75 gives the name followed by " ~ 75.0%".
    return name + QStringLiteral(" ~ ") + QString::number(share, 'f', 1) + QLatin1Char('%');
}

std::vector<ExternalLinkGroup> externalLinkGroups(const TViewerPeriod &period, int cluster, int descriptor)
{
    std::vector<ExternalLinkGroup> groups;
    if (cluster < 1 || cluster >= int(period.clusters.size()))
        return groups;
    for (const TLienExt &link : period.clusters[cluster].externalLinks) {
        // A zero inside descriptor ends the list. Links of other descriptors, and those without a
        // positive target, are passed over.
        if (link.inside == 0)
            break;
        if (link.inside != descriptor || link.target <= 0)
            continue;
        // Grouped by the other cluster's number: two clusters whose names share a beginning
        // stay apart.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ExternalLinkGroup &g) { return g.cluster == link.target; });
        if (group == groups.end()) {
            // A group's weight is the value of its first link; later links to the same cluster add
            // only their words.
            groups.push_back({link.target, period.clusterName(link.target), link.value, {}, 0});
            group = groups.end() - 1;
        }
        group->words << period.displayWord(link.outside);
    }
    double total = 0;
    for (const ExternalLinkGroup &group : groups)
        total += group.weight;
    for (ExternalLinkGroup &group : groups)
        group.share = total > 0 ? 100.0 * group.weight / total : 100.0 / double(groups.size());
    return groups;
}

QString externalLinksCaption(const TViewerPeriod &period, int cluster, const QString &word)
{
    QString stored;
    if (cluster >= 1 && cluster < int(period.clusters.size())) {
        // The cluster is named by its first term's descriptor, or by nothing when that id is out
        // of range.
        const int32_t first = period.clusters[cluster].terms[0];
        if (first > 0 && first < int(period.descriptors.size()))
            stored = period.descriptors[first].mot;
    }
    return QStringLiteral("Cluster ") + stored + QLatin1Char(' ')
        + translateFormat(QStringLiteral("%s : liens externes"), word);
}

QString externalLinksText(const QString &caption, const std::vector<ExternalLinkGroup> &groups)
{
    // The caption line comes first, then each group's root line followed by its words, each
    // indented by a tab.
    QString text = translateFormat(QStringLiteral("Liens externes de %s"), caption) + QLatin1Char('\n');
    for (const ExternalLinkGroup &group : groups) {
        text += group.rootText() + QLatin1Char('\n');
        for (const QString &word : group.words)
            text += QLatin1Char('\t') + word + QLatin1Char('\n');
    }
    return text;
}
