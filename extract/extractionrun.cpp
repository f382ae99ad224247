// The extraction run over a corpus file: reading and preparing documents on one thread while
// the other processes them in order, the image file, the completion steps and the command that
// wraps them with its logbook.
#include "extract/extraction.h"

#include <QDateTime>
#include <condition_variable>
#include <deque>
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

namespace {

constexpr int kProgressEvery = 64;
constexpr size_t kBatchSize = 64;
constexpr size_t kBatchesAhead = 8;
constexpr qsizetype kImageChunk = 1 << 20;

// The documents of the corpus field, prepared in batches, in corpus order.
class DocumentSource
{
public:
    DocumentSource(TXMLdocvx &corpus, int field, int documents, const TTermExtractor &extractor, bool threaded)
        : m_corpus(corpus), m_field(field), m_documents(documents), m_extractor(extractor)
    {
        if (threaded)
            m_thread = std::thread([this] { produce(); });
    }
    ~DocumentSource()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_stopped = true;
            }
            m_changed.notify_all();
            m_thread.join();
        }
    }

    // The digest of the field values read; complete once next() has returned an empty batch.
    QByteArray fieldDigest() const { return m_fieldSource.digest(); }

    // The next batch; empty at the end of the corpus.
    std::vector<TPreparedDocument> next()
    {
        if (!m_thread.joinable())
            return readBatch();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_ready.empty() || m_finished; });
        if (m_ready.empty())
            return {};
        std::vector<TPreparedDocument> batch = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return batch;
    }

private:
    std::vector<TPreparedDocument> readBatch()
    {
        std::vector<TPreparedDocument> batch;
        while (batch.size() < kBatchSize && m_read < m_documents && m_corpus.nextDocument()) {
            batch.emplace_back();
            m_fieldSource.addFieldValue(m_corpus.fieldValue(m_field));
            m_extractor.prepare(m_corpus.fieldValue(m_field), batch.back());
            ++m_read;
        }
        return batch;
    }

    void produce()
    {
        for (;;) {
            std::vector<TPreparedDocument> batch = readBatch();
            std::unique_lock lock(m_mutex);
            if (batch.empty()) {
                m_finished = true;
                break;
            }
            m_changed.wait(lock, [&] { return m_ready.size() < kBatchesAhead || m_stopped; });
            if (m_stopped)
                break;
            m_ready.push_back(std::move(batch));
            lock.unlock();
            m_changed.notify_all();
        }
        m_changed.notify_all();
    }

    TXMLdocvx &m_corpus;
    const int m_field;
    const int m_documents;
    const TTermExtractor &m_extractor;
    int m_read = 0;
    TImageSource m_fieldSource;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<TPreparedDocument>> m_ready;
    bool m_finished = false;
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

    corpus.rewind();
    progress.setMaximum(documents);
    bool warn = true;
    int d = 0;
    QByteArray fieldDigest;
    {
        DocumentSource source(corpus, field, documents, extractor, run.useSecondCore);
        for (auto batch = source.next(); !batch.empty(); batch = source.next()) {
            for (const TPreparedDocument &prepared : batch) {
                if (d % kProgressEvery == 0) {
                    progress.status(translateFormat(QStringLiteral("champ \"%s\", document %.0n"), settings.field, d));
                    progress.setPosition(d);
                }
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

    if (counts) {
        counts->documents = documents;
        for (int k = 0; k < 4; ++k)
            counts->kept[k] = int(candidates[k].size());
    }
    return 0;
}

int runExtractionCommand(const TProjet &project, const QString &corpusFile, const TExtractionSettings &settings,
                         ProgressSink &progress, UserMessages &messages, const EmptyFieldWarning &warnEmptyField,
                         TExtractionCounts *counts)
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
        messages.message(UserMessages::Kind::Error, error);
        return result;
    }
    stage(progress, u"Extraction");
    progress.stepDone(QStringLiteral("ext"));
    return 0;
}
