// The graph page of the Process window and its two filter dialogs on the offscreen platform:
// the choices the page offers for a corpus, the checks of the export button, the exports with
// their result text, and the filters of the dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTableWidget>
#include <QValidator>

#include "app/installation.h"
#include "app/vxglobal.h"
#include "app/ui/tests/eventloopgap.h"
#include "app/ui/tests/windowtestsupport.h"
#include "process/processrun.h"
#include "process/tests/topiccorpus.h"
#include "process/ui/formgephi.h"
#include "process/ui/formgephichamp.h"
#include "process/ui/graphexportpage.h"
#include "process/ui/mainformprocess.h"
#include "process/ui/tests/largecorpus.h"
#include "tests/support/testsupport.h"

namespace {

using E = GraphExportPage::Export;

// The topic corpus analysed on its field "kw"; "auteurs" is the related field.
class GraphPageTest : public ::testing::Test
{
protected:
    // The kw field is analysed once per test, and the messages of that run are cleared, so each
    // test sees only its own.
    void SetUp() override
    {
        loadTranslations(0);
        project = makeTopicProject(userDir.path());
        corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
        ASSERT_TRUE(writeTopicCorpus(corpusPath));
        ProcessRunRequest request;
        request.project = project;
        request.corpusPath = corpusPath;
        request.field = QStringLiteral("kw");
        ASSERT_EQ(runProcess(request, silentProgress(), messages), 0) << messages.texts.join(u'\n').toStdString();
        messages = RecordedMessages();
    }
    void TearDown() override { setTranslationTable({}); }

    // The window on the corpus, showing its graph page.
    GraphExportPage *openGraphPage(TMainFormProcess &window)
    {
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a helper that returns a
        // value.
        EXPECT_TRUE(window.openCorpus(project, corpusPath));
        window.showPage(TMainFormProcess::GraphPage);
        return window.graphPage();
    }

    // Builds the path of a result file in the clustering folder; the names are UTF-8 because they
    // contain ×.
    QString clustering(const char *name) const { return project.folderClustering + QString::fromUtf8(name); }

    ScopedUserDir userDir;
    TProjet project;
    QString corpusPath;
    RecordedMessages messages;
};

TEST_F(GraphPageTest, ThePageOffersTheAnalysedFieldAndRelatesItToTheOthers)
{
    TMainFormProcess window(&messages);
    GraphExportPage *page = openGraphPage(window);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->corpusCaption(), QStringLiteral("Corpus choisi : ") + corpusPath);
    EXPECT_EQ(page->corpusGrid()->model()->rowCount(), 10);
    ASSERT_EQ(page->clusterFieldChoice()->count(), 1);   // "auteurs" has no clusters file
    EXPECT_EQ(page->clusterFieldChoice()->currentText(), QStringLiteral("kw"));
    // The only other field, auteurs, is the one offered for relating.
    ASSERT_EQ(page->relatedFieldChoice()->count(), 1);
    EXPECT_EQ(page->relatedFieldChoice()->currentText(), QStringLiteral("auteurs"));
    // Every control on the page has a caption.
    EXPECT_TRUE(controlsWithoutCaption(page).isEmpty()) << controlsWithoutCaption(page).join(u' ').toStdString();

    // The related field shows for export 2 only, the external-link options for export 3 only.
    const struct
    {
        E chosen;
        bool related;
        bool external;
    } views[] = {{E::PairsExport, false, false}, {E::FieldsExport, true, false}, {E::DiagramExport, false, true}};
    for (const auto &v : views) {
        page->exportButton(v.chosen)->click();
        EXPECT_EQ(page->relatedFieldChoice()->isVisible(), v.related) << v.chosen;
        EXPECT_EQ(page->externalLinksButton(ExternalLinks::All)->isVisible(), v.external) << v.chosen;
    }
    // Toward clusters is the external-link option chosen by default.
    EXPECT_TRUE(page->externalLinksButton(ExternalLinks::TowardClusters)->isChecked());
}

// A corpus gone since the window opened it: the warning, and nothing offered.
TEST_F(GraphPageTest, AnUnreadableCorpusGivesTheWarningAndNothingElse)
{
    TMainFormProcess window(&messages);
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    // The corpus is removed after opening but before the graph page is shown, so the page's read
    // of it fails.
    ASSERT_TRUE(QFile::remove(corpusPath));
    window.showPage(TMainFormProcess::GraphPage);
    GraphExportPage *page = window.graphPage();
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Le fichier est inaccessible. Causes possibles  - il est utilisé par une autre "
                                                         "application, - le contenu du lecteur a changé")});
    EXPECT_EQ(page->clusterFieldChoice()->count(), 0);
    EXPECT_EQ(page->corpusGrid()->model()->rowCount(), 0);
    EXPECT_TRUE(page->corpusCaption().isEmpty());
    // With no cluster field and no corpus, the export refuses.
    EXPECT_FALSE(page->exportGraph());
}

TEST_F(GraphPageTest, TheExportButtonSaysWhatIsMissingAndWritesNothing)
{
    const struct
    {
        const char *name;
        // With -1 no export button is clicked; E(c.export_) is only built when the value is 0 or
        // more.
        int export_;   // -1: none chosen
        bool noClusterField;
        bool noRelatedField;
        const char *message;
    } cases[] = {
        {"no cluster field", E::PairsExport, true, false, "Vous n'avez pas choisi le champ sur lequel sont basés les clusters"},
        {"no related field", E::FieldsExport, false, true, "Vous n'avez pas choisi le champ à mettre en relation"},
        {"no export", -1, false, false, "Vous devez choisir l'exportation à réaliser, dans le volet 2"},
    };
    for (const auto &c : cases) {
        messages = RecordedMessages();
        // A new window for each case, so a choice made in one case does not carry into the next.
        TMainFormProcess window(&messages);
        GraphExportPage *page = openGraphPage(window);
        if (c.export_ >= 0)
            page->exportButton(E(c.export_))->click();
        if (c.noClusterField)
            page->clusterFieldChoice()->setCurrentIndex(-1);
        if (c.noRelatedField)
            page->relatedFieldChoice()->setCurrentIndex(-1);
        EXPECT_FALSE(page->exportGraph()) << c.name;
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)}) << c.name;
        // The refusal is reported as information, not as an error.
        EXPECT_EQ(messages.kinds.value(0), UserMessages::Kind::Information) << c.name;
        // No edge files and no DS files were written.
        EXPECT_TRUE(QDir(project.folderClustering).entryList({QStringLiteral("*.Edges.csv"), QStringLiteral("DS*")}).isEmpty());
    }
}

TEST_F(GraphPageTest, EachExportWritesItsFilesListsThemAndTellsTheDashboard)
{
    TMainFormProcess window(&messages);
    GraphExportPage *page = openGraphPage(window);
    int pairsOffered = 0;
    bool cancel = false;
    // The two filter dialogs are replaced by lambdas; nullopt stands for a cancelled dialog.
    // Pairs: record how many are offered and keep the first 5. Related pieces: keep those with
    // weights from 0 to 100.
    page->setChoosers(
        [&](const std::vector<GraphPair> &pairs) -> std::optional<std::vector<GraphPair>> {
            pairsOffered = int(pairs.size());
            if (cancel)
                return std::nullopt;
            return std::vector<GraphPair>(pairs.begin(), pairs.begin() + 5);
        },
        [&](const FieldRelation &relation) -> std::optional<QSet<QString>> {
            if (cancel)
                return std::nullopt;
            return piecesInWeightRange(relation, 0, 100);
        });
    int written = 0;
    // Counts resultsChanged. Only the three exports that write files should emit it; the cancelled
    // ones should not.
    QObject::connect(&window, &TMainFormProcess::resultsChanged, &window, [&written] { ++written; });

    const struct
    {
        E chosen;
        const char *title;
        const char *first;
        const char *second;
        const char *gexf;
    } exports[] = {
        {E::PairsExport, "Export paires : jeu de fichiers créé:", "articles×kw.Paires.Edges.csv", "articles×kw.Paires.Nodes.csv",
         "articles×kw.Paires.gexf"},
        {E::FieldsExport, "Relation champ-cluster : jeu de fichiers créé:", "articles×kw×auteurs.Clusters.Edges.csv",
         "articles×kw×auteurs.Clusters.Nodes.csv", "articles×kw×auteurs.Clusters.gexf"},
        {E::DiagramExport, "Diagramme stratégique \"à plat\" : jeu de fichiers créé:", "articles×kw.DSNodes.csv",
         "articles×kw.DSEdges.csv", "articles×kw.DS.gexf"},
    };
    for (const auto &e : exports) {
        // Cancelled in its dialog, an export writes nothing.
        cancel = true;
        page->exportButton(e.chosen)->click();
        // The diagram export is not checked for cancelling here.
        if (e.chosen != E::DiagramExport) {
            EXPECT_FALSE(page->exportGraph());
            EXPECT_FALSE(QFileInfo::exists(clustering(e.first))) << e.first;
        }
        cancel = false;
        ASSERT_TRUE(page->exportGraph()) << e.title << messages.texts.join(u'\n').toStdString();
        for (const char *file : {e.first, e.second, e.gexf})
            EXPECT_TRUE(QFileInfo::exists(clustering(file))) << file;
        // The result text is the title, then each file on its own line after a tab, a blank line,
        // » and the clustering folder.
        EXPECT_EQ(page->resultText(), QString::fromUtf8(e.title) + QStringLiteral("\n\t") + QString::fromUtf8(e.first)
                                          + QStringLiteral("\n\t") + QString::fromUtf8(e.second) + QStringLiteral("\n\t")
                                          + QString::fromUtf8(e.gexf) + QStringLiteral("\n\n»") + project.folderClustering);
    }
    // More than 5 pairs were offered, so keeping 5 really filtered some out.
    EXPECT_GT(pairsOffered, 5);
    EXPECT_EQ(written, 3);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
}

// The files are read and written on a worker thread: on a large analysis the window goes on
// repainting while the strategic diagram is exported.
TEST_F(GraphPageTest, ALargeExportKeepsTheWindowRepainting)
{
    TMainFormProcess window(&messages);
    window.show();
    // openLargeCorpus returns the path it opened; an empty path means it failed.
    ASSERT_FALSE(openLargeCorpus(window, project).isEmpty());
    ASSERT_EQ(window.run(), 0) << messages.texts.join(u'\n').toStdString();
    window.showPage(TMainFormProcess::GraphPage);
    GraphExportPage *page = window.graphPage();
    page->exportButton(E::DiagramExport)->click();

    bool exported = false;
    // Same measure as for the database window: the longest gap while exporting, against an idle
    // loop's gap beside a busy thread, plus 100 ms.
    const qint64 exportGap = longestTickGap([&] { exported = page->exportGraph(); });
    const qint64 machineGap = idleLoopGapBesideBusyThread();
    ASSERT_TRUE(exported) << messages.texts.join(u'\n').toStdString();
    EXPECT_LT(exportGap, 100 + machineGap) << "an idle loop waited up to " << machineGap << " ms";
    // The files are named after the large corpus, whose stem is grand.
    EXPECT_TRUE(QFileInfo::exists(clustering("grand\u00d7kw.DS.gexf")));
    // The go button is usable again once the export has ended.
    EXPECT_TRUE(page->goButton()->isEnabled());
}

// A click of the mouse on a column header, as the user sorts.
void clickHeader(QTableWidget *table, int section)
{
    // Unlike the database test's helper, this one does not process events first; the header is
    // taken as already laid out.
    QHeaderView *header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
}

std::vector<GraphPair> samplePairs()
{
    std::vector<GraphPair> pairs;
    // Seven pairs: eij 200 appears twice, and Gamma differs from gamma only in case.
    const std::tuple<int, const char *, const char *> rows[] = {
        {1000, "alpha", "beta"}, {900, "alpha", "gamma"}, {640, "beta", "delta"}, {200, "gamma", "delta"},
        {200, "delta", "epsilon"}, {60, "alpha", "epsilon"}, {20, "beta", "Gamma"}};
    for (const auto &[eij, a, b] : rows)
        pairs.push_back({1, 2, eij, QString::fromUtf8(a), QString::fromUtf8(b)});
    return pairs;
}

TEST_F(GraphPageTest, PairDialogShowsTheFiguresAndKeepsThePairsOfTheChosenFilter)
{
    TFormGephi dialog(samplePairs());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tavirene : Filtrer les paires pour le fichier grapheur"));
    // The figures are 7, the number of sample pairs; 1000 and 20, the largest and smallest eij;
    // and 200.
    EXPECT_EQ(QStringList({dialog.figure(0), dialog.figure(1), dialog.figure(2), dialog.figure(3)}),
              QStringList({QStringLiteral("7"), QStringLiteral("1000"), QStringLiteral("20"), QStringLiteral("200")}));
    EXPECT_TRUE(controlsWithoutCaption(&dialog).isEmpty()) << controlsWithoutCaption(&dialog).join(u' ').toStdString();
    EXPECT_EQ(dialog.keptPairs().size(), 7u);   // all by default
    // alpha, beta, gamma, delta and epsilon: the two spellings of gamma make one term.
    EXPECT_EQ(dialog.termList()->count(), 5);     // "Gamma" and "gamma" once

    // Digits and nothing else in the number of pairs.
    const QValidator *digits = dialog.maxPairsEdit()->validator();
    ASSERT_TRUE(digits);
    // A letter, a sign, a decimal point and a leading space are each rejected outright.
    for (const char *typed : {"3x", "-1", "2.5", " 4"}) {
        QString text = QString::fromUtf8(typed);
        int position = 0;
        EXPECT_EQ(digits->validate(text, position), QValidator::Invalid) << typed;
    }
    dialog.maxPairsEdit()->setText(QStringLiteral("3"));
    // Typing 3 keeps 3 of the 7 pairs.
    EXPECT_EQ(dialog.keptPairs().size(), 3u);

    // A maximum chosen under the minimum brings the minimum with it, and the reverse.
    dialog.filterButton(PairFilter::Kind::LinkRange)->click();
    // activated is emitted by user choices, not by setCurrentIndex, so the test emits it itself to
    // make the dialog react.
    const auto choose = [](QComboBox *list, int value) {
        list->setCurrentIndex(list->findData(value));
        emit list->activated(list->currentIndex());
    };
    choose(dialog.minimumList(), 600);
    // A maximum of 200 under the minimum of 600 pulls the minimum down to 200. The range 200 to
    // 200 keeps the two pairs of eij 200.
    choose(dialog.maximumList(), 200);
    EXPECT_EQ(dialog.minimumList()->currentData().toInt(), 200);
    EXPECT_EQ(dialog.keptPairs().size(), 2u);   // exactly the pairs of eij 200
    // A minimum of 900 above the maximum of 200 pushes the maximum up to 900, so only the pair of
    // 900 is kept.
    choose(dialog.minimumList(), 900);
    EXPECT_EQ(dialog.maximumList()->currentData().toInt(), 900);
    EXPECT_EQ(dialog.keptPairs().size(), 1u);

    dialog.filterButton(PairFilter::Kind::TermList)->click();
    for (int i = 0; i < dialog.termList()->count(); ++i) {
        QListWidgetItem *item = dialog.termList()->item(i);
        // Every term except epsilon is ticked. The two pairs that include epsilon drop out: 7 − 2
        // = 5.
        item->setCheckState(item->text() == QStringLiteral("epsilon") ? Qt::Unchecked : Qt::Checked);
    }
    EXPECT_EQ(dialog.keptPairs().size(), 5u);

    // Clicking "Lien" sorts by number, ascending then descending.
    QTableWidget *table = dialog.pairTable();
    // Before any click, the rows stay in the order the pairs were given.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("1000"));   // stored order at first
    clickHeader(table, 0);
    const QString first = table->item(0, 0)->text();
    clickHeader(table, 0);
    // The ascending sort starts at 20 and the descending one at 1000. A text sort would put "1000"
    // before "20".
    EXPECT_EQ(QStringList({first, table->item(0, 0)->text()}), QStringList({QStringLiteral("20"), QStringLiteral("1000")}));
}

TEST_F(GraphPageTest, FieldDialogConfirmsOnlyAChoiceThatKeepsSomething)
{
    FieldRelation relation;
    relation.relatedField = QStringLiteral("auteurs");
    // Three pieces with counts 4, 1 and 2, so the largest count is 4 and the smallest is 1.
    relation.pieces = {{QStringLiteral("Dupont"), 4}, {QStringLiteral("Martin"), 1}, {QStringLiteral("Durand"), 2}};
    relation.maximumCount = 4;
    relation.minimumCount = 1;
    TFormGephiChamp dialog(relation);
    EXPECT_EQ(QStringList({dialog.figure(0), dialog.figure(1), dialog.figure(2), dialog.figure(3)}),
              QStringList({QStringLiteral("100"), QStringLiteral("58"), QStringLiteral("25"), QStringLiteral("3")}));
    EXPECT_TRUE(controlsWithoutCaption(&dialog).isEmpty()) << controlsWithoutCaption(&dialog).join(u' ').toStdString();

    // Each slider pushes the other; a range up to 0 cannot be confirmed.
    dialog.maximumSlider()->setValue(40);
    dialog.minimumSlider()->setValue(60);
    EXPECT_EQ(dialog.maximumSlider()->value(), 60);
    dialog.maximumSlider()->setValue(30);
    EXPECT_EQ(dialog.minimumSlider()->value(), 30);
    // The range 30 to 30 keeps no piece. The range 0 to 50 keeps Martin and Durand but not Dupont,
    // whose count is the largest.
    EXPECT_EQ(dialog.chosenPieces(), QSet<QString>());
    dialog.minimumSlider()->setValue(0);
    dialog.maximumSlider()->setValue(50);
    EXPECT_EQ(dialog.chosenPieces(), (QSet<QString>{QStringLiteral("Martin"), QStringLiteral("Durand")}));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.maximumSlider()->setValue(0);
    // A range that ends at 0 disables confirming.
    EXPECT_FALSE(dialog.okButton()->isEnabled());

    // The list option lists every piece, all selected; an empty selection cannot be confirmed.
    dialog.listButton()->click();
    // The list option starts with all three pieces selected, so confirming is allowed.
    EXPECT_EQ(dialog.pieceList()->count(), 3);
    EXPECT_EQ(dialog.chosenPieces().size(), 3);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.pieceList()->clearSelection();
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.pieceList()->item(0)->setSelected(true);
    EXPECT_EQ(dialog.chosenPieces(), QSet<QString>{dialog.pieceList()->item(0)->text()});

    // A double click on the grid copies it, in its order, into the list.
    dialog.weightTable()->sortByColumn(1, Qt::DescendingOrder);
    emit dialog.weightTable()->cellDoubleClicked(0, 0);
    EXPECT_EQ(dialog.pieceList()->item(0)->text(), QStringLiteral("Dupont"));
    EXPECT_EQ(dialog.pieceList()->selectedItems().size(), 3);
}

// In English the page and both dialogs show no French text and no empty caption.
TEST_F(GraphPageTest, InEnglishNothingIsLeftInFrench)
{
    loadTranslations(1);
    QSet<QString> french;
    // The translation sources are read, and every French text that differs from its English one is
    // collected.
    const QString folder = dataFolder() + QStringLiteral("translations/");
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.tsv")}))
        for (const TranslationRow &row : readTranslationSource(folder + name, nullptr))
            if (row.en != row.fr)
                french << row.fr;
    QStringList leftInFrench;
    // Records the widget's object name with any text still found among the French texts.
    const auto check = [&](const QWidget *where, const QString &text) {
        if (french.contains(text))
            leftInFrench << where->objectName() + QStringLiteral(": ") + text;
    };
    TMainFormProcess window(&messages);
    GraphExportPage *page = openGraphPage(window);
    FieldRelation relation;
    relation.pieces = {{QStringLiteral("Dupont"), 1}};
    relation.maximumCount = relation.minimumCount = 1;
    TFormGephi pairs(samplePairs());
    TFormGephiChamp pieces(relation);
    // The casts give the three widgets one type for the initializer list.
    for (QWidget *shown : {static_cast<QWidget *>(page), static_cast<QWidget *>(&pairs), static_cast<QWidget *>(&pieces)}) {
        EXPECT_TRUE(controlsWithoutCaption(shown).isEmpty()) << controlsWithoutCaption(shown).join(u' ').toStdString();
        // Only the part of the title after the last " : " is checked, leaving out the prefix.
        check(shown, shown->windowTitle().section(QStringLiteral(" : "), -1));
        for (const QWidget *widget : shown->findChildren<QWidget *>()) {
            check(widget, widget->toolTip());
            if (auto *label = qobject_cast<const QLabel *>(widget))
                check(widget, label->text());
            if (auto *button = qobject_cast<const QAbstractButton *>(widget))
                check(widget, button->text());
            if (auto *group = qobject_cast<const QGroupBox *>(widget))
                check(widget, group->title());
            if (auto *combo = qobject_cast<const QComboBox *>(widget))
                check(widget, combo->placeholderText());
            if (auto *table = qobject_cast<const QTableWidget *>(widget))
                for (int c = 0; c < table->columnCount(); ++c) {
                    check(widget, table->horizontalHeaderItem(c)->text());
                    // A text missing from the table shows empty in English.
                    EXPECT_FALSE(table->horizontalHeaderItem(c)->text().isEmpty()) << c;
                }
        }
    }
    // The go button's caption is the English word.
    EXPECT_EQ(page->goButton()->text(), QStringLiteral("Export"));
    EXPECT_TRUE(leftInFrench.isEmpty()) << leftInFrench.join(u'\n').toStdString();
}

} // namespace
