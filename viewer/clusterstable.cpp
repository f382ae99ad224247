/*
 * Builds one table of clusters, one row per cluster over the chosen periods, and writes it as CSV,
 * XLSX or ODS. readClustersTable gathers each period's cluster summaries and attaches stability
 * measures when the period's stability file has one entry per cluster. rowCells turns a row into
 * cells shared by the CSV and workbook writers, and clustersTableTitles gives matching headers.
 * Stability columns appear in every row as soon as one row is measured.
 */
#include "viewer/clusterstable.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <algorithm>

#include "app/fileutil.h"
#include "app/hojacalc.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "viewer/publicationmap.h"
#include "viewer/viewerdataset.h"

namespace {

const QString kTermSeparator = QStringLiteral("; ");

bool someRowMeasured(const std::vector<ClustersTableRow> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const ClustersTableRow &row) { return row.stability.has_value(); });
}

// The cells of a row in column order: numbers as numbers, texts as texts; an unmeasured row
// leaves its stability cells empty.
QVariantList rowCells(const ClustersTableRow &row, bool withStability)
{
    const ClusterSummary &c = row.cluster;
    QVariantList cells {row.period,
                        c.number,
                        c.terms.value(0),
                        c.terms.join(kTermSeparator),
                        c.documents,
                        c.centrality,
                        c.density,
                        c.quadrant,
                        quadrantName(quadrantOfNumber(c.quadrant))};
    if (withStability) {
        // An unmeasured row still gets three empty cells when another row is measured, so every
        // line has the same column count.
        if (row.stability)
            cells << row.stability->reformedShare << row.stability->meanJaccard << row.stability->sameQuadrantShare;
        else
            cells << QString() << QString() << QString();
    }
    return cells;
}

QByteArray csvText(const std::vector<ClustersTableRow> &rows)
{
    QByteArray csv;
    auto addLine = [&csv](const QVariantList &cells) {
        for (int i = 0; i < cells.size(); ++i) {
            if (i > 0)
                csv += ',';
            // Only text cells go through csvField; numbers are written bare in QVariant's string
            // form.
            csv += cells[i].typeId() == QMetaType::QString ? csvField(cells[i].toString()) : cells[i].toString().toUtf8();
        }
        // Each line, titles included, ends with CRLF.
        csv += "\r\n";
    };
    const bool withStability = someRowMeasured(rows);
    QVariantList titles;
    for (const QString &title : clustersTableTitles(withStability))
        titles << title;
    addLine(titles);
    for (const ClustersTableRow &row : rows)
        addLine(rowCells(row, withStability));
    return csv;
}

bool writeWorkbook(const std::vector<ClustersTableRow> &rows, const QString &path, ClustersTableFormat format, QString *error)
{
    // Widths in characters: period, number, centre, terms, documents, centrality, density,
    // quadrant, quadrant name, then the three stability shares.
    static const double widths[] = {28, 9, 24, 60, 11, 11, 9, 9, 28, 12, 12, 12};
    const bool withStability = someRowMeasured(rows);
    try {
        TControleTableur calc(format == ClustersTableFormat::Ods ? WorkbookKind::OfficeSuite : WorkbookKind::SpreadsheetApplication);
        calc.RenameActiveSheet(QStringLiteral("Clusters"));
        const QStringList titles = clustersTableTitles(withStability);
        for (int c = 0; c < titles.size(); ++c) {
            // Sheet rows and columns are 1-based and row 1 holds the titles, so rows[r] goes to
            // sheet row r + 2.
            calc.SetCellText(1, c + 1, titles[c]);
            calc.SetColumnWidth(c + 1, widths[c]);
        }
        for (int r = 0; r < int(rows.size()); ++r) {
            const QVariantList cells = rowCells(rows[r], withStability);
            for (int c = 0; c < cells.size(); ++c)
                calc.SetCellValue(r + 2, c + 1, cells[c]);
        }
        return calc.SaveDocumentAs(path, false, true);   // a table written again replaces the last one
    } catch (const WorkbookError &failure) {
        // error may be null; the failure is then reported only by the false return.
        if (error)
            *error = failure.message();
        return false;
    }
}

} // namespace

std::optional<std::vector<ClustersTableRow>> readClustersTable(const TProjet &project, const QStringList &periods, QString *error)
{
    std::vector<ClustersTableRow> rows;
    for (const QString &period : periods) {
        const auto clusters = clusterSummaries(project, period, error);
        // A period whose summaries cannot be read ends the whole table with nullopt, dropping rows
        // already gathered for earlier periods.
        if (!clusters)
            return std::nullopt;
        // A table of another clustering of the period would name the wrong clusters.
        auto stability = readStabilityFile(stabilityFileName(project, period));
        if (stability && stability->clusters.size() != clusters->size())
            stability.reset();
        for (std::size_t k = 0; k < clusters->size(); ++k)
            rows.push_back({period, (*clusters)[k],
                            stability ? std::optional<ClusterStability>(stability->clusters[k]) : std::nullopt});
    }
    return rows;
}

QStringList dataSetPeriods(const TProjet &project, const QString &dataSetFile)
{
    // A relative data set name is taken as a file in the clustering folder.
    const QString path = QDir::isAbsolutePath(dataSetFile) ? dataSetFile : project.folderClustering + dataSetFile;
    return readDataSetFile(path).periods;
}

QStringList clustersTableTitles(bool withStability)
{
    QStringList titles;
    for (const char *title : {"Période", "Cluster", "Terme central", "Termes du cluster", "Documents", "Centralité du cluster",
                              "Densité du cluster", "Quadrant",
                              "Type de thème"})
        titles << translateText(QString::fromUtf8(title));
    if (withStability)
        for (const char *title : {"Part des tirages où il se reforme", "Jaccard moyen du meilleur tirage",
                                  "Part des tirages dans le même quadrant"})
            titles << translateText(QString::fromUtf8(title));
    return titles;
}

std::optional<ClustersTableFormat> clustersTableFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv")
        return ClustersTableFormat::Csv;
    if (suffix == u"xlsx")
        return ClustersTableFormat::Xlsx;
    if (suffix == u"ods")
        return ClustersTableFormat::Ods;
    return std::nullopt;
}

QString clustersTablePath(const TProjet &project, const QString &baseName, ClustersTableFormat format)
{
    // For example, base name "run" with Xlsx gives "run-clusters.xlsx", passed through
    // safeFileNameComponent and placed in folderClustering.
    const char *suffix = format == ClustersTableFormat::Csv ? "-clusters.csv" : format == ClustersTableFormat::Xlsx ? "-clusters.xlsx" : "-clusters.ods";
    return project.folderClustering + safeFileNameComponent(baseName + QLatin1String(suffix));
}

bool writeClustersTable(const std::vector<ClustersTableRow> &rows, const QString &path, ClustersTableFormat format, QString *error)
{
    if (format == ClustersTableFormat::Csv)
        return writeFileAtomically(path, csvText(rows), error);
    return writeWorkbook(rows, path, format, error);
}
