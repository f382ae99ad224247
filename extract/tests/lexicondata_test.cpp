// The language lexicons and stop-word lists shipped in data/lexicons/, and the sample corpora
// of tests/fixtures/samples/: they must load as the program reads them and hold what the
// extraction relies on, and give a clean candidate list on real corpora.
#include <gtest/gtest.h>

#include <algorithm>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "extract/extraction.h"
#include "extract/lexicon.h"
#include "extract/normalise.h"
#include "tests/support/testsupport.h"

namespace {

QString sourceFile(const char *path)
{
    return QStringLiteral(TAVIRENE_SOURCE_DIR "/") + QString::fromLatin1(path);
}

QString lexiconFolder()
{
    return sourceFile("data/lexicons/");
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

// Each entry with its category letter (the loader files adjectives and adverbs as nouns).
struct LexiconEntry
{
    QString reference;
    QChar category;
};
const QHash<QString, LexiconEntry> &lexiconEntries(const QString &language)
{
    static QHash<QString, QHash<QString, LexiconEntry>> loaded;
    auto found = loaded.find(language);
    if (found == loaded.end()) {
        found = loaded.insert(language, {});
        for (const QString &line : lexiconLines(language)) {
            const QStringList fields = line.chopped(1).split(u'\t');
            if (fields.size() == 3 && fields[2].size() == 1)
                found->insert(fields[0], {fields[1], fields[2][0]});
        }
    }
    return *found;
}

// A noun that is its own reference form (a singular, or a word of its own).
bool isOwnNoun(const QHash<QString, LexiconEntry> &entries, const QString &form)
{
    const auto found = entries.constFind(form);
    return found != entries.cend() && found->reference == form && found->category == u'N';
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

struct RealCorpus
{
    const char *name;
    const char *language;
    QString file;                // tab-delimited UTF-8 with a header line
    const char *column;          // the field analysed
    QString extraStopWords;      // a word list the project adds to stop-word list 1, or empty
};

// The corpora, with what their projects add: the demo adds its changelog stop words.
const QList<RealCorpus> &realCorpora()
{
    static const QList<RealCorpus> corpora = {
        {"demo", "ENG", sourceFile("data/demo/changelog.txt"), "text", sourceFile("data/demo/stopwords.txt")},
        {"sampleEn", "ENG", fixturesFolder() + QStringLiteral("samples/sample-en.txt"), "description", {}},
        {"sampleFr", "FRA", fixturesFolder() + QStringLiteral("samples/sample-fr.txt"), "description", {}},
    };
    return corpora;
}

TLexicalResources shippedResources(const RealCorpus &corpus)
{
    const QString folder = lexiconFolder() + QString::fromLatin1(corpus.language);
    TLexicalResources resources;
    resources.langue = loadedLexicon(QString::fromLatin1(corpus.language));
    for (const QString &word : wordListLines(readWholeFile(folder + u"-vide-1.vxx")))
        resources.vide1.add(word);
    if (!corpus.extraStopWords.isEmpty())
        for (const QString &word : wordListLines(readWholeFile(corpus.extraStopWords)))
            resources.vide1.add(normalise(word.trimmed()));
    resources.vide2 = wordListLines(readWholeFile(folder + u"-vide-2.vxx"));
    return resources;
}

// Every candidate of the corpus's analysed field, all sizes, counts before any threshold.
QList<TGroupe> extractCandidates(const RealCorpus &corpus, const TLexicalResources &shipped)
{
    const QStringList lines = QString::fromUtf8(readWholeFile(corpus.file)).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    const qsizetype column = lines.first().split(u'\t').indexOf(QString::fromLatin1(corpus.column));
    if (column < 0)
        return {};
    TLexicalResources resources = shipped;
    TExtractionSettings settings;
    settings.field = QString::fromLatin1(corpus.column);
    TTermExtractor extractor(settings, resources);
    QByteArray imageEntry;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        imageEntry.clear();
        extractor.addDocument(lines[i].section(u'\t', int(column), int(column)), imageEntry);
    }
    QList<TGroupe> all;
    for (const QList<TGroupe> &list : extractor.candidates())
        all << list;
    return all;
}

// The regular plural spellings of a noun, as the lexicon generator pairs them: English -S, or
// -ES after S, X, Z, CH and SH, -ES and -S after O, -IES for a Y after a consonant; French -S,
// -X after AU, EU and OU, -AL and -AIL to -AUX, none for a noun in S, X or Z.
QStringList regularPlurals(const QString &language, const QString &singular)
{
    auto endsWithAny = [&](std::initializer_list<const char16_t *> endings) {
        return std::any_of(endings.begin(), endings.end(), [&](const char16_t *e) { return singular.endsWith(QStringView(e)); });
    };
    if (language == u"ENG") {
        static const QString vowels = QStringLiteral("AEIOU");
        if (singular.size() > 1 && singular.endsWith(u'Y') && !vowels.contains(singular[singular.size() - 2]))
            return {singular.chopped(1) + u"IES"};
        if (endsWithAny({u"S", u"X", u"Z", u"CH", u"SH"}))
            return {singular + u"ES"};
        if (singular.endsWith(u'O'))
            return {singular + u"ES", singular + u'S'};
        return {singular + u'S'};
    }
    if (endsWithAny({u"S", u"X", u"Z"}))
        return {};
    QStringList plurals{singular + u'S'};
    if (endsWithAny({u"AU", u"EU", u"OU"}))
        plurals << singular + u'X';
    if (singular.endsWith(u"AL"))
        plurals << singular.chopped(2) + u"AUX";
    if (singular.endsWith(u"AIL"))
        plurals << singular.chopped(3) + u"AUX";
    return plurals;
}

// The reviewed plurals that stay words of their own (PHYSICS, COURS), kept with the generator.
QSet<QString> ownPlurals(const QString &language)
{
    const QString text = QString::fromUtf8(readWholeFile(sourceFile("scripts/lexicons/own-plurals-") + language + u".txt"));
    QSet<QString> words;
    for (const QString &line : text.split(u'\n')) {
        const QString word = line.section(u'#', 0, 0).trimmed();
        if (!word.isEmpty())
            words.insert(word);
    }
    return words;
}

// A regular plural of a noun lemma refers to its singular, so that FILE NAME and FILE NAMES are
// one term, even where the sources also list the plural as a noun of its own (NAMES, VALUES,
// LOGOS); only the reviewed words of their own keep their entry. A singular of one or two
// letters does not count: GPS, DOS or GAS are no plurals of GP, DO or GA.
TEST_P(ShippedLexicon, RegularPluralsOfNounsReferToTheirSingular)
{
    const QString language = QString::fromLatin1(GetParam());
    const QHash<QString, LexiconEntry> &entries = lexiconEntries(language);
    const QSet<QString> ownWords = ownPlurals(language);
    ASSERT_FALSE(ownWords.isEmpty());

    QStringList selfReferring;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        const QString &singular = entry.key();
        if (singular.size() < 3 || !isOwnNoun(entries, singular))
            continue;
        for (const QString &plural : regularPlurals(language, singular))
            if (isOwnNoun(entries, plural) && !ownWords.contains(plural))
                selfReferring << plural + u" (" + singular + u')';
    }
    selfReferring.sort();
    EXPECT_TRUE(selfReferring.isEmpty()) << selfReferring.size() << " plurals refer to themselves: "
                                         << qPrintable(selfReferring.mid(0, 40).join(u", "));
    for (const QString &word : ownWords)
        EXPECT_TRUE(isOwnNoun(entries, word)) << "listed as a word of its own but no noun entry of its own: " << qPrintable(word);
}

INSTANTIATE_TEST_SUITE_P(LexiconData, ShippedLexicon, ::testing::Values("FRA", "ENG"));

// The candidates of each real corpus, extracted once for the tests that read them.
class RealCorpusCandidates : public ::testing::TestWithParam<int>
{
protected:
    const RealCorpus &corpus() const { return realCorpora()[GetParam()]; }

    const QList<TGroupe> &candidates() const
    {
        static QHash<int, QList<TGroupe>> extracted;
        auto found = extracted.find(GetParam());
        if (found == extracted.end())
            found = extracted.insert(GetParam(), extractCandidates(corpus(), shippedResources(corpus())));
        return *found;
    }
};

// A word made of symbols alone: no letter and no digit.
bool isSymbolsAlone(const QString &word)
{
    return std::none_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The symbols that text puts between words ("#", "$", "%", "&", "**", "_", "/" and their runs)
// cut it like punctuation instead of becoming candidates: no candidate made of symbols alone is
// met three times or more (a stray one may stay), so none is among the first 100 by count.
TEST_P(RealCorpusCandidates, NoCandidateIsMadeOfSymbolsAlone)
{
    QList<TGroupe> byCount = candidates();
    ASSERT_GT(byCount.size(), 1000) << corpus().name;
    std::stable_sort(byCount.begin(), byCount.end(), [](const TGroupe &a, const TGroupe &b) { return a.occ > b.occ; });
    QStringList symbols;
    for (const TGroupe &group : std::as_const(byCount)) {
        if (group.occ < 3)
            break;
        bool allSymbols = true;
        for (int i = 0; i < group.taille; ++i)
            allSymbols = allSymbols && isSymbolsAlone(group.mot(i));
        if (allSymbols)
            symbols << groupText(group) + u'/' + QString::number(group.occ);
    }
    EXPECT_TRUE(symbols.isEmpty()) << corpus().name << ": " << qPrintable(symbols.join(u"  "));
    EXPECT_GE(byCount[99].occ, 3) << "the first 100 candidates are not all met three times: look at them too";
}

// A two-word term is one candidate whether its last word is singular or plural (FILE NAME and
// FILE NAMES, RACE CONDITION and RACE CONDITIONS) wherever the lexicon holds both forms and the
// singular as a noun, the listed words of their own (PHYSICS, COURS) excepted. A plural the
// lexicon lacks (a word unknown to its sources) stays a word of its own.
TEST_P(RealCorpusCandidates, NoTwoWordTermSplitsBetweenSingularAndPlural)
{
    const QString language = QString::fromLatin1(corpus().language);
    const QHash<QString, LexiconEntry> &entries = lexiconEntries(language);
    const QSet<QString> ownWords = ownPlurals(language);
    QSet<QString> twoWordTerms;
    for (const TGroupe &group : candidates())
        if (group.taille == 2)
            twoWordTerms.insert(groupText(group));
    ASSERT_GT(twoWordTerms.size(), 1000) << corpus().name;

    QStringList splits;
    for (const QString &term : std::as_const(twoWordTerms)) {
        const QString first = term.section(u' ', 0, 0), last = term.section(u' ', 1, 1);
        if (last.size() < 3 || !isOwnNoun(entries, last))
            continue;
        for (const QString &plural : regularPlurals(language, last))
            if (twoWordTerms.contains(first + u' ' + plural) && entries.contains(plural) && !ownWords.contains(plural))
                splits << term + u" / " + plural;
    }
    splits.sort();
    EXPECT_TRUE(splits.isEmpty()) << corpus().name << ": " << qPrintable(splits.join(u", "));
}

INSTANTIATE_TEST_SUITE_P(LexiconData, RealCorpusCandidates, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(realCorpora()[info.param].name); });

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
        {"ENG", "NAMES", "NAME", catNom},            // also a noun of its own in the sources
        {"FRA", "COURS", "COURS", catNom},          // a word of its own, not several COUR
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
