/*
 * Checks the trends page against an excerpt of a dynamics file that the fixture writes into a
 * temporary folder. The excerpt is encoded as single-byte text, loaded with four period names, and
 * pending events are then processed before each test reads the page. The tests examine the term
 * grid, the default selection, the chart data, the type and profile filters, header sorting, drag
 * data, warnings and legend panels. Some tests rewrite the file and load it again into the same
 * page, so loading a new file must replace everything shown before.
 */
#include "viewer/ui/trendspage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/windows1252.h"
#include "tests/support/testsupport.h"
#include "viewer/dynamicsfile.h"
#include "viewer/trendcharts.h"

namespace {

// Four period names, matching the four T/P column pairs of the excerpt.
const QStringList kPeriods = { QStringLiteral("changelog-2015-2016×text"), QStringLiteral("changelog-2017-2018×text"),
                               QStringLiteral("changelog-2019-2020×text"), QStringLiteral("changelog-2021-2023×text") };

// Lines of the demo project's dynamics file (every eighth descriptor), with thresholds of
// its own so that cells below them show.
QByteArray demoExcerpt()
{
    // After the header lines, "PA min par pér." gives the thresholds 50, 40, 30 and 20 of periods
    // 1 to 4, and "24;4" matches the 24 descriptor rows. Each row holds a word, an empty
    // attribute, then a marker and a value per period. The marker is "#n", 0 or empty, and the
    // value is what the grid shows. Several rows leave the marker empty, which covers rows without
    // one.
    const char *text =
        "VXV_text.csv (réduit) généré par Tavirene le 15/12/2026 05:15:33\r\n"
        "à partir des fichiers changelog-2015-2016×text, changelog-2017-2018×text, changelog-2019-2020×text, "
        "changelog-2021-2023×text, \r\n\r\n\r\n\r\n"
        "PA min par pér.;;50;;40;;30;;20;;\r\n"
        "24;4\r\n"
        "Liens globaux;;0.60712718963623;;0.480008959770203;;0.675494432449341;;\r\n"
        "Masques ESV;;;;\r\n"
        "Mot;Attribut;T1;P1;T2;P2;T3;P3;T4;P4;\r\n"
        "POPEN;;#2;249;#2;152;0;21;0;0;\r\n"
        "URLLIB;;#4;177;0;0;0;0;0;5;\r\n"
        "DEPRECATION WARNING;;#4;139;0;0;0;0;#1;67;\r\n"
        "VIRTUAL ENVIRONMENT;;#4;106;0;0;#4;71;#3;63;\r\n"
        "UNITTEST;;#1;98;0;0;#1;271;#1;128;\r\n"
        "GIL;;#1;86;0;0;0;5;0;10;\r\n"
        "MULTIPROCESSING;;#1;73;#3;83;#3;130;#3;62;\r\n"
        "CALLBACK;;#1;68;0;9;#2;62;#3;63;\r\n"
        "ENVIRONMENT VARIABLE;;#3;62;0;0;#3;57;#4;207;\r\n"
        "FATAL ERROR;;0;7;0;0;0;4;0;4;\r\n"
        "DISTUTILS;;0;6;0;0;#4;97;0;0;\r\n"
        "C EXTENSION;;0;0;0;0;#4;82;0;0;\r\n"
        "C API;;0;0;0;0;#4;70;#4;145;\r\n"
        "LINUX;;0;0;0;0;#4;73;0;4;\r\n"
        "ZIP FILE;;0;0;0;0;0;0;0;0;\r\n"
        "LIMITED API;;0;0;0;0;0;0;0;0;\r\n"
        "SYNTAX ERROR;;0;0;0;0;0;0;#2;180;\r\n"
        "PDB;;0;0;0;0;0;0;0;0;\r\n"
        "EMAIL HEADER;;0;0;0;0;0;0;;0;\r\n"
        "DEADLOCK;;0;0;0;9;0;24;0;24;\r\n"
        "MACOS INSTALLER;;;0;#2;110;#1;90;#3;87;\r\n"
        "EXIT CODE;;;0;0;0;0;0;0;0;\r\n"
        "PEG PARSER;;;0;;0;0;5;0;0;\r\n"
        "MODULE STATE;;;0;;0;0;0;0;0;\r\n";
    // The text holds é and ×, so it is written in a single-byte encoding instead of UTF-8.
    return encodeSingleByteText(QString::fromUtf8(text));
}

// Members are destroyed in reverse order, so the page goes first. It must, because it keeps a
// pointer to messages and reads the file in folder.
class TrendsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fileName = folder.path() + QStringLiteral("/VXV_text.csv");
        writeWholeFile(fileName, demoExcerpt());
        page.resize(1500, 900);
        page.setUserMessages(&messages);
        page.loadDynamics(fileName, kPeriods, &messages);
        // Processes the events queued by loading before any test inspects the page.
        settle();
    }
    // processEvents only handles events already posted; it does not wait for timers that have not
    // fired yet.
    void settle() { QCoreApplication::processEvents(); }

    // Takes the first table found, so the page is expected to hold a single QTableView.
    QTableView *grid() { return page.findChild<QTableView *>(); }
    // Renders the named child to an image, so two states of a chart can be compared pixel by
    // pixel.
    QImage picture(const char *name) { return page.findChild<QWidget *>(QLatin1String(name))->grab().toImage(); }
    // Matches the whole tooltip exactly and returns nullptr when no button has it.
    QToolButton *buttonWithHint(const QString &hint)
    {
        for (QToolButton *button : page.findChildren<QToolButton *>())
            if (button->toolTip() == hint)
                return button;
        return nullptr;
    }
    // The label's whole text must match exactly, not just contain the text.
    bool labelShows(const QString &text)
    {
        for (QLabel *label : page.findChildren<QLabel *>())
            if (label->text() == text)
                return true;
        return false;
    }
    // Reads column 0 row by row through the model, so after a sort or a filter it gives the order
    // and the words the grid shows.
    QStringList listedWords()
    {
        QStringList words;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            words << grid()->model()->index(row, 0).data().toString();
        return words;
    }

    ScopedUserDir userDir;
    QTemporaryDir folder;
    QString fileName;
    RecordedMessages messages;
    TrendsPage page;
};

TEST_F(TrendsPageTest, OpeningListsEveryTermSelectsTheTenStrongestAndFillsTheCharts)
{
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    QTableView *view = grid();
    // One word column plus one column for each of the four periods.
    ASSERT_EQ(view->model()->rowCount(), 24);
    ASSERT_EQ(view->model()->columnCount(), 5);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Terme"));
    EXPECT_EQ(view->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("p4"));
    // The word column holds the longest word whole, the period columns their values.
    EXPECT_GE(view->columnWidth(0), std::max(150, view->fontMetrics().horizontalAdvance(QStringLiteral("ENVIRONMENT VARIABLE"))));
    EXPECT_EQ(view->columnWidth(1), 40);
    // Sums behind the selection checked next: UNITTEST 497, POPEN 422, MULTIPROCESSING 348,
    // ENVIRONMENT VARIABLE 326, MACOS INSTALLER 287, VIRTUAL ENVIRONMENT 240, C API 215,
    // DEPRECATION WARNING 206, CALLBACK 202 and URLLIB 182. SYNTAX ERROR, at 180, is the first
    // word left out. The selection keeps list order, not the order of the sums.
    EXPECT_TRUE(labelShows(QStringLiteral("24 descripteur(s) en tout")));
    // The ten largest sums over the periods, in list order: every series of the charts reads.
    EXPECT_EQ(page.selectedWords(),
              (QStringList{ QStringLiteral("POPEN"), QStringLiteral("URLLIB"), QStringLiteral("DEPRECATION WARNING"),
                            QStringLiteral("VIRTUAL ENVIRONMENT"), QStringLiteral("UNITTEST"), QStringLiteral("MULTIPROCESSING"),
                            QStringLiteral("CALLBACK"), QStringLiteral("ENVIRONMENT VARIABLE"), QStringLiteral("C API"),
                            QStringLiteral("MACOS INSTALLER") }));

    // Below the period's threshold a value is drawn in silver.
    const QModelIndex below = view->model()->index(0, 3);   // POPEN, period 3: 21 < 30
    const QModelIndex above = view->model()->index(0, 1);   // POPEN, period 1: 249
    // The threshold of period 3 comes from the file (30). Cells at or above their threshold have
    // no foreground role at all, rather than a default colour.
    EXPECT_EQ(below.data(Qt::ForegroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_FALSE(above.data(Qt::ForegroundRole).isValid());

    // The charts draw the selection: its words with their values, over the thresholds.
    const TrendChartData &charted = page.chartData();
    // One series per selected word. thresholds and values are indexed from 0, so values[1] is
    // POPEN's period 2 value, 152.
    ASSERT_EQ(charted.series.size(), 10u);
    EXPECT_EQ(charted.thresholds[2], 30);
    EXPECT_EQ(charted.series[0].word, QStringLiteral("POPEN"));
    EXPECT_EQ(charted.series[0].values[1], 152);

    // The radar follows its zoom (the engine's tests check what it draws).
    page.show();
    settle();
    // Taken after show and settle. Only the fact that zoom 2 changes the picture is checked, not
    // what it draws.
    const QImage radar = picture("radarChart");
    ASSERT_FALSE(radar.isNull());
    auto *zoom = page.findChild<QSlider *>(QStringLiteral("radarZoom"));
    ASSERT_NE(zoom, nullptr);
    zoom->setValue(2);
    settle();
    EXPECT_NE(picture("radarChart"), radar);
    EXPECT_FALSE(picture("barChart").isNull());

    // The query panel sits beside the list while it holds terms.
    auto *queryPanel = new QWidget;
    queryPanel->setMinimumWidth(150);
    page.placeQueryPanel(queryPanel);
    settle();
    // Visible only while the list holds terms; after clear() it must be hidden again.
    EXPECT_TRUE(queryPanel->isVisible());
    EXPECT_GE(queryPanel->width(), 150);

    page.clear();
    EXPECT_FALSE(queryPanel->isVisible());
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_TRUE(page.chartData().series.empty());
    // After clear() the order choice keeps a single item, where a loaded page offers five.
    EXPECT_EQ(page.findChild<QComboBox *>()->count(), 1);
}

TEST_F(TrendsPageTest, TypeButtonsSimilarProfilesAndPeriodSort)
{
    buttonWithHint(QStringLiteral("filtrer les termes émergents"))->click();
    // Emergent under "0XX1" (soft): not significant in period 1, significant in period 4.
    EXPECT_EQ(listedWords(),
              (QStringList{ QStringLiteral("C API"), QStringLiteral("SYNTAX ERROR"), QStringLiteral("MACOS INSTALLER") }));
    // Worked through: C API goes from 0 to #4, SYNTAX ERROR from 0 to #2, and MACOS INSTALLER from
    // an empty marker to #3. An empty marker therefore counts as not significant. DEPRECATION
    // WARNING ends with #1 but starts with #4, so it is left out.
    EXPECT_TRUE(labelShows(QStringLiteral("3 descripteur(s) émergent(s)")));

    buttonWithHint(QStringLiteral("afficher tous les termes"))->click();
    // The lowercase "pdb" finds PDB, so the lookup ignores case; the selection is replaced by that
    // one word.
    ASSERT_TRUE(page.showTrajectoryOf(QStringLiteral("pdb")));
    EXPECT_EQ(page.selectedWords(), QStringList{ QStringLiteral("PDB") });
    settle();

    // Every step of PDB is 0: at any tolerance only the flat profiles are alike.
    page.findChild<QSpinBox *>()->setValue(100);
    settle();
    // With the tolerance at 100, only rows whose values are all 0 are listed. PEG PARSER (5 in
    // period 3) and FATAL ERROR (7, 4, 4) stay out. Empty markers do not matter here. PDB leads
    // the list.
    EXPECT_EQ(listedWords(), (QStringList{ QStringLiteral("PDB"), QStringLiteral("ZIP FILE"), QStringLiteral("LIMITED API"),
                                           QStringLiteral("EMAIL HEADER"), QStringLiteral("EXIT CODE"),
                                           QStringLiteral("MODULE STATE") }));
    // The count of 5 leaves out PDB itself, while the selection of 6 includes it.
    EXPECT_TRUE(labelShows(QStringLiteral("5 termes de profil similaire à celui de PDB")));
    EXPECT_EQ(page.selectedWords().size(), 6);

    QComboBox *order = page.findChild<QComboBox *>();
    ASSERT_EQ(order->count(), 5);
    EXPECT_EQ(order->itemText(0), QStringLiteral("filtrage normal"));
    order->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it. Index 3 gives first the largest period 3 values: 271, 130 and 97.
    emit order->activated(3);
    EXPECT_EQ(listedWords().mid(0, 3),
              (QStringList{ QStringLiteral("UNITTEST"), QStringLiteral("MULTIPROCESSING"), QStringLiteral("DISTUTILS") }));
    EXPECT_TRUE(labelShows(QStringLiteral("24 descripteurs triés")));
    // The stable filter is disabled while this sort is shown.
    EXPECT_FALSE(buttonWithHint(QStringLiteral("filtrer les termes stables"))->isEnabled());
}

TEST_F(TrendsPageTest, HeaderClicksAlternateAndWordsDragAsUtf8)
{
    QHeaderView *header = grid()->horizontalHeader();
    page.showTrajectoryOf(QStringLiteral("GIL"));
    // Emitted directly, in place of a mouse click on the header. The first click sorts period 1
    // ascending. C EXTENSION is the first row of the file with 0 there, so equal values keep file
    // order. The last row then holds the largest value, 249.
    emit header->sectionClicked(1);
    EXPECT_EQ(listedWords().first(), QStringLiteral("C EXTENSION"));   // the first 0 of period 1
    EXPECT_EQ(page.selectedWords(), QStringList{ QStringLiteral("GIL") }) << "the selection survives a sort";
    EXPECT_EQ(grid()->model()->index(23, 1).data().toInt(), 249);
    // A second click on the same column reverses the order, so 0 moves to the last row.
    emit header->sectionClicked(1);
    EXPECT_EQ(listedWords().first(), QStringLiteral("POPEN"));
    EXPECT_EQ(grid()->model()->index(23, 1).data().toInt(), 0);
    // In the word column, "C API" sorts before "C EXTENSION" and "CALLBACK" because a space sorts
    // before letters.
    emit header->sectionClicked(0);
    EXPECT_EQ(listedWords().first(), QStringLiteral("C API"));

    // mimeData returns a new object, which unique_ptr deletes. The word is read back as UTF-8
    // under the page's own type.
    std::unique_ptr<QMimeData> mime(grid()->model()->mimeData({ grid()->model()->index(0, 0) }));
    ASSERT_TRUE(mime);
    EXPECT_EQ(QString::fromUtf8(mime->data(TrendsPage::wordMimeType())), QStringLiteral("C API"));
}

TEST_F(TrendsPageTest, MissingFileAndMasklessPeriodCountsWarn)
{
    messages.texts.clear();
    // A missing file gives exactly one message and leaves the grid empty with no periods.
    page.loadDynamics(folder.path() + QStringLiteral("/absent.csv"), kPeriods, &messages);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("Le fichier des informations sur la dynamique")));
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(page.trendTable().periodCount, 0);

    // Eight periods: no masks, so the emergent button warns and lists nothing.
    QString eight = QStringLiteral("a\r\nb\r\n\r\n\r\n\r\nPA min par pér.;;\r\n1;8\r\nLiens\r\nMasques ESV\r\nMot;Attribut\r\n"
                                   "WORD;;#1;5;#1;5;#1;5;#1;5;#1;5;#1;5;#1;5;#1;5;\r\n");
    writeWholeFile(fileName, encodeSingleByteText(eight));
    messages.texts.clear();
    page.loadDynamics(fileName, kPeriods, &messages);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    buttonWithHint(QStringLiteral("filtrer les termes émergents"))->click();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("Les masque de filtrage ne sont pas définis")));
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("Le masque est incorrect en nombre de caractères")));
    // After the warning the filter lists nothing, rather than keeping all terms.
    EXPECT_EQ(grid()->model()->rowCount(), 0);
}

TEST_F(TrendsPageTest, ChartsDrawAtMostAHundredDescriptors)
{
    // 150 words over two periods, with values i and 150 − i, so every word sums to 150.
    QString text = QStringLiteral("a\r\nb\r\n\r\n\r\n\r\nPA min par pér.;;1;;1;;\r\n150;2\r\nLiens\r\nMasques ESV;;\r\nMot;Attribut\r\n");
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("WORD %1;;#1;%2;0;%3;\r\n").arg(i).arg(i).arg(150 - i);
    writeWholeFile(fileName, encodeSingleByteText(text));
    page.loadDynamics(fileName, kPeriods.mid(0, 2), &messages);
    grid()->selectAll();
    settle();
    EXPECT_EQ(page.selectedWords().size(), 150);
    // The charts are capped at 100 series. All sums are equal, and the last series is WORD 99, so
    // the first hundred in list order are kept.
    EXPECT_EQ(page.chartData().series.size(), 100u);
    EXPECT_EQ(page.chartData().series.back().word, QStringLiteral("WORD 99"));
}

TEST_F(TrendsPageTest, LegendPanelsShowTheFirstTwelveWords)
{
    QStringList clicks;
    QObject::connect(&page, &TrendsPage::showMapOfWord, &page, [&clicks](const QString &word) { clicks << word; });
    grid()->selectAll();
    settle();
    QWidget *first = page.findChild<QWidget *>(QStringLiteral("legend1"));
    QWidget *twelfth = page.findChild<QWidget *>(QStringLiteral("legend12"));
    ASSERT_TRUE(first && twelfth);
    EXPECT_EQ(first->toolTip(), QStringLiteral("clic pour afficher la carte contenant POPEN"));
    // Panels follow list order: C EXTENSION is the twelfth row of the file.
    EXPECT_EQ(twelfth->toolTip(), QStringLiteral("clic pour afficher la carte contenant C EXTENSION"));
    EXPECT_EQ(first->palette().color(QPalette::Window), QColor(255, 221, 255));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), first->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), first->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Both a press and a release are sent to the panel; the click emits showMapOfWord with its
    // word.
    QCoreApplication::sendEvent(first, &press);
    QCoreApplication::sendEvent(first, &release);
    EXPECT_EQ(clicks, QStringList{ QStringLiteral("POPEN") });
}

// The page as a user sees it. With $TAVIRENE_TRENDS_FILE the dynamics file of a real data set
// is shown instead of the excerpt; with $TAVIRENE_TRENDS_SHOT the picture is saved there.
TEST_F(TrendsPageTest, PageDrawsLegibly)
{
    const QString other = qEnvironmentVariable("TAVIRENE_TRENDS_FILE");
    if (!other.isEmpty())
        page.loadDynamics(other, kPeriods, &messages);
    // A handful of descriptors, as a user would pick them.
    QTableView *view = grid();
    // Selects rows 0 to 7 across all five columns.
    view->selectionModel()->select(QItemSelection(view->model()->index(0, 0), view->model()->index(7, 4)),
                                   QItemSelectionModel::ClearAndSelect);
    for (QSlider *slider : page.findChildren<QSlider *>())
        if (slider->objectName() == QStringLiteral("radarZoom"))
            slider->setValue(3);
    page.show();
    settle();
    const QImage image = page.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The legend panels' pink is on screen.
    bool pink = false;
    // Scans the lower half of the page, every second pixel in each direction, and stops at the
    // first pink pixel.
    for (int y = image.height() / 2; y < image.height() && !pink; y += 2)
        for (int x = 0; x < image.width() && !pink; x += 2)
            pink = image.pixelColor(x, y) == QColor(255, 221, 255);
    EXPECT_TRUE(pink);
    const QString shot = qEnvironmentVariable("TAVIRENE_TRENDS_SHOT");
    // Saved only when the variable names a file.
    if (!shot.isEmpty())
        image.save(shot);
}

} // namespace
