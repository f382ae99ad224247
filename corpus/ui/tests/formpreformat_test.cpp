// The text converter window on the offscreen platform: its conversions give the corpus the
// engine gives for the same choices, its pages follow the source and the kept fields, and the
// tags of a tagged text make its fields.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "app/feedback.h"
#include "corpus/textconvert.h"
#include "corpus/ui/formpreformat.h"
#include "corpus/ui/preformatwidgets.h"
#include "app/ui/tests/windowtestsupport.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// A drop of plain text, as the text view's selection gives it.
void dropText(QWidget *target, const QString &text)
{
    // Only the text format is set on the data, so the target is tested on what a plain-text drag
    // carries and nothing else.
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // ASSERT_TRUE in a void function returns at once: if the target refuses the drag enter, no
    // drop is sent and the test is marked failed.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// Each test gets its own user folder and a project named "essai" inside it. `messages` records
// what the window says and asks, so tests can check both.
class FormPreformatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texts the tests compare are French, so they depend on the translation loaded here.
        loadTranslations(0);
        project = makeProject(userDir.path() + QStringLiteral("essai"));
    }

    // The engine alone, as the batch tool runs it, with the window's choices.
    QByteArray engineCorpus(const TextConversion &choices, const QString &name)
    {
        // A copy, so that only the output path changes and the window's own conversion stays as it
        // was.
        TextConversion conversion = choices;
        // A separate name keeps the engine's corpus from overwriting the window's. The two are
        // then compared with their dates left out.
        conversion.outputPath = outputPathForAnswer(project, name);
        // A local recorder, so that the engine's messages never mix with those the window gave to
        // the fixture's `messages`.
        RecordedMessages messages;
        EXPECT_GT(convertTextSource(project, conversion, silentProgress(), messages), 0);
        return corpusWithoutDates(conversion.outputPath);
    }

    ScopedUserDir userDir;
    TProjet project;
    RecordedMessages messages;
};

// Seven tab-separated columns. Row 1 of the grid holds the first data line. The convert button
// stays off until a field is kept.
TEST_F(FormPreformatTest, DelimitedConversionWritesTheEngineCorpusAndShowsIt)
{
    const QString source = copySource(project, fixturesFolder() + QStringLiteral("demo/changelog-sample.txt"));
    TFormPreformat window(&messages);
    QStringList written;
    QObject::connect(&window, &TFormPreformat::corpusWritten, [&](const QString &path) { written << path; });
    window.openSource(project, source);
    window.setStructure(SourceStructure::Delimited);
    window.setEncoding(SourceEncoding::Utf8);
    window.setSeparator(u'\t');
    ASSERT_TRUE(window.preview().convertible);
    EXPECT_EQ(window.delimitedPreview()->columnCount(), 7);
    EXPECT_EQ(window.delimitedPreview()->item(1, 0)->text(), QStringLiteral("bpo-23285"));
    EXPECT_FALSE(window.convertButton()->isEnabled());

    window.fieldList()->setKept(0, true);
    window.fieldList()->setKept(5, true);
    // Renaming field 4 keeps it too. Spaces are then dropped from the name: "rubrique du journal"
    // becomes "rubriquedujournal". The corpus lists fields 0, 4 and 5 in column order (id,
    // rubriquedujournal, text), and numbering adds AutoNum last.
    ASSERT_TRUE(window.fieldList()->renameEntry(4, QStringLiteral("rubrique du journal")));   // also kept
    window.setNumbering(true);
    EXPECT_TRUE(window.convertButton()->isEnabled());

    const int documents = window.convertTo(QStringLiteral("fenetre"));
    EXPECT_EQ(documents, 1600);
    const QString output = project.folderCorpusXML + QStringLiteral("fenetre.xml");
    EXPECT_EQ(written, QStringList{output});
    EXPECT_EQ(window.currentPage(), TFormPreformat::ConversionPage);
    EXPECT_GT(window.resultGrid()->rowCount(), 10);
    // Metadata names are read whole, not cut to the column's first width.
    QFont bold = window.resultGrid()->font();
    bold.setBold(true);
    // The grid's first column must be at least as wide as the longest metadata name in bold.
    EXPECT_GE(window.resultGrid()->columnWidth(0), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Document_source_original")));
    EXPECT_TRUE(QFileInfo::exists(project.folderLog + QStringLiteral("logbook-preformat.html")));

    TXMLdocvx corpus;
    ASSERT_EQ(corpus.openCorpus(output), TXMLdocvx::OpenOk);
    EXPECT_EQ(corpus.fields(), (QStringList{QStringLiteral("id"), QStringLiteral("rubriquedujournal"),
                                            QStringLiteral("text"), QStringLiteral("AutoNum")}));
    corpus.closeReader();
    QByteArray fromWindow = corpusWithoutDates(output);
    // The same choices, run through the engine alone under another name, must give the same bytes.
    QByteArray fromEngine = engineCorpus(window.conversion(), QStringLiteral("moteur"));
    EXPECT_EQ(fromWindow, fromEngine);

    // Answering no to the replacement leaves the file and tells nobody.
    RecordedMessages refuse(false);
    // This recorder answers no to every question.
    TFormPreformat again(&refuse);
    again.openSource(project, source);
    again.setStructure(SourceStructure::Delimited);
    again.fieldList()->setAllKept(true);
    // "fenetre.xml" names the same file as "fenetre" did above. After one question is refused, the
    // window returns -1 and the corpus keeps its bytes.
    EXPECT_EQ(again.convertTo(QStringLiteral("fenetre.xml")), -1);
    EXPECT_EQ(refuse.questions.size(), 1);
    EXPECT_EQ(corpusWithoutDates(output), fromWindow);
}

// A header line and a single data line are too short to convert. The fields page is already closed
// before any structure is chosen.
TEST_F(FormPreformatTest, ShortSourceAndUnkeptFieldsKeepTheConversionPageClosed)
{
    const QString source = project.folderCorpusSource + QStringLiteral("court.txt");
    writeWholeFile(source, "a\tb\n1\t2\n");
    TFormPreformat window(&messages);
    window.openSource(project, source);
    EXPECT_FALSE(window.pageButton(TFormPreformat::FieldsPage)->isEnabled());
    window.setStructure(SourceStructure::Delimited);
    EXPECT_FALSE(window.preview().convertible);
    EXPECT_EQ(window.fieldList()->topLevelItemCount(), 0);
    EXPECT_FALSE(window.pageButton(TFormPreformat::ConversionPage)->isEnabled());
    EXPECT_EQ(window.convertTo(QStringLiteral("court")), -1);
    EXPECT_FALSE(QFileInfo::exists(project.folderCorpusXML + QStringLiteral("court.xml")));

    // A longer source: the page opens with a kept field and closes when none is left.
    writeWholeFile(source, "a\tb\n1\t2\n3\t4\n");
    // Three lines are enough. Keeping field 1 opens the conversion page. Unkeeping the last kept
    // field while that page is shown sends the window back to the parameters page.
    window.openSource(project, source);
    window.setStructure(SourceStructure::Delimited);
    window.fieldList()->setKept(1, true);
    EXPECT_TRUE(window.pageButton(TFormPreformat::ConversionPage)->isEnabled());
    window.showPage(TFormPreformat::ConversionPage);
    window.fieldList()->setKept(1, false);
    EXPECT_FALSE(window.pageButton(TFormPreformat::ConversionPage)->isEnabled());
    EXPECT_EQ(window.currentPage(), TFormPreformat::ParametersPage);
}

TEST_F(FormPreformatTest, TagsMakeTheFieldsOfATaggedConversion)
{
    const QString source = project.folderCorpusSource + QStringLiteral("balise.txt");
    // Three documents, each opened by "##DOC". In the third, the #AB value goes on over two lines.
    writeWholeFile(source, "##DOC\n#TI premier titre\n#AB premier résumé\n#AU Dupont\n"
                           "##DOC\n#TI second titre\n#AB second résumé\n#AU Durand\n"
                           "##DOC\n#TI troisième\n#AB sur deux\nlignes\n#AU Martin\n");
    TFormPreformat window(&messages);
    window.openSource(project, source);
    window.setStructure(SourceStructure::Tagged);
    window.setEncoding(SourceEncoding::Utf8);
    EXPECT_TRUE(window.taggedPreview()->toPlainText().startsWith(QStringLiteral("##DOC\n#TI premier")));

    // Tags arrive as text dragged from the text view; "-" removes the chosen field tag.
    dropText(window.documentTagBox(), QStringLiteral("##DOC"));
    EXPECT_EQ(window.documentTagBox()->text(), QStringLiteral("##DOC"));
    // The second "#TI" is a duplicate and is not added again, so the list holds #TI, #XX, #AB and
    // #AU.
    for (const char *tag : {"#TI", "#XX", "#AB", "#AU", "#TI"})
        dropText(window.tagList()->viewport(), QLatin1String(tag));
    ASSERT_EQ(window.tagList()->count(), 4);
    // Row 1 is "#XX". The minus key removes it from the tags and from the fields, which leaves
    // #TI, #AB and #AU.
    window.tagList()->setCurrentRow(1);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    QCoreApplication::sendEvent(window.tagList(), &minus);
    ASSERT_EQ(window.fieldList()->entries().size(), 3);
    EXPECT_EQ(window.fieldList()->entries()[1].sourceName, QStringLiteral("#AB"));
    EXPECT_EQ(window.tagList()->count(), 3);

    window.fieldList()->setAllKept(true);
    ASSERT_EQ(window.convertTo(QStringLiteral("balise")), 3);
    const QString output = project.folderCorpusXML + QStringLiteral("balise.xml");
    TXMLdocvx corpus;
    ASSERT_EQ(corpus.openCorpus(output), TXMLdocvx::OpenOk);
    // The field names lose their leading '#'.
    EXPECT_EQ(corpus.fields(), (QStringList{QStringLiteral("TI"), QStringLiteral("AB"), QStringLiteral("AU")}));
    corpus.closeReader();
    EXPECT_EQ(corpusWithoutDates(output), engineCorpus(window.conversion(), QStringLiteral("balise-moteur")));

    // Clearing the tags empties the field list, so nothing is left to convert.
    window.clearTags();
    EXPECT_TRUE(window.fieldList()->entries().isEmpty());
    EXPECT_FALSE(window.convertButton()->isEnabled());
}

// Sources selected together on the dashboard are converted in one go with the same choices,
// and the next source of the project opens with those choices already made.
TEST_F(FormPreformatTest, SelectedSourcesConvertInOneGoAndTheirChoicesComeBack)
{
    QStringList sources;
    // The third source has a different extension (.tab). Each file has a header line and twelve
    // rows. The date column is the first four characters of the name, e.g. "2015".
    for (const char *name : {"2015.tsv", "2016.tsv", "2017.tab"}) {
        sources << project.folderCorpusSource + QLatin1String(name);
        QByteArray text = "id\tdate\ttext\n";
        for (int i = 1; i <= 12; ++i)
            text += QByteArray::number(i) + '\t' + QByteArray(name).left(4) + "\tentrée " + QByteArray::number(i) + '\n';
        writeWholeFile(sources.last(), text);
    }
    TFormPreformat window(&messages);
    QStringList written;
    QObject::connect(&window, &TFormPreformat::corpusWritten, [&](const QString &path) { written << path; });
    // Only the first two sources are opened together. A fresh project starts unset, so "delimited"
    // is not checked.
    window.openSources(project, sources.mid(0, 2));
    EXPECT_FALSE(window.findChild<QRadioButton *>(QStringLiteral("RadioDelimite"))->isChecked());
    window.setStructure(SourceStructure::Delimited);
    window.setEncoding(SourceEncoding::Utf8);
    // Field 2 is the "text" column.
    window.fieldList()->setKept(2, true);
    auto *convertButton = window.findChild<QPushButton *>(QStringLiteral("ButtonConvertir"));
    EXPECT_EQ(convertButton->text(), QStringLiteral("Convertir les 2 fichiers en XML"));
    convertButton->click();   // no name to ask: each corpus is named after its source

    EXPECT_TRUE(messages.questions.isEmpty());
    const QStringList corpora = {project.folderCorpusXML + QStringLiteral("2015.xml"),
                                 project.folderCorpusXML + QStringLiteral("2016.xml")};
    EXPECT_EQ(written, corpora);
    // A single summary message covers the whole run, and corpora are reported in source order.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("2 fichiers sur 2 convertis."))) << messages.texts.first().toStdString();
    for (const QString &corpusPath : corpora) {
        TXMLdocvx corpus;
        ASSERT_EQ(corpus.openCorpus(corpusPath), TXMLdocvx::OpenOk);
        EXPECT_EQ(corpus.fields(), QStringList{QStringLiteral("text")});
        EXPECT_EQ(corpus.indexDocuments(), 12);
    }

    // Another window of a later run, on the third period: the choices are those of the project.
    TFormPreformat later(&messages);
    later.openSource(project, sources[2]);
    EXPECT_TRUE(later.findChild<QRadioButton *>(QStringLiteral("RadioDelimite"))->isChecked());
    EXPECT_TRUE(later.findChild<QRadioButton *>(QStringLiteral("RadioEncodageUTF8"))->isChecked());
    EXPECT_TRUE(later.findChild<QRadioButton *>(QStringLiteral("RadioTabulation"))->isChecked());
    ASSERT_TRUE(later.preview().convertible);
    EXPECT_EQ(later.delimitedPreview()->item(1, 2)->text(), QStringLiteral("entrée 1"));
    EXPECT_TRUE(later.pageButton(TFormPreformat::FieldsPage)->isEnabled());

    // Another project starts from the defaults.
    TProjet other = makeProject(userDir.path() + QStringLiteral("autre"));
    // Given an idp other than the first project's, this project has no stored choices: delimited
    // is off, ANSI is checked and the preview can't convert.
    other.idp = project.idp + 1;
    later.openSource(other, copySource(other, sources[2]));
    EXPECT_FALSE(later.findChild<QRadioButton *>(QStringLiteral("RadioDelimite"))->isChecked());
    EXPECT_TRUE(later.findChild<QRadioButton *>(QStringLiteral("RadioEncodageANSI"))->isChecked());
    EXPECT_FALSE(later.preview().convertible);
}

} // namespace
