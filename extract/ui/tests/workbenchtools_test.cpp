// Two tools of the workbench on the offscreen platform: the combinations window (settings,
// result against a count made here, word list, sort, save, stop) and the bulk panel (choice by
// each criterion, each action, undo, and no undo after a save).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>

#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "extract/bulkvalidation.h"
#include "extract/groupstore.h"
#include "extract/ui/bulkpanel.h"
#include "extract/ui/formcombinaisons.h"
#include "extract/ui/workbenchpage.h"
#include "tests/support/testsupport.h"

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

template <typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QPushButton *buttonWithText(QWidget *window, const QString &text)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void writeCorpus(const QString &path, const QStringList &fields, const QList<QStringList> &documents)
{
    TXMLdocvx corpus;
    for (const QString &field : fields)
        corpus.addField(field);
    ASSERT_TRUE(corpus.createCorpus(path));
    for (const QStringList &values : documents) {
        corpus.values() = values;
        ASSERT_TRUE(corpus.writeDocument());
    }
    ASSERT_TRUE(corpus.closeCorpus());
}

class CombinationsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setLanguageFlag(0);
        folder = dir.path();
        // Index fields as annotation writes them: sorted, each term closed by ";". F is in one
        // document only; the fourth document has no term at all.
        const QStringList index = {u"A;B;C;D;"_qs, u"A;B;C;"_qs, u"B;C;D;F;"_qs, QString(), u"A;C;D;"_qs,
                                   u"A;B;D;E;"_qs, u"C;E;"_qs, u"A;B;C;D;E;"_qs};
        for (const QString &value : index)
            documents << QStringList{u"titre"_qs, value};
        writeCorpus(corpusPath(), {u"titre"_qs, u"index_titre"_qs}, documents);
    }
    QString corpusPath() const { return folder + u"annote.xml"_qs; }

    // The documents listing every term of `terms`.
    int documentsWithAll(const QStringList &terms) const
    {
        int count = 0;
        for (const QStringList &document : documents) {
            const QStringList listed = document[1].split(u';', Qt::SkipEmptyParts);
            count += std::all_of(terms.begin(), terms.end(), [&](const QString &term) { return listed.contains(term); });
        }
        return count;
    }

    ScopedUserDir dir;
    QString folder;
    QList<QStringList> documents;
    RecordedMessages messages{true};
};

} // namespace

TEST_F(CombinationsWindowTest, SettingsFollowEachOtherAndAnalyseNeedsAnIndexField)
{
    TFormAnnotateCombinaisons window(messages);
    auto *minTerms = child<QComboBox>(&window, "ComboMinTermes");
    auto *maxTerms = child<QComboBox>(&window, "ComboMaxTermes");
    auto *analyse = child<QPushButton>(&window, "ButtonAnalyse");
    EXPECT_FALSE(analyse->isEnabled());

    // A corpus that was never annotated: a warning, and the window stays closed.
    const QString plain = folder + u"brut.xml"_qs;
    writeCorpus(plain, {u"titre"_qs}, {{u"x"_qs}});
    EXPECT_FALSE(TFormAnnotateCombinaisons::showFor(&window, plain, folder, messages));
    EXPECT_EQ(messages.texts.last(), u"Ce corpus n'a pas encore été annoté"_qs);

    ASSERT_TRUE(window.openCorpus(corpusPath(), folder));
    EXPECT_EQ(child<QComboBox>(&window, "ComboChamp")->currentText(), u"index_titre"_qs);
    EXPECT_TRUE(analyse->isEnabled());
    EXPECT_EQ(window.statusText(), u"annote.xml"_qs);

    // The user picks in the lists: a minimum above the maximum raises it, and the reverse.
    struct Step
    {
        QComboBox *box;
        int size;
        int expectedMin;
        int expectedMax;
    };
    const Step steps[] = {{minTerms, 4, 4, 4}, {maxTerms, 3, 3, 3}, {maxTerms, 5, 3, 5}, {minTerms, 2, 2, 5},
                          {maxTerms, 2, 2, 2}};
    for (const Step &step : steps) {
        emit step.box->activated(step.box->findData(step.size));
        EXPECT_EQ(window.settings().minTerms, step.expectedMin);
        EXPECT_EQ(window.settings().maxTerms, step.expectedMax);
        EXPECT_EQ(minTerms->currentText().toInt(), step.expectedMin);
        EXPECT_EQ(maxTerms->currentText().toInt(), step.expectedMax);
    }
    auto *minDocuments = child<QLineEdit>(&window, "EditMinDocuments");
    EXPECT_EQ(window.settings().minDocuments, 2);
    minDocuments->setText(u"0"_qs);
    EXPECT_EQ(window.settings().minDocuments, 1);
    // Digits only.
    QString typed = u"2x"_qs;
    int position = 0;
    EXPECT_EQ(minDocuments->validator()->validate(typed, position), QValidator::Invalid);
}

TEST_F(CombinationsWindowTest, ResultIsTheDirectCountOfDocuments)
{
    TFormAnnotateCombinaisons window(messages);
    ASSERT_TRUE(window.openCorpus(corpusPath(), folder));
    emit child<QComboBox>(&window, "ComboMaxTermes")->activated(1);   // 3 terms
    ASSERT_TRUE(window.analyse()) << messages.texts.join(u'\n').toStdString();
    // The empty document was left out after the question.
    EXPECT_TRUE(messages.questions.last().contains(u"dans 1 documents sur 8"_qs));

    // Every set of 2 or 3 of the terms A..E (F is in one document) that at least 2 documents
    // list, written in descending order as the fields run ascending.
    QMap<QString, int> expected;
    const QStringList terms = {u"E"_qs, u"D"_qs, u"C"_qs, u"B"_qs, u"A"_qs};
    for (int mask = 0; mask < 32; ++mask) {
        QStringList chosen;
        for (int t = 0; t < terms.size(); ++t)
            if (mask & (1 << t))
                chosen << terms[t];
        if (chosen.size() < 2 || chosen.size() > 3)
            continue;
        const int count = documentsWithAll(chosen);
        if (count >= 2)
            expected.insert(chosen.join(u';') + u';', count);
    }
    QMap<QString, int> shown;
    for (const TCombinationRow &row : window.shownRows())
        shown.insert(row.text, row.combination.frequence);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(window.statusText(), QString::number(expected.size()) + u" items"_qs);
    EXPECT_EQ(window.progressText(), u"Terminé !"_qs);
    // D;C;B; is in 3 documents; D in 5, C in 6, B in 5 (the empty document aside): 27/150.
    const QList<TCombinationRow> rows = window.shownRows();
    const auto dcb = std::find_if(rows.begin(), rows.end(), [](const TCombinationRow &row) { return row.text == u"D;C;B;"_qs; });
    ASSERT_NE(dcb, rows.end());
    EXPECT_EQ(dcb->combination.probability(), 180);

    // The word list narrows the results; "*** tous ***" brings them all back.
    auto *words = child<QListWidget>(&window, "ListeMots");
    ASSERT_EQ(words->item(0)->text(), u"*** tous ***"_qs);
    EXPECT_EQ(words->count(), 6);   // A to E
    window.showWord(u"E"_qs);
    for (const TCombinationRow &row : window.shownRows())
        EXPECT_TRUE(row.text.startsWith(u"E;"_qs)) << row.text.toStdString();
    EXPECT_EQ(window.shownRows().size(), qsizetype(std::count_if(expected.keyBegin(), expected.keyEnd(),
                                                                 [](const QString &text) { return text.startsWith(u"E;"_qs); })));
    emit words->itemClicked(words->item(0));
    EXPECT_EQ(window.shownRows().size(), expected.size());

    // Sorting by frequency: ascending at the first click, descending at the second.
    window.sortByColumn(2);
    EXPECT_EQ(window.shownRows().first().combination.frequence, *std::min_element(expected.begin(), expected.end()));
    window.sortByColumn(2);
    EXPECT_EQ(window.shownRows().first().combination.frequence, *std::max_element(expected.begin(), expected.end()));

    // Saving twice appends two blocks in the shown order.
    ASSERT_TRUE(window.saveResults());
    ASSERT_TRUE(window.saveResults());
    const QString path = folder + u"combinaisons_index_titre.txt"_qs;
    EXPECT_EQ(messages.texts.last(), path);
    const QString saved = QString::fromLatin1(readWholeFile(path));
    EXPECT_EQ(saved.count(u"*** C(2,3)\r\n"_qs), 2);
    const TCombinationRow &first = window.shownRows().first();
    EXPECT_EQ(saved.count(u"\r\n\r\n"_qs + first.text + u'\t'), 2);
}

TEST_F(CombinationsWindowTest, StopEndsTheAnalysisWithoutResults)
{
    TFormAnnotateCombinaisons window(messages);
    ASSERT_TRUE(window.openCorpus(corpusPath(), folder));
    auto *stop = child<QPushButton>(&window, "ButtonStop");
    bool stopShown = false;
    // The click comes while the analysis runs (it takes the window's events as it goes).
    QTimer::singleShot(0, &window, [&] {
        stopShown = stop->isVisible() || !stop->isHidden();
        stop->click();
    });
    EXPECT_FALSE(window.analyse());
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(stop->isHidden());
    EXPECT_TRUE(window.shownRows().isEmpty());
    EXPECT_EQ(window.progressText(), u"Terminé !"_qs);
    EXPECT_FALSE(child<QPushButton>(&window, "ButtonSauve")->isEnabled());
    // A later run goes to its end.
    EXPECT_TRUE(window.analyse());
    EXPECT_TRUE(child<QPushButton>(&window, "ButtonSauve")->isEnabled());
}

namespace {

class BulkPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setLanguageFlag(0);
        folder = dir.path();
        // Candidates (the work list shows them by size, then in this order), and one validated
        // group that no choice takes.
        TGroupesParTaille candidates;
        for (const auto &[text, occ] : {std::pair{u"DATA"_qs, 9}, std::pair{u"FILE SYSTEM"_qs, 5},
                                        std::pair{u"MEMORY LEAK"_qs, 2}, std::pair{u"EVENT LOOP POLICY"_qs, 4},
                                        std::pair{u"FILE NAME"_qs, 1}}) {
            TGroupe group;
            const QStringList words = text.split(u' ');
            group.taille = uint8_t(words.size());
            for (int i = 0; i < words.size(); ++i)
                group.mot(i) = words[i];
            group.occ = occ;
            candidates[group.taille - 1] << group;
        }
        replaceCandidates(folder, u"c"_qs, candidates);
        TGroupe file;
        file.taille = 1;
        file.mot1 = u"FILE"_qs;
        file.occ = 3;
        file.valide = true;
        saveWorkLexicons(folder, QString(), {file}, {});
        TWorkbench opened;
        ASSERT_TRUE(opened.open(folder, u"c"_qs, silentProgress(), messages));
        page.showWorkbench(std::move(opened), folder);
        panel = page.bulkPanel();
    }

    QStringList workTexts()
    {
        QStringList texts;
        for (const TGroupe &group : page.bench().workList())
            texts << groupText(group) + (group.valide ? u" V"_qs : group.vu ? u" U"_qs : QString());
        return texts;
    }

    ScopedUserDir dir;
    QString folder;
    RecordedMessages messages{true};
    TWorkbenchPage page{messages};
    TBulkPanel *panel = nullptr;
};

} // namespace

TEST_F(BulkPanelTest, ChoiceByEachCriterionSelectsThoseCandidates)
{
    // The toolbar button shows and hides the panel.
    EXPECT_TRUE(panel->isHidden());
    buttonWithText(&page, u"tri en masse"_qs)->click();
    EXPECT_FALSE(panel->isHidden());

    const QStringList before = workTexts();
    struct Case
    {
        QList<int> sizes;
        int minOcc;
        QString text;
        QStringList expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 1, {}, {u"DATA"_qs, u"FILE SYSTEM"_qs, u"MEMORY LEAK"_qs, u"FILE NAME"_qs, u"EVENT LOOP POLICY"_qs}},
        {{2}, 1, {}, {u"FILE SYSTEM"_qs, u"MEMORY LEAK"_qs, u"FILE NAME"_qs}},
        {{1, 2, 3, 4}, 5, {}, {u"DATA"_qs, u"FILE SYSTEM"_qs}},
        {{1, 2, 3, 4}, 1, u"file"_qs, {u"FILE SYSTEM"_qs, u"FILE NAME"_qs}},
        {{3}, 1, u"loop"_qs, {u"EVENT LOOP POLICY"_qs}},
        {{4}, 1, {}, {}},
    };
    for (const Case &c : cases) {
        // Through the panel's own controls, as the user sets them.
        const QList<QCheckBox *> boxes = panel->findChildren<QCheckBox *>();
        ASSERT_EQ(boxes.size(), 4);
        for (int i = 0; i < 4; ++i)
            boxes[i]->setChecked(c.sizes.contains(i + 1));
        child<QSpinBox>(panel, "SpinFrequenceMin")->setValue(c.minOcc);
        child<QLineEdit>(panel, "EditContient")->setText(c.text);
        EXPECT_EQ(panel->countText(), QString::number(c.expected.size()) + u" candidats choisis"_qs);
        EXPECT_EQ(buttonWithText(panel, u"valider"_qs)->isEnabled(), !c.expected.isEmpty());
        if (c.expected.isEmpty())
            continue;
        buttonWithText(panel, u"sélectionner"_qs)->click();
        QStringList selected;
        for (int row : page.selectedRows(TWorkbenchPage::Source::Work))
            selected << groupText(page.bench().workList()[row]);
        EXPECT_EQ(selected, c.expected) << c.text.toStdString();
    }
    // Choosing changes nothing in the lists.
    EXPECT_EQ(workTexts(), before);
    EXPECT_FALSE(page.bench().isModified());
}

TEST_F(BulkPanelTest, EachActionThenUndoThenSave)
{
    const QStringList before = workTexts();
    panel->setSelection(TBulkSelection{{2}, 2, {}});   // FILE SYSTEM, MEMORY LEAK
    auto *undo = buttonWithText(panel, u"défaire"_qs);
    EXPECT_FALSE(undo->isEnabled());
    struct Case
    {
        const char16_t *button;
        QStringList after;
    };
    const Case cases[] = {
        {u"valider", {u"DATA"_qs, u"FILE SYSTEM V"_qs, u"MEMORY LEAK V"_qs, u"FILE NAME"_qs, u"EVENT LOOP POLICY"_qs, u"FILE V"_qs}},
        {u"marquer vus", {u"DATA"_qs, u"FILE SYSTEM U"_qs, u"MEMORY LEAK U"_qs, u"FILE NAME"_qs, u"EVENT LOOP POLICY"_qs, u"FILE V"_qs}},
        {u"supprimer", {u"DATA"_qs, u"FILE NAME"_qs, u"EVENT LOOP POLICY"_qs, u"FILE V"_qs}},
    };
    for (const Case &c : cases) {
        buttonWithText(panel, QString::fromUtf16(c.button))->click();
        EXPECT_EQ(workTexts(), c.after) << QString::fromUtf16(c.button).toStdString();
        EXPECT_TRUE(page.saveButton()->isEnabled());
        EXPECT_EQ(panel->countText(), u"0 candidats choisis"_qs);
        EXPECT_TRUE(page.workTitle().contains(QString::number(c.after.size()) + u" termes"_qs)) << page.workTitle().toStdString();
        ASSERT_TRUE(undo->isEnabled());
        undo->click();
        EXPECT_EQ(workTexts(), before);
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_EQ(panel->countText(), u"2 candidats choisis"_qs);
    }

    // Once saved, the last action stays.
    buttonWithText(panel, u"valider"_qs)->click();
    ASSERT_TRUE(page.save());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(panel->canUndo());
    QStringList stored;
    for (const TGroupe &group : loadGroups(folder, u'V'))
        stored << groupText(group);
    stored.sort();
    EXPECT_EQ(stored, (QStringList{u"FILE"_qs, u"FILE SYSTEM"_qs, u"MEMORY LEAK"_qs}));
}

TEST(WorkbenchCombinationsButton, OpensTheWindowOnTheWorkbenchCorpus)
{
    ScopedUserDir dir;
    setLanguageFlag(0);
    const QString path = dir.path() + u"annote.xml"_qs;
    writeCorpus(path, {u"index_titre"_qs}, {{u"A;B;"_qs}, {u"A;B;"_qs}});
    RecordedMessages messages(true);
    TWorkbenchPage page(messages);
    page.setDialogFolder(dir.path());
    page.setCorpusPath(path);
    buttonWithText(&page, u"combinaisons"_qs)->click();
    auto *window = page.findChild<TFormAnnotateCombinaisons *>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Combinaisons les plus probables"_qs);
    EXPECT_EQ(window->statusText(), u"annote.xml"_qs);
    // The same window comes back at the next click.
    EXPECT_EQ(page.showCombinations(), window);
    window->close();
}

// The toolbar shows its captions where they fit and folds to icons (the captions becoming the
// hints) where they do not, and back again. The page sits in a window, as in the Extract window,
// which may give it less than the width its lists would like.
TEST(WorkbenchToolbar, FoldsToIconsWhileItsCaptionsDoNotFit)
{
    ScopedUserDir dir;
    setLanguageFlag(0);
    RecordedMessages messages(true);
    QWidget window;
    auto *page = new TWorkbenchPage(messages, &window);
    window.resize(2400, 600);
    window.show();
    QPushButton *keys = buttonWithText(page, u"touches"_qs);
    ASSERT_NE(keys, nullptr);
    for (const auto &[width, folded] : {std::pair{2400, false}, std::pair{600, true}, std::pair{2400, false}}) {
        page->setGeometry(0, 0, width, 600);
        page->layout()->activate();
        QApplication::processEvents();
        EXPECT_EQ(keys->text(), folded ? QString() : u"touches"_qs) << width;
        EXPECT_EQ(keys->toolTip(), folded ? u"touches"_qs : QString()) << width;
    }
}
