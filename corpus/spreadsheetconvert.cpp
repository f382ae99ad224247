// Spreadsheet-to-XML conversion.
#include "corpus/spreadsheetconvert.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "app/feedback.h"
#include "app/htmllogbook.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"

namespace {

// Progress is updated, and cancellation checked, only when the document number is a multiple of
// this. A cancel request is therefore seen after at most 31 more documents. The final position is
// set after the loop.
constexpr int ProgressEvery = 32;

// The field tags written around the values of all documents: every document repeats them, so
// long header names over many rows could make a corpus far larger than the sheet.
constexpr qint64 MaxFieldTagBytes = qint64(4) << 30;

// Sums the bytes one document spends on field tags. A 3-byte UTF-8 name such as "Nom" costs 2 × 3
// + 6 = 12 bytes: six for "\n<Nom>" and six for "</Nom>". Names are measured in UTF-8, so a letter
// such as "é" counts two bytes.
qint64 fieldTagBytes(const QStringList &names)
{
    qint64 bytes = 0;
    for (const QString &name : names)
        bytes += 2 * name.toUtf8().size() + 6;   // "\n<name>" and "</name>"
    return bytes;
}

} // namespace

// ok stays false, with error set, when the workbook cannot be read or gives no row. The reader
// keeps only the used range, so the header row is the first row holding any cell, not necessarily
// the sheet's row 1.
SpreadsheetSource openSpreadsheet(const QString &path)
{
    SpreadsheetSource source;
    if (!readSpreadsheet(path, source.table, source.error))
        return source;
    // A sheet whose cells are all empty reads successfully into a table of no rows. It is refused
    // here because there would be no header row to name the fields.
    if (source.table.rows.isEmpty()) {
        source.error = translateText(QStringLiteral("La première feuille du classeur est vide."));
        return source;
    }
    source.headers = source.table.rows.first();
    // mid() clamps to the rows there are: a header with 10 data rows previews 10, and a lone
    // header previews none.
    source.previewRows = source.table.rows.mid(1, SpreadsheetSource::PreviewRows);
    source.fields = fieldEntriesFor(source.headers);
    for (qsizetype column = 0; column < source.fields.size(); ++column) {
        TextFieldEntry &entry = source.fields[column];
        entry.kept = true;
        // An empty element name would make the corpus unreadable.
        if (entry.outputName.isEmpty())
            entry.outputName = QStringLiteral("Colonne%1").arg(column + 1);
    }
    source.ok = true;
    return source;
}

// Works on a copy that is written back only when every choice succeeds, so on failure `fields` is
// unchanged. All columns are dropped first, then each choice keeps the entry whose source or
// output name matches. An empty `choices` list drops every column and still succeeds. A column
// chosen twice stays kept, and its last rename wins.
bool chooseFields(QList<TextFieldEntry> &fields, const QStringList &choices, QString &error)
{
    QList<TextFieldEntry> chosen = fields;
    for (TextFieldEntry &entry : chosen)
        entry.kept = false;
    for (const QString &choice : choices) {
        // "Titre = Title" looks up "Titre" after trimming. The new name is everything after the
        // first '=', including any further '=' signs, and is passed untrimmed.
        const QString name = choice.section(u'=', 0, 0).trimmed();
        const bool renamed = choice.contains(u'=');
        auto found = std::find_if(chosen.begin(), chosen.end(), [&name](const TextFieldEntry &entry) {
            return entry.sourceName == name || entry.outputName == name;
        });
        if (found == chosen.end()) {
            error = translateFormat(QStringLiteral("Le champ %s n'existe pas dans la source"), name);
            return false;
        }
        found->kept = true;
        if (renamed && !renameFieldEntry(*found, choice.section(u'=', 1))) {
            error = translateFormat(QStringLiteral("Nom de champ refusé : %s"), choice.section(u'=', 1));
            return false;
        }
    }
    fields = chosen;
    return true;
}

// table.rows[0] is the header and is never written, so dataRows is the row count minus one, or
// zero for a header alone. The report paragraphs come first, then the tag-size check, and only
// then is a file created.
int writeSpreadsheetCorpus(const SpreadsheetTable &table, const SpreadsheetConversion &conversion,
                           THTMLSimpleReport *report, ProgressSink &progress, QString &error)
{
    auto out = [report](const QString &text) {
        if (report)
            report->Out(text);
    };
    const QString now = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    const int dataRows = qMax(0, int(table.rows.size()) - 1);

    QStringList headers;
    QStringList keptNames;
    QList<int> keptColumns;
    // keptColumns holds the table index of each kept column, in column order, and keptNames lines
    // up with it. Value k of a document therefore comes from column keptColumns[k]. headers lists
    // every column, for the report only.
    for (qsizetype column = 0; column < conversion.fields.size(); ++column) {
        headers << conversion.fields[column].sourceName;
        if (conversion.fields[column].kept) {
            keptColumns << int(column);
            keptNames << conversion.fields[column].outputName;
        }
    }

    const QString sourcePath = conversion.sourcePath.toHtmlEscaped();
    out(htmlParagraph(translateFormat(QStringLiteral("Fichier source : %s"), sourcePath)));
    out(htmlParagraph(translateText(QStringLiteral("Champs :"))) + htmlNumberedList(headers));
    out(htmlParagraph(translateFormat(QStringLiteral("Fichier cible : %s"), conversion.outputPath.toHtmlEscaped())));
    out(htmlParagraph(translateText(QStringLiteral("Champs :"))) + htmlNumberedList(keptNames));
    out(htmlParagraph(translateName(QStringLiteral("Application")) + QLatin1String("=Tavirene Preformat Calc")));
    out(htmlParagraph(translateName(QStringLiteral("Document_source_original")) + u'=' + sourcePath));
    out(htmlParagraph(translateName(QStringLiteral("Date")) + u'=' + now.toHtmlEscaped()));

    TXMLdocvx corpus;
    corpus.addMetadata(translateName(QStringLiteral("Application")), QStringLiteral("TavirenePreformat XML"));
    corpus.addMetadata(translateName(QStringLiteral("Document_source_original")), conversion.sourcePath);
    corpus.addMetadata(translateName(QStringLiteral("Format_initial")), translateName(QStringLiteral("texte délimité")));
    corpus.addMetadata(translateName(QStringLiteral("Date")), now);
    corpus.addMetadata(translateName(QStringLiteral("Compte")), QString::number(dataRows));
    for (const QString &name : std::as_const(keptNames))
        corpus.addField(name);
    if (conversion.numbering) {
        corpus.addField(QStringLiteral("AutoNum"));
        out(htmlParagraph(QStringLiteral("AutoNum")));
    }
    const QStringList writtenNames = conversion.numbering ? keptNames + QStringList(QStringLiteral("AutoNum")) : keptNames;
    // With 2,000,000 data rows whose tags cost 2,200 bytes each, the total is 4.4 × 10^9 bytes.
    // That exceeds 4 × 2^30 = 4,294,967,296, so the corpus is refused before any file exists. The
    // product is computed in qint64.
    if (dataRows * fieldTagBytes(writtenNames) > MaxFieldTagBytes) {
        error = translateFormat(QStringLiteral("Le corpus dépasserait %s de balises de champs : raccourcissez les noms des champs ou gardez-en moins."),
                                QLocale::system().formattedDataSize(MaxFieldTagBytes));
        return -1;
    }
    if (!corpus.createCorpus(conversion.outputPath)) {
        error = translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s : %s"), conversion.outputPath,
                                corpus.errorString());
        return -1;
    }

    progress.setMaximum(dataRows);
    // Values are filled in place before each writeDocument. Position k takes kept field k, and the
    // position after them takes AutoNum, the same order in which addField was called.
    QStringList &values = corpus.values();
    for (int n = 1; n <= dataRows; ++n) {
        const QStringList &row = table.rows[n];
        for (qsizetype k = 0; k < keptColumns.size(); ++k)
            values[k] = row.value(keptColumns[k]);
        if (conversion.numbering)
            values[keptColumns.size()] = QString::number(n);
        corpus.writeDocument();
        if (n % ProgressEvery == 0) {
            progress.setPosition(n);
            if (progress.cancelRequested()) {
                corpus.reset();   // abandons the unfinished file: an earlier corpus of that name stays
                error = translateText(QStringLiteral("Opération annulée"));
                return SpreadsheetConversionCancelled;
            }
        }
    }
    progress.status(translateText(QStringLiteral("Ecriture du fichier...")));
    if (!corpus.closeCorpus()) {
        error = translateFormat(QStringLiteral("Erreur d'écriture du fichier %s : %s"), conversion.outputPath,
                                corpus.errorString());
        return -1;
    }
    progress.setPosition(dataRows);
    return dataRows;
}

// A source that failed to open is reported with its own error. Declining to replace an existing
// file returns -1 with no message. The report is closed before any outcome is shown. A cancel is
// shown as information, not an error, and also returns -1.
int convertSpreadsheet(const TProjet &project, const SpreadsheetSource &source, const SpreadsheetConversion &conversion,
                       ProgressSink &progress, UserMessages &messages)
{
    if (!source.ok) {
        messages.message(UserMessages::Kind::Error, source.error);
        return -1;
    }
    if (QFileInfo::exists(conversion.outputPath)
        && !messages.ask(translateFormat(QStringLiteral("Le fichier %s existe déjà. Voulez-vous le remplacer ?"),
                                         QFileInfo(conversion.outputPath).fileName()),
                         true))
        return -1;
    progress.status(translateText(QStringLiteral("Conversion fichier tableur")));
    THTMLSimpleReport report(project.folderLog + QLatin1String("logbook-preformat.html"), languageCode(),
                             QStringLiteral("Preformat Calc"));
    QString error;
    const int documents = writeSpreadsheetCorpus(source.table, conversion, &report, progress, error);
    report.close();
    if (documents < 0) {
        messages.message(documents == SpreadsheetConversionCancelled ? UserMessages::Kind::Information
                                                                    : UserMessages::Kind::Error,
                         error);
        return -1;
    }
    messages.message(UserMessages::Kind::Information, QStringLiteral("Conversion XML ok"));
    return documents;
}
