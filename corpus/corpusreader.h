// The corpus reader's operations, apart from its window: loading a corpus for browsing (only
// the document offsets stay in memory), its status texts and information box, searching the
// fields for a text, and exporting the corpus whole or with chosen fields.
#pragma once

#include <QString>
#include <QStringList>

class ProgressSink;
class TXMLdocvx;
class UserMessages;

// Browsing ------------------------------------------------------------------------------------

// False for a path whose extension is not ".xml" (the reader then says
// "Le fichier %s n'est pas un document XML !").
bool isXmlCorpusPath(const QString &path);

// Resets `doc`, opens the corpus, counts its documents and closes the read handle, so that
// documents are then read one by one with readDocument. False with `error`
// ("Je ne peux pas ouvrir %s") when openCorpus refuses the file.
bool loadCorpusForReading(TXMLdocvx &doc, const QString &path, QString &error);

// The four panels of the status bar: file name; "12 345 documents"; "%d champs" with the
// numbers of index_ and data_ fields; "%d champ(s) information.".
QStringList readerStatusTexts(const TXMLdocvx &doc, const QString &path);

// The text of the "Info" box: file, document count and metadata.
QString readerInfoText(const TXMLdocvx &doc, const QString &path);

// Value shown in the grid: "{vide}" for an empty value.
QString readerCellText(const QString &value);

// Searching ------------------------------------------------------------------------------------

// Where the next search starts; (0, 0) means a new search.
struct CorpusSearchPosition
{
    int document = 0;
    int field = 0;
    bool atStart() const { return document == 0 && field == 0; }
};

struct CorpusSearchStep
{
    enum Outcome { Found, EndOfText, Stopped };
    Outcome outcome = EndOfText;
    QStringList results;   // lines to add to the result list, in order; a hit is the last
    int document = -1;     // the hit
    int field = -1;
    int scrollRow = -1;    // grid row to bring into view: fields × document + 18
};

// A search needs at least two characters.
bool searchCanStart(const QString &text);

// Searches from `position` for the next value containing `text` (upper-cased on both sides
// unless `matchCase`), skipping data_ fields, reading each document with readDocument. A hit
// moves the position to the next field (or the first field of the next document); the end of
// the corpus adds "Fin du texte" and goes back to the start; a stop (progress.cancelRequested
// after a document) leaves the position at the next document.
CorpusSearchStep searchCorpus(TXMLdocvx &doc, const QString &text, bool matchCase, CorpusSearchPosition &position,
                              ProgressSink &progress);

// Exporting ------------------------------------------------------------------------------------

enum class CorpusExportFormat { Xml, TabDelimited, Tagged };

struct CorpusExport
{
    QString sourcePath;
    int documentCount = 0;     // counted when the corpus was loaded
    QStringList fields;        // the checked fields, in corpus order
    CorpusExportFormat format = CorpusExportFormat::Xml;
    QString targetPath;
};

// Writes the export into target + ".tmp", reading the source sequentially, then puts it in
// place: an existing target is replaced only when the user agrees, and a target that is the
// source itself leaves the previous version as source + ".bak". Shows "Exportation achevée".
// Returns the number of documents exported, or -1 when refused or failed (the error shown).
int exportCorpus(const CorpusExport &request, ProgressSink &progress, UserMessages &messages);
