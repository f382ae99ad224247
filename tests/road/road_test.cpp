// The whole road through the windows of tavirene, walked as a new user walks it, by the
// controls: from an empty per-user folder, a project made in its dialog, two tab-separated
// sources of two periods imported and converted in one go, a terminology extracted, validated
// and grouped in the workbench (with the question that keeps unsaved work), both periods
// annotated and analysed, compiled into a viewer data set, the Viewer's map, trends and a
// query typed by hand, and the clustering tables exported. The interface is in English; what
// is checked is what the user sees: list contents, counts and the texts of messages.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/inifile.h"
#include "app/installation.h"
#include "app/ui/formprojet.h"
#include "app/ui/mainwindow.h"
#include "app/ui/program/modulewindows.h"
#include "app/ui/progrespanel.h"
#include "app/vxglobal.h"
#include "corpus/ui/formpreformat.h"
#include "extract/ui/formannotate.h"
#include "extract/ui/workbenchpage.h"
#include "process/ui/clusteringdbview.h"
#include "process/ui/mainformprocess.h"
#include "tests/road/modalanswers.h"
#include "tests/support/testsupport.h"
#include "viewer/trendcharts.h"
#include "viewer/ui/documentspage.h"
#include "viewer/ui/mainformviewer.h"
#include "viewer/ui/mapviews.h"
#include "viewer/ui/trendspage.h"
#include "viewer/ui/viewerchild.h"

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

template <typename T>
T *control(const QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no control " << name << " in " << window->objectName().toStdString();
    return found;
}

QStringList entries(const QTreeWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        names << list->topLevelItem(row)->text(0);
    return names;
}

QTreeWidgetItem *entry(const QTreeWidget *list, const QString &name)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0) == name)
            return list->topLevelItem(row);
    ADD_FAILURE() << "no entry " << name.toStdString();
    return nullptr;
}

// What the user sees before a click: the pages just shown laid out.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// A double click where the user sees the entry.
void doubleClick(QTreeWidget *list, QTreeWidgetItem *item)
{
    settle();
    list->scrollToItem(item);
    const QPoint where = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, where);
}

// The button whose caption the user reads (mnemonic marks left out).
QAbstractButton *buttonCaptioned(const QWidget *window, const QString &caption)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->text().remove(u'&') == caption)
            return button;
    ADD_FAILURE() << "no button \"" << caption.toStdString() << "\" in " << window->objectName().toStdString();
    return nullptr;
}

void click(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    settle();
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    // Radio buttons and check boxes answer on their mark and caption, not on the free room after.
    const bool marked = qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, marked ? QPoint(8, button->height() / 2) : button->rect().center());
}

// The item of a navigation tree under the group `group`, as the user reads them.
QTreeWidgetItem *navigationEntry(const QWidget *window, const QString &group, const QString &name)
{
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>())
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem *top = tree->topLevelItem(g);
            if (top->text(0) != group)
                continue;
            for (int c = 0; c < top->childCount(); ++c)
                if (top->child(c)->text(0) == name)
                    return top->child(c);
        }
    QStringList seen;
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>())
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            seen << (*it)->text(0);
    ADD_FAILURE() << "no navigation entry " << group.toStdString() << " / " << name.toStdString() << " among "
                  << seen.join(QStringLiteral(", ")).toStdString();
    return nullptr;
}

void clickItem(QTreeWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    QTreeWidget *tree = item->treeWidget();
    settle();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

// A click on the tab of a page.
void showTab(QTabWidget *tabs, const QWidget *page)
{
    int index = -1;
    for (int tab = 0; tab < tabs->count() && index < 0; ++tab)
        if (tabs->widget(tab)->isAncestorOf(page) || tabs->widget(tab) == page)
            index = tab;
    ASSERT_GE(index, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

// A click on a row of a table view, with the keyboard modifiers the user holds.
void clickRow(QAbstractItemView *view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QModelIndex index = view->model()->index(row, 0);
    settle();
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

// Two periods of a real changelog as two tab-separated sources, as a user would receive them.
QStringList writeTwoPeriodSources(const QString &folder)
{
    const QList<QByteArray> lines = readWholeFile(fixturesFolder() + QStringLiteral("demo/changelog-sample.txt")).split('\n');
    const QByteArray header = lines.first();
    QStringList files;
    for (const char *period : {"2015-2016", "2021-2023"}) {
        QByteArray bytes = header + '\n';
        for (const QByteArray &line : lines.mid(1))
            if (line.split('\t').value(3) == period)
                bytes += line + '\n';
        files << folder + QStringLiteral("changelog-%1.tsv").arg(QLatin1String(period));
        writeWholeFile(files.last(), bytes);
    }
    return files;
}

// The corpora of the two periods, as the dashboard lists them.
const QStringList periods = {QStringLiteral("changelog-2015-2016.xml"), QStringLiteral("changelog-2021-2023.xml")};

class Road : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // What the installation puts in the user's folder, an English interface chosen.
        const InstallReport installed = installUserData(false);
        ASSERT_TRUE(installed.errors.isEmpty()) << installed.errors.join(u'\n').toStdString();
        ASSERT_TRUE(writeSetting(QStringLiteral("langue"), QStringLiteral("langue"), QStringLiteral("en")));
        QString error;
        ASSERT_TRUE(startSettings(&error)) << error.toStdString();
        ASSERT_EQ(languageFlag(), 1);
        dashboard = new TFormProjet(&shell);
        connectModules(*dashboard, windows);
        shell.show();
    }

    // A project made in its dialog, its folder typed by hand.
    void createProject()
    {
        answers.handleNextDialog([&](QDialog *dialog) {
            QTest::keyClicks(control<QLineEdit>(dialog, "EditNom"), QStringLiteral("Study"));
            control<QRadioButton>(dialog, "RadioAnglais")->click();
            QTest::keyClicks(control<QLineEdit>(dialog, "EditDossier"), projectFolder);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        control<QPushButton>(dashboard, "ButtonCreer")->click();
        ASSERT_TRUE(answers.allUsed());
        EXPECT_EQ(answers.takeBoxes(), QStringList(QStringLiteral("Tavirene: The folder %1 does not exist. Do you want to create it?").arg(projectFolder)));
        ASSERT_TRUE(entries(dashboard->projectList()).contains(QStringLiteral("Study"))) << answers.boxes().join(u'\n').toStdString();
        EXPECT_TRUE(QFileInfo(projectFolder + QStringLiteral("/CorpusSource")).isDir());
        control<QPushButton>(dashboard, "ButtonTravail")->click();
        ASSERT_TRUE(dashboard->workingProject());
        EXPECT_EQ(dashboard->workingProject()->nom, QStringLiteral("Study"));
    }

    // Two .tsv sources imported: both listed with the text sources.
    void importSources()
    {
        answers.chooseFiles(writeTwoPeriodSources(elsewhere.path() + u'/'));
        control<QPushButton>(dashboard, "ButtonImporterSources")->click();
        EXPECT_EQ(entries(dashboard->fileList(TFormProjet::TextSources)),
                  (QStringList{QStringLiteral("changelog-2015-2016.tsv"), QStringLiteral("changelog-2021-2023.tsv")}));
        EXPECT_EQ(answers.takeBoxes(), QStringList());
    }

    // Both sources converted in one go with the same reading choices: one corpus each, listed
    // at once with the corpora.
    void convertSources()
    {
        showTab(dashboard->statePages(), control<QWidget>(dashboard, "TabSources"));
        QTreeWidget *texts = dashboard->fileList(TFormProjet::TextSources);
        clickItem(texts->topLevelItem(0));
        texts->setFocus();
        QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::ShiftModifier, texts->visualItemRect(texts->topLevelItem(1)).center());
        control<QAction>(texts, "ActionConvertir")->trigger();
        TFormPreformat *converter = windows.textConverter.get();
        ASSERT_NE(converter, nullptr);
        ASSERT_TRUE(converter->isVisible());
        EXPECT_EQ(converter->sourcePaths().size(), 2);
        click(control<QRadioButton>(converter, "RadioDelimite"));
        click(control<QRadioButton>(converter, "RadioEncodageUTF8"));
        click(control<QRadioButton>(converter, "RadioTabulation"));
        click(control<QPushButton>(converter, "ButtonPageChamps"));
        click(control<QCheckBox>(converter, "CheckTous"));
        QPushButton *convert = control<QPushButton>(converter, "ButtonConvertir");
        EXPECT_EQ(convert->text(), QStringLiteral("Convert the 2 files to XML"));
        answers.takeBoxes();
        click(convert);
        const QStringList boxes = answers.takeBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().contains(QStringLiteral("2 of 2 files converted."))) << boxes.first().toStdString();
        converter->close();
    }

    // The terminology of a period extracted from its field "text": the workbench opens on it.
    void extractTerminology(const QString &corpus)
    {
        showTab(dashboard->statePages(), control<QWidget>(dashboard, "TabXML"));
        QTreeWidget *xml = dashboard->fileList(TFormProjet::XmlCorpora);
        doubleClick(xml, entry(xml, corpus));
        TFormAnnotate *extract = windows.extract.get();
        ASSERT_NE(extract, nullptr);
        ASSERT_TRUE(extract->isVisible());
        clickItem(navigationEntry(extract, QStringLiteral("Extract the terminology"), QStringLiteral("Choose the working field")));
        click(buttonCaptioned(extract, QStringLiteral("text")));
        clickItem(navigationEntry(extract, QStringLiteral("Extract the terminology"), QStringLiteral("Extract")));
        click(buttonCaptioned(extract, QStringLiteral("Extract the terminology")));
        ASSERT_TRUE(extract->workbench()->isOpen()) << answers.boxes().join(u'\n').toStdString();
        EXPECT_FALSE(extract->progressWindow()->isVisible());
        EXPECT_GT(extract->workbench()->workView()->model()->rowCount(), 100);
    }

    // In the open workbench, the forty most frequent candidates validated by keys and a synonym
    // grouped under a preferential term; leaving by the tree asks before the changes are lost.
    void validateAndGroupTerms()
    {
        TFormAnnotate *extract = windows.extract.get();
        TWorkbenchPage *bench = extract->workbench();
        QAbstractItemView *work = bench->workView();
        // Most frequent first: two clicks on the frequency column's header.
        QHeaderView *header = static_cast<QTableView *>(work)->horizontalHeader();
        for (int twice = 0; twice < 2; ++twice) {
            settle();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
        }
        // The forty most frequent candidates validated at once.
        clickRow(work, 0);
        clickRow(work, 39, Qt::ShiftModifier);
        QTest::keyClick(work, Qt::Key_F2);
        EXPECT_TRUE(bench->saveButton()->isEnabled());
        // The next candidate becomes a preferential term, the one after it its synonym.
        const int preferred = 40;
        clickRow(work, preferred);
        QTest::keyClick(work, Qt::Key_F11);
        ASSERT_EQ(bench->reportTree()->topLevelItemCount(), 1);
        clickRow(work, preferred);
        clickItem(bench->reportTree()->topLevelItem(0));
        work->setFocus();
        QTest::keyClick(work, Qt::Key_F12);
        EXPECT_EQ(bench->reportLabel(), QStringLiteral("1 preferred terms, 1 synonyms"));

        // Leaving by the tree asks first: Cancel keeps the workbench and its changes...
        QTreeWidgetItem *start = navigationEntry(extract, QStringLiteral("Build the terminology"), QStringLiteral("Start"));
        answers.takeBoxes();
        answers.answerNextBox(QMessageBox::Cancel);
        clickItem(start);
        const QStringList question = answers.takeBoxes();
        ASSERT_EQ(question.size(), 1);
        EXPECT_EQ(question.first(), QStringLiteral("Tavirene: The dictionaries have been modified. Do you want to save them?"));
        EXPECT_EQ(extract->currentPage(), TFormAnnotate::WorkbenchPage);
        EXPECT_TRUE(bench->saveButton()->isEnabled());
        // ...and Yes saves them before going on.
        answers.answerNextBox(QMessageBox::Yes);
        clickItem(start);
        const QStringList saved = answers.takeBoxes();
        ASSERT_EQ(saved.size(), 2);
        EXPECT_EQ(saved.first(), question.first());
        EXPECT_TRUE(saved.last().startsWith(QStringLiteral("Tavirene: 40 validated terms (reference lexicon), "))) << saved.last().toStdString();
        EXPECT_TRUE(saved.last().endsWith(QStringLiteral("\n2 report terms (1 preferred terms and 1 synonyms)"))) << saved.last().toStdString();
        EXPECT_FALSE(bench->saveButton()->isEnabled());
    }

    // A period annotated on its field "text".
    void annotate(const QString &corpus)
    {
        showTab(dashboard->statePages(), control<QWidget>(dashboard, "TabAnnotables"));
        QTreeWidget *annotable = dashboard->fileList(TFormProjet::AnnotableCorpora);
        doubleClick(annotable, entry(annotable, corpus));
        TFormAnnotate *extract = windows.extract.get();
        answers.handleNextDialog([](QDialog *dialog) {
            auto *fields = dialog->findChild<QListWidget *>();
            fields->setCurrentItem(fields->findItems(QStringLiteral("text"), Qt::MatchExactly).value(0));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        clickItem(navigationEntry(extract, QStringLiteral("Annotate a corpus"), QStringLiteral("Start")));
        EXPECT_TRUE(answers.allUsed());
        EXPECT_EQ(extract->currentPage(), TFormAnnotate::ResultPage) << answers.boxes().join(u'\n').toStdString();
        EXPECT_EQ(extract->resultGrid()->horizontalHeaderItem(0)->text(), QStringLiteral("index_text"));
    }

    // A period analysed in the Process window, mode "expert".
    void analyse(const QString &corpus)
    {
        showTab(dashboard->statePages(), control<QWidget>(dashboard, "TabAnnotes"));
        QTreeWidget *annotated = dashboard->fileList(TFormProjet::AnnotatedCorpora);
        doubleClick(annotated, entry(annotated, corpus));
        TMainFormProcess *process = windows.process.get();
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(process->isVisible());
        clickItem(navigationEntry(process, QStringLiteral("Aggregate into clusters"), QStringLiteral("Choose the working field")));
        QListWidget *fields = process->fieldList();
        QListWidgetItem *field = fields->findItems(QStringLiteral("text"), Qt::MatchExactly).value(0);
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, fields->visualItemRect(field).center());
        clickItem(navigationEntry(process, QStringLiteral("Aggregate into clusters"), QStringLiteral("Start the aggregation")));
        click(control<QRadioButton>(process, "RadioExpert"));
        process->slider(TMainFormProcess::MinOccurrences)->setValue(3);
        process->slider(TMainFormProcess::MinCooccurrences)->setValue(2);
        process->slider(TMainFormProcess::MaxTerms)->setValue(10);
        process->slider(TMainFormProcess::MinTerms)->setValue(3);
        answers.takeBoxes();
        click(process->goButton());
        EXPECT_EQ(answers.takeBoxes(), QStringList(QStringLiteral("Tavirene: Done.")));
        EXPECT_GT(process->descriptorGrid()->model()->rowCount(), 10);
        EXPECT_GT(process->pairGrid()->model()->rowCount(), 10);
    }

    // The two analyses compiled as the periods of one viewer data set, which the dashboard lists
    // at once.
    void compilePeriods()
    {
        TMainFormProcess *process = windows.process.get();
        clickItem(navigationEntry(process, QStringLiteral("Compile the corpora"), QStringLiteral("Compile the corpora")));
        QListWidget *periods = process->periodList();
        ASSERT_EQ(periods->count(), 2);
        periods->selectAll();
        answers.takeBoxes();
        click(process->compileButton());
        EXPECT_EQ(answers.takeBoxes(), QStringList());
        EXPECT_EQ(process->outputProgress()->label(QStringLiteral("ph2")), QStringLiteral("Look at the result with Tavirene Viewer"));
        showTab(dashboard->statePages(), control<QWidget>(dashboard, "TabResultats"));
        EXPECT_EQ(entries(dashboard->fileList(TFormProjet::ViewerDataSets)), QStringList(QStringLiteral("VXV_text.tavviewer")));
        process->close();
    }

    // The Viewer on the data set: the first period's map, the trends of both periods, a query
    // typed by hand and the documents it finds.
    void viewResults()
    {
        QTreeWidget *dataSets = dashboard->fileList(TFormProjet::ViewerDataSets);
        doubleClick(dataSets, entry(dataSets, QStringLiteral("VXV_text.tavviewer")));
        TMainFormViewer *viewer = windows.viewer.get();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->isVisible());
        ASSERT_EQ(viewer->periodButtons().size(), 2);

        // A map: every cluster labelled inside the drawing.
        click(viewer->periodButtons().first());
        TFormViewerChild *map = viewer->periodWindows().first();
        ASSERT_TRUE(map->isVisible());
        settle();
        const std::vector<MapLabel> &labels = map->diagram()->labels();
        ASSERT_FALSE(labels.empty());
        for (const MapLabel &label : labels)
            EXPECT_TRUE(map->diagram()->rect().contains(label.rect)) << label.text.toStdString();
        map->close();

        // Trends: the ten strongest descriptors, each drawn over both periods on the radar.
        showTab(viewer->pages(), viewer->trendsPage());
        TrendsPage *trends = viewer->trendsPage();
        EXPECT_EQ(trends->selectedWords().size(), std::min(10, trends->listedCount()));
        settle();
        const QImage radar = trends->findChild<QWidget *>(QStringLiteral("radarChart"))->grab().toImage();
        for (int period = 0; period < 2; ++period) {
            const QRgb colour = radarPeriodColour(period).rgb();
            bool drawn = false;
            for (int y = 0; y < radar.height() && !drawn; ++y)
                for (int x = 0; x < radar.width() && !drawn; ++x)
                    drawn = radar.pixel(x, y) == colour;
            EXPECT_TRUE(drawn) << "no polygon of period " << period + 1;
        }

        // A descriptor typed by hand in the first slot of the query finds its documents.
        showTab(viewer->pages(), viewer->documentsPage());
        DocumentsPage *documents = viewer->documentsPage();
        const QString word = documents->descriptorList()->item(0)->text().remove(QStringLiteral(">>")).trimmed();
        QLineEdit *slot = control<QLineEdit>(viewer, "querySlot11");
        slot->setFocus();
        QTest::keyClicks(slot, word.toLower());
        answers.takeBoxes();
        click(control<QPushButton>(viewer, "searchDocuments"));
        EXPECT_EQ(answers.takeBoxes(), QStringList());
        EXPECT_GT(documents->results().total(), 0) << word.toStdString();
        EXPECT_TRUE(documents->textPane()->toPlainText().contains(word, Qt::CaseInsensitive));
        viewer->close();
    }

    // The clustering tables of both analyses exported from the clustering database window.
    void exportTables()
    {
        click(control<QPushButton>(dashboard, "ButtonDBClustering"));
        TFormProcessDB *database = windows.clusteringDatabase.get();
        ASSERT_NE(database, nullptr);
        database->setOpensFolderAfterExport(false);
        for (ClusteringTable table : {ClusteringTable::Descripteurs, ClusteringTable::Cowords})
            database->exportBox(table)->setChecked(true);
        answers.takeBoxes();
        click(database->exportButton());
        EXPECT_EQ(answers.takeBoxes(), QStringList(QStringLiteral("Tavirene: Done, see ") + projectFolder + QStringLiteral("/Clustering/")));
        EXPECT_FALSE(QDir(projectFolder + QStringLiteral("/Clustering")).entryList({QStringLiteral("*.txt")}).isEmpty());
        database->close();
    }

    ScopedUserDir userDir;
    QTemporaryDir elsewhere;
    const QString projectFolder = elsewhere.path() + QStringLiteral("/Study");
    ModalAnswers answers;
    TFormMain shell;
    TFormProjet *dashboard = nullptr;
    ModuleWindows windows;
};

TEST_F(Road, FromAnEmptyUserFolderToTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(createProject());
    ASSERT_NO_FATAL_FAILURE(importSources());
    ASSERT_NO_FATAL_FAILURE(convertSources());
    EXPECT_EQ(entries(dashboard->fileList(TFormProjet::XmlCorpora)), periods);

    for (const QString &corpus : periods) {
        SCOPED_TRACE(corpus.toStdString());
        ASSERT_NO_FATAL_FAILURE(extractTerminology(corpus));
        if (corpus == periods.first()) {
            ASSERT_NO_FATAL_FAILURE(validateAndGroupTerms());
        }
    }
    EXPECT_EQ(entries(dashboard->fileList(TFormProjet::AnnotableCorpora)), periods);
    for (const QString &corpus : periods) {
        SCOPED_TRACE(corpus.toStdString());
        ASSERT_NO_FATAL_FAILURE(annotate(corpus));
    }
    EXPECT_EQ(entries(dashboard->fileList(TFormProjet::AnnotatedCorpora)), periods);
    for (const QString &corpus : periods) {
        SCOPED_TRACE(corpus.toStdString());
        ASSERT_NO_FATAL_FAILURE(analyse(corpus));
    }
    ASSERT_NO_FATAL_FAILURE(compilePeriods());
    ASSERT_NO_FATAL_FAILURE(viewResults());
    ASSERT_NO_FATAL_FAILURE(exportTables());
    EXPECT_TRUE(answers.allUsed());
    EXPECT_TRUE(answers.unanswered().isEmpty()) << answers.unanswered().join(u'\n').toStdString();
}

} // namespace
