// The Process window on the offscreen platform: thresholds and their coupling, visibility by
// mode, settings, opening corpora, a real run checked against the engine run the batch tool
// makes, the compilation of periods, and the progress panel the window drives.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QSpinBox>
#include <QTimer>
#include <QFileInfo>
#include <QTreeWidget>
#include <functional>

#include "app/inifile.h"
#include "app/installation.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/ui/progrespanel.h"
#include "app/ui/tests/eventloopgap.h"
#include "app/ui/tests/windowtestsupport.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "process/processrun.h"
#include "process/ui/descowordspanel.h"
#include "process/clusterresults.h"
#include "process/clusterstability.h"
#include "process/ui/mainformprocess.h"
#include "process/ui/stabilitydialog.h"
#include "process/ui/tests/largecorpus.h"
#include "tests/support/testsupport.h"

namespace {

using S = TMainFormProcess::Slider;

// 150 documents on three topics of five terms each, every tenth document with one term alone.
void writeCorpus(const QString &path, const QStringList &indexFields,
                 const QStringList &topics = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")})
{
    // The term list is built in memory and written once per document; each call replaces
    // articles.xml or whichever path it is given, so a test may rewrite the fixture's corpus with
    // other topics.
    TXMLdocvx corpus;
    corpus.addField(QStringLiteral("titre"));
    for (const QString &field : indexFields)
        corpus.addField(field);
    // gtest's ASSERT macros return from the enclosing function, which is why this helper returns
    // void; a failed write stops only the helper, and the test records the failure.
    ASSERT_TRUE(corpus.createCorpus(path));
    // 150 documents: d from 0 to 149, titled "document 1" to "document 150".
    for (int d = 0; d < 150; ++d) {
        QStringList terms;
        // d = 9, 19, …, 149: 15 documents each carry a single term found nowhere else, such as
        // "seul9".
        if (d % 10 == 9) {
            terms << QStringLiteral("seul%1").arg(d);
        } else {
            // The topic is d % 3 and one of its five numbers is skipped, rotating every three
            // documents, so each other document has four terms; e.g. d = 4 gives topic "beta",
            // skips (4/3)%5+1 = 2, and keeps beta1, beta3, beta4, beta5.
            for (int t = 1; t <= 5; ++t)
                if (t != (d / 3) % 5 + 1)
                    terms << topics[d % 3] + QString::number(t);
        }
        // The list is sorted before joining, so the stored value lists its terms in sorted order.
        terms.sort();
        // Slot 0 is "titre", the first field added; index fields follow in the order of
        // indexFields.
        corpus.values()[0] = QStringLiteral("document %1").arg(d + 1);
        // Every index field gets the same value, e.g. "beta1;beta3;beta4;beta5;", with a ";" after
        // each term, the last one included.
        for (int f = 1; f < corpus.fieldCount(); ++f)
            corpus.values()[f] = terms.join(u';') + u';';
        ASSERT_TRUE(corpus.writeDocument());
    }
    // The corpus is only complete once closed; the tests open it only after this returns.
    ASSERT_TRUE(corpus.closeCorpus());
}

// Runs `sql`, whose one "?" is bound to the indexation name, against the project's clustering
// database, and returns each result row as its first `columns` cells in text.
QList<QStringList> tableRows(const TProjet &project, const QString &sql, const QString &indexation, int columns)
{
    QList<QStringList> rows;
    SqliteDatabase db = openDatabase(dbClustering, project);
    SqliteStatement select = db.prepare(sql);
    // SQLite numbers its parameters from 1.
    select.bind(1, indexation);
    // step() returns false once the rows run out, so an indexation with no rows gives an empty
    // list.
    while (select.step()) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << select.columnText(c);
        rows << row;
    }
    return rows;
}

// Each test gets a fresh user folder, a project "essai" inside it made current, and the
// three-topic corpus written as articles.xml in its corpus folder.
class ProcessWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Language 0 gives the French texts that most expectations below compare against.
        loadTranslations(0);
        // The project lives under the scoped user folder, so its files go with it after the test.
        project = makeProject(userDir.path() + QStringLiteral("essai"));
        setCurrentProject(project);
        corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
        writeCorpus(corpusPath, {QStringLiteral("index_kw")});
    }
    // The translation table is emptied so that no test inherits the language loaded by another.
    void TearDown() override { setTranslationTable({}); }

    ScopedUserDir userDir;
    TProjet project;
    QString corpusPath;
    // Collects every text and kind the window or the dialogs report to the user; each window below
    // takes its address.
    RecordedMessages messages;
};

// The run works off the interface thread: while it works, a timer ticking every 10 ms is never
// held up for long (on the interface thread the run held it up for seconds), and the panel
// shows the run's steps as it goes.
TEST_F(ProcessWindow, TheWindowGoesOnRepaintingWhileARunWorks)
{
    // Shown so that the window really paints while the timer is measured.
    TMainFormProcess window(&messages);
    window.show();
    // Writes and opens 30,000 documents; empty means the writing or the opening failed.
    const QString large = openLargeCorpus(window, project);
    ASSERT_FALSE(large.isEmpty());

    // The keys of every step seen in the Running state at least once, each listed once.
    QStringList stepsSeenRunning;
    // The window is the context object, so the connection ends with the window; each status change
    // scans all keys for the ones running now.
    QObject::connect(window.runProgress(), &TProgres::statusChanged, &window, [&] {
        for (const QString &key : window.runProgress()->keys())
            if (window.runProgress()->state(key) == TProgres::Running && !stepsSeenRunning.contains(key))
                stepsSeenRunning << key;
    });
    // The gaps until the engine's last step is done; showing its results afterwards is the
    // window's own work.
    int code = -1;
    // code starts at -1 so the assertion below fails unless run() really returned 0; the second
    // callable bounds the measured span by the state of the "repo" step.
    const qint64 runGap = longestTickGap([&] { code = window.run(); },
                                         [&] { return window.runProgress()->state(QStringLiteral("repo")) != TProgres::Done; });
    // On failure the reported messages are printed, one per line.
    ASSERT_EQ(code, 0) << messages.texts.join(u'\n').toStdString();

    // On a machine busy with other work the system alone delays the timer.
    const qint64 machineGap = idleLoopGapBesideBusyThread();
    EXPECT_LT(runGap, 100 + machineGap) << "an idle loop waited up to " << machineGap << " ms";
    // At least three distinct steps were caught running, so the panel was updated while the run
    // went on rather than only at its end.
    EXPECT_GE(stepsSeenRunning.size(), 3) << stepsSeenRunning.join(u' ').toStdString();
    // The last message of a successful run.
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Terminé."));

    // Opening the analysed corpus again reads its many pairs on a worker thread as well.
    bool opened = false;
    // No stop condition here: the whole opening is measured.
    const qint64 openGap = longestTickGap([&] { opened = window.openCorpus(project, large); });
    // The corpus reopens as the analysed one, with its pairs.
    ASSERT_TRUE(opened);
    EXPECT_LT(openGap, 100 + machineGap) << "an idle loop waited up to " << machineGap << " ms";
    // The pair grid holds one row for each cowords row of this indexation, so all the pairs were
    // read, not a part of them.
    EXPECT_EQ(window.pairGrid()->model()->rowCount(),
              int(tableRows(project, QStringLiteral("SELECT nd1 FROM cowords WHERE indexation=?;"), window.indexation(), 1).size()));
}

// The draws of the stability dialog work off the interface thread too: on a large analysis,
// where one draw takes long, the dialog goes on repainting and its stop button still ends them.
TEST_F(ProcessWindow, TheStabilityDialogGoesOnRepaintingWhileItDraws)
{
    // This window is never shown; only the dialog is.
    TMainFormProcess window(&messages);
    const QString large = openLargeCorpus(window, project);
    ASSERT_FALSE(large.isEmpty());
    // A finished run is needed before the dialog has clusters to measure.
    ASSERT_EQ(window.run(), 0) << messages.texts.join(u'\n').toStdString();

    StabilityDialog dialog(project, large, QStringLiteral("kw"), &messages);
    dialog.show();
    // 10,000 draws on 30,000 documents cannot end within half a second, so only the stop button
    // ends this measure.
    dialog.replicatesBox()->setValue(10000);
    // The stop is clicked 500 ms after the event loop runs, inside the measure, which therefore
    // must keep processing events.
    QTimer::singleShot(500, dialog.stopButton(), &QPushButton::click);
    bool kept = true;
    bool stopShown = false;
    // A check at 100 ms, while drawing, that the stop button is visible then.
    QTimer::singleShot(100, &dialog, [&] { stopShown = dialog.stopButton()->isVisible(); });
    // measure() returns false when stopped.
    const qint64 drawGap = longestTickGap([&] { kept = dialog.measure(); });
    const qint64 machineGap = idleLoopGapBesideBusyThread();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(stopShown);
    // The stop button hides again once the measure ends.
    EXPECT_FALSE(dialog.stopButton()->isVisible());
    EXPECT_LT(drawGap, 100 + machineGap) << "an idle loop waited up to " << machineGap << " ms";
    // A stopped first measure writes no stability table at all.
    EXPECT_FALSE(QFileInfo::exists(stabilityFileName(project, window.indexation())));
}

TEST_F(ProcessWindow, TermSlidersKeepMinimumBelowMaximum)
{
    // One move of one term slider from a start of min/max and the values both sliders must have
    // after it.
    struct Case
    {
        int min, max;     // before
        S moved;
        int to;
        int expectMin, expectMax;
    };
    // Raising the minimum to the maximum or past it pushes the maximum to minimum + 1 (8 gives
    // 8/9), while lowering the maximum to the minimum or below drags the minimum to the same value
    // (3 gives 3/3), so equal values come only from the maximum's side.
    const Case cases[] = {
        {5, 8, S::MinTerms, 8, 8, 9},     // raised to the maximum: maximum = minimum + 1
        {5, 8, S::MinTerms, 12, 12, 13},  // raised above it
        {5, 8, S::MinTerms, 7, 7, 8},     // still below: nothing else moves
        {5, 8, S::MaxTerms, 5, 5, 5},     // lowered to the minimum: the minimum follows
        {5, 8, S::MaxTerms, 3, 3, 3},     // lowered below it
        {5, 8, S::MaxTerms, 6, 5, 6},
        {5, 8, S::MinTerms, 3, 3, 8},     // lowering the minimum never moves the maximum
        {5, 8, S::MaxTerms, 20, 5, 20},
    };
    TMainFormProcess window(&messages);
    for (const Case &c : cases) {
        // The maximum goes to 20 first so that setting the minimum to its start value never pushes
        // the maximum; then the maximum takes its start value.
        window.slider(S::MaxTerms)->setValue(20);
        window.slider(S::MinTerms)->setValue(c.min);
        window.slider(S::MaxTerms)->setValue(c.max);
        // Checks the start really is c.min before the move, since the coupling could have shifted
        // it.
        ASSERT_EQ(window.slider(S::MinTerms)->value(), c.min);
        window.slider(c.moved)->setValue(c.to);
        EXPECT_EQ(window.slider(S::MinTerms)->value(), c.expectMin) << c.min << "/" << c.max << " moved to " << c.to;
        EXPECT_EQ(window.slider(S::MaxTerms)->value(), c.expectMax) << c.min << "/" << c.max << " moved to " << c.to;
    }
}

TEST_F(ProcessWindow, ModeShowsItsSlidersAndNamesItselfInTheStatusBar)
{
    // For one mode, which of the four sliders show and the text of the status bar's third panel.
    struct Case
    {
        ProcessMode mode;
        // Indexed by the Slider enum's value, so the order of the enum's first four values sets
        // which slider each entry checks.
        bool shown[4];
        const char *status;
    };
    // Auto hides all four sliders, Semi hides only the fourth, Expert shows all.
    const Case cases[] = {
        {ProcessMode::Auto, {false, false, false, false}, "Mode AUTO"},
        {ProcessMode::Semi, {true, true, true, false}, "Mode SEMI AUTO"},
        {ProcessMode::Expert, {true, true, true, true}, "Mode EXPERT"},
    };
    TMainFormProcess window(&messages);
    for (const Case &c : cases) {
        window.setMode(c.mode);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(window.sliderShown(S(s)), c.shown[s]) << c.status << " slider " << s;
        EXPECT_EQ(window.statusPanel(2), QString::fromUtf8(c.status));
        // The chosen mode is also the one the settings report.
        EXPECT_EQ(window.settings().mode, c.mode);
    }
}

TEST_F(ProcessWindow, OccurrenceSlidersTakeANewMaximumFromTheirList)
{
    TMainFormProcess window(&messages);
    // The occurrence slider's maximum before any choice.
    EXPECT_EQ(window.slider(S::MinOccurrences)->maximum(), 20);
    // The list of maximums beside the co-occurrence slider; the test stops here if it has none.
    QComboBox *list = window.maximumList(S::MinCooccurrences);
    ASSERT_NE(list, nullptr);
    // The list runs from "10" up to "100".
    EXPECT_EQ(list->itemText(0), QStringLiteral("10"));
    EXPECT_EQ(list->itemText(list->count() - 1), QStringLiteral("100"));
    // Found by the item's data, not its text, so the choice depends on the stored integer 50.
    const int fifty = list->findData(50);
    list->setCurrentIndex(fifty);
    // setCurrentIndex alone does not emit activated, which Qt emits for user choices; the signal
    // is emitted by hand as a user pick would.
    emit list->activated(fifty);
    EXPECT_EQ(window.slider(S::MinCooccurrences)->maximum(), 50);
    // The slider takes the new maximum and moves to it: value 50.
    EXPECT_EQ(window.slider(S::MinCooccurrences)->value(), 50);
    // The settings follow the slider at once.
    EXPECT_EQ(window.settings().mincooc, 50);
    EXPECT_EQ(window.slider(S::MinOccurrences)->maximum(), 20);   // the other slider keeps its own
}

// The stored positions are read at construction and written back from the sliders.
TEST_F(ProcessWindow, SliderPositionsAreStoredAndComeBack)
{
    {
        // Written in an inner block so the file is complete before the window reads it.
        IniFile ini(iniFileName());
        ini.writeInteger(QStringLiteral("Process"), QStringLiteral("minoc"), 0);     // below the range: the minimum
        ini.writeInteger(QStringLiteral("Process"), QStringLiteral("mincooc"), 40);  // from a chosen maximum
        ini.writeInteger(QStringLiteral("Process"), QStringLiteral("mindesc"), 9);
        ini.writeInteger(QStringLiteral("Process"), QStringLiteral("maxdesc"), 6);   // as stored, not coupled
        // Nothing reaches the file until updateFile succeeds.
        ASSERT_TRUE(ini.updateFile());
    }
    {
        TMainFormProcess window(&messages);
        const ProcessSettings read = window.settings();
        // 0 is read back as 1, the slider's minimum.
        EXPECT_EQ(read.minoc, 1);
        // 40 is kept although the default maximum is 20.
        EXPECT_EQ(read.mincooc, 40);
        EXPECT_EQ(read.mindesc, 9);
        // A stored maximum of 6 under a minimum of 9 stays as stored.
        EXPECT_EQ(read.maxdesc, 6);
        window.slider(S::MinOccurrences)->setValue(7);
        // 14 lies above the minimum of 9, so no coupling moves the minimum, which is still 9 in
        // the file.
        window.slider(S::MaxTerms)->setValue(14);
    }
    const IniFile ini(iniFileName());
    EXPECT_EQ(ini.readInteger(QStringLiteral("Process"), QStringLiteral("minoc"), -1), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Process"), QStringLiteral("maxdesc"), -1), 14);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Process"), QStringLiteral("mindesc"), -1), 9);
}

TEST_F(ProcessWindow, EveryCaptionAndTextIsTranslatedInBothLanguages)
{
    // The whole check runs once per language; each language gets a fresh window with the corpus
    // open, so the pages exist.
    for (int language : {0, 1}) {
        loadTranslations(language);
        TMainFormProcess window(&messages);
        ASSERT_TRUE(window.openCorpus(project, corpusPath));
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            // Skips unnamed widgets, those whose names start "qt_", and the children of tab bars.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar *>(widget->parent()))
                continue;
            // "-" lets widgets that are not labels, buttons or group boxes pass; only those three
            // kinds are checked for an empty caption.
            QString caption = QStringLiteral("-");
            if (auto *label = qobject_cast<QLabel *>(widget))
                caption = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                caption = button->text();
            else if (auto *group = qobject_cast<QGroupBox *>(widget))
                caption = group->title();
            EXPECT_FALSE(caption.isEmpty()) << language << " " << name.toStdString();
        }
        for (int p = 0; p < window.pages()->count(); ++p)
            EXPECT_FALSE(window.pages()->tabText(p).isEmpty()) << language << " page " << p;
        // Walks every item of the menu tree, children included.
        QTreeWidgetItemIterator item(window.menuTree());
        for (; *item; ++item)
            EXPECT_FALSE((*item)->text(0).isEmpty()) << language;
        for (QTableView *grid : {window.descriptorGrid(), window.pairGrid()})
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                EXPECT_FALSE(grid->model()->headerData(c, Qt::Horizontal).toString().isEmpty()) << language;
        // Panels 0 to 2 only; panel 3 is filled by a run.
        for (int panel = 0; panel < 3; ++panel)
            EXPECT_FALSE(window.statusPanel(panel).isEmpty()) << language << " panel " << panel;
        EXPECT_FALSE(window.slider(S::MinOccurrences)->toolTip().isEmpty()) << language;
        // The association coefficient's header says what its values mean.
        const QString eij = window.pairGrid()->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString();
        // The pair grid's third column's tooltip must contain "1000" and run over 60 characters.
        EXPECT_TRUE(eij.contains(QStringLiteral("1000")) && eij.size() > 60) << language << " " << eij.toStdString();
    }
    // Object names of the two term captions and their expected English texts, checked once after
    // loading language 1.
    const struct { const char *label; const char *english; } sliderCaptions[] = {
        {"LabelMindesc", "Minimum number of terms per cluster"}, {"LabelMaxdesc", "Maximum number of terms per cluster"}};
    loadTranslations(1);
    TMainFormProcess english(&messages);
    for (const auto &caption : sliderCaptions)
        EXPECT_EQ(english.findChild<QLabel *>(QLatin1String(caption.label))->text(), QLatin1String(caption.english));
    // No message was reported in either language.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
}

TEST_F(ProcessWindow, OpeningACorpusListsItsFieldsAndRefusesWhatCannotBeAnalysed)
{
    TMainFormProcess window(&messages);
    // The pages stay hidden until a corpus opens.
    EXPECT_FALSE(window.pages()->isVisibleTo(&window));   // nothing to show before a corpus

    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    // The field "index_kw" is listed as "kw", without its "index_" prefix.
    EXPECT_EQ(window.field(), QStringLiteral("kw"));      // the only index field, chosen at once
    // The indexation is the corpus's base name and the field joined by ×.
    EXPECT_EQ(window.indexation(), QStringLiteral("articles×kw"));
    EXPECT_EQ(window.statusPanel(0), QStringLiteral("Fichier articles.xml  150 documents"));
    EXPECT_EQ(window.statusPanel(1), QStringLiteral("Champ \"kw\""));
    // The corpus grid holds 20 rows and two columns for this corpus of 150 documents.
    EXPECT_EQ(window.corpusGrid()->model()->rowCount(), 20);
    EXPECT_EQ(window.corpusGrid()->model()->columnCount(), 2);
    EXPECT_TRUE(window.pages()->isVisibleTo(&window));
    EXPECT_EQ(window.pages()->currentIndex(), TMainFormProcess::AggregationPage);
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tavirene - Process")));
    EXPECT_TRUE(messages.texts.isEmpty());

    // Two index fields: the user chooses; a run before that is refused and shows the fields.
    const QString twoFields = project.folderCorpusXML + QStringLiteral("deux.xml");
    // Both index fields carry the same terms, so either one can be analysed.
    writeCorpus(twoFields, {QStringLiteral("index_kw"), QStringLiteral("index_auteurs")});
    ASSERT_TRUE(window.openCorpus(project, twoFields));
    EXPECT_EQ(window.fieldList()->count(), 2);
    EXPECT_TRUE(window.field().isEmpty());
    // A run without a chosen field fails with a non-zero code.
    EXPECT_NE(window.run(), 0);
    EXPECT_EQ(window.pages()->currentIndex(), TMainFormProcess::CorpusPage);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Vous n'avez pas choisi le champ d'indexation")});
    // Chosen by the listed name, without "index_".
    EXPECT_TRUE(window.chooseField(QStringLiteral("auteurs")));
    EXPECT_EQ(window.indexation(), QStringLiteral("deux×auteurs"));

    const QString plain = project.folderCorpusXML + QStringLiteral("brut.xml");
    writeCorpus(plain, {});
    // × joins corpus and field in indexation names, so a corpus named "a×b" is refused.
    const QString crossed = project.folderCorpusXML + QStringLiteral("a×b.xml");
    writeCorpus(crossed, {QStringLiteral("index_kw")});
    struct Refused
    {
        QString path;
        UserMessages::Kind kind;
        QString text;
    };
    // The reason given and its kind for each refused file: a crossed name, a missing file, a
    // corpus with no index field.
    const Refused refused[] = {
        {crossed, UserMessages::Kind::Error, QStringLiteral("Le nom du corpus ne doit pas contenir ×")},
        {project.folderCorpusXML + QStringLiteral("absent.xml"), UserMessages::Kind::Warning,
         QStringLiteral("Le fichier est inaccessible. Causes possibles  - il est utilisé par une autre application, - le contenu du lecteur a changé")},
        {plain, UserMessages::Kind::Error, QStringLiteral("Ce corpus n'a pas encore été indexé par Tavirene Extract")},
    };
    for (const Refused &r : refused) {
        // Both lists are cleared so index 0 belongs to this opening.
        messages.texts.clear();
        messages.kinds.clear();
        EXPECT_FALSE(window.openCorpus(project, r.path));
        ASSERT_EQ(messages.texts, QStringList{r.text});
        // value(0) yields a default kind instead of failing when no message was recorded.
        EXPECT_EQ(messages.kinds.value(0), r.kind);
        // A refused opening leaves no field chosen.
        EXPECT_TRUE(window.field().isEmpty());
    }
}

TEST_F(ProcessWindow, ARunFromTheWindowGivesTheBatchResultsAndShowsThem)
{
    TMainFormProcess window(&messages);
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    window.setMode(ProcessMode::Expert);
    window.slider(S::MinOccurrences)->setValue(5);
    window.slider(S::MinCooccurrences)->setValue(5);
    // The maximum first, so raising the minimum to 3 does not push it.
    window.slider(S::MaxTerms)->setValue(6);
    window.slider(S::MinTerms)->setValue(3);
    // Asks for the matrix file, checked below as "-matrix.txt".
    window.matrixBox()->setChecked(true);
    // While the run works, nothing may start a second run or change the occurrence thresholds.
    int busyChecks = 0;
    // Runs at each progress change during the run, when the window must hold its controls
    // disabled.
    QObject::connect(window.runProgress(), &TProgres::statusChanged, &window, [&] {
        ++busyChecks;
        EXPECT_FALSE(window.goButton()->isEnabled());
        EXPECT_FALSE(window.compileButton()->isEnabled());
        EXPECT_FALSE(window.slider(S::MinOccurrences)->isEnabled());
        EXPECT_FALSE(window.slider(S::MinCooccurrences)->isEnabled());
    });
    ASSERT_EQ(window.run(), 0) << messages.texts.join(u'\n').toStdString();
    // Proves the checks above ran at least once.
    EXPECT_GT(busyChecks, 0);
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Terminé."));

    // The batch tool's run: the same engine call on a twin project.
    const TProjet twin = makeProject(userDir.path() + QStringLiteral("jumeau"));
    writeCorpus(twin.folderCorpusXML + QStringLiteral("articles.xml"), {QStringLiteral("index_kw")});
    ProcessRunRequest request;
    request.project = twin;
    request.corpusPath = twin.folderCorpusXML + QStringLiteral("articles.xml");
    request.field = QStringLiteral("kw");
    // The same values the window was given: Expert, 5, 5, 3, 6 and the matrix on.
    request.settings = {ProcessMode::Expert, 5, 5, 3, 6, true};
    RecordedMessages batchMessages;
    ProcessRunFigures figures;
    // figures receives the run's counts, used below for the panel labels and the grids.
    ASSERT_EQ(runProcess(request, silentProgress(), batchMessages, &figures), 0);

    const QString name = QStringLiteral("articles×kw");
    // Each output file exists, is not empty and matches the batch file byte for byte.
    for (const char *suffix : {".clusters", ".dim", "-matrix.txt"}) {
        const QByteArray windowFile = readWholeFile(project.folderClustering + name + QLatin1String(suffix));
        EXPECT_FALSE(windowFile.isEmpty()) << suffix;
        EXPECT_EQ(windowFile, readWholeFile(twin.folderClustering + name + QLatin1String(suffix))) << suffix;
    }
    const QString descriptors = QStringLiteral("SELECT freq,comp,mot FROM descripteurs WHERE indexation=?;");
    const QString pairs = QStringLiteral("SELECT nd1,nd2,eij,comp,desc1,desc2 FROM cowords WHERE indexation=?;");
    const QString trends = QStringLiteral("SELECT desc,quad,pm FROM trends WHERE indexation=?;");
    // The table rows are compared in the order each query returns them.
    EXPECT_EQ(tableRows(project, descriptors, name, 3), tableRows(twin, descriptors, name, 3));
    EXPECT_EQ(tableRows(project, pairs, name, 6), tableRows(twin, pairs, name, 6));
    EXPECT_EQ(tableRows(project, trends, name, 3), tableRows(twin, trends, name, 3));

    // What the window shows of it.
    const TProgres *progress = window.runProgress();
    // Seven steps, in this order.
    EXPECT_EQ(progress->keys(), QStringLiteral("dico cooc clus refe attr conc repo").split(u' '));
    for (const QString &key : progress->keys())
        EXPECT_EQ(progress->state(key), TProgres::Done) << key.toStdString();
    // The labels quote the batch run's counts, e.g. "%1 descripteurs" with its descriptor count.
    EXPECT_EQ(progress->label(QStringLiteral("dico")), QStringLiteral("%1 descripteurs").arg(figures.descriptors));
    EXPECT_EQ(progress->label(QStringLiteral("cooc")), QStringLiteral("%1 paires de termes").arg(figures.pairs));
    EXPECT_EQ(progress->label(QStringLiteral("clus")), QStringLiteral("%1 clusters créés").arg(figures.clusters));
    EXPECT_EQ(progress->label(QStringLiteral("repo")), QStringLiteral("Rapport achevé"));
    EXPECT_EQ(window.statusPanel(3), QStringLiteral("%1 clusters").arg(figures.clusters));
    // The grids hold every descriptor and every pair.
    EXPECT_EQ(window.descriptorGrid()->model()->rowCount(), figures.descriptors);
    EXPECT_EQ(window.pairGrid()->model()->rowCount(), figures.pairs);
    EXPECT_TRUE(window.goButton()->isEnabled());
    EXPECT_TRUE(window.slider(S::MinOccurrences)->isEnabled());
    // A lone analysed corpus is both periods of its data set.
    ASSERT_EQ(window.periodList()->count(), 2);
    EXPECT_EQ(window.periodList()->selectedItems().size(), 2);
    // The data set file is named after the field: VXV_kw.tavviewer.
    EXPECT_TRUE(QFileInfo::exists(project.folderClustering + QStringLiteral("VXV_kw.tavviewer")));
}

// Descriptors show without their closing ";" and whole (their columns as wide as their texts),
// in both grids, at the window's smallest size.
TEST_F(ProcessWindow, DescriptorNamesShowWholeWithoutTheirSemicolon)
{
    // Long topic names make long descriptors, such as "interpreter startup and shutdown
    // sequence1".
    const QStringList topics = {QStringLiteral("interpreter startup and shutdown sequence"),
                                QStringLiteral("regular expression compilation cache"), QStringLiteral("gamma")};
    // Replaces the fixture's corpus before the window opens it.
    writeCorpus(corpusPath, {QStringLiteral("index_kw")}, topics);
    TMainFormProcess window(&messages);
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    ASSERT_EQ(window.run(), 0) << messages.texts.join(u'\n').toStdString();
    // The smallest size leaves the least room for the columns.
    window.resize(window.minimumSize());
    window.showPage(TMainFormProcess::DescowordsPage);
    // Lets the pending layout and resize events run before widths are read.
    QApplication::processEvents();
    // Descriptor grid column 2 and pair grid columns 4 and 5 hold descriptor names.
    const struct { QTableView *grid; QList<int> columns; } grids[] = {
        {window.descriptorGrid(), {2}}, {window.pairGrid(), {4, 5}}};
    for (const auto &g : grids)
        for (int column : g.columns)
            for (int row = 0; row < g.grid->model()->rowCount(); ++row) {
                const QString text = g.grid->model()->index(row, column).data().toString();
                EXPECT_FALSE(text.endsWith(u';')) << text.toStdString();
                // Each column is at least as wide as the pixel width of every text in it.
                EXPECT_GE(g.grid->columnWidth(column), g.grid->fontMetrics().horizontalAdvance(text)) << text.toStdString();
            }
    // The stored name has one more character, its ";", than the name the grid shows.
    EXPECT_EQ(window.descriptorGrid()->model()->index(0, 2).data().toString().size() + 1,
              tableRows(project, QStringLiteral("SELECT mot FROM descripteurs WHERE indexation=?;"), window.indexation(), 1)
                  .first().first().size());
}

// Each grid of the "descowords" page exports its header and its selected rows, in grid order,
// tab-separated with CR LF line ends; its box selects every row or none.
TEST_F(ProcessWindow, DescowordsGridsExportTheirHeaderAndSelectedRows)
{
    TMainFormProcess window(&messages);
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    ASSERT_EQ(window.run(), 0) << messages.texts.join(u'\n').toStdString();
    DescowordsPanel *page = window.descowordsPanel();
    using G = DescowordsPanel::Grid;
    const struct
    {
        G grid;
        const char *file;
        QByteArray header;
    } grids[] = {{G::Descriptors, "export_descriptors.csv", "Fréquence\tComposante\tDescripteur\r\n"},
                 {G::Pairs, "export_cowords.csv", "Desc id 1\tDesc id 2\tEij\tComposante\tDesc. 1\tDesc. 2\r\n"}};
    for (const auto &g : grids) {
        const QString path = project.folderClustering + QLatin1String(g.file);
        const QAbstractItemModel *model = page->grid(g.grid)->model();
        // More than two rows, since row 2 is selected below.
        ASSERT_GT(model->rowCount(), 2);
        // The line a row must give in the file: its cells joined by tabs, CR LF, as UTF-8.
        auto rowText = [model](int row) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(row, c).data().toString();
            return (cells.join(u'\t') + QStringLiteral("\r\n")).toUtf8();
        };

        // Nothing selected: the header alone.
        messages.texts.clear();
        // Exporting with nothing selected writes the header only and reports the file's path as
        // the one message.
        page->exportButton(g.grid)->click();
        EXPECT_EQ(readWholeFile(path), g.header) << g.file;
        EXPECT_EQ(messages.texts, QStringList{path});

        // Rows picked out of order come out in grid order.
        QItemSelectionModel *selection = page->grid(g.grid)->selectionModel();
        // Row 2 selected before row 0.
        for (int row : {2, 0})
            selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // exportGrid returns the written path.
        EXPECT_EQ(page->exportGrid(g.grid), path);
        EXPECT_EQ(readWholeFile(path), g.header + rowText(0) + rowText(2)) << g.file;

        // The box selects every row; a second click clears them all.
        page->selectAllBox(g.grid)->click();
        EXPECT_EQ(selection->selectedRows().size(), model->rowCount());
        page->exportGrid(g.grid);
        // Header plus one line per row.
        EXPECT_EQ(readWholeFile(path).count("\r\n"), model->rowCount() + 1);
        page->selectAllBox(g.grid)->click();
        EXPECT_TRUE(selection->selectedRows().isEmpty());
    }
}

// After a run, the stability dialog draws the documents again with the run's settings, fills one
// row per cluster and keeps the table; its stop button ends a long measure with nothing kept.
TEST_F(ProcessWindow, StabilityOfTheClustersOfARun)
{
    TMainFormProcess window(&messages);
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    ASSERT_EQ(window.run(), 0) << messages.texts.join(u'\n').toStdString();
    // The run's clusters; the test stops if none can be read.
    const auto clusters = clusterSummaries(project, window.indexation());
    ASSERT_TRUE(clusters);

    StabilityDialog dialog(project, corpusPath, QStringLiteral("kw"), &messages);
    // 20 draws are few enough to end quickly.
    dialog.replicatesBox()->setValue(20);
    ASSERT_TRUE(dialog.measure()) << messages.texts.join(u'\n').toStdString();
    // One row per cluster, the first holding the first cluster's first term in column 1 and a
    // percentage in column 3.
    EXPECT_EQ(dialog.table()->rowCount(), int(clusters->size()));
    EXPECT_EQ(dialog.table()->item(0, 1)->text(), clusters->front().terms.first());
    EXPECT_TRUE(dialog.table()->item(0, 3)->text().endsWith(QStringLiteral(" %")));
    // A finished measure keeps its table in this file.
    const QString kept = stabilityFileName(project, window.indexation());
    ASSERT_TRUE(QFileInfo::exists(kept));

    // A stop while drawing keeps the previous table.
    const QByteArray before = readWholeFile(kept);
    // 10,000 draws cannot end before the stop clicked 100 ms into the measure.
    dialog.replicatesBox()->setValue(10000);
    QTimer::singleShot(100, dialog.stopButton(), &QPushButton::click);
    EXPECT_FALSE(dialog.measure());
    // The stopped measure left the previous file untouched.
    EXPECT_EQ(readWholeFile(kept), before);

    // Another run's clusters make the table stale: it goes with them.
    ASSERT_EQ(window.run(), 0);
    EXPECT_FALSE(QFileInfo::exists(kept));
}

TEST_F(ProcessWindow, CompilesTheSelectedPeriodsInListOrder)
{
    const QString second = project.folderCorpusXML + QStringLiteral("suite.xml");
    // Written with the field "index_mots".
    writeCorpus(second, {QStringLiteral("index_mots")});
    TMainFormProcess window(&messages);
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    ASSERT_EQ(window.run(), 0);
    ASSERT_TRUE(window.openCorpus(project, second));
    // Opening another corpus clears the progress panel of the previous run.
    EXPECT_TRUE(window.runProgress()->keys().isEmpty());   // the first corpus's steps are gone
    ASSERT_EQ(window.run(), 0);
    // With two analysed corpora the period list holds two entries.
    ASSERT_TRUE(window.openCorpus(project, corpusPath));   // two analysed corpora: listed at opening
    QListWidget *periods = window.periodList();
    ASSERT_EQ(periods->count(), 2);
    // Cleared so each case selects exactly what it needs.
    periods->clearSelection();

    // One period alone cannot be compiled; the progress panel is left empty.
    periods->item(0)->setSelected(true);
    messages.texts.clear();
    EXPECT_FALSE(window.compileSelectedPeriods());
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Au moins 2 fichiers doivent être sélectionnés")});
    // A refused compilation adds no steps.
    EXPECT_TRUE(window.outputProgress()->keys().isEmpty());

    // The last one moved to the top and its neighbour moved past the end stay as they are.
    const QString first = periods->item(0)->text();
    const QString last = periods->item(1)->text();
    // Makes the second entry current while adding it to the selection, so both are selected.
    periods->setCurrentRow(1, QItemSelectionModel::Select);
    // The first move brings it to the top; the second, already at the top, changes nothing.
    window.movePeriod(-1);
    window.movePeriod(-1);
    ASSERT_EQ(periods->item(0)->text(), last);
    EXPECT_TRUE(periods->item(0)->isSelected());
    ASSERT_TRUE(window.compileSelectedPeriods()) << messages.texts.join(u'\n').toStdString();
    // The field is the text after ×, U+00D7.
    const QString field = first.mid(first.indexOf(QChar(0x00D7)) + 1);
    const QByteArray dataSet = readWholeFile(project.folderClustering + QStringLiteral("VXV_") + field + QStringLiteral(".tavviewer"));
    // The data set lists the periods in list order, numbered from 1, with CR LF ends: the moved
    // entry first.
    EXPECT_TRUE(dataSet.contains(QStringLiteral("1=%1\r\n2=%2\r\n").arg(last, first).toLatin1())) << dataSet.toStdString();
    // A compilation shows two steps, ph1 and ph2, with these final labels.
    EXPECT_EQ(window.outputProgress()->keys(), (QStringList{QStringLiteral("ph1"), QStringLiteral("ph2")}));
    EXPECT_EQ(window.outputProgress()->state(QStringLiteral("ph1")), TProgres::Done);
    EXPECT_EQ(window.outputProgress()->label(QStringLiteral("ph1")), QStringLiteral("Fichiers traités"));
    EXPECT_EQ(window.outputProgress()->label(QStringLiteral("ph2")), QStringLiteral("Examinez le résultat avec Tavirene Viewer"));
}

TEST_F(ProcessWindow, TheMenuTreeShowsOnePageAtATime)
{
    struct Case
    {
        // The top-level item's index and its child's index within it.
        int group, entry;
        TMainFormProcess::Page page;
    };
    const Case cases[] = {
        {0, 0, TMainFormProcess::CorpusPage}, {0, 1, TMainFormProcess::AggregationPage},
        {0, 2, TMainFormProcess::DescowordsPage}, {1, 0, TMainFormProcess::OutputPage}, {2, 0, TMainFormProcess::GraphPage},
    };
    TMainFormProcess window(&messages);
    QTreeWidget *menu = window.menuTree();
    // A click before any corpus leaves the pages hidden.
    emit menu->itemClicked(menu->topLevelItem(0)->child(1), 0);   // no corpus yet: nothing to show
    EXPECT_FALSE(window.pages()->isVisibleTo(&window));
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    for (const Case &c : cases) {
        emit menu->itemClicked(menu->topLevelItem(c.group)->child(c.entry), 0);
        EXPECT_EQ(window.pages()->currentIndex(), c.page) << c.group << "/" << c.entry;
        for (int p = 0; p < window.pages()->count(); ++p)
            EXPECT_EQ(window.pages()->isTabVisible(p), p == c.page) << c.group << "/" << c.entry << " tab " << p;
    }
}

TEST_F(ProcessWindow, AMissingLogbookIsReported)
{
    TMainFormProcess window(&messages);
    ASSERT_TRUE(window.openCorpus(project, corpusPath));
    // The project has no logbook file, so opening it reports a warning naming the file.
    window.openLogbook();
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Le fichier est inaccessible.\nlogbook-process.html"));
    EXPECT_EQ(messages.kinds.last(), UserMessages::Kind::Warning);
}

TEST(ProgressPanel, StepsKeepTheirOrderAndStatesAndIgnoreUnknownKeys)
{
    TProgres panel;
    // The first step starts Running; steps added without a state are Waiting.
    panel.addStep(QStringLiteral("a"), QStringLiteral("first"), TProgres::Running);
    panel.addStep(QStringLiteral("b"), QStringLiteral("second"));
    panel.addStep(QStringLiteral("c"), QStringLiteral("third"));
    panel.setState(QStringLiteral("a"), TProgres::Done);
    panel.setStateAndLabel(QStringLiteral("b"), QStringLiteral("second, now"), TProgres::Running);
    // Unknown keys are ignored by both setters and add no step.
    panel.setState(QStringLiteral("zz"), TProgres::Done);
    panel.setStateAndLabel(QStringLiteral("zz"), QStringLiteral("none"), TProgres::Done);
    EXPECT_EQ(panel.keys(), QStringLiteral("a b c").split(u' '));
    EXPECT_EQ(panel.state(QStringLiteral("a")), TProgres::Done);
    EXPECT_EQ(panel.state(QStringLiteral("b")), TProgres::Running);
    EXPECT_EQ(panel.state(QStringLiteral("c")), TProgres::Waiting);
    // An unknown key reads as state -1.
    EXPECT_EQ(panel.state(QStringLiteral("zz")), -1);
    EXPECT_EQ(panel.label(QStringLiteral("b")), QStringLiteral("second, now"));
    // The bar counts done steps out of all steps: 1 of 3.
    EXPECT_EQ(panel.bar()->value(), 1);   // one step of three done
    EXPECT_EQ(panel.bar()->maximum(), 3);

    // reset removes every step and empties the bar.
    panel.reset();
    EXPECT_TRUE(panel.keys().isEmpty());
    EXPECT_EQ(panel.bar()->value(), 0);
}

TEST(ProgressPanel, AsAnEngineSinkTheRunningStepTakesTheStatusLine)
{
    TProgres panel;
    // The panel driven through its ProgressSink interface, as the engine drives it.
    ProgressSink &sink = panel;
    panel.addStep(QStringLiteral("ph1"), QStringLiteral("Traitement fichier "), TProgres::Running);
    panel.addStep(QStringLiteral("ph2"), QStringLiteral("Ecriture"));
    // Before any stepStarted, status goes to the label of the step marked Running at addStep.
    sink.status(QStringLiteral("avant"));              // no step runs yet for the engine
    EXPECT_EQ(panel.label(QStringLiteral("ph1")), QStringLiteral("avant"));   // the one marked running does
    sink.stepStarted(QStringLiteral("ph1"));
    sink.status(QStringLiteral("Traitement fichier 2"));
    // An unknown step leaves ph1 running, so the next status still becomes ph1's label.
    sink.stepStarted(QStringLiteral("inconnu"));        // unknown: the running step stays
    sink.status(QStringLiteral("Fichiers traités"));
    sink.stepDone(QStringLiteral("ph1"));
    // With no step running, status goes to the status line only; the empty string then clears it.
    sink.status(QStringLiteral("entre deux"));          // between steps: status line only
    sink.status(QString());
    EXPECT_EQ(panel.state(QStringLiteral("ph1")), TProgres::Done);
    EXPECT_EQ(panel.label(QStringLiteral("ph1")), QStringLiteral("Fichiers traités"));
    EXPECT_EQ(panel.label(QStringLiteral("ph2")), QStringLiteral("Ecriture"));
    EXPECT_TRUE(panel.statusText().isEmpty());

    // A position with no maximum set leaves the bar at its step count, 1 done.
    sink.setPosition(5000);                             // a count without a maximum: not a share
    EXPECT_EQ(panel.bar()->value(), 1);
    // Once a maximum is set, position and maximum go to the bar directly: 50 of 200.
    sink.setMaximum(200);
    sink.setPosition(50);
    EXPECT_EQ(panel.bar()->maximum(), 200);
    EXPECT_EQ(panel.bar()->value(), 50);
}

} // namespace
