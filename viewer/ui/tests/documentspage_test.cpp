// The documents page, the query panel and the cluster documents window on a real data set:
// the demo pipeline run by tavirene-batch on the sample of the demo corpus; and the map that
// tavirene-batch draws of that data set.
#include "viewer/ui/clusterdocumentswindow.h"
#include "viewer/ui/documentspage.h"
#include "viewer/ui/querypanel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"
#include "viewer/ui/tests/demodataset.h"
#include "viewer/viewerdataset.h"

namespace {

// How often a signal was sent.
struct SignalCount
{
    // The lambda takes no arguments, so it fits a signal of any signature. Because the connection
    // is tied to `context`, it is removed when the counter is destroyed, and the captured `this`
    // is never used after that.
    template <typename Sender, typename Signal>
    SignalCount(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &context, [this] { ++count; });
    }
    // A QObject cannot be copied, so the struct cannot be copied either, and the `this` captured
    // by the lambda stays the address being counted.
    QObject context;
    // Tests set this back to 0 before each case and then compare it with the number of sends
    // expected since then.
    int count = 0;
};

// The index_text values of every document of a corpus, split into terms.
QList<QStringList> indexTermsOfCorpus(const QString &corpusFile)
{
    // The list is empty when the corpus cannot be opened, so callers then compare against no
    // documents at all.
    QList<QStringList> documents;
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusFile) != TXMLdocvx::OpenOk)
        return documents;
    const int field = corpus.fieldIndex(QStringLiteral("index_text"));
    // Documents come in corpus order, so position d in the list is the zero-based document index.
    // The query results use this index, while TDoc::document is one-based, hence the `doc.document
    // - 1` below.
    while (corpus.nextDocument())
        documents << corpus.fieldValue(field).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return documents;
}

// The page with its query panel beside it, as the main form shows them.
struct DocumentsArea
{
    DocumentsArea()
    {
        // The fixed size gives the saved screenshots the same dimensions on every run.
        area.resize(1280, 760);
        page = new DocumentsPage;
        panel = new QueryPanel;
        // addWidget reparents the page and the panel to the splitter, which deletes them with
        // `area`; the raw pointers must not outlive this struct.
        area.addWidget(page);
        area.addWidget(panel);
        // Only the page stretches, so extra width goes to it and the panel keeps its own size.
        area.setStretchFactor(0, 1);
        // Binding the panel lets the page read its grid: the tests fill the panel and then call
        // runQuery on the page.
        page->setQueryPanel(panel);
    }
    QSplitter area;
    DocumentsPage *page;
    QueryPanel *panel;
};

} // namespace

TEST_F(DocumentsWindowsTest, QueryOfTwoWordsGivesTheDocumentsOfADirectCount)
{
    DocumentsArea documents;
    documents.page->loadDataSet(project, *dataSet);
    const QListWidget *list = documents.page->descriptorList();
    // The list shows one item per descriptor of the documents page, so the two counts must match.
    EXPECT_EQ(list->count(), dataSet->documentsPageDescriptors().size());

    // The two most frequent descriptors of the last period.
    const TViewerPeriod &last = dataSet->periods().back();
    const QString first = last.displayWord(1);
    const QString second = last.displayWord(2);
    // The case with both words tests ET inside group 0. The other case puts the second word in
    // group 2, leaving group 1 empty, to test OU across a gap.
    for (const bool both : {true, false}) {
        QueryGrid grid;
        grid.groups[0][0] = first;
        if (both)
            grid.groups[0][1] = second;   // first ET second
        else
            grid.groups[2][0] = second;   // first OU second, from the third group
        documents.panel->setGrid(grid);
        documents.page->runQuery();

        const QueryResults &results = documents.page->results();
        // The results hold one document vector per period, checked or not.
        ASSERT_EQ(int(results.documents.size()), dataSet->periodCount());
        for (int p = 0; p < dataSet->periodCount(); ++p) {
            std::vector<int> expected;
            const QList<QStringList> terms = indexTermsOfCorpus(periodCorpusFile(project, dataSet->periods()[p].corpusName));
            for (int d = 0; d < terms.size(); ++d) {
                const bool hasFirst = terms[d].contains(first);
                const bool hasSecond = terms[d].contains(second);
                // ET keeps a document only when it holds both words; OU keeps it when it holds
                // either one.
                if (both ? hasFirst && hasSecond : hasFirst || hasSecond)
                    expected.push_back(d);
            }
            // d only grows, so the expected vector is ascending: the page must return each
            // period's documents sorted, with no duplicates.
            EXPECT_EQ(results.documents[p], expected) << "period " << p << (both ? " ET" : " OU");
        }
        // The grid was packed: the third group moved up to the second.
        EXPECT_EQ(documents.panel->grid().groups[1][0], both ? QString() : second);
    }
}

TEST_F(DocumentsWindowsTest, ShownResultHighlightsTheQueryWords)
{
    DocumentsArea documents;
    documents.page->loadDataSet(project, *dataSet);
    const QString word = dataSet->periods().front().displayWord(1);
    // The trailing ">>" of a list item must be dropped, which the next line checks.
    ASSERT_TRUE(documents.panel->addWord(word + QStringLiteral(">>")));
    EXPECT_EQ(documents.panel->grid().groups[0][0], word);
    documents.page->runQuery();
    // The word comes from the first period, so that period finds at least one document.
    ASSERT_FALSE(documents.page->results().documents[0].empty());

    const QTextEdit *text = documents.page->textPane();
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("Document #1 extrait du corpus ")));
    EXPECT_TRUE(text->toPlainText().endsWith(QStringLiteral("< Fin du document >")));
    // The first occurrence of the word is red and underlined.
    QTextCursor cursor(text->document());
    // Only the first space-separated piece of the word is looked for, case-insensitively. A
    // descriptor of several words therefore still matches its first word in the text.
    const qsizetype at = text->toPlainText().indexOf(word.split(QLatin1Char(' ')).first(), 0, Qt::CaseInsensitive);
    ASSERT_GE(at, 0);
    // A cursor's char format is that of the character before its position, so at + 1 reads the
    // first character of the match.
    cursor.setPosition(int(at) + 1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(cursor.charFormat().fontUnderline());

    // Font size cycle from 10.
    QList<int> sizes;
    for (int i = 0; i < 5; ++i) {
        documents.page->nextFontSize();
        sizes << documents.page->fontSize();
    }
    // Each step adds one up to 13, then wraps to 9. Five steps from 10 therefore return to 10.
    EXPECT_EQ(sizes, (QList<int> {11, 12, 13, 9, 10}));

    // A picture of the page: two groups, synonyms of the report lexicon highlighted (SSL: TLS).
    QueryGrid grid;
    grid.groups[0] = {QStringLiteral("ASYNCIO"), QStringLiteral("EVENT LOOP"), QString()};
    grid.groups[1][0] = QStringLiteral("SSL");
    documents.panel->setGrid(grid);
    documents.page->runQuery();
    // The area is shown and events are processed so that the layout is done before grab takes the
    // picture.
    documents.area.show();
    QCoreApplication::processEvents();
    QDir().mkpath(QDir::tempPath() + QStringLiteral("/viewerdocs-shots"));
    // The picture is only saved for viewing; nothing here checks it.
    documents.area.grab().save(QDir::tempPath() + QStringLiteral("/viewerdocs-shots/documents-page.png"));
}

TEST_F(DocumentsWindowsTest, ClusterDocumentsAreOrderedByTheirConstructorTerms)
{
    const auto [period, cluster] = richCluster();
    TFormDocumentsCluster window;
    window.showClusterDocuments(project, *dataSet, period, cluster);
    const ClusterDocumentList &list = window.documentList();
    ASSERT_FALSE(list.documents.empty());

    const TViewerPeriod &model = dataSet->periods()[period];
    const QStringList terms = constructorTerms(model.clusters[cluster], model.descriptors);
    const QList<QStringList> corpusTerms = indexTermsOfCorpus(periodCorpusFile(project, model.corpusName));
    EXPECT_EQ(list.corpusDocumentCount, corpusTerms.size());
    for (std::size_t i = 0; i < list.documents.size(); ++i) {
        const TDoc &doc = list.documents[i];
        int held = 0;
        for (const QString &term : terms)
            held += corpusTerms[doc.document - 1].contains(term.chopped(1)) ? 1 : 0;
        EXPECT_EQ(doc.count, held) << "document " << doc.document;
        if (i > 0) {
            const TDoc &before = list.documents[i - 1];
            // Documents holding more constructor terms come first; ties are ordered by ascending
            // document number.
            EXPECT_TRUE(before.count > doc.count || (before.count == doc.count && before.document < doc.document));
        }
    }
    // The first document is shown at once.
    EXPECT_EQ(window.shownDocument(), list.documents.front().document);
    // The shown text starts with the number of the first listed document, so that document is
    // displayed without any click.
    EXPECT_TRUE(window.textPane()->toPlainText().startsWith(QStringLiteral("Document n° %1").arg(list.documents.front().document)));

    window.resize(1100, 640);
    QDir().mkpath(QDir::tempPath() + QStringLiteral("/viewerdocs-shots"));
    window.grab().save(QDir::tempPath() + QStringLiteral("/viewerdocs-shots/cluster-documents.png"));
}

TEST_F(DocumentsWindowsTest, SubCorpusReadsBackWithTheCorpusReader)
{
    const auto [period, cluster] = richCluster();
    const TViewerPeriod &model = dataSet->periods()[period];
    const QStringList terms = constructorTerms(model.clusters[cluster], model.descriptors);
    RecordedMessages yes(true);
    const SubCorpusResult result = writeSubCorpus(ClusterPeriodSource::of(project, model), cluster,
                                                  model.clusterName(cluster), terms, yes);
    ASSERT_EQ(result.outcome, SubCorpusOutcome::Written);

    int expected = 0;
    for (const QStringList &held : indexTermsOfCorpus(periodCorpusFile(project, model.corpusName))) {
        int count = 0;
        for (const QString &term : terms)
            count += held.contains(term.chopped(1)) ? 1 : 0;
        // A document belongs in the sub-corpus only when it holds at least two constructor terms.
        // For example, a document holding one of them is left out.
        expected += count >= 2 ? 1 : 0;
    }
    TXMLdocvx subCorpus;
    ASSERT_EQ(subCorpus.openCorpus(result.files.corpusFile), TXMLdocvx::OpenOk);
    // The reader's own count and the count reported by the writer must both equal the number
    // derived from the period's corpus.
    EXPECT_EQ(subCorpus.indexDocuments(), expected);
    EXPECT_EQ(result.documentsWritten, expected);
    // The documents are read again from the first one after the count.
    subCorpus.rewind();
    const int countField = subCorpus.fieldIndex(QStringLiteral("nombre_constructeurs"));
    ASSERT_GE(countField, 0);
    while (subCorpus.nextDocument())
        EXPECT_GE(subCorpus.fieldValue(countField).toInt(), 2);
}

TEST_F(DocumentsWindowsTest, BatchMapBoundsItsSizeNeedsItsDatabaseAndSpeaksTheProjectLanguage)
{
    // tavirene-batch is given the project by its name.
    const QString name = project.nom;
    // Sizes that would take gigabytes are refused with an error, not a crash.
    for (const char *size : {"2147483647", "60000", "99"})
        EXPECT_EQ(batchExitCode({QStringLiteral("map"), name, QStringLiteral("--width"), QString::fromLatin1(size)}), 2) << size;

    // The demo project is in English: so are the texts drawn on its map.
    QTemporaryDir dir;
    // The SVG lives in a temporary folder that is deleted with `dir`.
    const QString svg = dir.filePath(QStringLiteral("map.svg"));
    ASSERT_EQ(batchExitCode({QStringLiteral("map"), name, QStringLiteral("--out"), svg}), 0);
    const QString drawn = QString::fromUtf8(readWholeFile(svg));
    EXPECT_TRUE(drawn.contains(QStringLiteral("Internal links of ")));
    EXPECT_FALSE(drawn.contains(QStringLiteral("Liens internes de ")));

    // Without its clustering database the map fails, and makes no empty one.
    const QString database = databaseFileName(dbClustering, project);
    // The database is moved aside and not deleted. The checks that follow use EXPECT, not ASSERT,
    // so the rename back always runs and the rest of the suite keeps its shared database.
    ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".away")));
    EXPECT_EQ(batchExitCode({QStringLiteral("map"), name, QStringLiteral("--out"), svg}), 2);
    // A failed map must not leave behind an empty database under the original name.
    EXPECT_FALSE(QFileInfo::exists(database));
    ASSERT_TRUE(QFile::rename(database + QStringLiteral(".away"), database));
}

TEST(QueryPanel, DroppedWordsFollowTheirSource)
{
    QueryPanel panel;
    QListWidget list;
    QTreeWidget tree;
    QLabel mapLabel;
    SignalCount searches(&panel, &QueryPanel::searchRequested);
    // `taken` is the first slot of the first group; `free` is the last slot of the second group,
    // kept empty in each case.
    TLabelKwd *taken = panel.slotLabel(0, 0);
    TLabelKwd *free = panel.slotLabel(1, 2);

    const struct
    {
        QObject *source;
        bool targetTaken;
        // Judging by the expected result, the text from " ~ " on is dropped for a tree source, as
        // ">>" is dropped for a list source.
        const char *dropped;
        const char *result;
        bool search;
    } cases[] = {
        {&list, true, "ASYNCIO>>", "ASYNCIO", true},        // a list replaces the word
        {&tree, true, "SOCKET ~ 12", "OLD", false},          // the tree only fills an empty slot
        {&tree, false, "SOCKET ~ 12", "SOCKET", true},
        {&mapLabel, true, "TIMEOUT", "OLD", false},          // so does a map label
        {&mapLabel, false, "TIMEOUT", "TIMEOUT", true},
    };
    for (const auto &c : cases) {
        // Every case starts from the same grid: only `taken` holds a word, "OLD".
        panel.clearSlots();
        taken->setWord(QStringLiteral("OLD"));
        TLabelKwd *target = c.targetTaken ? taken : free;
        searches.count = 0;
        // Emitting the slot's signal directly exercises the panel's handling of a drop without a
        // real drag.
        emit target->wordDropped(target, QString::fromUtf8(c.dropped), c.source);
        EXPECT_EQ(target->word(), QString::fromUtf8(c.result)) << c.dropped;
        // A search runs exactly once when the dropped word is placed, and never when the drop is
        // refused.
        EXPECT_EQ(searches.count, c.search ? 1 : 0) << c.dropped;
    }

    // From another slot the word moves and no search runs.
    panel.clearSlots();
    taken->setWord(QStringLiteral("OLD"));
    searches.count = 0;
    // When the source is another slot, the word moves: the target gets it and the source slot is
    // emptied.
    emit free->wordDropped(free, QStringLiteral("OLD"), taken);
    EXPECT_EQ(free->word(), QStringLiteral("OLD"));
    EXPECT_TRUE(taken->word().isEmpty());
    EXPECT_EQ(searches.count, 0);
}

TEST(QueryPanel, WordsFillFreeSlotsAndTheBinEmptiesThem)
{
    QueryPanel panel;
    // Words fill the slots in reading order, and the trailing ">>" is removed from each.
    for (int i = 0; i < kQueryGroups * kQuerySlots; ++i)
        ASSERT_TRUE(panel.addWord(QStringLiteral("W%1>>").arg(i)));
    EXPECT_FALSE(panel.addWord(QStringLiteral("TOO MANY")));
    // With three slots per group, the fourth word (W3) is the first word of the second group.
    EXPECT_EQ(panel.grid().groups[1][0], QStringLiteral("W3"));

    // "marquer pour retour docs": group 1 only, then the documents page and the search.
    SignalCount page(&panel, &QueryPanel::documentsPageRequested);
    SignalCount searches(&panel, &QueryPanel::searchRequested);
    // Freeing a slot in each of the first two groups shows that marking uses only the first group.
    panel.slotLabel(0, 2)->setWord(QString());
    panel.slotLabel(1, 0)->setWord(QString());
    panel.markForDocuments(QStringLiteral("MARKED"));
    EXPECT_EQ(panel.grid().groups[0][2], QStringLiteral("MARKED"));
    EXPECT_TRUE(panel.grid().groups[1][0].isEmpty());
    EXPECT_EQ(page.count, 1);
    EXPECT_EQ(searches.count, 1);

    // The bin is taken to be a panel label that carries a tool tip; if several match, the last one
    // found is kept.
    QLabel *bin = nullptr;
    for (QLabel *label : panel.findChildren<QLabel *>())
        if (!label->toolTip().isEmpty() && !qobject_cast<TLabelKwd *>(label))
            bin = label;
    ASSERT_NE(bin, nullptr);
    // A press alone empties the grid; no release is sent.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bin, &click);
    EXPECT_TRUE(panel.grid().isEmpty());
}

TEST_F(DocumentsWindowsTest, TypedDescriptorsSearchAsChosenOnesDo)
{
    DocumentsArea documents;
    RecordedMessages messages;
    documents.page->setMessages(&messages);
    documents.page->loadDataSet(project, *dataSet);
    const QString word = dataSet->periods().front().displayWord(1);
    // A word with no ">>" is placed as it is.
    documents.panel->addWord(word);
    documents.page->runQuery();
    const QueryResults chosen = documents.page->results();
    ASSERT_GT(chosen.total(), 0);
    documents.panel->clearSlots();

    // Typed in lower case into a slot, with the descriptor list completing it, then Enter.
    documents.area.show();
    TLabelKwd *slot = documents.panel->findChild<TLabelKwd *>(QStringLiteral("querySlot11"));
    ASSERT_NE(slot, nullptr);
    slot->setFocus();
    // The keys are sent one at a time, each carrying its character, in lower case, as a user would
    // type them.
    for (const QChar c : word.toLower()) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(slot, &press);
    }
    ASSERT_NE(slot->completer(), nullptr);
    slot->completer()->setCompletionPrefix(word.left(3).toLower());
    QStringList offered;
    // setCurrentRow returns false past the last row, which ends the loop after every offered
    // completion has been collected.
    for (int row = 0; slot->completer()->setCurrentRow(row); ++row)
        offered << slot->completer()->currentCompletion();
    // The lower-case prefix must offer the word in its list case, so completion ignores case.
    EXPECT_TRUE(offered.contains(word)) << offered.join(u'|').toStdString();
    // The popup is hidden so that Enter reaches the slot itself.
    slot->completer()->popup()->hide();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(slot, &enter);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    // The typed lower-case text is stored in upper case, as word() returns it, and gives the same
    // results as the placed word.
    EXPECT_EQ(documents.panel->grid().groups[0][0], word);
    EXPECT_EQ(documents.page->results().documents, chosen.documents);
}

TEST_F(DocumentsWindowsTest, DescriptorSearchSelectsTheItemsHoldingTheText)
{
    DocumentsArea documents;
    documents.page->loadDataSet(project, *dataSet);
    auto *search = documents.page->findChild<QLineEdit *>(QStringLiteral("descriptorSearch"));
    ASSERT_NE(search, nullptr);
    // The count label is the empty label sharing the search field's parent; the last such label
    // found is kept.
    QLabel *countLabel = nullptr;
    for (QLabel *label : documents.page->findChildren<QLabel *>())
        if (label->text().isEmpty() && label->parentWidget() == search->parentWidget())
            countLabel = label;
    ASSERT_NE(countLabel, nullptr);

    search->setText(QStringLiteral("lo"));   // two characters: nothing happens
    EXPECT_TRUE(documents.page->descriptorList()->selectedItems().isEmpty());
    EXPECT_TRUE(countLabel->text().isEmpty());

    // Three characters start the search. Lower-case "loo" selects the items holding "LOO", so case
    // does not matter.
    search->setText(QStringLiteral("loo"));
    int holding = 0;
    for (const QString &item : dataSet->documentsPageDescriptors())
        holding += item.contains(QStringLiteral("LOO")) ? 1 : 0;
    ASSERT_GT(holding, 0);
    EXPECT_EQ(documents.page->descriptorList()->selectedItems().size(), holding);
    EXPECT_EQ(countLabel->text(), QStringLiteral("%1 occurrences").arg(holding));
}

TEST_F(DocumentsWindowsTest, BasketKeepsTheShownDocumentAndThoseOfThePeriod)
{
    DocumentsArea documents;
    documents.page->loadDataSet(project, *dataSet);
    ASSERT_TRUE(documents.panel->addWord(dataSet->periods().front().displayWord(1)));
    documents.page->runQuery();
    // Only the first period is used; its documents are the ones the basket must receive.
    const std::vector<int> &firstPeriod = documents.page->results().documents[0];
    ASSERT_FALSE(firstPeriod.empty());

    QTemporaryDir dir;
    const QString basket = dir.filePath(QStringLiteral("basket.cad"));
    documents.page->setBasketFile(basket);
    ASSERT_TRUE(documents.page->storeCurrentDocument());
    ASSERT_TRUE(documents.page->storeAllDocuments());
    const QString text = QString::fromUtf8(readWholeFile(basket));
    // The basket opens with a newline, a rule of 33 '=' characters, another newline, and then the
    // shown document's text.
    EXPECT_TRUE(text.startsWith(QLatin1Char('\n') + QString(33, QLatin1Char('=')) + QLatin1Char('\n')
                                + documents.page->textPane()->toPlainText()));
    // Each document of the period adds exactly one APPEND line.
    EXPECT_EQ(text.count(QStringLiteral("\nAPPEND DOCUMENT CORPUS 1 NUMERO")), qsizetype(firstPeriod.size()));
    // Basket numbers are one-based, so the last zero-based result plus one must appear.
    EXPECT_TRUE(text.contains(QStringLiteral("APPEND DOCUMENT CORPUS 1 NUMERO%1\n").arg(firstPeriod.back() + 1)));
}

TEST_F(DocumentsWindowsTest, SearchesWithoutResultTellTheUser)
{
    DocumentsArea documents;
    RecordedMessages messages;
    documents.page->setMessages(&messages);
    documents.page->loadDataSet(project, *dataSet);

    // An empty grid gives a warning and no search.
    documents.page->runQuery();   // empty grid
    ASSERT_EQ(messages.texts, QStringList {QStringLiteral("Il faut au moins 1 descripteur pour effectuer la recherche")});
    EXPECT_EQ(messages.kinds.value(0), UserMessages::Kind::Warning);

    messages.texts.clear();
    // An unknown descriptor finds nothing; the user is told, and the total stays at zero.
    documents.panel->addWord(QStringLiteral("NO SUCH DESCRIPTOR"));
    documents.page->runQuery();
    EXPECT_EQ(messages.texts, QStringList {QStringLiteral("Aucun document ne satisfait votre requête.")});
    EXPECT_EQ(documents.page->results().total(), 0);

    // The first period is left out of the search: the results show the first period that found
    // documents, not an empty one.
    messages.texts.clear();
    documents.panel->clearSlots();
    documents.panel->addWord(dataSet->periods().front().displayWord(1));
    // The boxes are captioned with the period indexations, so the box of the first period is found
    // by its text.
    for (QCheckBox *box : documents.panel->findChildren<QCheckBox *>())
        if (box->text() == dataSet->periods().front().indexation)
            box->setChecked(false);
    documents.page->runQuery();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_TRUE(documents.page->results().documents[0].empty());
    EXPECT_GT(documents.page->results().total(), 0);
    // Period 0 is left out and empty, so the search for a shown period starts at 1.
    int shown = 1;
    while (documents.page->results().documents[shown].empty())
        ++shown;
    EXPECT_TRUE(documents.page->textPane()->toPlainText().startsWith(
        QStringLiteral("Document #1 extrait du corpus ") + dataSet->periods()[shown].indexation));
}
