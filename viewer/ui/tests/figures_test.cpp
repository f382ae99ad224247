// Figures of the demo data set: the publication maps of every period keep their names apart
// and off the axes, tavirene-batch writes them and the trends charts as PDF, SVG and PNG at a
// chosen resolution, and a period window saves its diagram as chosen in its dialog.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "tests/support/figurereading.h"
#include "viewer/dynamicsfile.h"
#include "viewer/publicationmap.h"
#include "viewer/trends.h"
#include "viewer/ui/figuresave.h"
#include "viewer/ui/mapviews.h"
#include "viewer/ui/tests/demodataset.h"
#include "viewer/ui/tests/figuredialoganswer.h"
#include "viewer/ui/viewerchild.h"
#include "viewer/viewersettings.h"

namespace {

// Collects the names of clusters 1 to clusterCount(), so cluster numbers here start at 1. A period
// with no clusters gives an empty list, and every loop over it then passes without checking
// anything.
QStringList clusterNames(const TViewerPeriod &period)
{
    QStringList names;
    for (int k = 1; k <= period.clusterCount(); ++k)
        names << period.clusterName(k);
    return names;
}

// The names that overlap another name, an axis or leave the diagram, as readable lines.
QStringList misplacedNames(const PublicationMapLayout &layout)
{
    QStringList faults;
    // Each axis is treated as a band one unit thick centred on its line. The horizontal band
    // starts half a unit above p1 and spans the plot's width; the vertical one starts half a unit
    // left of p1 and spans its height. A label that only touches an axis line therefore already
    // counts as crossing it.
    const QRectF horizontal(layout.horizontalAxis.p1() - QPointF(0, 0.5), QSizeF(layout.plot.width(), 1));
    const QRectF vertical(layout.verticalAxis.p1() - QPointF(0.5, 0), QSizeF(1, layout.plot.height()));
    // labelSpots and labels are read with the same index, so the layout must give exactly one
    // label per spot. Since j runs only below i, each pair of names is compared once, and one name
    // can add several faults.
    for (std::size_t i = 0; i < layout.labelSpots.size(); ++i) {
        const QRectF rect = layout.labelSpots[i].rect;
        const QString name = layout.labels[i].text;
        // contains() needs the whole rectangle inside the plot, so a name that only sticks out
        // over an edge is reported too.
        if (!layout.plot.contains(rect))
            faults << name + QStringLiteral(" leaves the diagram");
        if (rect.intersects(horizontal) || rect.intersects(vertical))
            faults << name + QStringLiteral(" crosses an axis");
        for (std::size_t j = 0; j < i; ++j)
            if (rect.intersects(layout.labelSpots[j].rect))
                faults << name + QStringLiteral(" overlaps ") + layout.labels[j].text;
    }
    return faults;
}

} // namespace

TEST_F(DocumentsWindowsTest, PublicationMapsOfTheDemoKeepNamesApartAndOffTheAxes)
{
    // Labels are measured with this family at 9 points, so the layout is checked at that size
    // only.
    QFont font(availableFontFamily(QStringLiteral("DejaVu Sans")));
    font.setPointSize(9);
    for (int p = 0; p < dataSet->periodCount(); ++p)
        for (const QSize size : { QSize(1200, 700), QSize(700, 450) }) {
            const PublicationMapLayout layout = layoutPublicationMap(dataSet->periods()[p], p, size, font);
            // One spot per cluster: a name left out of the layout fails here, where the overlap
            // check alone would pass.
            EXPECT_EQ(int(layout.labelSpots.size()), dataSet->periods()[p].clusterCount());
            const QStringList faults = misplacedNames(layout);
            // The message numbers periods from 1, like the batch command's --period.
            EXPECT_TRUE(faults.isEmpty()) << "period " << p + 1 << ", " << size.width() << " x " << size.height() << ": "
                                          << faults.join(QStringLiteral("; ")).toStdString();
        }
}

TEST_F(DocumentsWindowsTest, BatchMapWritesThePublicationStyleAsPdfSvgAndPng)
{
    QTemporaryDir dir;
    const QString name = project.nom;
    const QStringList names = clusterNames(dataSet->periods()[1]);
    // Arguments shared by every map run below. --period 2 is the period whose names come from
    // periods()[1].
    const QStringList publication { QStringLiteral("map"), name, QStringLiteral("--period"), QStringLiteral("2"),
                                    QStringLiteral("--style"), QStringLiteral("publication") };

    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    // ASSERT stops the test here, so a failed run is never followed by reading a file that does
    // not exist.
    ASSERT_EQ(batchExitCode(publication + QStringList { QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--out"), pdf }), 0);
    const PdfFirstPage page = readPdfFirstPage(pdf);
    ASSERT_EQ(page.pages, 1);
    for (const QString &cluster : names)
        EXPECT_TRUE(page.text.contains(cluster)) << cluster.toStdString();
    // The demo project is in English: so is the legend.
    EXPECT_TRUE(page.text.contains(QStringLiteral("central and developed")));
    EXPECT_TRUE(page.text.contains(QStringLiteral("Centrality (median")));

    const QString svg = dir.filePath(QStringLiteral("map.svg"));
    // No --format is given, so the SVG output follows from the .svg file name alone.
    ASSERT_EQ(batchExitCode(publication + QStringList { QStringLiteral("--out"), svg }), 0);
    QString error;
    const QStringList texts = svgTexts(svg, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    for (const QString &cluster : names)
        EXPECT_TRUE(texts.contains(cluster)) << cluster.toStdString();

    // 1200 x 700 screen pixels at 300 dpi.
    const QString png = dir.filePath(QStringLiteral("map.png"));
    ASSERT_EQ(batchExitCode(publication + QStringList { QStringLiteral("--dpi"), QStringLiteral("300"), QStringLiteral("--out"), png }), 0);
    // The size is worked out at 96 pixels per inch. 1200 × 300 / 96 = 3750, and 700 × 300 / 96 =
    // 2187.5, which must come out as 2188.
    EXPECT_EQ(QImage(png).size(), QSize(3750, 2188));

    // Every list here must make the batch exit with code 2. The cases are a format that
    // contradicts the .png name, an unknown format, a resolution of 0, and an unknown style. Most
    // have no --out at all, so they are refused before any file could be written.
    const QStringList refused[] = {
        { QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--out"), png },   // the name says PNG
        { QStringLiteral("--format"), QStringLiteral("jpg") },
        { QStringLiteral("--dpi"), QStringLiteral("0") },
        { QStringLiteral("--style"), QStringLiteral("poster") },
    };
    for (const QStringList &options : refused)
        EXPECT_EQ(batchExitCode(QStringList { QStringLiteral("map"), name } + options), 2) << options.join(u' ').toStdString();
}

TEST_F(DocumentsWindowsTest, PeriodWindowSavesItsDiagramInTheChosenFormatAndResolution)
{
    const TViewerPeriod &period = dataSet->periods()[0];
    TFormViewerChild window(period, 0, dataSet->indexFields());
    window.resize(1100, 650);
    window.show();
    // The diagram must be loaded before a cluster is selected and the style button is clicked.
    ASSERT_TRUE(window.load());
    window.selectCluster(1);
    window.findChild<QToolButton *>(QStringLiteral("publicationStyle"))->click();
    // Read after resize and show; this size is the base for the expected PNG pixel size.
    const QSize shown = window.diagram()->size();
    QTemporaryDir dir;

    const struct
    {
        FigureFormat format;
        // Index 1 is used for PNG and index 0 for the vector formats.
        int resolution;   // index in the resolution choice
        const char *suffix;
    } cases[] = { { FigureFormat::Png, 1, "png" }, { FigureFormat::Svg, 0, "svg" }, { FigureFormat::Pdf, 0, "pdf" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix);
        bool resolutionOffered = false;
        QString chosenFile;
        // The lambda captures by reference and runs inside the modal loop of the click below, so
        // resolutionOffered and chosenFile are set by the time the click returns. The name is
        // typed with a .png suffix before the format is chosen: the expected file then carries the
        // case's suffix, so choosing the format must rewrite the suffix already typed.
        answerFigureDialog([&](FigureSaveDialog &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("file"))->setText(dir.filePath(QStringLiteral("diagram.png")));
            auto *format = dialog.findChild<QComboBox *>(QStringLiteral("format"));
            format->setCurrentIndex(format->findData(int(c.format)));
            auto *resolution = dialog.findChild<QComboBox *>(QStringLiteral("resolution"));
            resolution->setCurrentIndex(c.resolution);
            // Read after the format is chosen, so it shows whether that format enables the
            // resolution.
            resolutionOffered = resolution->isEnabled();
            chosenFile = dialog.fileName();
        });
        window.findChild<QToolButton *>(QStringLiteral("saveDiagram"))->click();

        // The file name follows the chosen format; the resolution is offered for images only.
        const QString file = dir.filePath(QStringLiteral("diagram.") + QLatin1String(c.suffix));
        // fromNativeSeparators lets the comparison hold where the dialog returns backslashes.
        EXPECT_EQ(QDir::fromNativeSeparators(chosenFile), file);
        EXPECT_EQ(resolutionOffered, c.format == FigureFormat::Png);
        ASSERT_TRUE(QFileInfo::exists(file));
        if (c.format == FigureFormat::Png) {
            // The test relies on index 1 of the resolution choice meaning 300 dpi, applied to the
            // diagram's shown size.
            EXPECT_EQ(QImage(file).size(), figurePixelSize(shown, 300));
            continue;
        }
        QString error;
        // SVG texts are joined with '|' so that contains() searches one string, the same way it
        // searches the PDF text.
        const QString texts = c.format == FigureFormat::Svg ? svgTexts(file, &error).join(u'|') : readPdfFirstPage(file).text;
        for (const QString &cluster : clusterNames(period))
            EXPECT_TRUE(texts.contains(cluster)) << cluster.toStdString();
    }

    // The next save offers the folder and the format of the last one.
    QString offered;
    // The dialog is rejected, so nothing is written; only the name it offers is kept. If no figure
    // dialog comes up, offered stays empty and both checks below fail.
    QTimer::singleShot(0, [&offered] {
        if (auto *dialog = qobject_cast<FigureSaveDialog *>(QApplication::activeModalWidget())) {
            offered = dialog->fileName();
            dialog->reject();
        }
    });
    // A different button from saveDiagram, yet it must offer the folder and format of the last
    // save, which was the PDF case. The remembered choice is therefore shared by both buttons.
    window.findChild<QToolButton *>(QStringLiteral("saveMap"))->click();
    EXPECT_TRUE(QDir::fromNativeSeparators(offered).startsWith(dir.path() + QLatin1Char('/'))) << offered.toStdString();
    EXPECT_TRUE(offered.endsWith(QStringLiteral(".pdf"))) << offered.toStdString();
}

TEST_F(DocumentsWindowsTest, BatchExportFigureDrawsTheTrendsChartsOfTheStrongestOrChosenWords)
{
    TrendTable table;
    RecordedMessages messages;
    // The table is read the way the viewer reads it, so strongestDescriptors gives the rows the
    // batch command should pick by default.
    ASSERT_TRUE(readDynamicsFile(dataSet->dynamicsFileName(), dynamicsFormatFromSettings(), messages, table));
    QStringList strongest;
    for (int row : strongestDescriptors(table, 10))
        strongest << table.entries[row].word;
    QTemporaryDir dir;
    const QString name = project.nom;

    // By default the ten strongest descriptors, as the trends page opens.
    const QString radar = dir.filePath(QStringLiteral("radar.svg"));
    // No --words option, so the chart must show the ten strongest descriptors.
    ASSERT_EQ(batchExitCode({ QStringLiteral("export"), QStringLiteral("figure"), QStringLiteral("radar"), name, QStringLiteral("--out"), radar }), 0);
    QString error;
    const QStringList radarTexts = svgTexts(radar, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    for (const QString &word : strongest)
        EXPECT_TRUE(radarTexts.contains(word)) << word.toStdString();

    const QString trajectories = dir.filePath(QStringLiteral("trajectories.svg"));
    ASSERT_EQ(batchExitCode({ QStringLiteral("export"), QStringLiteral("figure"), QStringLiteral("trajectories"), name,
                              QStringLiteral("--full-scale"), QStringLiteral("--out"), trajectories }),
              0);
    const QStringList trajectoryTexts = svgTexts(trajectories, &error);
    EXPECT_TRUE(trajectoryTexts.contains(QStringLiteral("Attraction power vs periods")));
    for (const QString &word : strongest)
        EXPECT_TRUE(trajectoryTexts.contains(word)) << word.toStdString();

    // The bars of chosen words, with their legend, in the project's language.
    const QStringList chosen = strongest.mid(2, 3);
    const QString bars = dir.filePath(QStringLiteral("bars.pdf"));
    ASSERT_EQ(batchExitCode({ QStringLiteral("export"), QStringLiteral("figure"), QStringLiteral("bars"), name, QStringLiteral("--words"),
                              chosen.join(u','), QStringLiteral("--out"), bars }), 0);
    const PdfFirstPage page = readPdfFirstPage(bars);
    for (const QString &word : chosen)
        EXPECT_TRUE(page.text.contains(word)) << word.toStdString();
    EXPECT_FALSE(page.text.contains(strongest.first())) << strongest.first().toStdString();
    EXPECT_TRUE(page.text.contains(QStringLiteral("Aggregation threshold")));

    const QString png = dir.filePath(QStringLiteral("bars.png"));
    ASSERT_EQ(batchExitCode({ QStringLiteral("export"), QStringLiteral("figure"), QStringLiteral("bars"), name, QStringLiteral("--dpi"),
                              QStringLiteral("600"), QStringLiteral("--width"), QStringLiteral("800"), QStringLiteral("--height"),
                              QStringLiteral("480"), QStringLiteral("--out"), png }),
              0);
    // 800 × 600 / 96 = 5000 and 480 × 600 / 96 = 3000: --width and --height are taken at 96 pixels
    // per inch.
    EXPECT_EQ(QImage(png).size(), QSize(5000, 3000));

    // Each list must make the batch exit with code 2: an unknown chart type, a word missing from
    // the table, and zoom 11.
    const QStringList refused[] = {
        { QStringLiteral("pie"), name },
        { QStringLiteral("radar"), name, QStringLiteral("--words"), QStringLiteral("NO SUCH WORD") },
        { QStringLiteral("radar"), name, QStringLiteral("--zoom"), QStringLiteral("11") },
    };
    for (const QStringList &words : refused)
        EXPECT_EQ(batchExitCode(QStringList { QStringLiteral("export"), QStringLiteral("figure") } + words), 2)
            << words.join(u' ').toStdString();
}
