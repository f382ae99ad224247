// The documents of a cluster and its sub-corpus.
#include "viewer/clusterdocuments.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "viewer/fieldlinks.h"
#include "viewer/viewerdataset.h"

namespace {

// The multiplication sign that joins corpus and field in an indexation name; withoutCross drops it
// from sub-corpus file names.
const QChar kCross(0x00D7);

// Opens a corpus for sequential reading; false when it cannot be read.
bool openForReading(TXMLdocvx &corpus, const QString &fileName)
{
    return corpus.openCorpus(fileName) == TXMLdocvx::OpenOk;
}

// The values of one field of every document, in corpus order.
QStringList fieldOfEveryDocument(TXMLdocvx &corpus, int field)
{
    QStringList values;
    // Reads from wherever the reader stands, so callers rewind first to get every document; list
    // index i then holds document number i + 1.
    while (corpus.nextDocument())
        values << corpus.fieldValue(field);
    return values;
}

// A value on one line of the tab-delimited text file: its own tabs and line breaks would
// start a new column or a new document when the file is converted again.
QString asTextColumn(QString value)
{
    // For example, "a\tb\r\nc" becomes "a b  c", so each character is replaced one for one.
    for (QChar &c : value)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return value;
}

QString withoutCross(QString name)
{
    return name.remove(kCross);
}

} // namespace

ClusterPeriodSource ClusterPeriodSource::of(const TProjet &project, const TViewerPeriod &period)
{
    return {project, period.indexation, period.corpusName, period.fieldName};
}

ClusterPeriodSource ClusterPeriodSource::of(const TProjet &project, const QString &indexation)
{
    ClusterPeriodSource source {project, indexation, {}, {}};
    // Corpus and field names are taken apart from the indexation text itself, not copied from a
    // viewer period.
    splitIndexation(indexation, &source.corpusName, &source.fieldName);
    return source;
}

QString ClusterPeriodSource::corpusFile() const
{
    return periodCorpusFile(project, corpusName);
}

QString ClusterPeriodSource::indexFieldName() const
{
    return QStringLiteral("index_") + fieldName;
}

QStringList constructorTerms(const TCluster &cluster, const Dictionary &descriptors)
{
    QStringList terms;
    for (const int32_t number : cluster.terms) {
        // Stops instead of skipping at the first number outside 1..size-1 or naming an empty word:
        // cluster terms {5, 9, 0, 12} give only the words of 5 and 9.
        if (number <= 0 || std::size_t(number) >= descriptors.size() || descriptors[number].mot.isEmpty())
            break;
        terms << descriptors[number].mot;
    }
    return terms;
}

int countConstructorTerms(const QString &indexValue, const QStringList &terms)
{
    const QStringList held = indexTerms(indexValue);
    // Each listed term counts once however often the value holds it, compared as a whole list
    // entry. For example, a value holding "a;" and "b;" with terms {"a;", "c;"} gives 1.
    return int(std::count_if(terms.begin(), terms.end(), [&](const QString &term) { return held.contains(term); }));
}

ClusterDocumentList listClusterDocuments(const ClusterPeriodSource &period, int clusterNumber,
                                         const QStringList &terms)
{
    ClusterDocumentList list;
    list.terms = terms;
    list.corpusFile = period.corpusFile();

    std::vector<int32_t> numbers;
    try {
        // The database lives only inside the try, so it is closed before the corpus is read; a
        // std::exception from opening or querying becomes the list's error.
        SqliteDatabase database = openDatabase(dbClustering, period.project);
        numbers = clusterDocumentNumbers(database, period.indexation, clusterNumber);
    } catch (const std::exception &error) {
        list.error = QString::fromUtf8(error.what());
        return list;
    }

    TXMLdocvx corpus;
    if (!openForReading(corpus, list.corpusFile)) {
        list.error = translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), list.corpusFile);
        return list;
    }
    list.corpusDocumentCount = corpus.indexDocuments();
    // Counting leaves the reader past the documents; the rewind puts it back at the first one so
    // every index value is collected.
    corpus.rewind();
    const QStringList indexValues = fieldOfEveryDocument(corpus, corpus.fieldIndex(period.indexFieldName()));
    corpus.closeReader();

    for (const int32_t number : numbers) {
        // A number outside 1..corpus size is matched against an empty value instead of failing the
        // whole list.
        const QString value = number >= 1 && number <= indexValues.size() ? indexValues[number - 1] : QString();
        list.documents.push_back({number, countConstructorTerms(value, terms)});
    }
    // stable_sort keeps the database order among equal counts: documents 4, 7 and 9 with counts 1,
    // 3 and 3 come out as 7, 9, 4.
    std::stable_sort(list.documents.begin(), list.documents.end(),
                     [](const TDoc &a, const TDoc &b) { return a.count > b.count; });
    return list;
}

bool CorpusDocumentReader::open(const QString &corpusFile)
{
    // State is cleared first, so a failed open leaves isOpen false and documentCount zero instead
    // of describing the previous corpus.
    m_corpus.reset();
    m_fileName.clear();
    m_count = 0;
    if (!openForReading(m_corpus, corpusFile))
        return false;
    m_count = m_corpus.indexDocuments();
    m_corpus.closeReader();
    m_fileName = corpusFile;
    return true;
}

DocumentFields CorpusDocumentReader::document(int document)
{
    DocumentFields fields;
    // The 1-based number is checked against the indexed count, then turned into readDocument's
    // 0-based index.
    if (document < 1 || document > m_count)
        return fields;
    m_corpus.readDocument(document - 1);
    for (int i = 0; i < m_corpus.fieldCount(); ++i)
        fields.append({m_corpus.fields()[i], m_corpus.fieldValue(i)});
    return fields;
}

QList<DocumentFields> readCorpusDocuments(const QString &corpusFile, const std::vector<int> &numbers)
{
    QList<DocumentFields> documents;
    TXMLdocvx corpus;
    if (!openForReading(corpus, corpusFile))
        return documents;
    auto wanted = numbers.begin();
    // One forward pass that advances wanted only on a match, so numbers must be ascending. With
    // {1, 3} documents 0..3 are read and two entries returned. A repeated or smaller number is
    // never matched, and everything after it is dropped.
    for (int document = 0; wanted != numbers.end() && corpus.nextDocument(); ++document) {
        if (document != *wanted)
            continue;
        DocumentFields fields;
        for (int i = 0; i < corpus.fieldCount(); ++i)
            fields.append({corpus.fields()[i], corpus.fieldValue(i)});
        documents << fields;
        ++wanted;
    }
    corpus.closeReader();
    return documents;
}

SubCorpusFiles subCorpusFiles(const ClusterPeriodSource &period, const QString &clusterName)
{
    // The cross is removed from "indexation_cluster" before safeFileNameComponent, and both files
    // share this base name.
    const QString base = safeFileNameComponent(withoutCross(period.indexation + QLatin1Char('_') + clusterName));
    return {period.project.folderCorpusSource + base + QStringLiteral(".txt"),
            period.project.folderCorpusXML + base + QStringLiteral(".xml")};
}

SubCorpusResult writeSubCorpus(const ClusterPeriodSource &period, int clusterNumber,
                               const QString &clusterName, const QStringList &terms,
                               UserMessages &messages)
{
    SubCorpusResult result;
    result.files = subCorpusFiles(period, clusterName);
    const SubCorpusFiles &files = result.files;
    // Declining here returns outcome Declined with no file touched.
    if (!messages.ask(translateFormat(QStringLiteral("Ecrire les documents définissant le cluster n° %d %s dans les fichiers\n%s\net\n%s ?"),
                                      clusterNumber, clusterName, files.textFile, files.corpusFile),
                      true))
        return result;
    // Only the corpus file's existence triggers the second question; an existing text file alone
    // is overwritten without asking.
    if (QFile::exists(files.corpusFile)
        && !messages.ask(translateFormat(QStringLiteral("Le sous-corpus %s existe déjà.\nDésirez-vous continuer néanmoins ?"),
                                         files.corpusFile),
                         false))
        return result;

    // From here every early return reports Failed; outcome becomes Written only after both files
    // are closed and committed.
    result.outcome = SubCorpusOutcome::Failed;
    // Returns a copy of result, so a failure after some documents still reports how many were
    // written.
    auto fail = [&](const QString &text) {
        messages.message(UserMessages::Kind::Error, text);
        return result;
    };

    TXMLdocvx source;
    if (!openForReading(source, period.corpusFile()))
        return fail(translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), period.corpusFile()));
    const int indexField = source.fieldIndex(period.indexFieldName());

    TXMLdocvx subCorpus;
    subCorpus.addMetadata(QStringLiteral("Info"),
                          translateFormat(QStringLiteral("Ce fichier contient les documents contenant les termes constructeurs du cluster %s"),
                                          clusterName));
    for (const QString &field : source.fields())
        subCorpus.addField(field);
    subCorpus.addField(translateName(QStringLiteral("nom_fichier")));
    subCorpus.addField(translateName(QStringLiteral("nombre_constructeurs")));
    // The two added fields come last: with five source fields they get indexes 5 and 6.
    const int fileNameField = subCorpus.fieldCount() - 2;
    const int countField = subCorpus.fieldCount() - 1;

    // QSaveFile writes aside and replaces textFile only on commit, so a failure before commit
    // leaves an earlier text file in place.
    QSaveFile text(files.textFile);
    if (!text.open(QIODevice::WriteOnly))
        return fail(translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), files.textFile));
    if (!subCorpus.createCorpus(files.corpusFile))
        return fail(translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), files.corpusFile)
                    + QLatin1Char('\n') + subCorpus.errorString());
    // The header line of the text file is the sub-corpus field names, added fields included,
    // separated by tabs.
    text.write(subCorpus.fields().join(QLatin1Char('\t')).toUtf8() + '\n');

    const QString fileNameValue = period.indexation + QLatin1Char('_') + clusterName;
    while (source.nextDocument()) {
        const int count = countConstructorTerms(source.fieldValue(indexField), terms);
        // A document sharing a single constructor term with the cluster is left out; at least two
        // are needed.
        if (count < 2)
            continue;
        // values() is the sub-corpus row buffer reused for every document. Source fields are
        // copied by position, which lines up because they were added first and in source order.
        QStringList &values = subCorpus.values();
        for (int i = 0; i < source.fieldCount(); ++i)
            values[i] = source.fieldValue(i);
        values[fileNameField] = fileNameValue;
        values[countField] = QString::number(count);
        subCorpus.writeDocument();
        QStringList line;
        for (const QString &value : values)
            line << asTextColumn(value);
        text.write(line.join(QLatin1Char('\t')).toUtf8() + '\n');
        ++result.documentsWritten;
    }
    source.closeReader();

    // The corpus is closed before the text file is committed, so a corpus failure never commits
    // the text file.
    if (!subCorpus.closeCorpus())
        return fail(translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), files.corpusFile)
                    + QLatin1Char('\n') + subCorpus.errorString());
    if (!text.commit())
        return fail(translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), files.textFile)
                    + QLatin1Char('\n') + text.errorString());
    result.outcome = SubCorpusOutcome::Written;
    return result;
}
