// The project dashboard's engine: the file lists of a project stage by stage (sources,
// corpora, annotable and annotated corpora, results), the corpus summary and the notes PDF.
// The dashboard window shows what these return.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "app/projet.h"

// One row of a file list.
struct FileEntry
{
    QString name;          // file name without folder
    QDateTime timeStamp;   // last modification
    qint64 size = 0;       // bytes
    int count = -1;        // documents of a corpus, periods of a viewer data set; -1 for other files
};

// A corpus whose "Compte" metadata is not an integer stops the listing.
class ListingError : public std::runtime_error
{
public:
    explicit ListingError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// "1 ko" below 1024 bytes, else "%d ko" with the size divided by 1024 (translated).
QString fileSizeText(qint64 size);

// The ordinary files of `folder` matching each mask in turn (letters in any case), each
// mask's files sorted by name; ".xml" files get their document count and ".tavviewer" files
// their period count. Throws ListingError (see above).
QList<FileEntry> listFiles(const QString &folder, const QStringList &masks);

// The lists of the state page.
QList<FileEntry> listTextSources(const TProjet &project);          // "*.txt", "*.csv", "*.tsv", "*.tab"
QList<FileEntry> listSpreadsheetSources(const TProjet &project);   // "*.ods", "*.xls", "*.xlsx"
QList<FileEntry> listPdfSources(const TProjet &project);           // "*.pdf"
QList<FileEntry> listXmlCorpora(const TProjet &project);           // "*.xml" with document counts
QList<FileEntry> listViewerDataSets(const TProjet &project);       // "*.tavviewer" with period counts
QList<FileEntry> listGraphFiles(const TProjet &project);           // "*.csv" of Clustering/
// The corpora of `xmlCorpora` that pass the annotable or the annotated test.
QList<FileEntry> listAnnotableCorpora(const TProjet &project, const QList<FileEntry> &xmlCorpora);
QList<FileEntry> listAnnotatedCorpora(const TProjet &project, const QList<FileEntry> &xmlCorpora);

// Documents of a corpus: its "Compte" metadata when present, else the documents counted;
// -1 when the file is not a readable corpus. Throws ListingError when "Compte" is not an integer.
int corpusDocumentCount(const QString &corpusPath);
// Periods of a viewer data set: the keys "1", "2", ... present in a row in its section
// "Jeu Tavirene Viewer".
int viewerDataSetPeriodCount(const QString &dataSetPath);

// Annotable: Lexiques/ holds an image file named after the corpus, "×", a field, ".vxdim".
bool isAnnotableCorpus(const TProjet &project, const QString &corpusFileName);
// Annotated: the corpus has a field whose name begins with "index_".
bool isAnnotatedCorpus(const QString &corpusPath);

// The text of the corpus summary ("Analyse sommaire de corpus"): the path, the number of
// documents, and per field the total, mean, minimum and maximum word counts, where the words
// of a value are counted as its blanks, ",", "." and ";". Empty when the corpus cannot be read.
QString corpusSummaryText(const QString &corpusPath);

// The sources' import: copies each file into the project's CorpusSource folder, replacing a
// file of the same name without asking. Returns the files that could not be copied.
QStringList importSourceFiles(const TProjet &project, const QStringList &files);
// The files of `files` that none of the three source lists would show (no converter takes them).
QStringList unlistedSourceFiles(const QStringList &files);
// The message for files imported but not listed: the masks the source lists show.
QString unlistedSourcesMessage(const QStringList &files);

// Working on a project stores its name as the last project (setting "dernier" of section
// "Tavirene"); false when the settings file cannot be written.
bool rememberWorkingProject(const TProjet &project);
// The name the last-project button shows: the setting "dernier", "-" when none.
QString lastProjectName();
// The project of that name, or none when it is no longer defined ("Ce projet n'est plus défini").
std::optional<TProjet> lastWorkingProject();

// Writes the project's notes as a one-page A4 PDF, folderRoot + "Notes projet %d.pdf" (translated), and
// returns its path; on failure returns an empty string with `error` set. Needs a
// QGuiApplication (the fonts).
QString writeNotesPdf(const TProjet &project, QString &error);
