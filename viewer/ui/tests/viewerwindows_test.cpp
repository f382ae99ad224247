// The Viewer's main form, period windows and link views on a real analysed data set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLineEdit>
#include <QSet>
#include <QClipboard>
#include <QComboBox>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/fileutil.h"
#include "app/helpmessages.h"
#include "app/installation.h"
#include "app/ui/tests/windowtestsupport.h"
#include "tests/support/figurereading.h"
#include "viewer/ui/tests/figuredialoganswer.h"
#include "app/inifile.h"
#include "app/vxglobal.h"
#include "app/projet.h"
#include "corpus/spreadsheetreader.h"
#include "corpus/xmldocvx.h"
#include "process/periods.h"
#include "process/clusterstability.h"
#include "process/processrun.h"
#include "process/tests/gexfcheck.h"
#include "process/tests/topiccorpus.h"
#include "tests/support/testsupport.h"
#include "viewer/ui/evolutionpage.h"
#include "viewer/ui/linkviews.h"
#include "viewer/ui/mainformviewer.h"
#include "viewer/strategicmap.h"
#include "viewer/ui/mapviews.h"
#include "viewer/ui/querypanel.h"
#include "viewer/ui/trendspage.h"
#include "viewer/ui/viewerchild.h"
#include "viewer/ui/viewerservices.h"

namespace {

// The same indexation name is given once for each of the four periods in SetUp and again when
// naming the stability file, so every period and the stability table belong to one analysis.
const QString kIndexation = QStringLiteral("articles×kw");
// Name of the compiled data set in the clustering folder; every test opens it by this name, and
// the GEXF export is expected under the same base name with a .gexf extension.
const QString kDataSet = QStringLiteral("VXV_kw.tavviewer");

// 150 documents on three topics of five terms, analysed and compiled as four periods.
class ViewerWindowsTest : public ::testing::Test
{
protected:
    // Each test gets a new project under userDir's path. A failed ASSERT here stops the test
    // before its body runs.
    void SetUp() override
    {
        project = makeTopicProject(userDir.path());
        const QString corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
        TopicCorpusShape shape;
        shape.upperCase = true;
        // The ALPHA documents have forty authors, ten of them twice; the others one.
        shape.authors = [](int d) { return QStringLiteral("AUTEUR%1;").arg(d % 3 == 0 ? d % 40 : 99); };
        // With the authors rule just set, documents 0 and 120 both get AUTEUR0, document 3 gets
        // AUTEUR3, and document 1 gets AUTEUR99. The field statistics test counts these authors.
        ASSERT_TRUE(writeTopicCorpus(corpusPath, shape));

        ProcessRunRequest request;
        request.project = project;
        request.corpusPath = corpusPath;
        request.field = QStringLiteral("kw");
        // runProcess returns 0 on success; otherwise the recorded messages are printed with the
        // failure.
        ASSERT_EQ(runProcess(request, silentProgress(), messages), 0) << messages.texts.join(u'\n').toStdString();
        // Removing any data set already at this path means the file the tests open is the one
        // compilePeriods writes next.
        QFile::remove(project.folderClustering + kDataSet);
        // Four identical indexations give four periods with the same clusters. The evolution test
        // relies on this when it expects every cluster to link to itself.
        ASSERT_TRUE(compilePeriods(project, {kIndexation, kIndexation, kIndexation, kIndexation}, silentProgress(),
                                   messages));
        // Cleared so tests that expect no messages, or an exact list, see only messages from their
        // own steps.
        messages.texts.clear();
    }

    // A period window shown at a readable size, with its maps laid out.
    TFormViewerChild *shownWindow(TMainFormViewer &form, int period)
    {
        TFormViewerChild *window = form.periodWindows().at(period);
        // Resized before it is shown so the maps are laid out at 1000×560 rather than the default
        // size. processEvents then lets the show, layout and paint events run before a test reads
        // label rectangles or pictures.
        window->resize(1000, 560);
        form.showPeriodWindow(period);
        QApplication::processEvents();
        return window;
    }

    ScopedUserDir userDir;
    // The project built in SetUp. Its folders give the corpus, clustering and root paths the tests
    // write to and read from.
    TProjet project;
    // Collects the texts the form and the processing report; tests compare or print its texts
    // list.
    RecordedMessages messages;
};

// Sends a press and then a release straight to the widget with sendEvent, so both are handled
// before click returns. The release carries Qt::NoButton as the buttons held, and the global point
// is mapped from the widget point so both positions agree.
void click(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Separators become "-" so an expected list can show where a menu is divided.
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// QPointer becomes null when its object is deleted, which lets the test tell whether reopening
// destroyed the old window and button.
TEST_F(ViewerWindowsTest, OpeningCreatesHiddenPeriodWindowsAndReopeningLeavesNoneOfThePrevious)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    // SetUp compiled four periods, so there is one window and one radio button for each.
    ASSERT_EQ(form.periodWindows().size(), 4);
    ASSERT_EQ(form.periodButtons().size(), 4);
    for (int p = 0; p < 4; ++p) {
        const TFormViewerChild *window = form.periodWindows()[p];
        EXPECT_FALSE(window->isVisible());
        // Every period uses the same field and corpus, so all titles and button texts are the
        // same.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Diagramme stratégique kw / articles"));
        EXPECT_EQ(form.periodButtons()[p]->text(), QStringLiteral("kw / articles"));
    }
    // Three topics of five terms give 3 clusters and 15 terms. The term choice lists those 15.
    EXPECT_EQ(form.periodWindows()[0]->statusTexts(),
              (QStringList{QStringLiteral("3 clusters"), QStringLiteral("15 termes"), QStringLiteral("Champ \"kw\""),
                           QStringLiteral("Corpus \"articles\"")}));
    EXPECT_EQ(form.periodWindows()[0]->termChoice()->count(), 15);

    const QPointer<TFormViewerChild> previousWindow = form.periodWindows()[0];
    const QPointer<QRadioButton> previousButton = form.periodButtons()[0];
    form.openDataSet(project, kDataSet);
    EXPECT_TRUE(previousWindow.isNull());
    EXPECT_TRUE(previousButton.isNull());
    // findChildren searches the whole tree below the form, so any window left from the first
    // opening would make this more than four.
    EXPECT_EQ(form.findChildren<TFormViewerChild *>().size(), 4);
    // Only radio buttons whose object name starts with "period" are counted.
    EXPECT_EQ(form.findChildren<QRadioButton *>(QRegularExpression(QStringLiteral("^period"))).size(), 4);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();

    // Hiding the Viewer frees the period windows.
    form.show();
    // The form is shown first, so this hide is a real change from visible to hidden.
    form.hide();
    EXPECT_TRUE(form.periodWindows().isEmpty());
    EXPECT_TRUE(form.findChildren<TFormViewerChild *>().isEmpty());
}

TEST_F(ViewerWindowsTest, ArrangementsPlaceOrHideEveryPeriodWindow)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    // availableGeometry leaves out the parts of the screen that the desktop reserves.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Where a map of ten to twenty clusters reads, as far as the screen allows.
    const QSize readable = QSize(900, 600).boundedTo(screen.size() - QSize(200, 160));

    // "Toutes les cartes" in cascade: every window shown, none on top of another, none
    // maximised, none at a size where the names pile up, all on the screen.
    form.findChild<QRadioButton *>(QStringLiteral("allMaps"))->click();
    // Lets the windows' pending show and move events run before their geometry is read.
    QApplication::processEvents();
    // readable is 900×600 on an available area of 1920×1040 and 824×568 on 1024×728, because it is
    // first reduced by 200×160 and then bounded.
    for (int i = 0; i < 4; ++i) {
        const TFormViewerChild *window = form.periodWindows()[i];
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMaximized());
        // frameGeometry includes the title bar, so the whole window, frame included, must lie in
        // the available area.
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << i;
        EXPECT_GE(window->width(), readable.width()) << i;
        EXPECT_GE(window->height(), readable.height()) << i;
        if (i > 0) {
            // The step between consecutive top-left corners. Taking its smaller coordinate
            // requires each window to move at least 20 pixels both right and down.
            const QPoint step = window->pos() - form.periodWindows()[i - 1]->pos();
            EXPECT_GE(std::min(step.x(), step.y()), 20) << "window " << i << " hides the title of the one before";
        }
    }
    EXPECT_TRUE(form.findChild<QRadioButton *>(QStringLiteral("allMaps"))->isChecked());

    // Each window starts at the left edge, one quarter of the available height below the previous
    // one. With a height of 1040 and a top of 0, the third window is at y 520. The division comes
    // before the multiplication, so a height of 1041 also gives steps of 260.
    form.arrangePeriodWindows(TMainFormViewer::Arrangement::Horizontal);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.periodWindows()[i]->pos(), QPoint(screen.left(), screen.top() + screen.height() / 4 * i));
    form.arrangePeriodWindows(TMainFormViewer::Arrangement::Hidden);
    for (const TFormViewerChild *window : form.periodWindows())
        EXPECT_FALSE(window->isVisible());
}

// The first form lives only inside the block, so the ini file is read after it is gone.
TEST_F(ViewerWindowsTest, PeriodWindowsRememberTheSizeTheUserGaveThem)
{
    {
        TMainFormViewer form(nullptr, &messages);
        form.openDataSet(project, kDataSet);
        form.showPeriodWindow(1);
        TFormViewerChild *window = form.periodWindows()[1];
        // The size the window has when the user closes it is the one expected in the ini file.
        window->resize(640, 470);
        window->close();
    }
    // The key is the class name with "_w" in the FormPosDim section, so one width is shared by all
    // period windows.
    EXPECT_EQ(IniFile(iniFileName()).readInteger(QStringLiteral("FormPosDim"), QStringLiteral("TFormViewerChild_w"), 0), 640);
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    // The period 0 window gets the size given to the period 1 window, because the stored size is
    // not kept per period.
    EXPECT_EQ(form.periodWindows()[0]->size(), QSize(640, 470));
    // A tiling is not the user's choice.
    form.arrangePeriodWindows(TMainFormViewer::Arrangement::Vertical);
    // After a vertical tiling and a release, the stored width is still 640.
    form.release();
    EXPECT_EQ(IniFile(iniFileName()).readInteger(QStringLiteral("FormPosDim"), QStringLiteral("TFormViewerChild_w"), 0), 640);
}

TEST_F(ViewerWindowsTest, SelectingClustersMovesThePreviousOneToTheLowerMap)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    TFormViewerChild *window = shownWindow(form, 0);
    StrategicDiagramView *diagram = window->diagram();
    // One label for each of the three clusters.
    ASSERT_EQ(diagram->labels().size(), 3u);

    // Before any choice the maps are empty but for a line saying how to fill them (dark
    // text on the pale background).
    for (const InternalMapView *map : {window->upperMap(), window->lowerMap()}) {
        // A gray level under 150 counts as dark. More than 20 dark pixels means some text was
        // drawn on the otherwise pale map.
        const QImage picture = map->picture();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 150 ? 1 : 0;
        EXPECT_GT(dark, 20);
    }

    // A click on the label of cluster 2 selects it; its hint names it.
    click(diagram, diagram->labels()[1].rect.center());
    // Labels are in cluster order from cluster 1, so labels()[1] is cluster 2. A lower map showing
    // 0 means there was no earlier selection.
    EXPECT_EQ(window->selectedCluster(), 2);
    EXPECT_EQ(window->upperMap()->cluster(), 2);
    EXPECT_EQ(window->lowerMap()->cluster(), 0);
    EXPECT_TRUE(diagram->labels()[1].hint.contains(QStringLiteral("{2}")));

    window->selectCluster(3);
    EXPECT_EQ(window->upperMap()->cluster(), 3);
    EXPECT_EQ(window->lowerMap()->cluster(), 2);
    // Selecting the cluster already shown does not move it to the lower map, so the lower map
    // keeps cluster 2.
    window->selectCluster(3);
    EXPECT_EQ(window->lowerMap()->cluster(), 2);

    // The term choice selects the cluster that holds the word; an unknown word does nothing.
    const QString wordOfCluster1 = window->period().clusterName(1);
    EXPECT_TRUE(window->selectWord(wordOfCluster1));
    EXPECT_EQ(window->upperMap()->cluster(), 1);
    EXPECT_EQ(window->lowerMap()->cluster(), 3);
    EXPECT_FALSE(window->selectWord(QStringLiteral("NOWHERE")));
    // A word not found returns false and leaves the selection as it was.
    EXPECT_EQ(window->selectedCluster(), 1);

    // The upper map's labels are the cluster's descriptors, each with its word as hint.
    const std::vector<MapLabel> &ring = window->upperMap()->labels();
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(ring[0].text, wordOfCluster1);
    // labelAt turns a point into the index of the label under it in labels(), so the centre of the
    // second label gives 1.
    EXPECT_EQ(window->upperMap()->labelAt(ring[1].rect.center()), 1);
}

TEST_F(ViewerWindowsTest, ThresholdSliderAndPopups)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    TFormViewerChild *window = shownWindow(form, 1);
    const QSlider *slider = window->thresholdSlider();
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 1000);
    EXPECT_EQ(slider->singleStep(), 100);
    EXPECT_EQ(slider->pageStep(), 100);
    EXPECT_EQ(slider->tickInterval(), 50);
    // The slider starts at 1, not at its minimum.
    EXPECT_EQ(slider->value(), 1);
    window->thresholdSlider()->setValue(300);
    // The label shows the slider's raw value as text.
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("thresholdValue"))->text(), QStringLiteral("300"));

    // Identifiers of labels in the period 1 window carry period 1.
    TIdentifier cluster = window->diagram()->labels()[0].identifier;
    EXPECT_EQ(cluster.period, 1);
    EXPECT_EQ(menuTexts(*window->clusterMenu(cluster)),
              (QStringList{QStringLiteral("Ecrire sous-corpus"), QStringLiteral("carte des documents"),
                           QStringLiteral("-"), QStringLiteral("statistiques \"auteurs\""),
                           QStringLiteral("statistiques \"kw\"")}));
    window->selectCluster(1);
    // The second label is used because the first is the cluster's own name.
    const TIdentifier descriptor = window->upperMap()->labels()[1].identifier;
    const QString word = descriptor.word;
    EXPECT_EQ(menuTexts(*window->descriptorMenu(descriptor)),
              (QStringList{QStringLiteral("liens externes de ") + word, QStringLiteral("trajectoire de ") + word,
                           QStringLiteral("marquer pour retour docs"), QStringLiteral("-"),
                           QStringLiteral("statistiques \"auteurs\""), QStringLiteral("statistiques \"kw\"")}));

    // "trajectoire de" shows the trends page, "marquer pour retour docs" puts the word in the
    // query and shows the documents page.
    window->descriptorMenu(descriptor)->actions()[1]->trigger();
    EXPECT_EQ(form.pages()->currentWidget(), form.trendsPage());
    window->descriptorMenu(descriptor)->actions()[2]->trigger();
    // Page index 2 is the documents page. The marked word goes into the first slot of the query.
    EXPECT_EQ(form.pages()->currentIndex(), 2);
    EXPECT_EQ(form.queryPanel()->slotLabel(0, 0)->word(), word);

    // A word chosen elsewhere (trends legend, documents list) shows its period's map.
    window->hide();
    // Period 1 and a word of cluster 2 show that period's window with cluster 2 selected.
    EXPECT_TRUE(form.showMapOfWord(1, window->period().clusterName(2)));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selectedCluster(), 2);
}

TEST_F(ViewerWindowsTest, CopyingAMapWritesGraphicPngAndFlashes)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    TFormViewerChild *window = shownWindow(form, 0);
    window->findChild<QToolButton *>(QStringLiteral("copyDiagram"))->click();

    // The copy is written as Graphic.png in the project root at the diagram widget's pixel size,
    // and it is also put on the clipboard.
    const QImage written(project.folderRoot + QStringLiteral("Graphic.png"));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), window->diagram()->size());
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    ASSERT_NE(flashNoticeWindow(), nullptr);
    EXPECT_TRUE(flashNoticeWindow()->isVisible());
    // The flash notice is read as a QLabel, and its text confirms the copy.
    EXPECT_EQ(static_cast<QLabel *>(flashNoticeWindow())->text(), QStringLiteral("copié !"));
}

// The clusters table of the open data set: one row per cluster of each of its four periods,
// in the format its file name asks for; an unknown extension writes nothing.
TEST_F(ViewerWindowsTest, ClustersTableOfTheDataSetInTheFormatOfItsFileName)
{
    TMainFormViewer form(nullptr, &messages);
    // The button exists before any data set is opened.
    ASSERT_NE(form.findChild<QPushButton *>(QStringLiteral("clustersTable")), nullptr);
    form.openDataSet(project, kDataSet);
    // All four periods have the same clusters, so the first period's count times four gives the
    // table's cluster rows.
    const int clusters = form.dataSet().periods().front().clusterCount();
    ASSERT_GT(clusters, 0);
    for (const char *name : {"tableau.csv", "tableau.xlsx", "tableau.ods"}) {
        messages.texts.clear();
        const QString path = project.folderClustering + QLatin1String(name);
        // On success the written path is returned; on failure the result is empty, as with .doc
        // below.
        ASSERT_EQ(form.exportClustersTable(path), path) << messages.texts.join(u'\n').toStdString();
        EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Tableau des clusters écrit : ") + path});
        if (path.endsWith(QStringLiteral(".csv"))) {
            // One CRLF-ended line for each cluster of the four periods plus one more. With 3
            // clusters that makes 13.
            EXPECT_EQ(readWholeFile(path).count("\r\n"), 4 * clusters + 1);
            continue;
        }
        SpreadsheetTable table;
        QString error;
        ASSERT_TRUE(readSpreadsheet(path, table, error)) << error.toStdString();
        EXPECT_EQ(table.rows.size(), 4 * clusters + 1) << name;
    }
    messages.texts.clear();
    // An unknown extension returns an empty path, reports one message and creates no file.
    EXPECT_TRUE(form.exportClustersTable(project.folderClustering + QStringLiteral("tableau.doc")).isEmpty());
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(project.folderClustering + QStringLiteral("tableau.doc")));
}

TEST_F(ViewerWindowsTest, FieldStatisticsOfAClusterAndOfADescriptor)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    const TViewerPeriod &period = form.dataSet().periods()[0];
    TFormViewerLienChamp *view = form.fieldLinksWindow();

    // The cluster of ALPHA: every third document from 0, by forty authors.
    const int alpha = period.clusterOfDescriptor(period.findDescriptor(QStringLiteral("ALPHA1")));
    ASSERT_GT(alpha, 0);
    ASSERT_TRUE(view->showClusterStatistics(project, period, alpha, QStringLiteral("index_auteurs")));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Tavirene Viewer - Liens entre champs"));
    // Documents 0, 3, …, 147 are the 50 documents with d % 3 == 0. Their d % 40 values cover all
    // 40 residues: 10 authors have two documents and 30 have one (10×2 + 30 = 50).
    EXPECT_EQ(view->documents(), 50);
    ASSERT_EQ(view->terms().size(), 40u);
    EXPECT_EQ(view->terms().front().hits, 2);   // most hits first
    EXPECT_EQ(view->terms().back().hits, 1);
    EXPECT_EQ(view->statusText(), QStringLiteral("40 termes dans 50 documents"));
    EXPECT_TRUE(view->header().startsWith(QStringLiteral("Termes du champ \"auteurs\" liés au cluster ")));
    // Every term is selected, but the bar chart takes the first thirty and says so.
    EXPECT_EQ(view->termList()->selectedItems().size(), 40);
    // All 40 terms are selected, which is more than the chart's 30, so the notice says so.
    EXPECT_EQ(static_cast<QLabel *>(flashNoticeWindow())->text(), QStringLiteral("30 max"));
    EXPECT_EQ(view->sortButton()->toolTip(), QStringLiteral("Trier alphabétiquement"));
    // Toggling switches to alphabetical order. The tooltip then offers the other order, and
    // AUTEUR0 sorts first.
    view->toggleSortOrder();
    EXPECT_EQ(view->sortButton()->toolTip(), QStringLiteral("Trier par fréquence"));
    EXPECT_EQ(view->termList()->item(0)->text(), QStringLiteral("AUTEUR0"));
    view->addSnapshot();
    EXPECT_EQ(view->snapshots().size(), 1);

    // An index the project lacks returns false, reports it by name and keeps what the window
    // already showed.
    EXPECT_FALSE(view->showClusterStatistics(project, period, alpha, QStringLiteral("index_absent")));
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("index_absent non traité"));
    EXPECT_EQ(view->documents(), 50);   // the window keeps its content

    const TIdentifier alpha1{QStringLiteral("ALPHA1"), 0, alpha, period.findDescriptor(QStringLiteral("ALPHA1"))};
    ASSERT_TRUE(view->showDescriptorStatistics(project, period, alpha1, QStringLiteral("index_auteurs")));
    // Four documents in five of the 50 give 40.
    EXPECT_EQ(view->documents(), 40);   // ALPHA1 is left out of one document in five
    // Descriptor statistics leave the status line empty.
    EXPECT_TRUE(view->statusText().isEmpty());
}

// The two charts of the links between fields are saved as drawn: the population chart (a chart
// view) with its title, the bar chart with its header and its terms.
TEST_F(ViewerWindowsTest, FieldLinkChartsAreSavedAsDrawn)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    const TViewerPeriod &period = form.dataSet().periods()[0];
    TFormViewerLienChamp *view = form.fieldLinksWindow();
    const int alpha = period.clusterOfDescriptor(period.findDescriptor(QStringLiteral("ALPHA1")));
    ASSERT_TRUE(view->showClusterStatistics(project, period, alpha, QStringLiteral("index_auteurs")));
    // The charts are drawn before they are saved.
    QApplication::processEvents();
    QTemporaryDir dir;

    const QString population = dir.filePath(QStringLiteral("population.svg"));
    // The next figure save goes to this path as SVG instead of asking the user.
    saveNextFigureAs(population, FigureFormat::Svg);
    view->findChild<QToolButton *>(QStringLiteral("savePopulation"))->click();
    QString error;
    // svgTexts gives the SVG's text contents. Joining them with "|" lets one contains() search
    // them all.
    const QString drawn = svgTexts(population, &error).join(u'|');
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("Population vs fréquence"))) << drawn.toStdString();

    const QString bars = dir.filePath(QStringLiteral("bars.pdf"));
    saveNextFigureAs(bars, FigureFormat::Pdf);
    view->findChild<QToolButton *>(QStringLiteral("saveBarChart"))->click();
    // The first page's text must hold the header and the term with the most hits.
    const PdfFirstPage page = readPdfFirstPage(bars);
    EXPECT_TRUE(page.text.contains(QStringLiteral("Termes du champ"))) << page.text.toStdString();
    EXPECT_TRUE(page.text.contains(view->terms().front().term)) << page.text.toStdString();
}

TEST_F(ViewerWindowsTest, ExternalLinksTreeAndItsText)
{
    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    const TViewerPeriod &period = form.dataSet().periods()[0];
    // Built from cluster 1's name and its first term, so the title below names the cluster word
    // twice.
    const TIdentifier identifier{period.clusterName(1), 0, 1, period.clusters[1].terms[0]};
    TFormViewerLienExterne *view = form.externalLinksWindow();
    view->showLinks(period, identifier);
    EXPECT_EQ(view->windowTitle(),
              QStringLiteral("Cluster ") + period.clusterName(1) + QStringLiteral("; ") + period.clusterName(1)
                  + QStringLiteral(" : liens externes"));
    // The tree text starts with "Liens externes de ", then the window title and a line break.
    EXPECT_TRUE(view->treeText().startsWith(QStringLiteral("Liens externes de ") + view->windowTitle() + u'\n'));
    // Copying puts exactly the tree text on the clipboard.
    view->copyTree();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view->treeText());

    // Its place is kept when it hides.
    view->move(150, 120);
    view->hide();
    // The left coordinate given by move is stored under the class name with "_l" when the window
    // hides.
    EXPECT_EQ(IniFile(iniFileName()).readInteger(QStringLiteral("FormPosDim"), QStringLiteral("TFormViewerLienExterne_l"), 0), 150);
}

TEST_F(ViewerWindowsTest, QuitRequestIsAnsweredWithItsCode)
{
    TMainFormViewer form(nullptr, &messages);
    int quits = 0;
    // Replaces the real quit with a counter, so the test can see whether a request would quit.
    form.setQuitAction([&] { ++quits; });
    // The two returned values above 2013 are used only here, so a failure shows whether the
    // connection or the answer was missing.
    const auto send = [](quint32 code) {
        QLocalSocket socket;
        socket.connectToServer(TMainFormViewer::quitServerName());
        if (!socket.waitForConnected(1000))
            return quint32(0xFFFFFFFF);
        // The request is the code with two empty strings, encoded as a help message.
        socket.write(encodeHelpMessage({code, QString(), QString()}));
        socket.flush();
        QByteArray answer;
        // The form's server runs in this thread, so processEvents is needed for it to read the
        // request and answer. The loop polls up to 100 times for 10 ms each until the 4 bytes
        // arrive.
        for (int i = 0; i < 100 && answer.size() < 4; ++i) {
            QApplication::processEvents();
            socket.waitForReadyRead(10);
            answer += socket.readAll();
        }
        // The answer is a 32-bit little-endian number.
        return answer.size() < 4 ? quint32(0xFFFFFFFE) : qFromLittleEndian<quint32>(answer.constData());
    };
    // Code 1 is answered with 0 and does not quit; 2013 is answered with itself and quits once.
    EXPECT_EQ(send(1), 0u);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(send(2013), 2013u);
    EXPECT_EQ(quits, 1);
}

TEST_F(ViewerWindowsTest, LayoutWidthsAreStoredOnExit)
{
    {
        // The form is destroyed at the end of the block. The ini file is read only afterwards, so
        // the widths written on exit are on disk.
        TMainFormViewer form(nullptr, &messages);
        form.resize(1000, 600);
        form.show();
        QApplication::processEvents();
    }
    const IniFile ini(iniFileName());
    // A form 1000 pixels wide stores a page width above 900.
    EXPECT_GT(ini.readInteger(QStringLiteral("Viewer"), QStringLiteral("PageWidth"), 0), 900);
    EXPECT_GT(ini.readInteger(QStringLiteral("Viewer"), QStringLiteral("LTWidth"), 0), 0);
    EXPECT_GT(ini.readInteger(QStringLiteral("Viewer"), QStringLiteral("P5Width"), 0), 0);
}

// Every text a Viewer window shows in English: no control without its caption, no French text
// left over (a French text of the translation table shown as it stands).
TEST_F(ViewerWindowsTest, EvolutionPageLinksThePeriodsAndOpensTheMapOfAClickedCluster)
{
    TMainFormViewer form(nullptr, &messages);
    form.resize(1200, 800);
    form.openDataSet(project, kDataSet);
    form.show();
    EvolutionPage *page = form.evolutionPage();
    form.pages()->setCurrentWidget(page);
    // Lets the page lay out and build its chart before it is read.
    QApplication::processEvents();

    // The four periods are one analysis: every cluster continues into itself.
    const ThemeEvolution &evolution = page->chart()->evolution();
    ASSERT_EQ(evolution.periods.size(), 4u);
    const std::size_t clusters = evolution.periods[0].size();
    ASSERT_GT(clusters, 0u);
    // Four periods leave three gaps, with one link for each cluster in each gap. With 3 clusters
    // that makes 9.
    EXPECT_EQ(evolution.links.size(), 3 * clusters);
    for (const EvolutionLink &link : evolution.links)
        EXPECT_EQ(link.fromCluster, link.toCluster);

    // Identical clusters overlap whole: they stay linked at the highest threshold, by either index.
    page->thresholdSlider()->setValue(page->thresholdSlider()->maximum());
    // The second index is chosen after the threshold is at its maximum, so the links are worked
    // out again under both settings.
    page->indexChoice()->setCurrentIndex(1);
    EXPECT_EQ(page->chart()->evolution().links.size(), 3 * clusters);
    // One band is drawn for each link.
    EXPECT_EQ(page->chart()->layout().bands.size(), 3 * clusters);

    // Lets the chart lay out its boxes before their rectangles are read.
    QApplication::processEvents();
    // Boxes are listed period by period, so with 3 clusters per period, index 4 is the second box
    // of period index 1.
    const EvolutionBox &box = page->chart()->layout().boxes.at(clusters + 1);   // period 2, cluster 2
    ASSERT_EQ(box.period, 1);
    // A click at the box centre shows that period's window with the box's cluster selected.
    click(page->chart(), box.rect.center().toPoint());
    QApplication::processEvents();
    EXPECT_TRUE(form.periodWindows().at(1)->isVisible());
    EXPECT_EQ(form.periodWindows().at(1)->selectedCluster(), box.cluster);

    // Releasing the form empties the chart's evolution data.
    form.release();
    EXPECT_TRUE(page->chart()->evolution().periods.empty());
}

// A period whose stability was measured shows it in its clusters' hints, and its map can fade
// the clusters that seldom formed again; a table of another clustering is left aside.
TEST_F(ViewerWindowsTest, MeasuredStabilityShowsInHintsAndFadesUnstableClusters)
{
    StabilityTable table;
    // With 100 replicates, a share of 0.2 reads as "20 % des tirages" in the hint.
    table.replicates = 100;
    {
        TMainFormViewer form(nullptr, &messages);
        form.openDataSet(project, kDataSet);
        const int clusters = form.dataSet().periods()[0].clusterCount();
        ASSERT_GT(clusters, 1);
        for (int k = 1; k <= clusters; ++k)
            table.clusters.push_back({ k, k == 1 ? 0.2 : 0.9, 0.5, 1.0 });
        // Before any stability file exists, no shares are loaded and the fade button is disabled.
        EXPECT_TRUE(form.dataSet().periods()[0].reformedShares.empty());
        EXPECT_FALSE(form.periodWindows().at(0)->findChild<QToolButton *>(QStringLiteral("fadeUnstable"))->isEnabled());
    }
    QString error;
    // Written after the first form is gone, under the name derived from the project and the shared
    // indexation.
    ASSERT_TRUE(writeStabilityFile(stabilityFileName(project, kIndexation), table, &error)) << error.toStdString();

    TMainFormViewer form(nullptr, &messages);
    form.openDataSet(project, kDataSet);
    const TViewerPeriod &period = form.dataSet().periods()[0];
    EXPECT_TRUE(period.isUnstable(1));
    EXPECT_FALSE(period.isUnstable(2));
    EXPECT_TRUE(clusterHint(period, 1).endsWith(QStringLiteral("20 % des tirages"))) << clusterHint(period, 1).toStdString();

    TFormViewerChild *window = shownWindow(form, 0);
    auto *fade = window->findChild<QToolButton *>(QStringLiteral("fadeUnstable"));
    ASSERT_TRUE(fade->isEnabled());
    // Copies of the diagram are taken before and after fading, so they can be compared pixel by
    // pixel.
    const QImage plain = window->diagramCopy();
    fade->setChecked(true);
    QApplication::processEvents();
    const QImage faded = window->diagramCopy();
    const MapCanvas *diagram = window->diagram();
    ASSERT_TRUE(diagram);
    // Each label rectangle is shrunk by 2 pixels on every side, so only its inside is compared.
    // labels()[0] is cluster 1 and labels()[1] is cluster 2.
    const QRect unstable = diagram->labels()[0].rect.adjusted(2, 2, -2, -2);
    const QRect stable = diagram->labels()[1].rect.adjusted(2, 2, -2, -2);
    // QRect bottom and right are inclusive, so every pixel of the rectangle is checked.
    auto differs = [&](const QRect &rect) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (plain.pixel(x, y) != faded.pixel(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(differs(unstable));
    EXPECT_FALSE(differs(stable));

    // Another clustering: the table no longer matches the clusters and is not shown.
    table.clusters.pop_back();
    // With one row fewer than the clusters, the table no longer matches, and reopening loads no
    // shares.
    ASSERT_TRUE(writeStabilityFile(stabilityFileName(project, kIndexation), table, &error));
    form.openDataSet(project, kDataSet);
    EXPECT_TRUE(form.dataSet().periods()[0].reformedShares.empty());
}

TEST_F(ViewerWindowsTest, EnglishWindowsShowNoFrenchAndNoEmptyCaption)
{
    // Switches the interface to English before any window is built.
    loadTranslations(1);
    // Only French texts whose English differs are collected, so words that read the same in both
    // languages are never flagged.
    QSet<QString> french;
    for (const QString &name : QDir(dataFolder() + QStringLiteral("translations")).entryList({QStringLiteral("*.tsv")}))
        for (const TranslationRow &row : readTranslationSource(dataFolder() + QStringLiteral("translations/") + name, nullptr))
            if (!row.fr.isEmpty() && row.en != row.fr)
                french << row.fr;
    QStringList leftInFrench;
    // Records where each French text was found, so the failure lists every place.
    const auto check = [&](const QString &where, const QString &text) {
        if (french.contains(text))
            leftInFrench << where + QStringLiteral(": ") + text;
    };
    {
        TMainFormViewer form(nullptr, &messages);
        form.openDataSet(project, kDataSet);
        form.show();
        // Each page is made current in turn, and its tab text is checked.
        for (int page = 0; page < form.pages()->count(); ++page) {
            form.pages()->setCurrentIndex(page);
            check(QStringLiteral("tab"), form.pages()->tabText(page));
        }
        QList<QWidget *> windows{&form};
        // The main form, the shown period window and both link windows are checked.
        windows << shownWindow(form, 0) << form.externalLinksWindow() << form.fieldLinksWindow();
        for (QWidget *window : windows) {
            // The scroll buttons of a tab bar are Qt's own and have no caption.
            const QStringList missing = controlsWithoutCaption(window).filter(QRegularExpression(QStringLiteral("^button (?!Scroll(Left|Right)Button$)")));
            EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
            check(QStringLiteral("title"), window->windowTitle());
            for (QWidget *widget : window->findChildren<QWidget *>()) {
                // Class name and object name identify the widget in the report.
                const QString where = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
                check(where + QStringLiteral(" hint"), widget->toolTip());
                if (auto *label = qobject_cast<QLabel *>(widget))
                    check(where, label->text());
                if (auto *button = qobject_cast<QAbstractButton *>(widget))
                    check(where, button->text());
                if (auto *group = qobject_cast<QGroupBox *>(widget))
                    check(where, group->title());
                if (auto *line = qobject_cast<QLineEdit *>(widget))
                    check(where, line->placeholderText());
                if (auto *combo = qobject_cast<QComboBox *>(widget))
                    for (int i = 0; i < combo->count(); ++i)
                        check(where, combo->itemText(i));
                // Column headers come from the view's model. A view without a model is skipped.
                if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model())
                    for (int column = 0; column < view->model()->columnCount(); ++column)
                        check(where + QStringLiteral(" header"), view->model()->headerData(column, Qt::Horizontal).toString());
            }
        }
    }
    // English is switched off before the check, after the form is gone, so later tests start in
    // French.
    loadTranslations(0);
    EXPECT_TRUE(leftInFrench.isEmpty()) << leftInFrench.join(u'\n').toStdString();
}

// The button of the maps page writes the open data set as one dynamic GEXF file beside it,
// where every term of the four periods lives through all four.
TEST_F(ViewerWindowsTest, TheOpenDataSetExportsAsOneDynamicGexf)
{
    TMainFormViewer form(nullptr, &messages);
    // With no data set open, the export returns an empty path.
    EXPECT_TRUE(form.exportGexf().isEmpty());   // nothing open yet
    form.openDataSet(project, kDataSet);
    messages.texts.clear();
    form.findChild<QAbstractButton *>(QStringLiteral("exportGexf"))->click();
    // The file is expected beside the data set, with its base name and a .gexf extension.
    const QString written = project.folderClustering + QStringLiteral("VXV_kw.gexf");
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Fichier GEXF créé : ") + written});
    const CheckedGexf gexf = checkGexf(readFileBytes(written));
    ASSERT_TRUE(gexf.errors.isEmpty()) << gexf.errors.join(u'\n').toStdString();
    ASSERT_FALSE(gexf.nodes.empty());
    for (const auto &node : gexf.nodes) {
        // Every term is in all four periods, so each node has exactly one spell, from period 1 to
        // period 4.
        ASSERT_EQ(node.spells.size(), 1u) << node.id.toStdString();
        EXPECT_EQ(node.spells[0].start, 1);
        EXPECT_EQ(node.spells[0].end, 4);
    }
}
