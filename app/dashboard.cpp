// The dashboard's file lists, corpus summary and notes PDF.
#include "app/dashboard.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <climits>

#include "app/fileutil.h"
#include "app/inifile.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"

QString fileSizeText(qint64 size)
{
    // Anything under 1024 bytes, including an empty file, shows as 1 ko; larger sizes are
    // truncated, so 2047 bytes also gives 1 ko.
    return translateFormat(QStringLiteral("%d ko"), size < 1024 ? qint64(1) : size / 1024);
}

// Returns -1 when the corpus cannot be opened, the "Compte" metadata when it is present, and
// otherwise the count from indexing the documents. A "Compte" that is not an integer throws
// ListingError rather than falling back to counting, and the reader is closed before that throw.
int corpusDocumentCount(const QString &corpusPath)
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk)
        return -1;
    // An empty "Compte" (absent, or beyond the header) is counted; any other text must be a number.
    const QString announced = corpus.getMetadata(QStringLiteral("Compte")).trimmed();
    if (!announced.isEmpty()) {
        corpus.closeReader();
        bool ok = false;
        const int count = announced.toInt(&ok);
        if (!ok)
            throw ListingError(translateFormat(QStringLiteral("\"%s\" n'est pas un nombre entier (métadonnée Compte de %s)"),
                                               announced, corpusPath));
        return count;
    }
    const int count = corpus.indexDocuments();
    corpus.closeReader();
    return count;
}

int viewerDataSetPeriodCount(const QString &dataSetPath)
{
    const IniFile dataSet(dataSetPath);
    int count = 0;
    // Counts keys "1", "2", … in order and stops at the first one missing, so keys 1, 2 and 4 give
    // 2.
    while (dataSet.valueExists(QStringLiteral("Jeu Tavirene Viewer"), QString::number(count + 1)))
        ++count;
    return count;
}

// Files are sorted by name without regard to case within each mask, and the groups are then joined
// in mask order. A file matching two masks appears twice. count stays -1 except for .xml and
// .tavviewer files, and a ListingError from a corpus leaves this function uncaught.
QList<FileEntry> listFiles(const QString &folder, const QStringList &masks)
{
    QList<FileEntry> entries;
    const QDir dir(folder);
    for (const QString &mask : masks) {
        const QFileInfoList files = dir.entryInfoList({mask}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &file : files) {
            FileEntry entry{file.fileName(), file.lastModified(), file.size(), -1};
            const QString suffix = file.suffix().toLower();
            if (suffix == u"xml")
                entry.count = corpusDocumentCount(file.filePath());
            else if (suffix == u"tavviewer")
                entry.count = viewerDataSetPeriodCount(file.filePath());
            entries.append(entry);
        }
    }
    return entries;
}

namespace {

// The masks of the three source lists: every file of CorpusSource that one of them shows has
// its converter.
const QStringList TextSourceMasks = {QStringLiteral("*.txt"), QStringLiteral("*.csv"), QStringLiteral("*.tsv"),
                                     QStringLiteral("*.tab")};
const QStringList SpreadsheetSourceMasks = {QStringLiteral("*.ods"), QStringLiteral("*.xls"), QStringLiteral("*.xlsx")};
const QStringList PdfSourceMasks = {QStringLiteral("*.pdf")};

} // namespace

// The result holds all .txt files first, then .csv, .tsv and .tab, each group sorted separately.
QList<FileEntry> listTextSources(const TProjet &project)
{
    return listFiles(project.folderCorpusSource, TextSourceMasks);
}

QList<FileEntry> listSpreadsheetSources(const TProjet &project)
{
    return listFiles(project.folderCorpusSource, SpreadsheetSourceMasks);
}

QList<FileEntry> listPdfSources(const TProjet &project)
{
    return listFiles(project.folderCorpusSource, PdfSourceMasks);
}

// Returns the files that no source list would show after copying, so the caller can warn before or
// after importing them.
QStringList unlistedSourceFiles(const QStringList &files)
{
    const QStringList masks = TextSourceMasks + SpreadsheetSourceMasks + PdfSourceMasks;
    QStringList unlisted;
    for (const QString &file : files) {
        // A wildcard match without regard to case, as the listing makes it.
        if (!QDir::match(masks, QFileInfo(file).fileName()))
            unlisted << file;
    }
    return unlisted;
}

QString unlistedSourcesMessage(const QStringList &files)
{
    QStringList names;
    for (const QString &file : files)
        names << QFileInfo(file).fileName();
    QStringList extensions;
    for (const QString &mask : TextSourceMasks + SpreadsheetSourceMasks + PdfSourceMasks)
        extensions << mask.mid(2);   // "*.txt" -> "txt"
    return translateFormat(QStringLiteral("Copiés dans CorpusSource, ces fichiers n'apparaîtront dans aucune liste de "
                                          "sources, car aucun convertisseur ne les lit :\n%s\n"
                                          "Les sources convertibles ont pour extension %s."),
                           names.join(u'\n'), extensions.join(QLatin1String(", ")));
}

QList<FileEntry> listXmlCorpora(const TProjet &project)
{
    return listFiles(project.folderCorpusXML, {QStringLiteral("*.xml")});
}

QList<FileEntry> listViewerDataSets(const TProjet &project)
{
    return listFiles(project.folderClustering, {QStringLiteral("*.tavviewer")});
}

QList<FileEntry> listGraphFiles(const TProjet &project)
{
    return listFiles(project.folderClustering, {QStringLiteral("*.csv")});
}

// An image of the corpus is a .vxdim file whose name starts with the corpus base name followed by
// U+00D7. "presse.xml" is annotable when, for example, "presse×….vxdim" is in the lexicon folder;
// completeBaseName keeps "a.b" for "a.b.xml".
bool isAnnotableCorpus(const TProjet &project, const QString &corpusFileName)
{
    // Compared as text rather than as a wildcard mask: corpus names may hold "[" or "*".
    const QString prefix = QFileInfo(corpusFileName).completeBaseName() + u'\u00D7';
    const QStringList images = QDir(project.folderLexiques).entryList({QStringLiteral("*.vxdim")}, QDir::Files | QDir::Hidden);
    return std::any_of(images.cbegin(), images.cend(),
                       [&prefix](const QString &image) { return image.startsWith(prefix, Qt::CaseInsensitive); });
}

// A corpus counts as annotated when one of its fields is named "index_…"; a corpus that cannot be
// opened counts as not annotated.
bool isAnnotatedCorpus(const QString &corpusPath)
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk)
        return false;
    corpus.closeReader();
    const QStringList &fields = corpus.fields();
    return std::any_of(fields.cbegin(), fields.cend(),
                       [](const QString &field) { return field.startsWith(QLatin1String("index_")); });
}

// Keeps the given order; it only checks for images in the lexicon folder and opens no corpus.
QList<FileEntry> listAnnotableCorpora(const TProjet &project, const QList<FileEntry> &xmlCorpora)
{
    QList<FileEntry> annotable;
    for (const FileEntry &entry : xmlCorpora)
        if (isAnnotableCorpus(project, entry.name))
            annotable.append(entry);
    return annotable;
}

// Opens each corpus in turn, so the cost grows with the number of XML files.
QList<FileEntry> listAnnotatedCorpora(const TProjet &project, const QList<FileEntry> &xmlCorpora)
{
    QList<FileEntry> annotated;
    for (const FileEntry &entry : xmlCorpora)
        if (isAnnotatedCorpus(project.folderCorpusXML + entry.name))
            annotated.append(entry);
    return annotated;
}

// Each file lands in CorpusSource under its own name, replacing any file already there; two inputs
// with the same name from different folders leave only the later one. The paths that could not be
// copied are returned, and the list is empty on full success.
QStringList importSourceFiles(const TProjet &project, const QStringList &files)
{
    QStringList failed;
    for (const QString &file : files)
        if (!copyFileReplacing(file, project.folderCorpusSource + QFileInfo(file).fileName()))
            failed << file;
    return failed;
}

bool rememberWorkingProject(const TProjet &project)
{
    return writeSetting(QStringLiteral("Tavirene"), QStringLiteral("dernier"), project.nom);
}

QString lastProjectName()
{
    // "-" is what comes back when no project was ever remembered.
    return readSetting(QStringLiteral("Tavirene"), QStringLiteral("dernier"), QStringLiteral("-"));
}

std::optional<TProjet> lastWorkingProject()
{
    return findProject(lastProjectName());
}

namespace {

// Counts separator characters rather than runs of letters: "a b, c" gives 3 (space, comma, space)
// and "one two" gives 1.
int wordCount(const QString &value)
{
    int count = 0;
    for (const QChar ch : value)
        if (ch == u' ' || ch == u',' || ch == u'.' || ch == u';')
            ++count;
    return count;
}

struct FieldWords
{
    qint64 total = 0;
    // Starts at INT_MAX so the first document's count always replaces it.
    int minimum = INT_MAX;
    int maximum = 0;
};

} // namespace

// Makes one pass over all documents, keeping a total, minimum and maximum per field, then builds
// CRLF-separated lines. It returns an empty string when the corpus cannot be opened.
QString corpusSummaryText(const QString &corpusPath)
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk)
        return QString();
    QList<FieldWords> fields(corpus.fieldCount());
    int documents = 0;
    while (corpus.nextDocument()) {
        ++documents;
        for (int i = 0; i < fields.size(); ++i) {
            const int words = wordCount(corpus.fieldValue(i));
            fields[i].total += words;
            fields[i].minimum = qMin(fields[i].minimum, words);
            fields[i].maximum = qMax(fields[i].maximum, words);
        }
    }
    corpus.closeReader();

    QString text = translateFormat(QStringLiteral("Corpus %s"), corpusPath) + QStringLiteral("\r\n")
                   + translateFormat(QStringLiteral("%d documents"), documents) + QStringLiteral("\r\n");
    for (int i = 0; i < fields.size(); ++i) {
        const FieldWords &words = fields[i];
        // The mean is truncated by integer division: 10 words over 4 documents gives 2. With no
        // documents, the minimum would still be INT_MAX, so 0 is shown instead.
        text += QStringLiteral("\r\n")
                + translateFormat(QStringLiteral("champ %s : total %d mots, moyenne %d mots par document, min %d mots, max %d mots"),
                                  corpus.fields()[i], words.total, documents > 0 ? int(words.total / documents) : 0,
                                  documents > 0 ? words.minimum : 0, words.maximum);
    }
    return text;
}

namespace {

// Author and producer go into the XMP packet: the PDF writer sets only title and creator itself.
QByteArray notesMetadata(const QString &author)
{
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
               "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Tavirene</rdf:li></rdf:Alt></dc:title>"
               "<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator><pdf:Producer>Tavirene</pdf:Producer>"
               "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
        .arg(author.toHtmlEscaped())
        .toUtf8();
}

} // namespace

// Returns the written path, or an empty string with error set. The check comes first because
// QPainter text on a PDF needs the font database, which a console application lacks.
QString writeNotesPdf(const TProjet &project, QString &error)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        error = QStringLiteral("the notes PDF needs the fonts of a graphical application");
        return QString();
    }
    // The file is named in the interface's language.
    const QString path = project.folderRoot + formatText(translateName(QStringLiteral("Notes projet %d.pdf")), {project.idp});
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any earlier notes PDF untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return QString();
    }
    {
        // The writer lives in this block so it is destroyed, and has finished writing to the file,
        // before commit.
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Tavirene"));
        writer.setCreator(QStringLiteral("Tavirene"));
        writer.setDocumentXmpMetadata(notesMetadata(moduleCaption(QStringLiteral("Preformat"))));
        // With zero margins, the millimetre coordinates below are measured from the paper's edge.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // resolution() is in dots per inch; dividing by 25.4 gives dots per millimetre, so at 1200
        // dpi, 10 mm is about 472 dots.
        const double dotsPerMm = writer.resolution() / 25.4;
        auto mm = [dotsPerMm](double value) { return value * dotsPerMm; };
        const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);

        QPainter painter(&writer);
        QFont title(QStringLiteral("Helvetica"));
        title.setPointSizeF(14);
        title.setBold(true);
        painter.setFont(title);
        painter.drawText(QRectF(0, mm(5), mm(page.width()), mm(25)), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral("%1 - %2").arg(QStringLiteral("Tavirene"), project.nom));

        QFont standard(QStringLiteral("Helvetica"));
        standard.setPointSizeF(8);
        painter.setFont(standard);
        painter.drawText(QPointF(mm(10), mm(20)),
                         QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("dd MMMM yyyy  hh:mm")));
        // The notes box starts 30 mm down with 10 mm side margins; nothing starts a second page,
        // so every note is drawn on the first.
        painter.drawText(QRectF(mm(10), mm(30), mm(page.width() - 20), mm(page.height())),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, project.note);
        if (!painter.end()) {
            error = QStringLiteral("the PDF could not be drawn");
            file.cancelWriting();
            return QString();
        }
    }
    // The PDF replaces the file at path only here; before this, a file of that name keeps its old
    // content.
    if (!file.commit()) {
        error = file.errorString();
        return QString();
    }
    return path;
}
