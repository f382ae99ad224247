/*
 * Gathers the figures of a study for a project. For each corpus that is its file hash, documents,
 * fields, the term figures of its index fields, its extraction records and its candidate groups by
 * size; then the validated and preferential terminology; then, for each indexation, its run record
 * and stability. gatherStudyFacts picks the indexations first, derives from them the corpus files,
 * and reads each file once. When a corpus does not open, only its path, hash and candidate counts
 * are filled.
 */
#include "viewer/studyfacts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "corpus/xmldocvx.h"
#include "extract/groupstore.h"
#include "extract/lexicon.h"
#include "viewer/clusterstable.h"
#include "viewer/viewerdataset.h"

#ifndef TAVIRENE_VERSION
// A build without its own version reports "0".
#define TAVIRENE_VERSION "0"
#endif

namespace {

const QString kIndexPrefix = QStringLiteral("index_");
// Annotation warns above this many terms in a document.
constexpr int kTermLimit = 200;

// An empty string when the file cannot be opened or read, so a missing corpus carries no hash.
QString fileSha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// The figures of every index field, read from the documents themselves.
std::vector<AnnotationFacts> annotationFacts(TXMLdocvx &corpus, const QString &path)
{
    std::vector<AnnotationFacts> facts;
    // indexes[f] is the column of facts[f]; both grow together so a single pass over the documents
    // fills every index field.
    QList<int> indexes;
    for (const QString &field : corpus.fields())
        if (field.startsWith(kIndexPrefix)) {
            AnnotationFacts annotation;
            annotation.indexField = field;
            annotation.record = readAnnotationRecord(annotationRecordFileName(path, field));
            facts.push_back(annotation);
            indexes << corpus.fieldIndex(field);
        }
    // No index field: the documents are not read at all.
    if (facts.empty())
        return facts;
    std::vector<QSet<QString>> distinct(facts.size());
    corpus.readOnlyFields(indexes);
    corpus.rewind();
    while (corpus.nextDocument())
        for (std::size_t f = 0; f < facts.size(); ++f) {
            // Pieces are split on ';' with empty ones dropped: "a;;b;" gives two terms.
            // Occurrences count the pieces as they are, while distinct terms are trimmed, so " a"
            // and "a" count once.
            const QStringList terms = corpus.fieldValue(indexes[f]).split(u';', Qt::SkipEmptyParts);
            AnnotationFacts &annotation = facts[f];
            ++annotation.documents;
            annotation.termOccurrences += terms.size();
            // Each comparison adds 0 or 1.
            annotation.withoutTerm += terms.isEmpty();
            annotation.singleTerm += terms.size() == 1;
            annotation.overLimit += terms.size() > kTermLimit;
            for (const QString &term : terms)
                distinct[f].insert(term.trimmed());
        }
    for (std::size_t f = 0; f < facts.size(); ++f)
        facts[f].distinctTerms = int(distinct[f].size());
    return facts;
}

CorpusFacts corpusFacts(const TProjet &project, const QString &path)
{
    CorpusFacts facts;
    facts.path = path;
    facts.sha256 = fileSha256(path);
    TXMLdocvx corpus;
    if (corpus.openCorpus(path) == TXMLdocvx::OpenOk) {
        facts.documents = corpus.indexDocuments();
        facts.fields = corpus.fields();
        facts.annotations = annotationFacts(corpus, path);
        corpus.closeReader();
    }
    for (const QString &field : facts.fields)
        if (const auto record = readExtractionRecord(extractionRecordFileName(project.folderLexiques, path, field)))
            facts.extractions.push_back(*record);
    // Candidate groups are counted only when the lexicon database exists; a group of size s (1 to
    // 4) counts in candidates[s - 1], other sizes are skipped.
    if (QFileInfo::exists(lexiconDatabasePath(project.folderLexiques)))
        for (const TGroupe &group : loadGroups(project.folderLexiques, u'C', corpusKeyOf(path)))
            if (group.taille >= 1 && group.taille <= 4)
                ++facts.candidates[group.taille - 1];
    return facts;
}

TerminologyFacts terminologyFacts(const TProjet &project)
{
    TerminologyFacts facts;
    if (!QFileInfo::exists(lexiconDatabasePath(project.folderLexiques)))
        return facts;
    TGroupesParTaille bySize;
    facts.validated = loadValidatedBySize(project.folderLexiques, bySize);
    // The four size slots of bySize give the validated counts per size.
    for (int k = 0; k < 4; ++k)
        facts.validatedBySize[k] = int(bySize[k].size());
    // Each report entry is one preferential term; its synonyms are summed over all entries.
    for (const TEntreeReport &entry : loadReportLexicon(project.folderLexiques)) {
        ++facts.preferential;
        facts.synonyms += int(entry.synonymes.size());
    }
    return facts;
}

QStringList filesOf(const QString &folder, const QString &mask)
{
    return QDir(folder).entryList({mask}, QDir::Files, QDir::Name);
}

} // namespace

// Without a stability record no cluster counts as stable; otherwise those whose reformed share
// reaches kStableShare.
int AnalysisFacts::stableClusters() const
{
    int stable = 0;
    if (stability)
        for (const ClusterStability &cluster : stability->clusters)
            stable += cluster.reformedShare >= kStableShare;
    return stable;
}

QString programVersion()
{
    return QStringLiteral(TAVIRENE_VERSION);
}

StudyFacts gatherStudyFacts(const TProjet &project, const QString &dataSet)
{
    StudyFacts facts;
    facts.project = project;
    facts.version = programVersion();
    facts.made = QDateTime::currentDateTime();

    QStringList corpusPaths, indexations;
    // A named data set: only its file name is used, and its periods are the indexations to
    // describe.
    if (!dataSet.isEmpty()) {
        const QString name = QFileInfo(dataSet).fileName();
        facts.dataSets.push_back({name, dataSetPeriods(project, name)});
        indexations = facts.dataSets.back().periods;
    } else {
        // chopped(4) removes the ".run" suffix, leaving the indexation name.
        for (const QString &name : filesOf(project.folderClustering, QStringLiteral("*.run")))
            indexations << name.chopped(4);
        // The corpora analysed; before any analysis, every corpus of the project.
        if (indexations.isEmpty())
            for (const QString &name : filesOf(project.folderCorpusXML, QStringLiteral("*.xml")))
                corpusPaths << project.folderCorpusXML + name;
        for (const QString &name : filesOf(project.folderClustering, QStringLiteral("*.tavviewer")))
            facts.dataSets.push_back({name, dataSetPeriods(project, name)});
    }
    // Each indexation names its corpus; a corpus shared by several indexations is listed, and
    // read, once.
    for (const QString &indexation : indexations) {
        QString corpus, field;
        splitIndexation(indexation, &corpus, &field);
        const QString path = periodCorpusFile(project, corpus);
        if (!corpusPaths.contains(path))
            corpusPaths << path;
    }
    for (const QString &path : corpusPaths)
        facts.corpora.push_back(corpusFacts(project, path));
    facts.terminology = terminologyFacts(project);
    // One analysis per indexation, in the order of the indexations.
    for (const QString &indexation : indexations)
        facts.analyses.push_back({indexation, readRunRecord(runRecordFileName(project, indexation)),
                                  readStabilityFile(stabilityFileName(project, indexation))});
    return facts;
}
