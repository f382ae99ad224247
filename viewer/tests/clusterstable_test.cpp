// The clusters table of a data set: a row per cluster and period with the values of the
// clustering results, written alike as CSV, ".xlsx" and ".ods" (read back by the project's
// spreadsheet reader).
#include <gtest/gtest.h>

#include <QFile>

#include "app/fileutil.h"
#include "corpus/spreadsheetreader.h"
#include "process/tests/topiccorpus.h"
#include "tests/support/testsupport.h"
#include "viewer/clusterstable.h"

namespace {

// One line of CSV split at its commas, quoted fields unquoted.
QStringList csvCells(const QString &line)
{
    // Reads one character at a time: a quote toggles quoting, a doubled quote inside quotes adds
    // one quote, and a comma splits only outside quotes, so a,"b,""c""" gives a and b,"c". The
    // last cell is always added, so an empty line gives one empty cell.
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"' && quoted && i + 1 < line.size() && line[i + 1] == u'"') {
            cell += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells << cell;
    return cells;
}

TEST(ClustersTable, EveryFormatHoldsARowPerClusterAndPeriod)
{
    ScopedUserDir userDir;
    // makeTopicProject and analyseTopicCorpus build and cluster a small project; dataSetPeriods
    // then gives the indexation of every period of the data set file.
    const TProjet project = makeTopicProject(userDir.path());
    QString failure;
    ASSERT_TRUE(analyseTopicCorpus(project, &failure)) << failure.toStdString();

    const QStringList periods = dataSetPeriods(project, QStringLiteral("VXV_kw.tavviewer"));
    ASSERT_EQ(periods.size(), 2);   // a lone corpus is both periods of its data set
    QString error;
    const auto rows = readClustersTable(project, periods, &error);
    ASSERT_TRUE(rows) << error.toStdString();
    const auto clusters = clusterSummaries(project, periods[0]);
    ASSERT_TRUE(clusters);
    // Both periods are the same corpus, so each holds the clusters of periods[0] and the table has
    // twice their count.
    ASSERT_EQ(rows->size(), 2 * clusters->size());

    // The expected cells of every row, as the spreadsheet shows them.
    QList<QStringList> expected = {clustersTableTitles()};
    for (const ClustersTableRow &row : *rows) {
        const ClusterSummary &c = row.cluster;
        // Numbers go through QString::number, so each format must read back exactly that text;
        // terms are joined with "; ".
        expected << QStringList{row.period, QString::number(c.number), c.terms.first(), c.terms.join(QStringLiteral("; ")),
                                QString::number(c.documents), QString::number(c.centrality), QString::number(c.density),
                                QString::number(c.quadrant)};
    }
    EXPECT_EQ(expected[1].mid(0, 3), (QStringList{periods[0], QStringLiteral("1"), (*clusters)[0].terms.first()}));
    EXPECT_GT((*clusters)[0].documents, 0);

    // clustersTableFormatOf must map the path made for a format back to that format; CSV lines end
    // in CRLF, and only the first eight cells are compared since stability columns may follow.
    for (ClustersTableFormat format : {ClustersTableFormat::Csv, ClustersTableFormat::Xlsx, ClustersTableFormat::Ods}) {
        const QString path = clustersTablePath(project, QStringLiteral("VXV_kw"), format);
        ASSERT_EQ(clustersTableFormatOf(path), format);
        ASSERT_TRUE(writeClustersTable(*rows, path, format, &error)) << error.toStdString();
        QList<QStringList> read;
        if (format == ClustersTableFormat::Csv) {
            for (const QString &line : QString::fromUtf8(readFileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                read << csvCells(line);
        } else {
            SpreadsheetTable table;
            ASSERT_TRUE(readSpreadsheet(path, table, error)) << error.toStdString();
            read = table.rows;
        }
        ASSERT_EQ(read.size(), expected.size()) << path.toStdString();
        for (int r = 0; r < read.size(); ++r)
            EXPECT_EQ(read[r].mid(0, 8), expected[r].mid(0, 8)) << path.toStdString() << " row " << r;
        // Written again, the table replaces the last one.
        EXPECT_TRUE(writeClustersTable(*rows, path, format, &error)) << error.toStdString();
    }
    // A period with no clustering results fails the whole read and sets the error.
    EXPECT_FALSE(readClustersTable(project, {QStringLiteral("absent×kw")}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

TEST(ClustersTable, AMeasuredStabilityAddsItsColumnsOnlyForTheClusteringItMeasured)
{
    ScopedUserDir userDir;
    const TProjet project = makeTopicProject(userDir.path());
    QString failure;
    ASSERT_TRUE(analyseTopicCorpus(project, &failure)) << failure.toStdString();
    const QStringList periods = dataSetPeriods(project, QStringLiteral("VXV_kw.tavviewer"));
    const auto clusters = clusterSummaries(project, periods[0]);
    ASSERT_TRUE(clusters);

    // One stability entry for every cluster of periods[0], each with the values 0.25, 0.5 and
    // 0.75.
    StabilityTable table;
    for (const ClusterSummary &cluster : *clusters)
        table.clusters.push_back({cluster.number, 0.25, 0.5, 0.75});
    QString error;
    ASSERT_TRUE(writeStabilityFile(stabilityFileName(project, periods[0]), table, &error)) << error.toStdString();
    auto rows = readClustersTable(project, periods, &error);
    ASSERT_TRUE(rows) << error.toStdString();
    const QString path = clustersTablePath(project, QStringLiteral("VXV_kw"), ClustersTableFormat::Csv);
    ASSERT_TRUE(writeClustersTable(*rows, path, ClustersTableFormat::Csv, &error)) << error.toStdString();
    const QStringList lines = QString::fromUtf8(readFileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // clustersTableTitles(true) is the title row with the stability columns; the three values are
    // the cells from index 9 of the first data row.
    EXPECT_EQ(csvCells(lines[0]), clustersTableTitles(true));
    EXPECT_EQ(csvCells(lines[1]).mid(9), (QStringList{QStringLiteral("0.25"), QStringLiteral("0.5"), QStringLiteral("0.75")}));

    // A table of another clustering of the period is left out, and so are its columns.
    table.clusters.pop_back();
    // With one cluster fewer, the table no longer matches the clustering, so the first row has no
    // stability and the title row goes back to the plain one.
    ASSERT_TRUE(writeStabilityFile(stabilityFileName(project, periods[0]), table, &error));
    rows = readClustersTable(project, periods, &error);
    ASSERT_TRUE(rows);
    EXPECT_FALSE(rows->front().stability);
    ASSERT_TRUE(writeClustersTable(*rows, path, ClustersTableFormat::Csv, &error));
    // section(..., 0, 0) keeps only the title line.
    EXPECT_EQ(csvCells(QString::fromUtf8(readFileBytes(path)).section(QStringLiteral("\r\n"), 0, 0)), clustersTableTitles());
}
