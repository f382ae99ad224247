// The four Process tables of a project's clustering database as the database view shows them
// and as tab-separated text files: their column titles, their rows (all indexations or one),
// and the export of the ticked tables into the project's Clustering folder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

class ProgressSink;
class SqliteDatabase;
class UserMessages;
struct TProjet;

// The tables in the order of the view's pages and of the export.
enum class ClusteringTable { Descripteurs, Cowords, Documents, Trends };
constexpr int kClusteringTableCount = 4;
constexpr std::array<ClusteringTable, kClusteringTableCount> kClusteringTables = {
    ClusteringTable::Descripteurs, ClusteringTable::Cowords, ClusteringTable::Documents, ClusteringTable::Trends};

// One row of a table: integers as qint64, reals as double, texts as QString, in column order.
using ClusteringRow = QVariantList;

// The project name with the punctuation that file names must not carry (! " # $ % & ' * + / :
// < = > ? @ \ { | }) replaced by "_", every run of "_" reduced to one.
QString safeProjectName(const QString &projectName);

// The column titles (French; the view translates them), the last one being the indexation.
QStringList clusteringColumnTitles(ClusteringTable table);
// The hints of the columns whose values need words (French, to translate; empty for the others).
QStringList clusteringColumnHints(ClusteringTable table);
// The hints of the association coefficient and of the component numbers of descriptors and
// pairs, shared by the database window and the Process window's grids (French, to translate).
QString eijHint();
QString descriptorComponentHint();
QString pairComponentHint();
// The columns that hold numbers.
QList<int> clusteringNumericColumns(ClusteringTable table);
// The text before the row count above a page: "%d descripteurs", "%d paires", "%d éléments".
QString clusteringCountFormat(ClusteringTable table);
// The sheet name of a table: "Descripteurs", "Paires", "Clusters", "Tendances".
QString clusteringSheetName(ClusteringTable table);
// The export file of a table: folderClustering + safe project name + "db_output_....txt".
QString clusteringExportPath(const TProjet &project, ClusteringTable table);

// The indexation names found in any of the four tables, sorted.
QStringList clusteringIndexations(SqliteDatabase &db);
// The rows of a table in stored order; an empty indexation gives the rows of all indexations.
QList<ClusteringRow> readClusteringRows(SqliteDatabase &db, ClusteringTable table, const QString &indexation = {});

// A cell as the view shows it: integers in decimal, reals in the shortest general form (up to
// 15 significant digits, in the locale's notation), texts as stored.
QString clusteringDisplayText(const QVariant &cell);
// A table as the export writes it: the titles in the interface language each followed by a TAB,
// then one line per row with the fields separated by TAB (reals in "%f" notation); every line
// ends with CR LF. UTF-8.
QByteArray clusteringExportText(ClusteringTable table, const QList<ClusteringRow> &rows);

// The formats of the database export: tab-separated text files, or one workbook of four sheets.
enum class ClusteringExportFormat { Text, Ods, Xls };

// The workbook of the database export: folderClustering + safe project name +
// " db_output_clustering.ods", or " db_output_clustering.xlsx" for the "xls" choice (the
// workbook is written in the current format of that spreadsheet family, whose name says so).
QString clusteringWorkbookPath(const TProjet &project, ClusteringExportFormat format);

struct ClusteringWorkbookExport
{
    QString path;           // the workbook written; empty when none was
    bool aborted = false;   // the caller asked to stop: nothing saved
};

// Writes the ticked tables (all indexations) as the sheets "Descripteurs", "Paires",
// "Clusters" and "Tendances" of one workbook: column titles in row 1 (interface language),
// the rows from row 2, numbers as numbers. Asks progress.cancelRequested() as it goes and
// then stops without saving. A workbook that cannot be made or saved gives its failure text
// as an error message. SqliteError when the database cannot be read.
ClusteringWorkbookExport exportClusteringWorkbook(SqliteDatabase &db, const TProjet &project,
                                                  const std::array<bool, kClusteringTableCount> &ticked,
                                                  ClusteringExportFormat format, ProgressSink &progress,
                                                  UserMessages &messages);

// Rows of cells as a text file: cells separated by TAB, every line ended by CR LF, UTF-8
// without byte-order mark, replacing `path`. False with the reason in `error`.
bool writeTabSeparatedFile(const QString &path, const QList<QStringList> &rows, QString &error);

// Writes each ticked table (all indexations) to its export file. A file that cannot be written
// gives the error "Je ne peux pas créer le fichier %s" and the export goes on with the next
// table. Returns the paths written. Asks progress.cancelRequested() between tables: stopped, it
// writes no file and returns none. SqliteError when the database cannot be read.
QStringList exportClusteringTables(SqliteDatabase &db, const TProjet &project,
                                   const std::array<bool, kClusteringTableCount> &ticked,
                                   ProgressSink &progress, UserMessages &messages);
