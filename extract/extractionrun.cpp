// The extraction run over a corpus file: reading and preparing documents on one thread while
// the other processes them in order, the image file, the completion steps and the command that
// wraps them with its logbook.
#include "extract/extraction.h"

#include <QDateTime>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/htmllogbook.h"
#include "app/inifile.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "extract/extractionimage.h"
#include "extract/extractrecords.h"

namespace {

constexpr int kProgressEvery = 64;
constexpr size_t kBatchSize = 64;
constexpr size_t kBatchesAhead = 8;
constexpr qsizetype kImageChunk = 1 << 20;

// The documents of the corpus field, prepared in batches, handed over in corpus order. With
// more than one thread, workers take turns at reading the next batch (reading is sequential)
// and prepare the batches they read side by side, while the calling thread processes them;
// the first stage depends on its document alone, so the order of the output never changes.
class DocumentSource
{
public:
    DocumentSource(TXMLdocvx &corpus, int field, int documents, const TTermExtractor &extractor, int threads)
        : m_corpus(corpus), m_field(field), m_documents(documents), m_extractor(extractor)
    {
        for (int w = 0; w + 1 < threads; ++w)
            m_workers.emplace_back([this] { work(); });
    }
    ~DocumentSource()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
    }

    // The digest of the field values read; complete once next() has returned an empty batch.
    QByteArray fieldDigest() const { return m_fieldSource.digest(); }

    // Replaces `batch` by the next one; false at the end of the corpus. The batch given back
    // is filled again later, so that documents keep their room from one batch to the next.
    bool next(std::vector<TPreparedDocument> &batch)
    {
        if (m_workers.empty()) {
            m_fields.clear();
            readBatch(m_fields);
            prepareBatch(m_fields, batch);
            return !batch.empty();
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready.contains(m_handedOut) || m_handedOut == m_endBatch; });
        if (m_handedOut == m_endBatch)
            return false;
        m_spare.push_back(std::move(batch));
        batch = std::move(m_ready[m_handedOut]);
        m_ready.erase(m_handedOut++);
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

private:
    // Reads the field values of the next batch; the reader is not shared, so callers take turns.
    void readBatch(std::vector<QString> &fields)
    {
        while (fields.size() < kBatchSize && m_read < m_documents && m_corpus.nextDocument()) {
            fields.push_back(m_corpus.fieldValue(m_field));
            m_fieldSource.addFieldValue(fields.back());
            ++m_read;
        }
    }

    void prepareBatch(const std::vector<QString> &fields, std::vector<TPreparedDocument> &batch) const
    {
        batch.resize(fields.size());
        for (size_t d = 0; d < fields.size(); ++d)
            m_extractor.prepare(fields[d], batch[d]);
    }

    void work()
    {
        std::vector<QString> fields;
        for (;;) {
            {
                // Read ahead only so far, so that memory stays bounded.
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_stopped || m_endBatch != kNoEnd || m_readBatches < m_handedOut + kBatchesAhead;
                });
                if (m_stopped || m_endBatch != kNoEnd)
                    return;
            }
            size_t number = 0;
            {
                std::lock_guard reading(m_readMutex);
                if (m_readToEnd)
                    return;
                fields.clear();
                readBatch(fields);
                number = m_readBatches++;
                m_readToEnd = fields.empty();
            }
            std::vector<TPreparedDocument> batch;
            {
                std::lock_guard lock(m_mutex);
                if (!m_spare.empty()) {
                    batch = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            prepareBatch(fields, batch);
            {
                std::lock_guard lock(m_mutex);
                if (fields.empty())
                    m_endBatch = number;
                else
                    m_ready.emplace(number, std::move(batch));
            }
            m_changed.notify_all();
        }
    }

    static constexpr size_t kNoEnd = size_t(-1);

    TXMLdocvx &m_corpus;
    const int m_field;
    const int m_documents;
    const TTermExtractor &m_extractor;
    int m_read = 0;
    TImageSource m_fieldSource;
    std::vector<QString> m_fields;   // one thread: the values of the batch being prepared

    std::vector<std::thread> m_workers;
    std::mutex m_readMutex;       // the corpus reader, the digest and the batch numbers
    bool m_readToEnd = false;
    std::atomic<size_t> m_readBatches = 0;   // batches read so far (the number of the next one)
    std::mutex m_mutex;           // the rest
    std::condition_variable m_changed;
    std::map<size_t, std::vector<TPreparedDocument>> m_ready;   // prepared batches by number
    std::vector<std::vector<TPreparedDocument>> m_spare;         // batches handed back
    size_t m_handedOut = 0;       // the number of the next batch next() hands out
    size_t m_endBatch = kNoEnd;   // the number of the first empty batch, once read
    bool m_stopped = false;
};

void stage(ProgressSink &progress, const char16_t *text)
{
    progress.status(translateText(QString::fromUtf16(text)));
}

void startStep(ProgressSink &progress, const QString &key, const QString &label)
{
    progress.stepStarted(key);
    progress.status(translateText(label));
}

QString emptyFieldWarning(int document, const QString &field)
{
    return translateFormat(QStringLiteral("Le document numéroté %d a son champ de données %s vide. Le processus va se "
                                          "poursuivre, mais vous devez corriger cet état, susceptible de générer des "
                                          "erreurs dans les phases ultérieures."),
                           document, field);
}

} // namespace

int extractionThreads(int requested)
{
    return requested > 0 ? requested : std::max(1, int(std::thread::hardware_concurrency()));
}

static QString thresholdKey(int k)
{
    return QStringLiteral("vg") + QString::number(k + 1);
}

std::array<int, 4> readExtractionThresholds()
{
    std::array<int, 4> thresholds{};
    for (int k = 0; k < 4; ++k)
        thresholds[k] = std::max(0, readSettingInteger(QStringLiteral("Annotate"), thresholdKey(k), 1));
    return thresholds;
}

void writeExtractionThresholds(const std::array<int, 4> &thresholds)
{
    for (int k = 0; k < 4; ++k)
        writeSettingInteger(QStringLiteral("Annotate"), thresholdKey(k), thresholds[k]);
}

int extractTerminology(const TExtractionRun &run, TLexicalResources &resources, ProgressSink &progress,
                       const EmptyFieldWarning &warnEmptyField, const std::function<void(const QString &)> &logbook,
                       TExtractionCounts *counts, QString *error)
{
    const auto fail = [&](int code, const QString &message) {
        if (error)
            *error = message;
        return code;
    };
    const TExtractionSettings &settings = run.settings;

    // Preparation
    stage(progress, u"repérage documents XML");
    TXMLdocvx corpus;
    if (corpus.openCorpus(run.corpusFile) != TXMLdocvx::OpenOk)
        return fail(2, translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), run.corpusFile));
    const int field = corpus.fieldIndex(settings.field);
    if (field < 0)
        return fail(2, translateFormat(QStringLiteral("Le champ %s n'existe pas dans le corpus %s"), settings.field,
                                       run.corpusFile));
    const int documents = corpus.indexDocuments();
    if (!corpus.damageText().isEmpty())
        return fail(2, corpus.damageText());
    stage(progress, u"nettoyage tableau des listes \"ALG\"");
    stage(progress, u"seuils de fréquence");
    stage(progress, u"noms \"propres\" et unitermes");
    stage(progress, u"tri des splitters...");
    TTermExtractor extractor(settings, resources);
    stage(progress, u"nettoyage tableau \"image\" des documents");
    stage(progress, u"prédimensionnement tableau \"image\" des documents");

    // The image streams into a temporary file that takes its place only once complete.
    const QString corpusKey = corpusKeyOf(run.corpusFile);
    AtomicFileWriter image(run.lexiconFolder + imageFileName(corpusKey, settings.field));
    const auto imageFailed = [&] {
        return fail(3, translateFormat(QStringLiteral("Impossible de créer le fichier image %s"), image.fileName())
                           + QStringLiteral(" (") + image.errorString() + QLatin1Char(')'));
    };
    if (!image.open())
        return imageFailed();
    QByteArray imageBytes;
    imageBytes.reserve(kImageChunk + (1 << 16));
    appendImageInt32(imageBytes, documents);

    corpus.readOnlyFields({field});
    corpus.rewind();
    progress.setMaximum(documents);
    bool warn = true;
    int d = 0;
    QByteArray fieldDigest;
    {
        DocumentSource source(corpus, field, documents, extractor, extractionThreads(run.threads));
        std::vector<TPreparedDocument> batch;
        while (source.next(batch)) {
            for (const TPreparedDocument &prepared : batch) {
                if (d % kProgressEvery == 0) {
                    progress.status(translateFormat(QStringLiteral("champ \"%s\", document %.0n"), settings.field, d));
                    progress.setPosition(d);
                }
                // Asked every 4,096 documents; the unfinished image is dropped with its writer.
                if (d % 4096 == 0 && progress.cancelRequested())
                    return fail(kExtractionCancelled, translateText(QStringLiteral("Opération annulée")));
                if (prepared.emptyField && warn && warnEmptyField)
                    warn = !warnEmptyField(emptyFieldWarning(d, settings.field));
                extractor.process(prepared, imageBytes);
                ++d;
            }
            if (imageBytes.size() > kImageChunk) {
                if (!image.write(imageBytes))
                    return imageFailed();
                imageBytes.resize(0);   // keeps its room
            }
        }
        fieldDigest = source.fieldDigest();
    }
    corpus.closeReader();
    stage(progress, u"nettoyage");
    progress.setPosition(documents);

    // Completion
    startStep(progress, QStringLiteral("img"), QStringLiteral("Ecriture fichier image"));
    for (; d < documents; ++d)   // documents the reader could not reach stay empty
        appendImageInt32(imageBytes, 0);
    appendImageSourceRecord(imageBytes, fieldDigest);
    if (!image.write(imageBytes) || !image.flushToDisk())
        return imageFailed();
    // The image, the extras and the candidates change together or not at all: both files are
    // written out in full before the candidates are replaced, and put in place after.
    AtomicFileWriter extras(run.lexiconFolder + QStringView(kExtrasFile));
    const auto extrasFailed = [&] {
        return fail(3, translateFormat(QStringLiteral("Impossible d'écrire le fichier %s"), extras.fileName())
                           + QStringLiteral(" (") + extras.errorString() + QLatin1Char(')'));
    };
    if (!extras.open() || !extras.write(extrasFileBytes(resources.extras)) || !extras.flushToDisk())
        return extrasFailed();
    progress.stepDone(QStringLiteral("img"));

    startStep(progress, QStringLiteral("fil"), QStringLiteral("Filtrage"));
    TGroupesParTaille candidates = extractor.candidates();
    applyFrequencyFilter(candidates, settings.thresholds);
    progress.stepDone(QStringLiteral("fil"));
    replaceCandidates(run.lexiconFolder, corpusKey, candidates);
    if (!extras.commit())
        return extrasFailed();
    if (!image.commit())
        return imageFailed();

    logbook(translateText(QStringLiteral("<p>Seuils de fréquence choisis :</p><ul>")));
    for (int k = 1; k <= 4; ++k)
        logbook(translateFormat(QStringLiteral("<li>fréquence %d : %d</li>"), k, settings.thresholds[k - 1]));
    logbook(QStringLiteral("</ul>"));
    logbook(translateText(QStringLiteral("<p>Résultat de l'extraction :</p><ul>")));
    for (int k = 1; k <= 4; ++k)
        logbook(translateFormat(QStringLiteral("<li>%d groupes de taille %d</li>"), int(candidates[k - 1].size()), k));
    logbook(QStringLiteral("</ul>"));
    documentImage().clear();

    ExtractionRecord record;
    record.corpusPath = run.corpusFile;
    record.settings = settings;
    record.counts.documents = documents;
    for (int k = 0; k < 4; ++k)
        record.counts.kept[k] = int(candidates[k].size());
    record.finished = QDateTime::currentDateTime();
    // The record only serves later reports: a failure to write it is told, the run stands.
    QString recordError;
    if (!writeExtractionRecord(extractionRecordFileName(run.lexiconFolder, run.corpusFile, settings.field), record, &recordError))
        logbook(QStringLiteral("<p class=\"w\">") + recordError.toHtmlEscaped() + QStringLiteral("</p>"));
    if (counts)
        *counts = record.counts;
    return 0;
}

int runExtractionCommand(const TProjet &project, const QString &corpusFile, const TExtractionSettings &settings,
                         ProgressSink &progress, UserMessages &messages, const EmptyFieldWarning &warnEmptyField,
                         TExtractionCounts *counts, int threads)
{
    THTMLSimpleReport report(project.folderLog + QStringLiteral("logbook-extract.html"), languageCode(),
                             QStringLiteral("Annotate Extraction ")
                                 + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    report.Out(translateFormat(QStringLiteral("<p>Répertoire projet %s</p><p>Corpus %s</p>"),
                               project.folderCorpusXML.toHtmlEscaped(), corpusFile.toHtmlEscaped()));

    startStep(progress, QStringLiteral("lex"), QStringLiteral("Lecture des lexiques"));
    const QString folder = project.folderLexiques;
    if (!loadLanguageLexicon(folder, messages)) {
        report.Out(translateText(QStringLiteral("<p>Erreur lecture lexique linguistique</p>")));
        return 1;
    }
    TLexicalResources &resources = lexicalResources();
    for (const auto &[load, file] : {std::pair{&loadStopWords1, kStopWords1File}, std::pair{&loadStopWords2, kStopWords2File}}) {
        if (load(folder) < 0) {
            messages.message(UserMessages::Kind::Error,
                             translateFormat(QStringLiteral("Impossible de lire la liste de mots vides %s"),
                                             QString(folder + QStringView(file))));
            return 1;
        }
    }
    loadExtras(folder);
    progress.stepDone(QStringLiteral("lex"));
    startStep(progress, QStringLiteral("fmt"), QStringLiteral("Formatage du fichier de travail"));
    progress.stepDone(QStringLiteral("fmt"));
    startStep(progress, QStringLiteral("ext"), QStringLiteral("Extraction des termes"));

    TExtractionRun run;
    run.corpusFile = corpusFile;
    run.lexiconFolder = folder;
    run.settings = settings;
    run.threads = threads;
    QString error;
    int result = 0;
    try {
        result = extractTerminology(run, resources, progress, warnEmptyField,
                                    [&](const QString &line) { report.Out(line); }, counts, &error);
    } catch (const SqliteError &sqliteError) {
        result = 5;
        error = sqliteError.message();
    }
    if (result != 0) {
        messages.message(result == kExtractionCancelled ? UserMessages::Kind::Information : UserMessages::Kind::Error,
                         error);
        return result;
    }
    stage(progress, u"Extraction");
    progress.stepDone(QStringLiteral("ext"));
    return 0;
}
