#include "process/processrun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/htmllogbook.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "corpus/xmldocvx.h"
#include "process/clustering.h"
#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/clusterstability.h"
#include "process/cooccurrence.h"
#include "process/occurrences.h"
#include "process/periods.h"
#include "process/runrecord.h"
#include "process/runreport.h"
#include "process/serialtasks.h"
#include "process/stagedfiles.h"
#include "process/strategicdiagram.h"

namespace {

const QChar kCross(0x00D7);
const QString kIndexPrefix = QStringLiteral("index_");

QString tr(const char16_t *text)
{
    return translateText(QString::fromUtf16(text));
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Checkpoints the write-ahead log into the database file and returns to the rollback journal.
// When another connection keeps the file open the switch cannot happen: the log then stays in
// use, still safe, and SQLite folds it in when the last connection closes.
struct RollbackJournalGuard
{
    SqliteDatabase &db;
    bool active = false;
    ~RollbackJournalGuard()
    {
        if (!active)
            return;
        try {
            db.exec(QStringLiteral("PRAGMA journal_mode = DELETE;"));
        } catch (const SqliteError &) {
        }
    }
};

// The report support files, copied into `folder` where they are missing or differ. Copying an
// identical file again would leave the same bytes, at the price of a synced write per file and
// per run.
void copyChangedReportSupportFiles(const QString &folder)
{
    for (const QString &name : reportSupportFileNames()) {
        const QString source = userFolder() + name;
        const QString target = withTrailingSlash(folder) + name;
        const QFileInfo sourceInfo(source);
        const QFileInfo targetInfo(target);
        if (!targetInfo.isFile() || targetInfo.size() != sourceInfo.size() || readFileBytes(source) != readFileBytes(target))
            copyFileReplacing(source, target);
    }
}

// A stage that cannot go on: its message is given, the run stops.
struct RunStopped
{
    int code;
};

// A result file that could not be written on the file thread; the run stops with its message.
struct FileNotWritten
{
    QString message;
};

// The run's messages, also written into its logbook entry once there is one, so that the
// logbook tells why a run stopped or what it warned about.
class LoggedMessages : public UserMessages
{
public:
    explicit LoggedMessages(UserMessages &shown) : m_shown(shown) {}
    void setLogbook(THTMLLogbook *logbook) { m_logbook = logbook; }
    void message(Kind kind, const QString &text) override
    {
        if (m_logbook)
            m_logbook->add(QStringLiteral("<p><b>") + text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br />"))
                           + QStringLiteral("</b></p>"));
        m_shown.message(kind, text);
    }
    bool ask(const QString &question, bool defaultAnswer) override { return m_shown.ask(question, defaultAnswer); }

private:
    UserMessages &m_shown;
    THTMLLogbook *m_logbook = nullptr;
};

// What the report gives out while it is written on a thread of its own, kept in order to be
// given out at the report's stage: progress texts, logbook lines and messages.
class DeferredReport : public UserMessages
{
public:
    enum class Goes { Progress, Logbook, Message };
    struct Line
    {
        Goes goes;
        Kind kind;
        QString text;
    };

    void status(const QString &text) { m_lines.push_back({ Goes::Progress, Kind::Information, text }); }
    void log(const QString &html) { m_lines.push_back({ Goes::Logbook, Kind::Information, html }); }
    void message(Kind kind, const QString &text) override { m_lines.push_back({ Goes::Message, kind, text }); }
    std::vector<Line> take() { return std::exchange(m_lines, {}); }

private:
    std::vector<Line> m_lines;
};

class ProcessRun
{
public:
    ProcessRun(const ProcessRunRequest &request, ProgressSink &progress, UserMessages &messages, ProcessRunFigures &figures)
        : m_request(request), m_progress(progress), m_messages(messages), m_figures(figures),
          m_indexation(indexationName(request.corpusPath, request.field)),
          m_indexationPath(indexationPath(request.corpusPath, request.field)),
          m_clustering(request.project.folderClustering)
    {
    }

    int run();

private:
    QString resultPath(const QString &suffix) const { return m_clustering + m_indexation + suffix; }
    void log(const QString &html) { m_logbook->add(html); }
    void stepDone(const QString &key, const QString &text)
    {
        if (!text.isEmpty())
            m_progress.status(text);
        m_progress.stepDone(key);
    }
    // Between stages, until the results are switched, a cancel stops the run with the previous
    // results kept.
    void timeStage(const QString &stage)
    {
        m_figures.stageTimes.push_back({ stage, m_stageTimer.restart() / 1000.0 });
        if (m_transaction && m_progress.cancelRequested())
            fail(UserMessages::Kind::Information, tr(u"Analyse annulée : les résultats précédents sont gardés."), 8);
    }
    [[noreturn]] void fail(UserMessages::Kind kind, const QString &text, int code)
    {
        m_messages.message(kind, text);
        throw RunStopped { code };
    }

    void readCorpus();
    void buildDictionary();
    void buildPairs();
    void writeMatrixFile(const PairTable &pairsInOrder, int32_t retained);
    void logDictionaryAndPairs();
    void aggregateClusters();
    void logThinClusters(const std::vector<TCluster> &clusters, const std::vector<std::vector<int32_t>> &documents);
    void referenceDocuments();
    void computeAttractionPowers();
    void concatenate();
    void prepareReport();
    void waitForStorageAndFiles();
    void writeRecord();
    void switchRows();
    void report();
    void switchFiles();
    int stopWith(int code);
    QString noPairsMessage() const;
    QString noClustersMessage() const;

    const ProcessRunRequest &m_request;
    ProgressSink &m_progress;
    LoggedMessages m_messages;
    ProcessRunFigures &m_figures;
    const QString m_indexation;
    const QString m_indexationPath;
    const QString m_clustering;
    QElapsedTimer m_stageTimer;

    std::unique_ptr<THTMLLogbook> m_logbook;
    SqliteDatabase m_db;
    std::unique_ptr<ClusteringStore> m_store;
    // The new results, kept apart from the previous ones until the whole run has gone through:
    // the rows of the four tables in one open transaction, the files staged beside their targets.
    std::optional<SqliteTransaction> m_transaction;
    StagedFiles m_files;

    // What the corpus gives: the pieces of every index field of every document, and the chosen one cut.
    CorpusIndexFields m_fields;
    std::optional<IndexFieldsCollector> m_fieldsCollector;   // fills m_fields
    DictionaryBuilder m_builder;
    Dictionary m_dictionary;
    DocumentOccurrences m_occurrences;
    PairTable m_pairs;
    DocumentImages m_images;
    int32_t m_noisy = 0;
    // What the later stages read of the results, as the files and rows hold them once written.
    std::optional<std::vector<TCluster>> m_clusters;   // none when the clusters file would not read back
    Dictionary m_storedDictionary;
    std::shared_ptr<const std::vector<std::vector<int32_t>>> m_clusterDocuments;
    // The report, written while the rows and files are stored and the periods compiled, given
    // out at its own stage.
    DeferredReport m_reportLines;

    // Rows and files are written on threads of their own while the run goes on computing; the
    // rows in the order of the stages. Declared last: they end before what their tasks use.
    SerialTasks m_storage;
    SerialTasks m_fileWriting;
    SerialTasks m_reporting;
};

// The noisy documents copied from the corpus into `fileName`, as a corpus of their own.
void writeNoisyDocuments(const QString &corpusPath, const QString &indexationPath, const QString &fileName,
                         const QString &date, const std::vector<int32_t> &noisy)
{
    TXMLdocvx source;
    if (source.openCorpus(corpusPath) != TXMLdocvx::OpenOk)
        return;
    TXMLdocvx out;
    out.addMetadata(QStringLiteral("Date"), date);
    out.addMetadata(QStringLiteral("Documents_bruyants"), indexationPath + QStringLiteral("xml"));
    for (const QString &field : source.fields())
        out.addField(field);
    if (!out.createCorpus(fileName))
        throw FileNotWritten { out.errorString() };
    // Documents are copied or skipped as they stand: only a value that is not valid UTF-8 is
    // decoded, so that it is written as reading and writing it would.
    std::size_t next = 0;
    for (int32_t d = 1; next < noisy.size(); ++d) {
        const bool wanted = noisy[next] == d;
        if (!(wanted ? source.copyDocument(out) : source.skipDocument()))
            break;
        next += wanted ? 1 : 0;
    }
    source.closeReader();
    if (!out.closeCorpus())
        throw FileNotWritten { out.errorString() };
}

void ProcessRun::readCorpus()
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(m_request.corpusPath) != TXMLdocvx::OpenOk)
        fail(UserMessages::Kind::Warning,
             tr(u"Le fichier est inaccessible. Causes possibles  - il est utilisé par une autre application, - le contenu du lecteur a changé"), 3);
    const int chosen = corpus.fieldIndex(kIndexPrefix + m_request.field);
    if (chosen < 0)
        fail(UserMessages::Kind::Error, tr(u"Vous n'avez pas choisi le champ d'indexation"), 1);
    std::vector<int> indexFields;
    for (int f = 0; f < corpus.fieldCount(); ++f)
        if (corpus.fields()[f].startsWith(kIndexPrefix)) {
            indexFields.push_back(f);
            m_fields.names << corpus.fields()[f];
            if (f == chosen)
                m_fields.chosen = static_cast<int>(indexFields.size()) - 1;
        }
    corpus.readOnlyFields(QList<int>(indexFields.begin(), indexFields.end()));
    // The report's pieces of every index field are cut on another thread; the report waits for them.
    m_fieldsCollector.emplace(m_fields, int(indexFields.size()), m_fields.chosen);
    // The analysed field is cut into the dictionary and the report's pieces on a third thread,
    // in batches of documents taken in order, while this one reads the corpus.
    AnalysedFieldReader reader(m_builder, m_fields.pieces[m_fields.chosen]);
    SerialTasks dictionary;
    constexpr std::size_t kDocumentsPerBatch = 4096;
    std::vector<QString> chosenValues;
    auto handOver = [&] {
        dictionary.post([&reader, batch = std::move(chosenValues)] {
            for (const QString &value : batch)
                reader.addDocument(value);
        });
        chosenValues = {};
        chosenValues.reserve(kDocumentsPerBatch);
    };
    std::vector<QString> values(indexFields.size());
    int32_t documents = 0;
    while (corpus.nextDocument()) {
        chosenValues.push_back(corpus.values()[chosen]);
        if (chosenValues.size() == kDocumentsPerBatch)
            handOver();
        for (std::size_t i = 0; i < indexFields.size(); ++i)
            values[i] = corpus.values()[indexFields[i]];
        m_fieldsCollector->addDocument(values);
        if (++documents % 8192 == 0)
            m_progress.setPosition(documents);
    }
    handOver();
    corpus.closeReader();
    dictionary.wait();
    if (!corpus.damageText().isEmpty())
        fail(UserMessages::Kind::Error, corpus.damageText(), 3);
    m_figures.documents = documents;
}

void ProcessRun::buildDictionary()
{
    const int32_t d = m_figures.documents;
    if (m_request.settings.mode == ProcessMode::Auto) {
        m_figures.minoc = autoMinOccurrences(d);
        m_figures.mincooc = autoMinCooccurrences(d);
    } else {
        m_figures.minoc = m_request.settings.minoc;
        m_figures.mincooc = m_request.settings.mincooc;
    }
    m_progress.status(tr(u"Tri lexique"));
    m_dictionary = m_builder.finish(m_occurrences);
    m_figures.descriptors = static_cast<int32_t>(m_dictionary.size()) - 1;
    m_progress.status(translateFormat(QStringLiteral("Ecriture lexique %s"), m_indexationPath + QStringLiteral(".dic")));
    // The rows are written once, with their final "comp", at the end of clustering.
    stepDone(QStringLiteral("dico"), translateFormat(QStringLiteral("%d descripteurs"), m_figures.descriptors));
}

void ProcessRun::buildPairs()
{
    m_progress.stepStarted(QStringLiteral("cooc"));
    m_progress.status(tr(u"Traitement co-occurrences"));
    m_progress.status(translateFormat(QStringLiteral("%d descripteurs réextraits en listes"),
                                      static_cast<qlonglong>(m_occurrences.numbers.size())));
    const int32_t retained = retainedDescriptorCount(m_dictionary, m_figures.minoc);
    m_figures.retainedDescriptors = retained;
    m_progress.status(translateFormat(QStringLiteral("Matrice de taille %d, soit %d éléments"), retained,
                                      static_cast<qlonglong>(retained) * (retained - 1) / 2));
    m_progress.status(tr(u"Détermination des co-occurrences..."));
    m_progress.status(tr(u"Calcul des coefficients d'association"));
    m_pairs = countPairs(m_dictionary, m_occurrences, retained, m_figures.mincooc);
    m_figures.pairs = static_cast<int32_t>(m_pairs.size()) - 1;
    m_progress.status(tr(u"Tableau de paires"));
    m_progress.status(translateFormat(QStringLiteral("%d paires"), m_figures.pairs));
    if (m_request.settings.matrix)
        writeMatrixFile(m_pairs, retained);
    m_progress.status(translateFormat(QStringLiteral("Tri des %d paires par Eij décroissant"), m_figures.pairs));
    sortPairsByEij(m_pairs);
    stepDone(QStringLiteral("cooc"), translateFormat(QStringLiteral("%d paires de termes"), m_figures.pairs));
}

void ProcessRun::writeMatrixFile(const PairTable &pairsInOrder, int32_t retained)
{
    // Written row by row: the matrix of a large dictionary does not fit in memory as one text.
    // Windows-1252 when every text fits it, else UTF-8 with a byte-order mark.
    bool fits = fitsWindows1252(m_indexation);
    for (int32_t d = 1; d <= retained && fits; ++d)
        fits = fitsWindows1252(m_dictionary[d].mot);
    auto encode = [fits](const QString &text) { return fits ? encodeWindows1252(text) : text.toUtf8(); };
    QSaveFile file(m_files.stage(m_clustering + m_indexation + QStringLiteral("-matrix.txt")));
    bool ok = file.open(QIODevice::WriteOnly);
    auto write = [&](const QString &text) { ok = ok && file.write(encode(text)) >= 0; };
    const QString crlf = QStringLiteral("\r\n");
    if (!fits)
        ok = ok && file.write("\xEF\xBB\xBF") == 3;
    QString line = QStringLiteral("Matrice %1 dimension %2").arg(m_indexation).arg(retained) + crlf + u'\t';
    for (int32_t j = 2; j <= retained; ++j)
        line += withoutClosingSemicolon(m_dictionary[j].mot) + u'\t';
    write(line + crlf);
    std::size_t next = 1;
    for (int32_t i = 1; i < retained && ok; ++i) {
        line = withoutClosingSemicolon(m_dictionary[i].mot) + u'\t' + QString(i - 1, u'\t');
        for (int32_t j = i + 1; j <= retained; ++j) {
            int32_t eij = 0;
            if (next < pairsInOrder.size() && pairsInOrder[next].nd1 == i && pairsInOrder[next].nd2 == j)
                eij = pairsInOrder[next++].eij;
            line += QString::number(eij) + u'\t';
        }
        write(line + crlf);
    }
    if (!ok || !file.commit())
        fail(UserMessages::Kind::Error, file.errorString(), 4);
}

void ProcessRun::logDictionaryAndPairs()
{
    log(QStringLiteral("<h2>") + tr(u"Lexique") + u' ' + translateFormat(QStringLiteral("%d descripteurs"), m_figures.descriptors)
        + QStringLiteral("</h2><ul>"));
    for (int32_t i = 1; i <= std::min(19, m_figures.descriptors); ++i)
        log(QStringLiteral("<li>") + m_dictionary[i].mot.toHtmlEscaped() + QStringLiteral(" (x ") + QString::number(m_dictionary[i].freq)
            + QStringLiteral(")</li>"));
    log(QStringLiteral("</ul>"));
    log(QStringLiteral("<h2>") + tr(u"Paires") + u' ' + translateFormat(QStringLiteral("%d paires"), m_figures.pairs)
        + QStringLiteral("</h2><ul>"));
    for (int32_t p = 1; p <= std::min(19, m_figures.pairs); ++p)
        log(QStringLiteral("<li>") + m_dictionary[m_pairs[p].nd1].mot.toHtmlEscaped() + QStringLiteral(" == ") + m_dictionary[m_pairs[p].nd2].mot.toHtmlEscaped()
            + QStringLiteral("</li>"));
    log(QStringLiteral("</ul>"));
}

void ProcessRun::aggregateClusters()
{
    m_progress.stepStarted(QStringLiteral("clus"));
    m_progress.status(tr(u"Clusterisation"));
    // The pair table was built just now: without pairs there is nothing to aggregate, and the
    // stored pairs could only be an earlier run's.
    if (m_figures.pairs == 0)
        fail(UserMessages::Kind::Error, noPairsMessage(), 5);
    AggregationSettings settings { m_request.settings.mode, m_request.settings.mindesc, m_request.settings.maxdesc };
    AggregationResult result = aggregate(m_dictionary, m_pairs, settings, m_progress, m_messages);
    timeStage(QStringLiteral("clusters: aggregation"));
    if (result.code != 0)
        throw RunStopped { 6 };   // "min >= max" was shown; no later stage may use older files
    m_figures.sizeMin = result.sizeMin;
    m_figures.sizeMax = result.sizeMax;
    m_figures.clusters = static_cast<int32_t>(result.clusters.size());
    // Without a cluster no later stage has anything to place, attach or report.
    if (m_figures.clusters == 0)
        fail(UserMessages::Kind::Error, noClustersMessage(), 8);

    m_files.removeAtSwitch(resultPath(QStringLiteral(".clt")));
    // A stability table speaks of the previous clusters.
    m_files.removeAtSwitch(resultPath(QStringLiteral(".stability")));
    const QByteArray clusterBytes = encodeClusters(result.clusters);
    QString damage;
    m_clusters = decodeClusters(clusterBytes, &damage);
    if (!damage.isEmpty())
        m_clusters.reset();
    const QString clustersFile = m_files.stage(resultPath(QStringLiteral(".clusters")));
    m_fileWriting.post([clustersFile, clusterBytes] {
        QString error;
        if (!writeEncodedClustersFile(clustersFile, clusterBytes, &error))
            throw FileNotWritten { error };
    });
    m_storedDictionary = storedDescriptors(m_dictionary);
    auto dictionary = std::make_shared<const Dictionary>(m_dictionary);
    auto pairs = std::make_shared<const PairTable>(std::move(m_pairs));
    m_pairs.clear();
    m_storage.post([this, dictionary, pairs] {
        m_store->writeDescriptors(*dictionary);
        m_store->writePairs(*pairs, *dictionary);
    });
    timeStage(QStringLiteral("clusters: file and storage"));

    const QString created = translateFormat(QStringLiteral("%d clusters créés"), m_figures.clusters);
    stepDone(QStringLiteral("clus"), created);
    m_progress.status(QString::number(m_figures.clusters) + QStringLiteral(" clusters"));
    log(QStringLiteral("<h2>") + created + QStringLiteral("</h2>"));
    log(QStringLiteral("<p>") + tr(u"Paramètres") + QStringLiteral("</p><ul>"));
    log(QStringLiteral("<li>") + translateFormat(QStringLiteral("fréquence min %d"), m_figures.minoc) + QStringLiteral("</li>"));
    log(QStringLiteral("<li>") + translateFormat(QStringLiteral("co-occurrence min %d"), m_figures.mincooc) + QStringLiteral("</li>"));
    log(QStringLiteral("<li>") + translateFormat(QStringLiteral("taille min %d"), m_figures.sizeMin) + QStringLiteral("</li>"));
    log(QStringLiteral("<li>") + translateFormat(QStringLiteral("taille max %d"), m_figures.sizeMax) + QStringLiteral("</li></ul>"));
    m_progress.status(tr(u"Clusterisation terminée"));
}

void ProcessRun::referenceDocuments()
{
    m_progress.stepStarted(QStringLiteral("refe"));
    log(QStringLiteral("<h2>") + translateFormat(QStringLiteral("%d documents"), m_figures.documents) + QStringLiteral("</h2>"));
    if (m_figures.descriptors == 0)
        fail(UserMessages::Kind::Error, tr(u"Erreur lors du chargement du lexique descripteurs "), 5);

    const QString imageFile = resultPath(QStringLiteral(".dim"));
    m_progress.status(tr(u"Extraction des keywords"));
    int64_t leftOut = 0;
    m_images = buildDocumentImages(m_occurrences, &leftOut);
    const DocumentImages &images = m_images;
    if (leftOut > 0)
        log(QStringLiteral("<p>") + translateFormat(QStringLiteral("%d occurrences de descripteurs numérotés au-delà de 65535 sont absentes des images de documents"),
                                                    static_cast<qlonglong>(leftOut)) + QStringLiteral("</p>"));
    m_progress.status(tr(u"Ecriture fichier image ") + imageFile);
    const QString stagedImageFile = m_files.stage(imageFile);
    m_fileWriting.post([this, stagedImageFile] {
        QString error;
        if (!writeDocumentImageFile(stagedImageFile, m_images, &error))
            throw FileNotWritten { error };
    });

    if (!m_clusters)
        fail(UserMessages::Kind::Error, translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), resultPath(QStringLiteral(".clusters"))), 4);
    timeStage(QStringLiteral("documents: images"));
    m_clusterDocuments = std::make_shared<const std::vector<std::vector<int32_t>>>(clusterDocuments(*m_clusters, images));
    const auto &documents = *m_clusterDocuments;
    timeStage(QStringLiteral("documents: clusters"));
    for (std::size_t k = 0; k < documents.size(); ++k)
        m_progress.status(tr(u"Cluster ") + QString::number(k + 1));
    m_storage.post([this, documents = m_clusterDocuments] { m_store->writeDocuments(*documents); });
    logThinClusters(*m_clusters, documents);
    m_progress.status(tr(u"Clusterisation terminée"));
    stepDone(QStringLiteral("refe"), tr(u"référencement des ") + translateFormat(QStringLiteral("%d documents"), m_figures.documents));
    m_dictionary.clear();
    m_pairs.clear();
    m_occurrences = DocumentOccurrences();
}

// Nothing in the figures shows a theme resting on a handful of documents: say so.
void ProcessRun::logThinClusters(const std::vector<TCluster> &clusters, const std::vector<std::vector<int32_t>> &documents)
{
    int32_t median = 0;
    for (const int cluster : thinlySupportedClusters(documents, &median)) {
        const int32_t centre = clusters[cluster - 1].terms[0];
        const QString name = centre > 0 && centre < int32_t(m_dictionary.size()) ? withoutClosingSemicolon(m_dictionary[centre].mot)
                                                                                 : QString::number(cluster);
        log(QStringLiteral("<p><b>") + translateFormat(QStringLiteral("Attention : le cluster %d (%s) ne repose que sur %d documents, moins du dixième des %d documents du cluster médian."),
                                                       cluster, name.toHtmlEscaped(), int(documents[cluster - 1].size()), median)
            + QStringLiteral("</b></p>"));
    }
}

void ProcessRun::computeAttractionPowers()
{
    m_progress.stepStarted(QStringLiteral("attr"));
    QString corpusXml = m_request.corpusPath;
    corpusXml = corpusXml.left(corpusXml.size() - QFileInfo(corpusXml).suffix().size()) + QStringLiteral("xml");
    // The clusters file is known to be there: its stage went through, and its writing stops the
    // run when it fails.
    if (!QFileInfo::exists(corpusXml) || !m_clusters) {
        m_progress.status(tr(u"Il manque un ou des fichiers nécessaires"));
        return;
    }
    m_progress.status(tr(u"Calcul des pouvoirs d'attraction..."));
    const Dictionary &dictionary = m_storedDictionary;
    if (dictionary.size() < 2) {
        m_progress.status(tr(u"Erreur lors de la lecture du fichier de descripteurs"));
        return;
    }
    m_progress.status(QString::number(dictionary.size() - 1) + tr(u" descripteurs lus depuis le dictionnaire DIC"));
    const std::vector<TCluster> &clusters = *m_clusters;
    if (clusters.empty()) {
        m_progress.status(tr(u"Erreur lors de la lecture du fichier de clusters, code =") + QStringLiteral("-1"));
        return;
    }
    m_progress.status(QString::number(clusters.size()) + tr(u" clusters lus"));
    // The images just written to the ".dim" file, as reading it back would give them.
    const DocumentImages *images = &m_images;
    if (images->count() == 0) {
        m_progress.status(tr(u"Erreur lors de la lecture du fichier doc-image"));
        return;
    }
    m_progress.status(tr(u"Calcul..."));
    const StrategicDiagram diagram = placeClusters(clusters);
    // The documents of the clusters as the stored rows give them back.
    const std::vector<std::vector<int32_t>> &documentsOfClusters = *m_clusterDocuments;
    timeStage(QStringLiteral("attraction: reading back"));
    const AttractionResult result = computeAttraction(dictionary, clusters, diagram, documentsOfClusters, *images);
    timeStage(QStringLiteral("attraction: powers"));

    m_noisy = static_cast<int32_t>(result.noisyDocuments.size());
    m_figures.noisyDocuments = m_noisy;
    QString noisyFile = m_indexationPath + QStringLiteral("_bruyants.xml");
    noisyFile.remove(kCross);
    m_fileWriting.post([corpus = m_request.corpusPath, indexationPath = m_indexationPath, staged = m_files.stage(noisyFile),
                        date = nowText(), noisy = result.noisyDocuments] {
        writeNoisyDocuments(corpus, indexationPath, staged, date, noisy);
    });
    timeStage(QStringLiteral("attraction: noisy documents"));
    QString noisyList;
    for (int32_t d : result.noisyDocuments)
        noisyList += u' ' + QString::number(d);
    log(QStringLiteral("<h2>") + tr(u"Documents bruyants (absents de tout quadrant):") + QStringLiteral("</h2><p>") + noisyList
        + QStringLiteral("</p>"));
    QString absent;
    for (int32_t descriptor : result.descriptorsOutsideQuadrants)
        absent += dictionary[descriptor].mot.toHtmlEscaped() + u' ';
    log(QStringLiteral("<h2>") + tr(u"Descripteurs absents de tout quadrant:") + QStringLiteral("</h2><p>") + absent + QStringLiteral("</p>"));
    if (result.someQuadrantEmpty)
        m_messages.message(UserMessages::Kind::Warning, tr(u"Avertissement : au moins un quadrant ne contient aucun cluster."));
    if (result.unknownOccurrence)
        m_progress.status(tr(u"Erreur dans \"APC.OccurrenceUnique\""));
    log(QStringLiteral("<h2>Norme = ") + fixedNumber(result.norm, 3) + QStringLiteral("</h2>"));
    log(QStringLiteral("<h2>") + translateFormat(QStringLiteral("Seuil : %s"), fixedNumber(static_cast<double>(result.threshold), 3))
        + QStringLiteral("</h2>"));
    m_storage.post([this, norm = result.norm, rows = trendRows(result, dictionary)] {
        m_store->writeTrends(norm, rows);
        // The rows' pages go to the log here, beside the run, rather than all at the commit.
        m_db.writeChangedPages();
    });
    stepDone(QStringLiteral("attr"), tr(u"Finalisation"));
}

void ProcessRun::concatenate()
{
    m_progress.stepStarted(QStringLiteral("conc"));
    refreshPeriods(m_db, m_clustering, m_progress, m_messages, [this](const QString &html) { log(html); }, m_indexation, &m_files);
    m_progress.stepDone(QStringLiteral("conc"));
}

// The report is written on a thread of its own from what the run holds in memory, none of which
// changes any more, while the rows and files are stored and the periods compiled.
void ProcessRun::prepareReport()
{
    m_fieldsCollector.reset();
    RunReportInput input { m_request.corpusPath, &*m_clusters, &m_storedDictionary, m_figures.documents, m_noisy, &m_fields };
    m_reporting.post([this, input] {
        writeRunReport(
            input, [this](const QString &text) { m_reportLines.status(text); }, m_reportLines,
            [this](const QString &html) { m_reportLines.log(html); });
    });
}

// The rows and files handed over must all be written before the periods read them back.
void ProcessRun::waitForStorageAndFiles()
{
    m_storage.wait();
    m_fileWriting.wait();
}

void ProcessRun::writeRecord()
{
    const RunRecord record { m_request.corpusPath, m_request.field, m_request.settings, m_figures, QDateTime::currentDateTime() };
    QString error;
    if (!writeRunRecord(m_files.stage(resultPath(QStringLiteral(".run"))), record, &error))
        fail(UserMessages::Kind::Error, error, 4);
}

// Given out once the rows are switched: the results are whole by then, and a report that could
// not be written (short of memory) is said in the logbook without keeping them out.
void ProcessRun::report()
{
    m_progress.setPosition(0);
    m_progress.status(QString());
    m_progress.stepStarted(QStringLiteral("repo"));
    try {
        m_reporting.wait();
    } catch (const std::exception &error) {
        m_reportLines.message(UserMessages::Kind::Error, QString::fromUtf8(error.what()));
    }
    for (const DeferredReport::Line &line : m_reportLines.take()) {
        switch (line.goes) {
        case DeferredReport::Goes::Progress:
            m_progress.status(line.text);
            break;
        case DeferredReport::Goes::Logbook:
            log(line.text);
            break;
        case DeferredReport::Goes::Message:
            m_messages.message(line.kind, line.text);
            break;
        }
    }
    stepDone(QStringLiteral("repo"), tr(u"Rapport achevé"));
}

// The new results take the place of the previous ones once every file is staged: the rows
// first, as the one step that may still fail for want of room, then (after the report, which
// only adds to the logbook) the files, each renamed onto its target.
void ProcessRun::switchRows()
{
    m_transaction->commit();
    m_transaction.reset();
}

void ProcessRun::switchFiles()
{
    QString error;
    if (!m_files.switchAll(&error))
        fail(UserMessages::Kind::Error, translateFormat(QStringLiteral("Impossible d'écrire %s"), error), 4);
}

// A run that stops leaves the previous results as they were: its rows are rolled back and its
// staged files removed. Its logbook entry says why it stopped.
int ProcessRun::stopWith(int code)
{
    m_storage.abandon();
    m_fileWriting.abandon();
    m_reporting.abandon();
    m_transaction.reset();
    m_files.discard();
    m_logbook->close();
    return code;
}

QString ProcessRun::noPairsMessage() const
{
    const ProcessRunFigures &f = m_figures;
    if (f.descriptors == 0)
        return translateFormat(QStringLiteral("Le champ %s ne contient aucun descripteur : il n'y a rien à regrouper en clusters."),
                               m_request.field);
    const QString found = translateFormat(
        QStringLiteral("Aucune paire de descripteurs à regrouper en clusters. Seuils : %d occurrences par descripteur, "
                       "%d co-occurrences par paire ; descripteurs retenus : %d sur %d ; paires : 0."),
        f.minoc, f.mincooc, f.retainedDescriptors, f.descriptors);
    const QString advice = m_request.settings.mode == ProcessMode::Auto
        ? tr(u"Ce sont les seuils du mode automatique : en mode « expert » (ou « semi-automatique »), des seuils plus bas "
             u"garderaient des paires.")
        : tr(u"Des seuils plus bas garderaient des paires.");
    return found + u'\n' + advice;
}

QString ProcessRun::noClustersMessage() const
{
    return translateFormat(QStringLiteral("Aucun cluster formé : aucun descripteur n'est lié à assez d'autres pour un cluster "
                                          "d'au moins %d termes (paires : %d). Un nombre minimal de termes plus petit "
                                          "(mode « expert ») ou des seuils d'occurrences plus bas en formeraient."),
                           m_figures.sizeMin, m_figures.pairs);
}

int ProcessRun::run()
{
    if (m_request.field.isEmpty()) {
        m_messages.message(UserMessages::Kind::Error, tr(u"Vous n'avez pas choisi le champ d'indexation"));
        return 1;
    }
    if (m_request.corpusPath.contains(kCross)) {
        m_messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Le nom du corpus ne doit pas contenir %s"), QString(kCross)));
        return 2;
    }
    m_stageTimer.start();
    copyChangedReportSupportFiles(m_request.project.folderCorpusXML);
    m_logbook = std::make_unique<THTMLLogbook>(
        m_request.project.folderLog + QStringLiteral("logbook-process.html"), QStringLiteral("Tavirene Process logbook"),
        QStringLiteral("Process - ") + tr(u"Agrégation") + u' ' + m_indexation, userFolder() + QStringLiteral("jquery.min.js"),
        userFolder() + QStringLiteral("styles.css"), logbookHistoryMax(), languageCode());
    m_messages.setLogbook(m_logbook.get());
    log(QStringLiteral("<p>") + m_indexationPath.toHtmlEscaped() + u' ' + nowText() + QStringLiteral("</p>"));
    RollbackJournalGuard journal { m_db };
    try {
        m_db = openDatabase(dbClustering, m_request.project);
        // Room for the rewrites of large tables: a larger page cache. Nothing stored changes.
        m_db.exec(QStringLiteral("PRAGMA cache_size = -65536;"));
        // The four tables are rewritten in one transaction, committed when the whole run has gone
        // through. Through a write-ahead log other readers go on seeing the previous results
        // until then, however large the transaction grows. The guard puts the file back on its
        // rollback journal when the run ends, so no "-wal" file stays beside it.
        m_db.exec(QStringLiteral("PRAGMA journal_mode = WAL;"));
        journal.active = true;
        m_store = std::make_unique<ClusteringStore>(m_db, m_indexation);
        m_transaction.emplace(m_db);
        m_storage.post([this] { m_store->lookForStoredRows(); });
        timeStage(QStringLiteral("opening the logbook and the database"));

        m_progress.stepStarted(QStringLiteral("dico"));
        m_progress.status(tr(u"Traitement dictionnaire et paires"));
        readCorpus();
        timeStage(QStringLiteral("reading the corpus and the occurrences"));
        buildDictionary();
        timeStage(QStringLiteral("dictionary: sort and storage"));
        buildPairs();
        timeStage(QStringLiteral("pairs"));
        logDictionaryAndPairs();
        aggregateClusters();
        referenceDocuments();
        timeStage(QStringLiteral("documents: storage"));
        computeAttractionPowers();
        timeStage(QStringLiteral("attraction: storage"));
        prepareReport();
        waitForStorageAndFiles();
        timeStage(QStringLiteral("waiting for the storage and files"));
        concatenate();
        timeStage(QStringLiteral("periods"));
        writeRecord();
        switchRows();
        timeStage(QStringLiteral("switching the rows"));
        report();
        timeStage(QStringLiteral("report"));
        switchFiles();
        timeStage(QStringLiteral("switching the files"));
        m_logbook->close();
        timeStage(QStringLiteral("logbook"));
    } catch (const RunStopped &stopped) {
        return stopWith(stopped.code);
    } catch (const FileNotWritten &failure) {
        m_messages.message(UserMessages::Kind::Error, failure.message);
        return stopWith(4);
    } catch (const SqliteError &error) {
        m_messages.message(UserMessages::Kind::Error, error.message());
        return stopWith(7);
    } catch (const std::runtime_error &error) {
        m_messages.message(UserMessages::Kind::Error, QString::fromUtf8(error.what()));
        return stopWith(7);
    }
    m_logbook->close();
    m_messages.message(UserMessages::Kind::Information, tr(u"Terminé."));
    return 0;
}

} // namespace

QString indexationPath(const QString &corpusPath, const QString &field)
{
    const QString suffix = QFileInfo(corpusPath).suffix();
    const QString base = suffix.isEmpty() ? corpusPath : corpusPath.left(corpusPath.size() - suffix.size() - 1);
    return base + kCross + safeFileNameComponent(field);
}

QString indexationName(const QString &corpusPath, const QString &field)
{
    return QFileInfo(indexationPath(corpusPath, field)).fileName();
}

int runProcess(const ProcessRunRequest &request, ProgressSink &progress, UserMessages &messages, ProcessRunFigures *figures)
{
    ProcessRunFigures local;
    ProcessRun run(request, progress, messages, figures ? *figures : local);
    return run.run();
}

QStringList indexFieldsOf(const QString &corpusPath)
{
    TXMLdocvx corpus;
    QStringList names;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk)
        return names;
    for (const QString &field : corpus.fields())
        if (field.startsWith(kIndexPrefix))
            names << field.mid(kIndexPrefix.size(), 100);
    corpus.closeReader();
    return names;
}
