// The language lexicons and stop-word lists shipped in data/lexicons/, and the sample corpora
// of tests/fixtures/samples/: they must load as the program reads them and hold what the
// extraction relies on.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "extract/lexicon.h"
#include "extract/normalise.h"
#include "tests/support/testsupport.h"

namespace {

QString lexiconFolder()
{
    return QStringLiteral(TAVIRENE_SOURCE_DIR "/data/lexicons/");
}

QString lexiconText(const QString &language)
{
    return decodeLanguageLexiconBytes(readWholeFile(lexiconFolder() + language + u".vxx"));
}

QStringList lexiconLines(const QString &language)
{
    QStringList lines = lexiconText(language).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each lexicon is loaded once for all the tests that read it.
const TLexiqueLangue &loadedLexicon(const QString &language)
{
    static QHash<QString, TLexiqueLangue> loaded;
    auto found = loaded.find(language);
    if (found == loaded.end()) {
        found = loaded.insert(language, TLexiqueLangue());
        found->loadText(lexiconText(language));
    }
    return *found;
}

QStringList wordList(const QString &language, int number)
{
    return wordListLines(readWholeFile(lexiconFolder() + language + u"-vide-" + QString::number(number) + u".vxx"));
}

class ShippedLexicon : public ::testing::TestWithParam<const char *>
{
};

// Every line is "FORM TAB REFERENCE TAB LETTER" ended by CR LF, in the normalised form the
// extraction looks tokens up in, one line per form (the first line of a form would hide a
// later one), and every reference form is an entry of its own (the lexicon check reports
// references that point to nothing).
TEST_P(ShippedLexicon, LinesAreWellFormedNormalisedAndUnique)
{
    const QString language = QString::fromLatin1(GetParam());
    const QStringList lines = lexiconLines(language);
    ASSERT_GT(lines.size(), 50000);
    EXPECT_EQ(lines.first().count(u'\t'), 2) << "the editor refuses a file whose first line lacks two TABs";

    QSet<QString> forms;
    QSet<QString> references;
    for (const QString &line : lines) {
        ASSERT_TRUE(line.endsWith(u'\r')) << qPrintable(line);
        const QStringList fields = line.chopped(1).split(u'\t');
        ASSERT_EQ(fields.size(), 3) << qPrintable(line);
        const QString &form = fields[0], &reference = fields[1], &category = fields[2];
        ASSERT_FALSE(form.isEmpty()) << qPrintable(line);
        EXPECT_EQ(normalise(form), form) << qPrintable(line);
        EXPECT_EQ(normalise(reference), reference) << qPrintable(line);
        EXPECT_TRUE(category == u"A" || category == u"D" || category == u"N" || category == u"V") << qPrintable(line);
        EXPECT_FALSE(form.contains(u' ')) << "a token never holds a space: " << qPrintable(line);
        forms.insert(form);
        references.insert(reference);
    }
    EXPECT_EQ(forms.size(), lines.size()) << "a form is listed twice";
    for (const QString &reference : std::as_const(references))
        EXPECT_TRUE(forms.contains(reference)) << "reference form without an entry: " << qPrintable(reference);

    EXPECT_EQ(loadedLexicon(language).count(), lines.size());
}

// Stop-word list 1 holds single words; list 2 splitters of one or more words. Both are in the
// normalised form, and no word stands in both lists. A stop word that the lexicon marks as a
// verb would vanish instead of cutting the segment, joining the words on both of its sides
// (the French A stays a stop word: without accents it is also the preposition of MACHINE A
// LAVER).
TEST_P(ShippedLexicon, StopWordListsAreNormalisedAndDoNotHideVerbs)
{
    const QString language = QString::fromLatin1(GetParam());
    const QStringList stopWords = wordList(language, 1);
    const QStringList splitters = wordList(language, 2);
    ASSERT_GT(stopWords.size(), 100);
    ASSERT_GT(splitters.size(), 50);
    EXPECT_TRUE(splitters.contains(u".") && splitters.contains(u",") && splitters.contains(u";"));

    const TLexiqueLangue &lexicon = loadedLexicon(language);
    const QSet<QString> splitterSet(splitters.cbegin(), splitters.cend());
    for (const QString &word : stopWords) {
        EXPECT_EQ(normalise(word), word) << qPrintable(word);
        EXPECT_FALSE(word.contains(u' ')) << qPrintable(word);
        EXPECT_FALSE(splitterSet.contains(word)) << qPrintable(word);
        const TLexicLangObject *entry = lexicon.find(word);
        if (entry && entry->cat == catVerbe && !(language == u"FRA" && word == u"A"))
            ADD_FAILURE() << "stop word marked as a verb: " << qPrintable(word);
    }
    for (const QString &splitter : splitters) {
        EXPECT_EQ(normalise(splitter), splitter) << qPrintable(splitter);
        EXPECT_EQ(splitter.simplified(), splitter) << "words are separated by single spaces";
    }
}

INSTANTIATE_TEST_SUITE_P(LexiconData, ShippedLexicon, ::testing::Values("FRA", "ENG"));

// Inflected forms fall together on their lemma: verbs on the infinitive, nouns on the
// singular, participial adjectives on the masculine singular; nouns that are also verb forms
// keep their noun reading so that terms such as ANALYSE DES DONNEES survive; the spelling with
// the ligature shares the entry of the spelled-out one.
TEST(LexiconData, KnownFormsMapToTheirLemma)
{
    struct Case
    {
        const char *language, *form, *reference;
        TLexCat cat;
    };
    const Case cases[] = {
        {"FRA", "MANGEONS", "MANGER", catVerbe},
        {"FRA", "MANGEAIENT", "MANGER", catVerbe},
        {"FRA", "PERMET", "PERMETTRE", catVerbe},
        {"FRA", "FOURNISSENT", "FOURNIR", catVerbe},
        {"FRA", "UTILISE", "UTILISER", catVerbe},
        {"FRA", "DONNEES", "DONNEE", catNom},
        {"FRA", "ANALYSE", "ANALYSE", catNom},
        {"FRA", "BIBLIOTHEQUES", "BIBLIOTHEQUE", catNom},
        {"FRA", "MOTS", "MOT", catNom},
        {"FRA", "PARTAGEES", "PARTAGE", catNom},   // adjective: the loader files it as catNom
        {"FRA", "ŒUVRES", "OEUVRE", catNom},      // the ligature as text writes it, Windows-1252 0x8C
        {"ENG", "WENT", "GO", catVerbe},
        {"ENG", "BEGAN", "BEGIN", catVerbe},
        {"ENG", "PROVIDES", "PROVIDE", catVerbe},
        {"ENG", "STUDIES", "STUDY", catNom},
        {"ENG", "LIBRARIES", "LIBRARY", catNom},
        {"ENG", "CHILDREN", "CHILD", catNom},
        {"ENG", "FILES", "FILE", catNom},
        {"ENG", "BUILDING", "BUILDING", catNom},
        {"ENG", "SHARED", "SHARED", catNom},
    };
    for (const Case &c : cases) {
        const TLexicLangObject *entry = loadedLexicon(QString::fromLatin1(c.language)).find(QString::fromUtf8(c.form));
        ASSERT_NE(entry, nullptr) << c.form;
        EXPECT_EQ(entry->termeref, QString::fromUtf8(c.reference)) << c.form;
        EXPECT_EQ(entry->cat, c.cat) << c.form;
    }
}

// The sample corpora are tab-delimited UTF-8 with a header line and three fields a line, so
// that the text converter reads one document a line.
TEST(LexiconData, SampleCorporaHaveThreeFieldsALine)
{
    for (const char *name : {"sample-fr.txt", "sample-en.txt"}) {
        const QByteArray bytes = readWholeFile(fixturesFolder() + u"samples/" + QString::fromLatin1(name));
        const QString text = QString::fromUtf8(bytes);
        ASSERT_FALSE(text.contains(QChar::ReplacementCharacter)) << name;
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GT(lines.size(), 1000) << name;
        EXPECT_EQ(lines.first(), QStringLiteral("package\ttitle\tdescription")) << name;
        for (const QString &line : lines)
            ASSERT_EQ(line.count(u'\t'), 2) << name << ": " << qPrintable(line.left(60));
    }
}

} // namespace
