/*
 * Builds a study report from the facts that gatherStudyFacts collects: a Methods part made of
 * prose sentences, then one table per topic, then one section per viewer data set with a strategic
 * map and a clusters table per period and, across periods, an evolution chart. writeStudyReport
 * drives it all. It creates the folder and writes the two CSV term lists. It then assembles the
 * HTML body, and each data set section writes its own CSV and PNG files through a shared
 * ReportFolder. That folder keeps every written path and the message of any failure, and the run
 * stops at the first failure. The finished body is wrapped twice: with the screen style for the
 * HTML file, and with an extra print style for the PDF, which reloads the PNGs from the folder.
 */
#include "viewer/studyreport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/vxglobal.h"
#include "extract/groupstore.h"
#include "viewer/clusterstable.h"
#include "viewer/evolutionchart.h"
#include "viewer/figurefile.h"
#include "viewer/publicationmap.h"
#include "viewer/themeevolution.h"
#include "viewer/viewerdataset.h"

namespace {

// Figures are drawn at this size in screen pixels and shown at kShownWidth, which fits the
// text width of an A4 page; the PNG files carry twice the screen resolution for print.
const QSize kMapSize(860, 600);
// The minimum size of the evolution chart; dataSetSection makes it taller when a period has many
// clusters.
const QSize kEvolutionSize(860, 520);
// figureHtml fits every figure within kShownWidth × kShownMaxHeight, keeping its proportions.
constexpr int kShownWidth = 640;
constexpr int kShownMaxHeight = 860;   // within an A4 page of the PDF
// Width of the page on which writePdf lays out the text; its height follows the A4 ratio, 700 ×
// 297 / 210 = 990.
constexpr double kPdfPageWidth = 700;
constexpr int kFigureDpi = 2 * kScreenDpi;

// Text from the project or the translations goes through this before it reaches the HTML.
// htmlTable escapes its titles but not its cells, so callers escape cells themselves.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// The report's literals are written in French and passed to translateText, which turns them into
// the current language.
QString localText(const char *french)
{
    return translateText(QString::fromUtf8(french));
}

// Whole numbers use the "%.0n" conversion of formatText, the same one the translated sentences use
// for counts.
QString count(qint64 value)
{
    return formatText(QStringLiteral("%.0n"), {value});
}

// One decimal, with the decimal sign of the language.
QString decimal(double value, int decimals = 1)
{
    QString text = QString::number(value, 'f', decimals);
    // Language 0 is the one pageHtml marks as "fr": decimal(4.5) gives "4,5" there and "4.5"
    // otherwise.
    return languageFlag() == 0 ? text.replace(u'.', u',') : text;
}

// `share` is a fraction: 0.8 gives "80 %". The space before the sign is non-breaking, so the sign
// never wraps onto a line of its own.
QString percent(double share)
{
    return decimal(100 * share, 0) + QStringLiteral("\u00a0%");
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// A fixed numeric form that is the same in every language, used for the report date and for
// extraction dates.
QString reportDate(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// An HTML table: titles, then rows of cells already escaped; `widths` in percent of the page,
// for the columns that need room.
QString htmlTable(const QStringList &titles, const QList<QStringList> &rows, const QList<int> &widths = {})
{
    // Titles past the end of `widths` get a plain <th>. Cells go in unescaped, and a row with
    // fewer cells than titles is not padded.
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\"><tr>");
    for (int c = 0; c < titles.size(); ++c)
        html += (c < widths.size() ? QStringLiteral("<th width=\"%1%\">").arg(widths[c]) : QStringLiteral("<th>"))
                + esc(titles[c]) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (const QStringList &row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row)
            html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString paragraph(const QString &text)
{
    return QStringLiteral("<p>") + text + QStringLiteral("</p>");
}

QString modeName(ProcessMode mode)
{
    // ProcessMode::Auto, and any value the switch does not name, falls through to "automatique".
    switch (mode) {
    case ProcessMode::Semi: return localText("semi-automatique");
    case ProcessMode::Expert: return localText("expert");
    case ProcessMode::Auto: break;
    }
    return localText("automatique");
}

QString extractionOptions(const TExtractionSettings &s)
{
    // The stop-word, digit and verb choices always appear. Proper nouns and the comma-separated
    // term field appear only when they are set.
    QStringList options;
    options << (s.stopWords ? localText("mots vides écartés") : localText("mots vides gardés"));
    options << (s.removeDigits ? localText("chiffres écartés") : localText("chiffres gardés"));
    options << (s.verbs == TVerbChoice::supprimer    ? localText("verbes écartés")
                : s.verbs == TVerbChoice::infinitif ? localText("verbes ramenés à l'infinitif")
                                                    : localText("verbes gardés"));
    if (s.properNouns)
        options << localText("noms propres repérés");
    if (s.unitermes)
        options << localText("champ de termes séparés par des virgules");
    return options.join(QStringLiteral(", "));
}

QString thresholdsText(const std::array<int, 4> &t)
{
    // Thresholds are printed as plain numbers, without the grouping that count() applies in
    // sizesText.
    return QStringLiteral("%1, %2, %3, %4").arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]);
}

// Counts of terms of 1, 2, 3 and 4 words.
QString sizesText(const std::array<int, 4> &counts)
{
    return QStringLiteral("%1 / %2 / %3 / %4").arg(count(counts[0]), count(counts[1]), count(counts[2]), count(counts[3]));
}

int sum(const std::array<int, 4> &values)
{
    // Total over the four term sizes, used to add up the kept candidates of every extraction
    // record.
    return values[0] + values[1] + values[2] + values[3];
}

// Items that share a statement are stated once: the statement of each group, prefixed by the
// names of its items when the groups differ.
QStringList groupedStatements(const QList<QPair<QString, QString>> &nameAndStatement)
{
    // Groups keep the order in which their statement first appears, and names keep their input
    // order. For A→s1, B→s1, C→s2 the result is "Pour A, B : s1" then "Pour C : s2". When every
    // item shares one statement, only "s1" is returned, without names. An empty input gives an
    // empty list.
    QList<QPair<QString, QStringList>> groups;
    for (const auto &item : nameAndStatement) {
        const QString &name = item.first;
        const QString &statement = item.second;
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto &group) { return group.first == statement; });
        if (found == groups.end())
            groups.append({statement, {name}});
        else
            found->second << name;
    }
    QStringList statements;
    for (const auto &[statement, names] : groups)
        statements << (groups.size() == 1 ? statement
                                          : translateFormat(QStringLiteral("Pour %s : %s"), names.join(QStringLiteral(", ")), statement));
    return statements;
}

// Between the items of a list that hold commas themselves.
QString listSeparator()
{
    // French sets a space before the semicolon; in other languages it follows the word directly.
    return languageFlag() == 0 ? QStringLiteral(" ; ") : QStringLiteral("; ");
}

// A sentence made of statements that begin in lower case.
QString capitalised(QString text)
{
    // The grouped statements are written in lower case so they can follow "Pour … :". This raises
    // the first letter once they open a sentence.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Methods ---------------------------------------------------------------------------------------

QString corpusSentence(const StudyFacts &facts)
{
    // Always returns a sentence, even with no corpus, where it states 0 documents in 0 files. The
    // per-file list uses semicolons because each item already holds a comma.
    int documents = 0;
    QStringList files;
    for (const CorpusFacts &corpus : facts.corpora) {
        documents += corpus.documents;
        files << translateFormat(QStringLiteral("%s, %.0n documents"), fileNameOf(corpus.path), corpus.documents);
    }
    return translateFormat(QStringLiteral("Le corpus étudié compte %.0n documents répartis en %d fichiers (%s) ; "
                                          "leurs empreintes SHA-256 figurent en annexe."),
                           documents, int(facts.corpora.size()), files.join(listSeparator()));
}

QString extractionSentences(const StudyFacts &facts)
{
    // One statement per kept extraction record, named after its corpus file. Corpora extracted
    // with the same field, options and thresholds therefore share one statement.
    QList<QPair<QString, QString>> statements;
    for (const CorpusFacts &corpus : facts.corpora)
        for (const ExtractionRecord &record : corpus.extractions)
            statements.append({fileNameOf(corpus.path),
                               translateFormat(QStringLiteral("les termes candidats de 1 à 4 mots ont été extraits du champ « %s » "
                                                              "avec le lexique de langue et les listes de mots vides du projet "
                                                              "(%s ; seuils d'occurrences pour 1, 2, 3 et 4 mots : %s)"),
                                               record.settings.field, extractionOptions(record.settings),
                                               thresholdsText(record.settings.thresholds))});
    // Without any extraction record there is nothing to state, and studyMethodsText drops the
    // empty text.
    if (statements.isEmpty())
        return QString();
    // The total adds the kept candidates of every size over every record of every corpus.
    int kept = 0;
    for (const CorpusFacts &corpus : facts.corpora)
        for (const ExtractionRecord &record : corpus.extractions)
            kept += sum(record.counts.kept);
    return capitalised(groupedStatements(statements).join(listSeparator()))
           + translateFormat(QStringLiteral(" ; l'extraction a donné %.0n termes candidats en tout."), kept);
}

QString terminologySentence(const TerminologyFacts &t)
{
    return translateFormat(QStringLiteral("Après validation, la terminologie compte %.0n termes (%.0n d'un mot, %.0n de deux, "
                                          "%.0n de trois, %.0n de quatre) ; le lexique de rapport regroupe %.0n synonymes "
                                          "sous %.0n termes préférentiels."),
                           t.validated, t.validatedBySize[0], t.validatedBySize[1], t.validatedBySize[2], t.validatedBySize[3],
                           t.synonyms, t.preferential);
}

QString annotationSentences(const StudyFacts &facts)
{
    // Summed over the corpora, per index field.
    QMap<QString, AnnotationFacts> byField;
    QMap<QString, QString> sourceOf;
    for (const CorpusFacts &corpus : facts.corpora)
        for (const AnnotationFacts &a : corpus.annotations) {
            AnnotationFacts &total = byField[a.indexField];
            total.documents += a.documents;
            total.termOccurrences += a.termOccurrences;
            total.withoutTerm += a.withoutTerm;
            // When several corpora keep a record for the same field, the last corpus in the list
            // gives the source field that is shown.
            if (a.record)
                sourceOf[a.indexField] = a.record->sourceField;
        }
    QStringList sentences;
    // The mean is taken over the totals, not averaged per corpus. 100 documents with 500 terms and
    // 300 with 900 give 1400 / 400 = 3.5, not the mean of 5 and 3.
    for (auto field = byField.cbegin(); field != byField.cend(); ++field) {
        const QString source = sourceOf.value(field.key());
        sentences << translateFormat(QStringLiteral("Chaque document a été annoté par les termes validés présents dans son champ "
                                                    "« %s » (champ %s) : %s termes par document en moyenne, %.0n documents "
                                                    "sans aucun terme."),
                                     source.isEmpty() ? localText("source") : source, field.key(), decimal(field->meanTerms()),
                                     field->withoutTerm);
    }
    return sentences.join(u' ');
}

QString analysisSentences(const StudyFacts &facts)
{
    QList<QPair<QString, QString>> settings;
    QStringList results;
    for (const AnalysisFacts &analysis : facts.analyses) {
        // Analyses without a run record add neither a settings statement nor a result.
        if (!analysis.run)
            continue;
        const RunRecord &run = *analysis.run;
        // Analyses run with the same mode, thresholds and cluster sizes share one grouped
        // statement. Each analysis still gets its own result entry.
        settings.append({analysis.indexation,
                         translateFormat(QStringLiteral("l'analyse des mots associés (mode %s) a retenu les descripteurs d'au "
                                                        "moins %d occurrences et les paires d'au moins %d cooccurrences, "
                                                        "l'association de deux descripteurs étant mesurée par l'indice "
                                                        "d'équivalence e = c²/(fi × fj), puis a regroupé les descripteurs en "
                                                        "clusters de %d à %d termes"),
                                         modeName(run.settings.mode), run.figures.minoc, run.figures.mincooc,
                                         run.figures.sizeMin, run.figures.sizeMax)});
        results << translateFormat(QStringLiteral("%s : %.0n documents, %.0n descripteurs retenus, %.0n paires, %d cluster(s), "
                                                  "%.0n documents bruyants"),
                                   analysis.indexation, run.figures.documents, run.figures.retainedDescriptors,
                                   run.figures.pairs, run.figures.clusters, run.figures.noisyDocuments);
    }
    // No analysis with a run record: the empty text is dropped by studyMethodsText.
    if (settings.isEmpty())
        return QString();
    return capitalised(groupedStatements(settings).join(listSeparator())) + QStringLiteral(". ") + translateFormat(QStringLiteral("Résultats : %s."), results.join(listSeparator()));
}

QString stabilitySentence(const StudyFacts &facts)
{
    int stable = 0, clusters = 0;
    // The draw count and seed come from the first analysis that has a stability table. The stable
    // and total cluster counts add up over all of them.
    const StabilityTable *first = nullptr;
    for (const AnalysisFacts &analysis : facts.analyses)
        if (analysis.stability) {
            first = first ? first : &*analysis.stability;
            stable += analysis.stableClusters();
            clusters += int(analysis.stability->clusters.size());
        }
    // No analysis has a stability table, so the sentence is left out.
    if (!first)
        return QString();
    return translateFormat(QStringLiteral("La stabilité des clusters a été estimée par %d tirages avec remise des documents "
                                          "(graine %s) : un cluster est dit stable lorsqu'il se reforme (indice de Jaccard "
                                          "d'au moins 0,5) dans au moins la moitié des tirages ; clusters stables : %d sur %d."),
                           first->replicates, QString::number(first->seed), stable, clusters);
}

// Only data sets with more than one period are named, because the comparison links successive
// periods. The threshold shown is kReportEvolutionMinimum, the value dataSetSection passes to
// traceDataSetEvolution.
QString dataSetSentences(const StudyFacts &facts)
{
    QStringList sentences;
    for (const DataSetFacts &dataSet : facts.dataSets)
        if (dataSet.periods.size() > 1)
            sentences << translateFormat(QStringLiteral("Les %d périodes du jeu de données %s (%s) ont été comparées : les "
                                                        "thèmes de deux périodes successives sont reliés lorsque l'indice "
                                                        "d'inclusion de leurs termes atteint %s."),
                                         int(dataSet.periods.size()), dataSet.file, dataSet.periods.join(QStringLiteral(", ")),
                                         decimal(kReportEvolutionMinimum));
    return sentences.join(u' ');
}

// Sections ------------------------------------------------------------------------------------

QString corporaSection(const StudyFacts &facts)
{
    QList<QStringList> rows;
    // The 64-digit hexadecimal hash is split into two halves of 32, one per line, to fit its
    // column. Hex digits need no escaping.
    for (const CorpusFacts &corpus : facts.corpora)
        rows << QStringList{esc(fileNameOf(corpus.path)),
                            QStringLiteral("<span class=\"hash\">") + corpus.sha256.left(32) + QStringLiteral("<br/>")
                                + corpus.sha256.mid(32) + QStringLiteral("</span>"),
                            count(corpus.documents), esc(corpus.fields.join(QStringLiteral(", ")))};
    return QStringLiteral("<h2>") + localText("Corpus") + QStringLiteral("</h2>")
           + htmlTable({localText("Fichier"), QStringLiteral("SHA-256"), localText("Documents"), localText("Champs")}, rows,
                       {26, 34, 11, 29});
}

QString extractionSection(const StudyFacts &facts)
{
    QList<QStringList> rows;
    for (const CorpusFacts &corpus : facts.corpora) {
        // A corpus with no extraction record gets a single row. "non enregistrés" sits in the
        // thresholds column, and its stored candidate groups fill the candidates column.
        if (corpus.extractions.empty())
            rows << QStringList{esc(fileNameOf(corpus.path)), QString(), localText("non enregistrés"), QString(),
                                sizesText(corpus.candidates), QString()};
        // Otherwise each kept record gets one row, with its own field, settings, kept counts and
        // finish date.
        for (const ExtractionRecord &record : corpus.extractions)
            rows << QStringList{esc(fileNameOf(corpus.path)), esc(record.settings.field),
                                thresholdsText(record.settings.thresholds), esc(extractionOptions(record.settings)),
                                sizesText(record.counts.kept), reportDate(record.finished)};
    }
    return QStringLiteral("<h2>") + localText("Extraction des termes") + QStringLiteral("</h2>")
           + htmlTable({localText("Corpus"), localText("Champ"), localText("Seuils (1 à 4 mots)"), localText("Options"),
                        localText("Candidats (1 / 2 / 3 / 4 mots)"), localText("Date")},
                       rows, {20, 8, 12, 24, 20, 16});
}

QString terminologySection(const StudyFacts &facts)
{
    const TerminologyFacts &t = facts.terminology;
    // The links are bare file names. writeStudyReport writes these two CSV files into the same
    // folder as the report, under the same names.
    const QList<QStringList> rows {
        {localText("Termes validés"), count(t.validated),
         QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kValidatedTermsCsv))},
        {localText("Termes préférentiels du lexique de rapport"), count(t.preferential),
         QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kReportLexiconCsv))},
        {localText("Synonymes du lexique de rapport"), count(t.synonyms), QString()},
    };
    return QStringLiteral("<h2>") + localText("Terminologie") + QStringLiteral("</h2>")
           + htmlTable({QString(), localText("Nombre"), localText("Liste complète")}, rows);
}

QString annotationSection(const StudyFacts &facts)
{
    QList<QStringList> rows;
    // Unlike annotationSentences, this table keeps one row per corpus and field rather than
    // summing across corpora.
    for (const CorpusFacts &corpus : facts.corpora)
        for (const AnnotationFacts &a : corpus.annotations)
            rows << QStringList{esc(fileNameOf(corpus.path)), esc(a.indexField),
                                a.record ? esc(a.record->sourceField) : QString(), count(a.documents),
                                decimal(a.meanTerms()), count(a.distinctTerms), count(a.withoutTerm),
                                count(a.singleTerm), count(a.overLimit)};
    return QStringLiteral("<h2>") + localText("Annotation des documents") + QStringLiteral("</h2>")
           + htmlTable({localText("Corpus"), localText("Champ annoté"), localText("Champ source"), localText("Documents"), localText("Termes par document"),
                        localText("Termes distincts"), localText("Sans terme"), localText("Un seul terme"), localText("Plus de 200 termes")},
                       rows, {20, 11, 9, 10, 10, 10, 10, 10, 10});
}

QString analysesSection(const StudyFacts &facts)
{
    QList<QStringList> rows;
    for (const AnalysisFacts &analysis : facts.analyses) {
        QString stability;
        // The stability cell is filled wherever a table exists, with or without a run record.
        if (analysis.stability)
            stability = translateFormat(QStringLiteral("%d stables sur %d (%d tirages)"), analysis.stableClusters(),
                                        int(analysis.stability->clusters.size()), analysis.stability->replicates);
        if (!analysis.run) {
            // Nine empty cells keep the stability text in the eleventh column, under its title.
            rows << QStringList{esc(analysis.indexation), localText("non enregistrés"), QString(), QString(), QString(), QString(),
                                QString(), QString(), QString(), QString(), stability};
            continue;
        }
        const RunRecord &run = *analysis.run;
        const ProcessRunFigures &f = run.figures;
        // Descriptors are shown as the total, then the retained count in parentheses.
        rows << QStringList{esc(analysis.indexation), modeName(run.settings.mode), QString::number(f.minoc),
                            QString::number(f.mincooc),
                            QStringLiteral("%1–%2").arg(run.figures.sizeMin).arg(run.figures.sizeMax),
                            count(f.documents), count(f.descriptors) + QStringLiteral(" (") + count(f.retainedDescriptors)
                                                    + QStringLiteral(")"),
                            count(f.pairs), count(f.clusters), count(f.noisyDocuments), stability};
    }
    return QStringLiteral("<h2>") + localText("Analyses") + QStringLiteral("</h2>")
           + htmlTable({localText("Indexation"), localText("Mode"), localText("Occurrences min."), localText("Cooccurrences min."),
                        localText("Termes par cluster"), localText("Documents"), localText("Descripteurs (retenus)"), localText("Paires"),
                        localText("Clusters"), localText("Documents bruyants"), localText("Stabilité")},
                       rows, {20, 7, 8, 9, 7, 8, 9, 6, 7, 8, 11});
}

// The files of one report, gathered as they are written.
struct ReportFolder
{
    QDir dir;
    // Full paths of every file written so far, in order of writing. They are returned to the
    // caller, and writePdf reloads the PNG files from them.
    QStringList attachments;
    // Message of the latest failed write; it stays empty while all writes succeed.
    // writeStudyReport checks it after each data set section.
    QString error;

    // On failure the message is kept and the path is not added, so attachments only lists files
    // that were written.
    bool writeFigure(const QString &name, const Figure &figure)
    {
        QString failure;
        if (!writeFigureFile(dir.filePath(name), FigureFormat::Png, kFigureDpi, figure, &failure)) {
            error = failure;
            return false;
        }
        attachments << dir.filePath(name);
        return true;
    }

    // Same contract as writeFigure, for text files written through writeFileAtomically.
    bool writeText(const QString &name, const QByteArray &bytes)
    {
        QString failure;
        if (!writeFileAtomically(dir.filePath(name), bytes, &failure)) {
            error = failure;
            return false;
        }
        attachments << dir.filePath(name);
        return true;
    }
};

QString figureHtml(const QString &name, const QSize &size, const QString &caption)
{
    // The width is the smaller of 640 and the width at which the height would reach 860. A 860 ×
    // 600 map gets width 640 and height 600 × 640 / 860 = 446. A 860 × 1380 chart gets 860 × 860 /
    // 1380 = 535, then height 1380 × 535 / 860 = 858, so tall charts shrink to fit the page.
    const int width = std::min(kShownWidth, kShownMaxHeight * size.width() / size.height());
    const int height = size.height() * width / size.width();
    // The caption serves both as the alt text and as the italic line under the picture.
    return QStringLiteral("<p class=\"figure\"><img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\"/><br/><i>%4</i></p>")
        .arg(esc(name)).arg(width).arg(height).arg(esc(caption));
}

// The clusters of one period, with their stability when it was measured.
QString periodClustersHtml(const std::vector<ClusterSummary> &clusters, const AnalysisFacts *analysis)
{
    // The three stability columns appear only when the period has an analysis with a stability
    // table.
    const bool stability = analysis && analysis->stability;
    QStringList titles{localText("Cluster"), localText("Terme central"), localText("Autres termes"), localText("Documents"),
                       localText("Centralité du cluster"), localText("Densité du cluster"), localText("Quadrant")};
    if (stability)
        titles << localText("Reformé") << localText("Jaccard moyen") << localText("Même quadrant");
    QList<QStringList> rows;
    for (const ClusterSummary &cluster : clusters) {
        // The first term is the central one; value(0) gives an empty cell for a cluster with no
        // terms.
        QStringList row{QString::number(cluster.number), esc(cluster.terms.value(0)),
                        esc(cluster.terms.mid(1).join(QStringLiteral(", "))), count(cluster.documents),
                        count(cluster.centrality), count(cluster.density), esc(quadrantName(quadrantOfNumber(cluster.quadrant)))};
        if (stability) {
            const auto &measured = analysis->stability->clusters;
            const auto found = std::find_if(measured.begin(), measured.end(),
                                            [&](const ClusterStability &c) { return c.cluster == cluster.number; });
            // A cluster missing from the stability table keeps three empty cells, so the columns
            // stay aligned.
            if (found == measured.end())
                row << QString() << QString() << QString();
            else
                row << percent(found->reformedShare) << decimal(found->meanJaccard, 2) << percent(found->sameQuadrantShare);
        }
        rows << row;
    }
    // Each list of widths adds up to 100 and has one entry per title of its case.
    const QList<int> widths = stability ? QList<int>{7, 12, 17, 10, 9, 8, 12, 8, 8, 9} : QList<int>{7, 15, 30, 9, 10, 9, 20};
    return htmlTable(titles, rows, widths);
}

// Matches on the indexation name and returns the first match. It returns null when the period has
// no analysis among the facts, and periodClustersHtml then shows no stability.
const AnalysisFacts *analysisNamed(const StudyFacts &facts, const QString &indexation)
{
    for (const AnalysisFacts &analysis : facts.analyses)
        if (analysis.indexation == indexation)
            return &analysis;
    return nullptr;
}

// Every period of one data set (its map, then its clusters), the whole clusters table as a
// file, and the evolution of the themes.
QString dataSetSection(const StudyFacts &facts, const DataSetFacts &dataSet, ReportFolder &folder, ProgressSink &progress)
{
    // Base of every file name this section writes: the data set file without its extension.
    const QString base = QFileInfo(dataSet.file).completeBaseName();
    QString html = QStringLiteral("<h2 class=\"newpage\">") + esc(translateFormat(QStringLiteral("Jeu de données %s"), dataSet.file))
                   + QStringLiteral("</h2>");

    TViewerDataSet model;
    // Messages from opening the data set are dropped, so the report run shows no dialogs.
    class QuietMessages : public UserMessages
    {
    public:
        void message(Kind, const QString &) override {}
    } quiet;
    // A data set that cannot be opened gets its heading and a note only. folder.error stays
    // untouched, so the report goes on with the next data set.
    if (!model.open(facts.project, dataSet.file, quiet, silentProgress()))
        return html + paragraph(localText("Ce jeu de données ne nomme aucune période."));
    // A failure here or in writing the table returns an empty section. The message goes into
    // folder.error, and writeStudyReport stops on it.
    const auto table = readClustersTable(facts.project, dataSet.periods, &folder.error);
    if (!table)
        return QString();
    const QString tableName = safeFileNameComponent(base + QStringLiteral("-clusters.csv"));
    if (!writeClustersTable(*table, folder.dir.filePath(tableName), ClustersTableFormat::Csv, &folder.error))
        return QString();
    folder.attachments << folder.dir.filePath(tableName);
    html += paragraph(translateFormat(QStringLiteral("Tableau des clusters de toutes les périodes : %s"),
                                      QStringLiteral("<a href=\"%1\">%1</a>").arg(esc(tableName))));

    QFont font;
    font.setPointSize(9);
    // Each period after the first begins on a new page through the "newpage" class. Its map is
    // named base-map-N.png, numbered from 1.
    for (int p = 0; p < model.periodCount(); ++p) {
        const TViewerPeriod &period = model.periods()[p];
        progress.status(period.indexation);
        const QString caption = translateFormat(QStringLiteral("Période %d : %s"), p + 1, period.indexation);
        html += (p == 0 ? QStringLiteral("<h3>") : QStringLiteral("<h3 class=\"newpage\">")) + esc(caption) + QStringLiteral("</h3>");
        if (period.clusterCount() == 0) {
            html += paragraph(localText("Aucun cluster."));
            continue;
        }
        const QString name = safeFileNameComponent(base + QStringLiteral("-map-%1.png").arg(p + 1));
        const Figure map{kMapSize,
                         [&period, p, font](QPainter &painter, QSize size) {
                             PublicationMapOptions options;
                             options.periodNumber = p;
                             options.font = font;
                             paintPublicationMap(painter, size, period, options);
                         },
                         caption};
        if (!folder.writeFigure(name, map))
            return QString();
        html += figureHtml(name, kMapSize, translateFormat(QStringLiteral("Diagramme stratégique de la période %d"), p + 1));
        std::vector<ClusterSummary> clusters;
        // The whole-data-set table is filtered by indexation to get this period's clusters.
        for (const ClustersTableRow &row : *table)
            if (row.period == period.indexation)
                clusters.push_back(row.cluster);
        html += periodClustersHtml(clusters, analysisNamed(facts, period.indexation));
    }

    // Evolution needs at least two periods. A tracing failure does not stop the report; its
    // message is shown in place of the chart.
    if (model.periodCount() > 1) {
        QString error;
        const auto evolution = traceDataSetEvolution(facts.project, facts.project.folderClustering + dataSet.file,
                                                     OverlapIndex::Inclusion, kReportEvolutionMinimum, &error);
        html += QStringLiteral("<h3 class=\"newpage\">") + localText("Évolution des thèmes") + QStringLiteral("</h3>");
        if (!evolution)
            html += paragraph(esc(error));
        else {
            const QString name = safeFileNameComponent(base + QStringLiteral("-evolution.png"));
            const QString caption = localText("Évolution des thèmes d'une période à la suivante");
            // Room for the name of every cluster of the fullest period.
            std::size_t fullest = 0;
            for (const auto &clusters : evolution->periods)
                fullest = std::max(fullest, clusters.size());
            const QSize size(kEvolutionSize.width(), std::max(kEvolutionSize.height(), 100 + 16 * int(fullest)));
            const Figure figure{size,
                                [&evolution](QPainter &painter, QSize size) { paintEvolutionChart(painter, size, *evolution); },
                                caption};
            if (!folder.writeFigure(name, figure))
                return QString();
            html += figureHtml(name, size, caption);
        }
    }
    return html;
}

QByteArray csvLine(const QStringList &cells)
{
    // Cells are joined with commas, each quoted as csvField decides, and the line ends with CRLF.
    // An empty list gives a bare line end.
    QByteArray line;
    for (const QString &cell : cells)
        line += (line.isEmpty() ? QByteArray() : QByteArray(",")) + csvField(cell);
    return line + "\r\n";
}

QByteArray validatedTermsCsv(const TProjet &project)
{
    QByteArray csv = csvLine({localText("Terme"), localText("Mots"), localText("Occurrences")});
    // Without the lexicon database the file still holds its header, so the link in
    // terminologySection points to an existing file.
    if (!QFileInfo::exists(lexiconDatabasePath(project.folderLexiques)))
        return csv;
    TGroupesParTaille bySize;
    loadValidatedBySize(project.folderLexiques, bySize);
    // Rows follow the order of bySize, so terms come grouped by their number of words.
    for (const QList<TGroupe> &groups : bySize)
        for (const TGroupe &group : groups)
            csv += csvLine({groupText(group), QString::number(group.taille), QString::number(group.occ)});
    return csv;
}

QByteArray reportLexiconCsv(const TProjet &project)
{
    // Same contract as validatedTermsCsv: header only when the lexicon database is missing.
    QByteArray csv = csvLine({localText("Terme préférentiel"), localText("Liste des synonymes")});
    if (!QFileInfo::exists(lexiconDatabasePath(project.folderLexiques)))
        return csv;
    for (const TEntreeReport &entry : loadReportLexicon(project.folderLexiques)) {
        QStringList synonyms;
        for (const TGroupe &synonym : entry.synonymes)
            synonyms << groupText(synonym);
        // All synonyms of one entry go in a single cell, separated by semicolons.
        csv += csvLine({groupText(entry.preferentiel), synonyms.join(QStringLiteral("; "))});
    }
    return csv;
}

// The "hash" class is used by corporaSection, "methods" by writeStudyReport's Methods block, and
// "newpage" by the headings of dataSetSection.
const char kStyle[] =
    "body{font-family:\"Noto Sans\",sans-serif;font-size:10pt;max-width:60em;margin:1em auto;color:#000;}"
    "h1{font-size:16pt;}h2{font-size:13pt;background-color:#eed;padding:3px;margin-top:18px;}"
    "h3{font-size:11pt;}h4{font-size:10pt;}"
    "table{border-collapse:collapse;margin-bottom:6px;}td,th{border:1px solid #bbb;padding:2px 4px;font-size:8pt;}"
    "th{background-color:#eee;font-size:7pt;}.hash{font-family:monospace;font-size:7pt;}.methods p{text-align:justify;}"
    ".figure{text-align:center;}.newpage{page-break-before:always;}";

// The page's tables are set smaller on paper, where their columns share an A4 width.
const char kPrintStyle[] = "td{font-size:7pt;}th{font-size:6pt;}";

QString pageHtml(const StudyFacts &facts, const QString &body, const QString &extraStyle = {})
{
    // The title is used both as <title> and as the <h1>. QTextDocument reads <title> into its
    // DocumentTitle, which writePdf passes to the PDF metadata.
    const QString title = translateFormat(QStringLiteral("Rapport d'étude du projet « %s »"), facts.project.nom);
    return QStringLiteral("<!DOCTYPE html><html lang=\"%1\"><head><meta charset=\"utf-8\"/><title>%2</title><style>%3</style>"
                          "</head><body><h1>%2</h1>")
               .arg(languageFlag() == 0 ? QStringLiteral("fr") : QStringLiteral("en"), esc(title), QString::fromLatin1(kStyle) + extraStyle)
           + paragraph(esc(translateFormat(QStringLiteral("Tavirene %s, rapport établi le %s"), facts.version,
                                           reportDate(facts.made))))
           + body + QStringLiteral("</body></html>");
}

// The same page as a PDF file: A4, the pictures from the report folder.
bool writePdf(const QString &html, const ReportFolder &folder, const QString &fileName, QString *error)
{
    QTextDocument document;
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSize(9);
    document.setDefaultFont(font);
    // Each PNG is registered under its bare file name, the same src that figureHtml writes.
    // QTextDocument can then find the pictures without resolving paths.
    for (const QString &attachment : folder.attachments)
        if (attachment.endsWith(QLatin1String(".png")))
            document.addResource(QTextDocument::ImageResource, QUrl(fileNameOf(attachment)), QImage(attachment));
    document.setHtml(html);
    // Laid out on a page as wide as the screen page the figures are sized for, then scaled to A4.
    document.setPageSize(QSizeF(kPdfPageWidth, kPdfPageWidth * 297 / 210));
    const QString temporary = fileName + QStringLiteral(".part");
    {
        QPdfWriter writer(temporary);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Tavirene ") + programVersion());
        document.print(&writer);
    }
    // QFile::rename does not replace an existing file, so the previous PDF is removed first.
    QFile::remove(fileName);
    // An empty output counts as a failure as well. In either case the partial file is deleted.
    if (!QFileInfo(temporary).size() || !QFile::rename(temporary, fileName)) {
        *error = translateFormat(QStringLiteral("Impossible d'écrire le fichier %s"), fileName);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

QString studyMethodsText(const StudyFacts &facts)
{
    QString html;
    // The sentences keep this fixed order. Empty ones, from facts that have no records, are
    // skipped; every other one is escaped and becomes a paragraph.
    for (const QString &text : {corpusSentence(facts), extractionSentences(facts), terminologySentence(facts.terminology),
                                annotationSentences(facts), analysisSentences(facts), stabilitySentence(facts),
                                dataSetSentences(facts),
                                translateFormat(QStringLiteral("Les traitements ont été réalisés avec Tavirene %s."), facts.version)})
        if (!text.isEmpty())
            html += paragraph(esc(text));
    return html;
}

std::optional<StudyReportFiles> writeStudyReport(const TProjet &project, const QString &dataSet, const QString &folderPath,
                                                 ProgressSink &progress, QString *error)
{
    // The folder is set up before the directory exists; mkpath creates it on the next line.
    ReportFolder folder{QDir(folderPath), {}, {}};
    if (!QDir().mkpath(folderPath)) {
        *error = translateFormat(QStringLiteral("Le répertoire %s n'a pas été créé !"), folderPath);
        return std::nullopt;
    }
    progress.status(localText("Rapport d'étude"));
    const StudyFacts facts = gatherStudyFacts(project, dataSet);
    // The term lists are written first. Either failure ends the run before any HTML is built.
    if (!folder.writeText(QString::fromLatin1(kValidatedTermsCsv), validatedTermsCsv(project))
        || !folder.writeText(QString::fromLatin1(kReportLexiconCsv), reportLexiconCsv(project))) {
        *error = folder.error;
        return std::nullopt;
    }
    QString body = QStringLiteral("<h2>") + localText("Méthodes") + QStringLiteral("</h2><div class=\"methods\">")
                   + studyMethodsText(facts) + QStringLiteral("</div>") + corporaSection(facts) + extractionSection(facts)
                   + terminologySection(facts) + annotationSection(facts) + analysesSection(facts);
    // Each section may write files. A non-empty folder.error after a section stops the run, and
    // the section's partial HTML is dropped.
    for (const DataSetFacts &dataSetFacts : facts.dataSets) {
        const QString section = dataSetSection(facts, dataSetFacts, folder, progress);
        if (!folder.error.isEmpty()) {
            *error = folder.error;
            return std::nullopt;
        }
        body += section;
    }
    // The same body is wrapped twice: once for the HTML file, and once with the smaller print
    // fonts for the PDF.
    const QString html = pageHtml(facts, body);
    const QString printed = pageHtml(facts, body, QString::fromLatin1(kPrintStyle));
    // The attachments are copied here, after every section. They hold the CSV lists, the cluster
    // tables and the PNG figures, but not the HTML or the PDF.
    StudyReportFiles files{folder.dir.filePath(QString::fromLatin1(kStudyReportHtml)),
                           folder.dir.filePath(QString::fromLatin1(kStudyReportPdf)), folder.attachments};
    // The HTML is written first. A PDF failure still leaves the HTML file in place, and the error
    // names the PDF file.
    if (!writeFileAtomically(files.html, html.toUtf8(), error) || !writePdf(printed, folder, files.pdf, error))
        return std::nullopt;
    return files;
}
