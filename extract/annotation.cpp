// Annotation of a corpus.
#include "extract/annotation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/htmllogbook.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "corpus/textcodec.h"
#include "corpus/xmldocvx.h"
#include "extract/annotationmatcher.h"
#include "extract/extractionimage.h"
#include "extract/extractrecords.h"
#include "extract/groupstore.h"

namespace {

constexpr int kTermLimit = 200;

QString warningParagraph(const QString &text)
{
    return QStringLiteral("<p class=\"w\">") + text + QStringLiteral("</p>");
}

// The report gets the translated text; the user a box with it.
void tell(UserMessages &messages, THTMLSimpleReport &report, UserMessages::Kind kind, const QString &text)
{
    messages.message(kind, text);
    report.Out(htmlParagraph(text));
}

TAnnotationEntries buildEntries(const TGroupesParTaille &validated, const TLexiqueReport &reportLexicon)
{
    TAnnotationEntries entries;
    for (const QList<TGroupe> &groups : validated)
        for (const TGroupe &group : groups)
            entries.addGroup(group);
    for (const TEntreeReport &entry : reportLexicon) {
        entries.addGroup(entry.preferentiel);
        for (const TGroupe &synonym : entry.synonymes)
            entries.addSynonym(entry.preferentiel, synonym);
    }
    return entries;
}

// Matches the documents on worker threads, a batch of documents at a time, while the caller
// reads and writes the corpus: the caller takes the results in document order, each as soon as
// its batch is ready. A batch keeps its results in a few buffers, allocated and filled by one
// worker and released whole: the threads do not contend for the allocator document by document.
class TParallelMatching
{
public:
    // One document's terms, valid until the next batch's first document is taken.
    struct Terms
    {
        int count = 0;
        QByteArrayView utf8;   // the index value in UTF-8
        QString onlyTerm;      // the term, when it is the only one
    };

    TParallelMatching(const TImageReader &image, const TAnnotationEntries &entries, int documents)
        : m_documents(documents), m_batches((documents + kBatch - 1) / kBatch)
    {
        const int workers = int(std::max(1u, std::thread::hardware_concurrency()));
        for (int w = 0; w < workers; ++w)
            m_workers.emplace_back([this, &image, &entries](std::stop_token stop) { work(image, entries, stop); });
    }
    ~TParallelMatching()
    {
        for (std::jthread &worker : m_workers)
            worker.request_stop();
    }

    Terms take(int document)
    {
        const int b = document / kBatch;
        if (!m_batches[b].ready) {
            std::unique_lock lock(m_mutex);
            m_batchDone.wait(lock, [&] { return bool(m_batches[b].ready); });
        }
        if (b > 0 && document % kBatch == 0)
            m_batches[b - 1].release();
        const Batch &batch = m_batches[b];
        const int i = document % kBatch;
        const qsizetype from = i == 0 ? 0 : batch.ends[i - 1];
        return {batch.counts[i], QByteArrayView(batch.values).sliced(from, batch.ends[i] - from),
                batch.counts[i] == 1 ? QString::fromUtf8(batch.values.constData() + from, batch.ends[i] - from) : QString()};
    }

private:
    static constexpr int kBatch = 512;

    struct Batch
    {
        QByteArray values;                // the index values in UTF-8, one after the other
        std::vector<qsizetype> ends;      // where each document's value ends in `values`
        std::vector<int> counts;          // the number of terms of each document
        std::atomic<bool> ready {false};
        void release()
        {
            values = QByteArray();
            ends = {};
            counts = {};
        }
    };

    void work(const TImageReader &image, const TAnnotationEntries &entries, const std::stop_token &stop)
    {
        TTermMatcher matcher(entries);
        std::vector<QByteArrayView> references;
        for (int b = m_nextBatch++; b < int(m_batches.size()) && !stop.stop_requested(); b = m_nextBatch++) {
            Batch &batch = m_batches[b];
            if (!image.awaitDocuments(std::min(m_documents, (b + 1) * kBatch)))
                return;   // a damaged image: refused by the caller
            for (int d = b * kBatch; d < std::min(m_documents, (b + 1) * kBatch); ++d) {
                image.referenceBytes(d, references);
                batch.counts.push_back(matcher.appendIndexValueUtf8(matcher.match(references), batch.values));
                batch.ends.push_back(batch.values.size());
            }
            {
                std::lock_guard lock(m_mutex);
                batch.ready = true;
            }
            m_batchDone.notify_one();
        }
    }

    const int m_documents;
    std::vector<Batch> m_batches;
    std::atomic<int> m_nextBatch {0};
    std::mutex m_mutex;
    std::condition_variable m_batchDone;
    std::vector<std::jthread> m_workers;   // last: joined before the results go
};

// The progress text of a document, "indexation XML %d": translated and split around its number
// once rather than formatted anew every few documents. A translation with other '%' sequences
// goes through the general formatting.
class TDocumentStatus
{
public:
    TDocumentStatus()
    {
        const QString format = translateText(QString::fromUtf16(kFormat));
        const qsizetype at = format.indexOf(QLatin1String("%d"));
        m_split = at >= 0 && format.count(QLatin1Char('%')) == 1;
        m_before = format.left(at);
        m_after = format.mid(at + 2);
    }
    QString text(int number) const
    {
        return m_split ? m_before + QString::number(number) + m_after
                       : translateFormat(QString::fromUtf16(kFormat), number);
    }

private:
    static constexpr const char16_t *kFormat = u"indexation XML %d";
    bool m_split = false;
    QString m_before;
    QString m_after;
};

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Moves the finished ".tmp" over the corpus, keeping the previous corpus as ".bak". The backup
// is a second name of the corpus file (a copy where the file system has no hard links), made
// before one rename puts the new corpus in place: whenever the run stops, the corpus path holds
// the old corpus or the new one.
bool replaceCorpusFile(const QString &corpusPath, const QString &tmpPath, QString *error)
{
    const QString bakPath = withExtension(corpusPath, QStringLiteral(".bak"));
    const QString bakTmpPath = bakPath + QStringLiteral(".tmp");
    QFile::remove(bakTmpPath);
    const bool linked = ::link(QFile::encodeName(corpusPath).constData(), QFile::encodeName(bakTmpPath).constData()) == 0;
    if (linked ? !renameOver(bakTmpPath, bakPath, error) : !copyFileReplacing(corpusPath, bakPath, error)) {
        QFile::remove(bakTmpPath);
        return false;
    }
    return renameOver(tmpPath, corpusPath, error);
}

// The written ".tmp" holds every byte written to it: nothing was cut short on the way. (Every
// document was written whole, its values escaped, so the bytes are the documents.)
bool isCompleteCorpus(const QString &path, const TXMLdocvx &written)
{
    return QFileInfo(path).size() == written.writtenSize();
}

} // namespace

QString staleImageMessage(const QString &imageName, const QString &field)
{
    return translateFormat(QStringLiteral("Le fichier image %s ne correspond pas au corpus tel qu'il est aujourd'hui "
                                          "(le corpus a changé depuis l'extraction, ou l'image a été écrite par une "
                                          "version antérieure). Relancez l'extraction du champ %s, puis l'annotation."),
                           imageName, field);
}

QStringList annotatableFields(const QStringList &fields)
{
    QStringList result;
    for (const QString &field : fields)
        if (!field.contains(QLatin1String("index_")))
            result << field;
    return result;
}

bool acceptableIndexName(const QString &typed)
{
    return typed.trimmed().size() > 3;
}

QString indexFieldName(const QString &sourceField, const QString &typedName)
{
    return QStringLiteral("index_") + (typedName.isEmpty() ? sourceField : typedName);
}

QString withExtension(const QString &path, const QString &extension)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? path.left(dot) : path) + extension;
}

TAnnotationOutcome annotateCorpus(const QString &corpusPath, const QString &lexiconFolder,
                                  THTMLSimpleReport &report, const TAnnotationFieldChooser &chooseField,
                                  ProgressSink &progress, UserMessages &messages)
{
    TAnnotationOutcome outcome;
    auto step = [&](const char16_t *key, const QString &label) {
        progress.status(translateText(label));
        progress.stepStarted(QString::fromUtf16(key));
    };
    auto done = [&](const char16_t *key) { progress.stepDone(QString::fromUtf16(key)); };

    // The corpus is indexed on a thread of its own while the lexicons load from another file.
    TXMLdocvx source;
    std::future<int> indexing = std::async(std::launch::async, [&source, &corpusPath] {
        return source.openCorpus(corpusPath) == TXMLdocvx::OpenOk ? source.indexDocuments() : 0;
    });

    // Lexicons, the validated groups and the report lexicon in one pass over their table.
    step(u"lexval", QStringLiteral("Chargement des lexiques"));
    TGroupesParTaille validated;
    TLexiqueReport reportLexicon;
    int validatedCount = 0;
    try {
        TWorkLexicons lexicons = loadWorkLexicons(lexiconFolder, QString());
        validatedCount = groupsBySize(lexicons.validated, validated);
        reportLexicon = std::move(lexicons.report);
    } catch (const SqliteError &error) {
        messages.message(UserMessages::Kind::Error, error.message());
    }
    done(u"lexval");
    report.Out(htmlParagraph(translateText(QStringLiteral("Lecture lexique de report"))));
    if (validatedCount == 0 && reportLexicon.isEmpty()) {
        messages.message(UserMessages::Kind::Warning,
                         translateText(QStringLiteral("Le lexique de référence n'existe pas ou bien n'est pas à jour.")));
        report.Out(QStringLiteral("<p>Pb avec lexique de référence</p>"));
        outcome.result = annotationNoReferenceLexicon;
        return outcome;
    }

    // Corpus.
    step(u"read", QStringLiteral("Lecture corpus XML"));
    const int documents = indexing.get();
    if (documents == 0 || !source.damageText().isEmpty()) {
        const QString damage = source.damageText();
        source.reset();
        source.closeReader();
        tell(messages, report, UserMessages::Kind::Warning,
             damage.isEmpty() ? translateFormat(QStringLiteral("Erreur: impossible de lire %s"), corpusPath) : damage);
        outcome.result = annotationCorpusUnreadable;
        return outcome;
    }
    outcome.documents = documents;
    done(u"read");

    // Field.
    const QStringList choices = annotatableFields(source.fields());
    const std::optional<TAnnotationFieldChoice> choice = chooseField(choices);
    if (!choice || choice->position < 0 || choice->position >= choices.size()) {
        source.reset();
        source.closeReader();
        tell(messages, report, UserMessages::Kind::Information, translateText(QStringLiteral("Opération annulée")));
        outcome.result = annotationCancelled;
        return outcome;
    }
    const QString sourceField = choices[choice->position];
    outcome.indexField = indexFieldName(sourceField, choice->rename);
    const bool newField = source.fieldIndex(outcome.indexField) < 0;
    if (newField)
        report.Out(htmlParagraph(translateText(QStringLiteral("Champ annotation créé: ")) + outcome.indexField));

    // Image.
    step(u"img", QStringLiteral("Lecture fichier \"image\""));
    const QString corpusKey = QFileInfo(corpusPath).completeBaseName();
    const QString imageName = imageFileName(corpusKey, sourceField);
    report.Out(htmlParagraph(translateFormat(QStringLiteral("Lecture de %s"), imageName.toHtmlEscaped())));
    // The documents are matched while the image is checked: the results serve only once it
    // is accepted.
    TImageReader image;
    image.startOpen(lexiconFolder + imageName);
    const TAnnotationEntries entries = buildEntries(validated, reportLexicon);
    std::optional<TParallelMatching> matching;
    matching.emplace(image, entries, documents);
    const int imageDocuments = image.finishOpen();
    if (imageDocuments <= 0) {
        matching.reset();
        source.closeReader();
        tell(messages, report, UserMessages::Kind::Warning,
             translateText(QStringLiteral("Erreur : une image numérique est vide")));
        outcome.result = annotationImageMissing;
        return outcome;
    }
    // An image that does not say what it was made from (written by an earlier version) cannot
    // be trusted with a corpus that may have changed since: refused, like a stale one.
    const auto refuseStaleImage = [&] {
        tell(messages, report, UserMessages::Kind::Error, staleImageMessage(imageName, sourceField));
        outcome.result = annotationImageStale;
        return outcome;
    };
    if (image.sourceDigest().isEmpty() || imageDocuments != documents) {
        matching.reset();
        source.closeReader();
        return refuseStaleImage();
    }
    done(u"img");

    // Matching entries.
    step(u"prepa", QStringLiteral("Préparation de l'annotation"));
    step(u"lexiq", QStringLiteral("Chargement des lexiques"));
    lexicalResources().extras.clear();
    loadExtras(lexiconFolder);
    report.Out(htmlParagraph(translateText(QStringLiteral("Lecture lexique \"extras\""))));
    QString distribution = QStringLiteral("<p>") + translateText(QStringLiteral("Répartion des groupes par taille :"))
        + QStringLiteral("</p><ul style=\"margin-left:33px;\">");
    for (int k = 1; k <= 4; ++k)
        distribution += QStringLiteral("<li>")
            + translateFormat(QStringLiteral("%d groupes de taille %d"), entries.count(k), k) + QStringLiteral("</li>");
    report.Out(distribution + QStringLiteral("</ul>"));
    done(u"lexiq");

    // Output corpus.
    TXMLdocvx output;
    for (const auto &[name, value] : source.metadata())
        output.addMetadata(name, value);
    for (const QString &field : source.fields())
        output.addField(field);
    if (newField)
        output.addField(outcome.indexField);
    const QString tmpPath = withExtension(corpusPath, QStringLiteral(".tmp"));
    if (!output.createCorpus(tmpPath)) {
        source.closeReader();
        tell(messages, report, UserMessages::Kind::Error, output.errorString());
        outcome.result = annotationNotWritten;
        return outcome;
    }
    done(u"prepa");

    // Matching and writing, one document at a time.
    step(u"index", QStringLiteral("Annotation..."));
    report.Out(QStringLiteral("<p style=\"font-weight:bold;\">")
               + translateFormat(QStringLiteral("Annotation du champ %d %s"), choice->position + 1, sourceField)
               + QStringLiteral("</p>"));
    progress.setMaximum(documents);
    const int sourceFieldIndex = source.fieldIndex(sourceField);
    const int indexFieldIndex = output.fieldIndex(outcome.indexField);
    source.rewind();
    TImageSource annotatedField;   // what the image must have been made from
    const TDocumentStatus documentStatus;
    bool failed = false;
    bool cancelled = false;
    {
        for (int d = 0; d < documents && !failed; ++d) {
            const int number = d + 1;
            if (d % 4 == 0) {
                progress.setPosition(d);
                progress.status(documentStatus.text(number));
            }
            if (d % 4096 == 0 && progress.cancelRequested()) {
                cancelled = true;
                break;
            }
            const TParallelMatching::Terms terms = matching->take(d);
            if (terms.count > kTermLimit) {
                ++outcome.overLimit;
                report.Out(warningParagraph(translateFormat(
                    QStringLiteral("ATTENTION : le document %d est annoté par %d termes (200 max)"), number, terms.count)));
            }
            // The other fields are copied as they stand, without being decoded.
            if (!source.copyDocument(output, indexFieldIndex, terms.utf8)) {
                failed = true;
                break;
            }
            const QByteArrayView annotatedValue = source.copiedValueUtf8(sourceFieldIndex);
            annotatedField.addFieldValueUtf8(annotatedValue);
            if (terms.count == 0) {
                ++outcome.withoutTerm;
                report.Out(warningParagraph(translateFormat(QStringLiteral("ERREUR : le document %d est annoté par 0 terme"), number)));
                report.Out(QStringLiteral("<p style=\"margin-left:20px;font-size:8pt;font-style:italic;\">") + sourceField
                           + QLatin1Char('=') + decodeUtf8(annotatedValue).toHtmlEscaped() + QStringLiteral("</p>"));
            } else if (terms.count == 1) {
                ++outcome.singleTerm;
                report.Out(warningParagraph(
                    translateFormat(QStringLiteral("AVERTISSEMENT : document %d est annoté par 1 seul terme"), number)
                    + QStringLiteral(" : ") + terms.onlyTerm));
            }
            failed = !output.errorString().isEmpty();
        }
    }
    matching.reset();
    source.closeReader();
    done(u"index");

    // Finalisation: the corpus is replaced only by a complete annotated copy.
    step(u"fin", QStringLiteral("Finalisation"));
    if (cancelled) {
        output.reset();   // abandons the unfinished copy
        tell(messages, report, UserMessages::Kind::Information, translateText(QStringLiteral("Opération annulée")));
        outcome.result = annotationCancelled;
        return outcome;
    }
    if (failed) {
        output.reset();   // abandons the unfinished copy
        tell(messages, report, UserMessages::Kind::Error,
             translateFormat(QStringLiteral("Erreur: impossible de lire %s"), corpusPath));
        outcome.result = annotationCorpusUnreadable;
        return outcome;
    }
    if (annotatedField.digest() != image.sourceDigest()) {
        output.reset();
        return refuseStaleImage();
    }
    QString error;
    if (!output.closeCorpus() || !isCompleteCorpus(tmpPath, output) || !replaceCorpusFile(corpusPath, tmpPath, &error)) {
        if (error.isEmpty())
            error = output.errorString();
        tell(messages, report, UserMessages::Kind::Error,
             translateFormat(QStringLiteral("Erreur : le fichier %s n'a pas pu être réécrit"), corpusPath)
                 + (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
        outcome.result = annotationNotWritten;
        return outcome;
    }
    done(u"fin");
    const AnnotationRecord record { corpusPath, sourceField, outcome.indexField, documents, outcome.withoutTerm,
                                    outcome.singleTerm, outcome.overLimit, QDateTime::currentDateTime() };
    // The record only serves later reports: a failure to write it is told, the annotation stands.
    if (!writeAnnotationRecord(annotationRecordFileName(corpusPath, outcome.indexField), record, &error))
        report.Out(warningParagraph(error.toHtmlEscaped()));
    report.Out(QStringLiteral("<p style=\"margin-top:8px;\">") + translateText(QStringLiteral("Annotation achevée."))
               + QStringLiteral("</p>"));
    report.Out(htmlParagraph(translateFormat(QStringLiteral("Fichier %s réécrit"), corpusPath.toHtmlEscaped())));
    outcome.result = annotationDone;
    return outcome;
}

QString annotationWarningText(const TAnnotationOutcome &outcome)
{
    if (outcome.withoutTerm == 0 && outcome.singleTerm == 0 && outcome.overLimit == 0)
        return QString();
    QString text = translateText(QStringLiteral("ATTENTION !"));
    const std::pair<int, const char16_t *> lines[] = {
        {outcome.withoutTerm, u"Il y a %d document(s) dont le champ annotation est vide"},
        {outcome.singleTerm, u"Il y a %d document(s) dont le champ annotation ne comporte qu'un seul terme"},
        {outcome.overLimit, u"Il y a %d document(s) dont le champ indexation contient plus de 200 termes, ce qui "
                            u"l'empêchera d'être traité par Tavirene Process"},
    };
    for (const auto &[count, format] : lines)
        if (count > 0)
            text += QStringLiteral("\n\n") + translateFormat(QString::fromUtf16(format), count);
    return text;
}

TAnnotationOutcome runAnnotationCommand(const TProjet &project, const QString &corpusPath,
                                        const TAnnotationFieldChooser &chooseField,
                                        ProgressSink &progress, UserMessages &messages)
{
    messages.message(UserMessages::Kind::Information,
                     translateText(QStringLiteral("Pour la phase \"annotation\", n'oubliez pas de vous assurer que le lexique de référence est à jour.")));
    THTMLSimpleReport report(project.folderLog + QStringLiteral("logbook-indexation.html"), languageCode(),
                             QStringLiteral("Annotate Annotation ")
                                 + QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    report.Out(translateFormat(QStringLiteral("<p>Répertoire : %s</p><p>Corpus : %s</p>"), project.folderCorpusXML.toHtmlEscaped(),
                               corpusPath.toHtmlEscaped()));
    progress.status(translateFormat(QStringLiteral("Corpus %s"), QFileInfo(corpusPath).fileName()));
    const TAnnotationOutcome outcome =
        annotateCorpus(corpusPath, project.folderLexiques, report, chooseField, progress, messages);
    report.close();
    if (outcome.result == annotationDone) {
        messages.message(UserMessages::Kind::Information, translateText(QStringLiteral("Annotation achevée.")));
        const QString warning = annotationWarningText(outcome);
        if (!warning.isEmpty())
            messages.message(UserMessages::Kind::Warning, warning);
    }
    return outcome;
}
