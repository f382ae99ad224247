/*
 * Describes each of the four clustering tables once: its SQL, file name, sheet name, count format,
 * column titles and column kinds. From that description it derives the titles, hints, numeric
 * columns, paths and typed rows that the view and both exports use. Each column is read by its
 * declared kind, so every cell carries a fixed QVariant type that the display and export
 * formatting dispatch on. The text export writes every ticked table to a QSaveFile and commits
 * them all only at the end. The workbook export first reads every ticked table, so the progress
 * bar has its total, then fills one sheet per table.
 */
#include "process/clusteringexport.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/feedback.h"
#include "app/hojacalc.h"
#include "app/fileutil.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"

namespace {

enum class Kind { Int, Real, Text };

// titles and kinds run parallel to the columns of sql, so adding a column means changing all
// three.
struct TableShape
{
    const char *sql;        // the columns in display order
    const char *fileName;   // after the safe project name
    const char *sheet;
    const char *countFormat;
    QList<const char *> titles;
    QList<Kind> kinds;
};

const TableShape &shapeOf(ClusteringTable table)
{
    using K = Kind;
    // Indexed by the enum's value, so the entries must stay in the order of ClusteringTable.
    static const TableShape shapes[kClusteringTableCount] = {
        {"SELECT freq,comp,mot,indexation FROM descripteurs", "db_output_descriptors.txt", "Descripteurs",
         "%d descripteurs", {"Freq", "Comp", "Mot", "Période"}, {K::Int, K::Int, K::Text, K::Text}},
        {"SELECT nd1,nd2,eij,comp,desc1,desc2,indexation FROM cowords", "db_output_cowords.txt", "Paires", "%d paires",
         {"ND1", "ND2", "Eij", "Comp", "Desc1", "Desc2", "Période"},
         {K::Int, K::Int, K::Int, K::Int, K::Text, K::Text, K::Text}},
        {"SELECT cluster,document,indexation FROM documents", "db_output_clusters.txt", "Clusters", "%d éléments",
         {"Cluster", "Document", "Période"}, {K::Int, K::Int, K::Text}},
        {"SELECT desc,quad,pm,frqdic,fq1,dq1,pq1,fq2,dq2,pq2,fq3,dq3,pq3,fq4,dq4,pq4,nl1,indexation FROM trends",
         "db_output_trends.txt", "Tendances", "%d éléments",
         {"Desc", "Quad", "PM", "FrqDic", "FQ1", "DQ1", "PQ1", "FQ2", "DQ2", "PQ2", "FQ3", "DQ3", "PQ3", "FQ4", "DQ4",
          "PQA", "NL1", "Période"},
         {K::Text, K::Text, K::Real, K::Int, K::Int, K::Int, K::Real, K::Int, K::Int, K::Real, K::Int, K::Int, K::Real,
          K::Int, K::Int, K::Real, K::Int, K::Text}},
    };
    return shapes[int(table)];
}

// Codes above 0x7D, which include every non-ASCII character, never count as unsafe.
bool unsafeInFileName(char16_t c)
{
    return (c >= 0x21 && c <= 0x27) || c == 0x2A || c == 0x2B || c == 0x2F || c == 0x3A || (c >= 0x3C && c <= 0x40)
           || c == 0x5C || (c >= 0x7B && c <= 0x7D);
}

// Dispatches on the types that readClusteringRows gives. Reals are written in fixed notation with
// six decimals, so 0.5 becomes "0.500000"; integers are written in decimal; anything else is
// written as UTF-8 text.
QByteArray exportField(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::Double)
        return QByteArray::number(cell.toDouble(), 'f', 6);
    if (cell.typeId() == QMetaType::LongLong)
        return QByteArray::number(cell.toLongLong());
    return cell.toString().toUtf8();
}

} // namespace

// An underscore is dropped whenever the output already ends with one, whether it came from a
// replaced character or stood in the name: "a:_b" gives "a_b". An empty name gives an empty
// result.
QString safeProjectName(const QString &projectName)
{
    QString safe;
    safe.reserve(projectName.size());
    for (QChar c : projectName) {
        const QChar out = unsafeInFileName(c.unicode()) ? QChar(u'_') : c;
        if (out == u'_' && safe.endsWith(u'_'))
            continue;
        safe += out;
    }
    return safe;
}

QStringList clusteringColumnTitles(ClusteringTable table)
{
    QStringList titles;
    for (const char *title : shapeOf(table).titles)
        titles << QString::fromUtf8(title);
    return titles;
}

QString eijHint()
{
    return QStringLiteral("Eij : coefficient d'association de la paire, de 0 à 1000 = cooc × cooc / (fréq. 1 × fréq. 2) × 1000, "
                          "où cooc est le nombre de documents qui contiennent les deux descripteurs et fréq. le nombre "
                          "d'occurrences de chacun. 1000 : ils apparaissent toujours ensemble.");
}

QString descriptorComponentHint()
{
    return QStringLiteral("Numéro du cluster du descripteur ; 0 : hors des clusters mais lié à l'un d'eux ; "
                          "-1 : ni dans un cluster, ni lié à un cluster.");
}

QString pairComponentHint()
{
    return QStringLiteral("Numéro du cluster qui contient les deux descripteurs ; 0 : paire entre un cluster et "
                          "l'extérieur ; -1 : paire hors de tout cluster.");
}

QStringList clusteringColumnHints(ClusteringTable table)
{
    // Starts with one empty hint per column so that the indexes match the titles. Only the Comp
    // column of the descriptors and the Eij and Comp columns of the pairs get text.
    QStringList hints(shapeOf(table).titles.size());
    switch (table) {
    case ClusteringTable::Descripteurs: hints[1] = descriptorComponentHint(); break;
    case ClusteringTable::Cowords: hints[2] = eijHint(); hints[3] = pairComponentHint(); break;
    case ClusteringTable::Documents:
    case ClusteringTable::Trends: break;
    }
    return hints;
}

QList<int> clusteringNumericColumns(ClusteringTable table)
{
    QList<int> columns;
    const QList<Kind> &kinds = shapeOf(table).kinds;
    // Int and Real columns both count as numeric; for the trends table that is columns 2 to 16.
    for (int c = 0; c < kinds.size(); ++c)
        if (kinds[c] != Kind::Text)
            columns << c;
    return columns;
}

QString clusteringCountFormat(ClusteringTable table)
{
    return QString::fromUtf8(shapeOf(table).countFormat);
}

QString clusteringSheetName(ClusteringTable table)
{
    return QString::fromUtf8(shapeOf(table).sheet);
}

QString clusteringExportPath(const TProjet &project, ClusteringTable table)
{
    // The safe project name is joined to the file name with nothing between them, and the whole
    // name then goes through safeFileNameComponent.
    return project.folderClustering + safeFileNameComponent(safeProjectName(project.nom) + QString::fromUtf8(shapeOf(table).fileName));
}

QStringList clusteringIndexations(SqliteDatabase &db)
{
    // UNION drops duplicates across the four tables and ORDER BY 1 sorts on the single column.
    // NULL indexations are skipped below, so rows without an indexation add no name.
    SqliteStatement select = db.prepare(QStringLiteral(
        "SELECT indexation FROM descripteurs UNION SELECT indexation FROM cowords "
        "UNION SELECT indexation FROM documents UNION SELECT indexation FROM trends ORDER BY 1;"));
    QStringList names;
    while (select.step())
        if (!select.columnIsNull(0))
            names << select.columnText(0);
    return names;
}

QList<ClusteringRow> readClusteringRows(SqliteDatabase &db, ClusteringTable table, const QString &indexation)
{
    const TableShape &shape = shapeOf(table);
    QString sql = QString::fromUtf8(shape.sql);
    // " WHERE 1" keeps every row, so both branches end the same SELECT with a clause and a
    // terminator; only the second has a placeholder to bind.
    sql += indexation.isEmpty() ? QStringLiteral(" WHERE 1;") : QStringLiteral(" WHERE indexation=?;");
    SqliteStatement select = db.prepare(sql);
    if (!indexation.isEmpty())
        select.bind(1, indexation);
    QList<ClusteringRow> rows;
    while (select.step()) {
        ClusteringRow row;
        row.reserve(shape.kinds.size());
        // Each column is read by its declared kind rather than by the type stored in the database,
        // so a cell's QVariant type depends only on its column.
        for (int c = 0; c < shape.kinds.size(); ++c) {
            switch (shape.kinds[c]) {
            case Kind::Int: row << QVariant(qint64(select.columnInt64(c))); break;
            case Kind::Real: row << QVariant(select.columnDouble(c)); break;
            case Kind::Text: row << QVariant(select.columnText(c)); break;
            }
        }
        rows << row;
    }
    return rows;
}

QString clusteringDisplayText(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::Double)
        return QLocale().toString(cell.toDouble(), 'g', 15);
    return cell.toString();
}

// Each title is followed by a tab, the last one included, while data fields have tabs only between
// them.
QByteArray clusteringExportText(ClusteringTable table, const QList<ClusteringRow> &rows)
{
    QByteArray text;
    for (const QString &title : clusteringColumnTitles(table))
        text += translateName(title).toUtf8() + '\t';
    text += "\r\n";
    for (const ClusteringRow &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += '\t';
            text += exportField(row[c]);
        }
        text += "\r\n";
    }
    return text;
}

QStringList exportClusteringTables(SqliteDatabase &db, const TProjet &project,
                                   const std::array<bool, kClusteringTableCount> &ticked,
                                   ProgressSink &progress, UserMessages &messages)
{
    // Each file is written to a temporary beside it and put in place once every table is done:
    // an export stopped on the way leaves the files of an earlier export as they were.
    std::vector<std::unique_ptr<QSaveFile>> files;
    const auto cannotWrite = [&messages](const QString &path) {
        messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), path));
    };
    int done = 0;
    // The maximum is the number of ticked tables, one step for each table.
    progress.setMaximum(qint64(std::count(ticked.begin(), ticked.end(), true)));
    for (ClusteringTable table : kClusteringTables) {
        if (!ticked[int(table)])
            continue;
        // Returning here destroys the QSaveFile objects without a commit, which discards their
        // temporary files and leaves the existing files untouched.
        if (progress.cancelRequested())
            return {};
        progress.status(translateFormat(QStringLiteral("Ecriture de la feuille %s"), translateText(clusteringSheetName(table))));
        auto file = std::make_unique<QSaveFile>(clusteringExportPath(project, table));
        const QByteArray text = clusteringExportText(table, readClusteringRows(db, table));
        // A file is kept for the commit only if it opened and took every byte; after a short write
        // the file is reported and left out.
        if (file->open(QIODevice::WriteOnly) && file->write(text) == text.size())
            files.push_back(std::move(file));
        else
            cannotWrite(file->fileName());
        progress.setPosition(++done);
    }
    if (progress.cancelRequested())
        return {};
    QStringList written;
    // Reached only after every table was written and no stop was asked. A failed commit is
    // reported, and the other files are still committed.
    for (const std::unique_ptr<QSaveFile> &file : files) {
        if (file->commit())
            written << file->fileName();
        else
            cannotWrite(file->fileName());
    }
    return written;
}

QString clusteringWorkbookPath(const TProjet &project, ClusteringExportFormat format)
{
    // Unlike the text files, the workbook name has a space between the project name and the rest.
    const QString name = format == ClusteringExportFormat::Ods ? QStringLiteral("%1 db_output_clustering.ods")
                                                                : QStringLiteral("%1 db_output_clustering.xlsx");
    return project.folderClustering + safeFileNameComponent(name.arg(safeProjectName(project.nom)));
}

namespace {

// How many rows are written between two looks at the caller's wish to stop.
constexpr int kRowsBetweenCancelChecks = 256;

// Writes the titles and rows of a table into the active sheet; false once the caller asks to stop.
bool writeSheet(SpreadsheetControl &calc, ClusteringTable table, const QList<ClusteringRow> &rows, qint64 &done,
                ProgressSink &progress)
{
    // Row 1 holds the translated titles and the data starts at row 2; columns are counted from 1.
    const QStringList titles = clusteringColumnTitles(table);
    for (int c = 0; c < titles.size(); ++c)
        calc.SetCellText(1, c + 1, translateName(titles[c]));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            calc.SetCellValue(r + 2, c + 1, rows[r][c]);
        // done counts the rows of every sheet against the total set by exportClusteringWorkbook.
        // The wish to stop is checked every 256 rows and once more at the end of the sheet.
        if (++done % kRowsBetweenCancelChecks == 0) {
            progress.setPosition(done);
            if (progress.cancelRequested())
                return false;
        }
    }
    progress.setPosition(done);
    return !progress.cancelRequested();
}

} // namespace

ClusteringWorkbookExport exportClusteringWorkbook(SqliteDatabase &db, const TProjet &project,
                                                  const std::array<bool, kClusteringTableCount> &ticked,
                                                  ClusteringExportFormat format, ProgressSink &progress,
                                                  UserMessages &messages)
{
    ClusteringWorkbookExport result;
    const QString path = clusteringWorkbookPath(project, format);
    progress.status(translateFormat(QStringLiteral("Création classeur %s"), path));
    // Every ticked table is read before the workbook is opened, so the progress maximum is the
    // total row count and a database failure comes before any spreadsheet is started.
    std::array<QList<ClusteringRow>, kClusteringTableCount> rows;
    qint64 total = 0;
    for (ClusteringTable table : kClusteringTables) {
        if (ticked[int(table)]) {
            rows[int(table)] = readClusteringRows(db, table);
            total += rows[int(table)].size();
        }
    }
    progress.setMaximum(total);
    try {
        THojaCalc calc(format == ClusteringExportFormat::Ods ? WorkbookKind::OfficeSuite : WorkbookKind::SpreadsheetApplication);
        calc.SelectSheetByIndex(kClusteringTableCount);
        for (ClusteringTable table : kClusteringTables) {
            // Every sheet is renamed, ticked or not.
            calc.SelectSheetByIndex(int(table) + 1);
            calc.RenameActiveSheet(clusteringSheetName(table));
        }
        qint64 done = 0;
        for (ClusteringTable table : kClusteringTables) {
            if (!ticked[int(table)])
                continue;
            calc.SelectSheetByIndex(int(table) + 1);
            calc.ClearActiveSheet();
            progress.status(translateFormat(QStringLiteral("Ecriture de la feuille %s"), translateText(clusteringSheetName(table))));
            // On a stop the document is closed before SaveDocumentAs is reached, and result.path
            // stays empty.
            if (!writeSheet(calc, table, rows[int(table)], done, progress)) {
                calc.CloseDocument();
                result.aborted = true;
                return result;
            }
        }
        progress.status(translateFormat(QStringLiteral("Sauvegarde du classeur %s"), path));
        calc.SetOverwrite(true);
        calc.SaveDocumentAs(path, true);
        // The caller gets the path as the document reports it after saving.
        result.path = calc.FileName();
    } catch (const WorkbookError &error) {
        messages.message(UserMessages::Kind::Error, error.message());
    }
    return result;
}

// Each row becomes its cells joined by tabs, followed by CR LF; an empty list gives an empty file.
// writeFileAtomically writes the text and fills error on failure.
bool writeTabSeparatedFile(const QString &path, const QList<QStringList> &rows, QString &error)
{
    QByteArray text;
    for (const QStringList &row : rows)
        text += row.join(u'\t').toUtf8() + "\r\n";
    return writeFileAtomically(path, text, &error);
}
