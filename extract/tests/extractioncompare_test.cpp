// The fast extractor against the step-by-step transcription, on random fields built from
// pieces that exercise every step: the image bytes, the candidate lists (order, counts and
// first-met words), the proper nouns and the extras must agree.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <functional>

#include "extract/tests/literalextraction.h"
#include "extract/tests/terminologytesting.h"

namespace {

// Checks that the fast extractor, TTermExtractor, and LiteralExtraction agree when fed the same
// fields under the same settings. Per document they must write the same image bytes, and after the
// last document they must hold the same proper nouns, candidate groups and extras. The first test
// draws its lexicon, stop lists, settings and fields from the fixed pools below, one generator per
// seed from 1 to 400, so a failing seed replays its whole case. The second test passes sample
// corpora through six field shapes with the shipped resources. Each extractor gets its own copy of
// the resources, because the extras are gathered into them and must be compared at the end.
const QStringList kWords = {
    QStringLiteral("gestion"), QStringLiteral("Stocks"), QStringLiteral("stocks"), QStringLiteral("Paris"),
    QStringLiteral("PARIS"), QStringLiteral("New"), QStringLiteral("York"), QStringLiteral("de"), QStringLiteral("la"),
    QStringLiteral("Le"), QStringLiteral("mangent"), QStringLiteral("manger"), QStringLiteral("été"),
    QStringLiteral("ÉTÉ"), QStringLiteral("Œuvre"), QStringLiteral("l'eau"), QStringLiteral("data-mining"),
    QStringLiteral("U.S.A."), QStringLiteral("COVID-19"), QStringLiteral("x"), QStringLiteral("ab"), QStringLiteral("a"),
    QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("bc"), QStringLiteral("Bank"), QStringLiteral("Of"),
    QStringLiteral("The"), QStringLiteral("West"), QStringLiteral("et"), QStringLiteral("Ça"), QStringLiteral("ß"),
    QStringLiteral("\U0001F600ok"), QString(140, QChar(0xE9)), QStringLiteral("ab_cd"), QStringLiteral("Ses"),
    QStringLiteral("Amis"), QStringLiteral("PARIS_HILTON"), QStringLiteral("Hilton"), QStringLiteral("\u0001Zed"),
    QStringLiteral("AT&T"), QStringLiteral("Dupont-Aignan"), QStringLiteral("x2"), QStringLiteral("L'Oréal"),
};
// A separator follows a word only one time in three. A single space is listed three times here, so
// it is drawn more often than any other entry.
const QStringList kSeparators = {
    QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral(", "),
    QStringLiteral("; "), QStringLiteral(". "), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\t"),
    QStringLiteral(" - "), QStringLiteral("“"), QStringLiteral("” "), QStringLiteral("…"), QStringLiteral(" « "),
    QStringLiteral(" » "), QStringLiteral("("), QStringLiteral(") "), QStringLiteral("! "), QStringLiteral("? "),
    QStringLiteral("'"), QStringLiteral("`"), QStringLiteral("\u0001"), QStringLiteral(" . . . "),
    QStringLiteral("\u00A0"), QStringLiteral("*"), QStringLiteral("/"), QStringLiteral(" | "), QStringLiteral("||"),
    QStringLiteral(" – "), QStringLiteral("\u0093"), QStringLiteral(" = "), QStringLiteral("_"),
};
// Three tab-separated columns per line, with edge cases: an empty second column, a second column
// that holds a space, lower-case entries, and a first column that is the pipe character.
const QStringList kLexiconLines = {
    QStringLiteral("MANGENT\tMANGER\tV"), QStringLiteral("MANGER\tMANGER\tV"), QStringLiteral("STOCKS\tSTOCK\tN"),
    QStringLiteral("ete\tETRE\tV"), QStringLiteral("ÉTÉ\tÉTÉ\tN"), QStringLiteral("GESTION\tGESTION\tN"),
    QStringLiteral("NEW\tNEUF\tA"), QStringLiteral("X\t\tV"), QStringLiteral("AB\tA\tN"), QStringLiteral("|\tBARRE\tV"),
    QStringLiteral("YORK\tYORK\tV"), QStringLiteral("PARIS\tparis\tN"), QStringLiteral("OEUVRE\tŒUVRE\tN"),
    QStringLiteral("C\tB C\tN"), QStringLiteral("ET\tET\tV"),
};
// Added one entry at a time into vide1, in mixed case, so case handling is exercised.
const QStringList kStopWords1 = {
    QStringLiteral("LE"), QStringLiteral("LA"), QStringLiteral("DE"), QStringLiteral("the"), QStringLiteral("OF"),
    QStringLiteral("|"), QStringLiteral("L"), QStringLiteral("SES"), QStringLiteral("ET"),
};
// Assigned whole to vide2, with multi-word and punctuation entries, doubled and leading spaces,
// and one long repeating sequence.
const QStringList kStopWords2 = {
    QStringLiteral("."), QStringLiteral(","), QStringLiteral("ET"), QStringLiteral("DE LA"), QStringLiteral(". ."),
    QStringLiteral("NEW YORK"), QStringLiteral("A  B"), QStringLiteral(" X"), QStringLiteral("|"),
    QStringLiteral("C | A"), QStringLiteral("…"), QStringLiteral("B C A B C A B"), QStringLiteral("PARIS_HILTON"),
    QStringLiteral("MANGENT LA"), QStringLiteral(";"), QStringLiteral("STOCKS"),
};

// Keeps each item with probability percent/100, in the original order, and may return an empty
// list. One number is drawn per item whether or not it is kept, so the number of draws depends
// only on the list size.
QStringList pick(QRandomGenerator &random, const QStringList &from, int percent)
{
    QStringList chosen;
    for (const QString &item : from)
        if (int(random.bounded(100)) < percent)
            chosen << item;
    return chosen;
}

QString randomField(QRandomGenerator &random)
{
    QString field;
    // From 0 to 39 pieces, so a field can already be empty before the cut below.
    const int pieces = int(random.bounded(40));
    for (int i = 0; i < pieces; ++i) {
        field += kWords[random.bounded(int(kWords.size()))];
        if (random.bounded(3) == 0)
            field += kSeparators[random.bounded(int(kSeparators.size()))];
        else
            field += u' ';
    }
    // One field in ten is a null QString. Otherwise the kept length is drawn from size/2 to
    // 3*size/2 and capped by left(). For a size of 20 that gives 10 to 30: lengths 10 to 19 cut
    // the field, possibly inside a word or between the two halves of a surrogate pair, and 20 to
    // 30 keep it whole.
    return random.bounded(10) == 0 ? QString() : field.left(random.bounded(field.size() + 1) + field.size() / 2);
}

// Random settings, the same draw in every test.
TExtractionSettings randomSettings(QRandomGenerator &random)
{
    TExtractionSettings settings;
    // Uniterms are on one time in five and stop words three times in four; the remaining switches
    // are even odds. The draws happen in a fixed order, so a seed always yields the same settings.
    settings.unitermes = random.bounded(5) == 0;
    settings.stopWords = random.bounded(4) != 0;
    settings.removeDigits = random.bounded(2) == 0;
    settings.properNouns = random.bounded(2) == 0;
    settings.verbs = TVerbChoice(random.bounded(3));
    // Each of the frequency thresholds falls between 0 and 2.
    for (int &threshold : settings.thresholds)
        threshold = int(random.bounded(3));
    return settings;
}

// Flattens the groups into one string per group: the four words and the two numbers joined by '|',
// kept in list order. Comparing two such lists therefore checks order, counts and words together.
QStringList describe(const TGroupesParTaille &lists)
{
    QStringList out;
    for (const QList<TGroupe> &list : lists)
        for (const TGroupe &g : list)
            out << QStringList{g.mot1, g.mot2, g.mot3, g.mot4, QString::number(g.taille), QString::number(g.occ)}.join(u'|');
    return out;
}

} // namespace

TEST(ExtractionCompare, FastPathMatchesTheStepByStepTranscriptionOnRandomCorpora)
{
    // Each seed gets a fresh generator, so the seed printed with a failure rebuilds the lexicon,
    // settings and fields.
    for (quint32 seed = 1; seed <= 400; ++seed) {
        QRandomGenerator random(seed);
        TLexicalResources resources;
        resources.langue.loadText(pick(random, kLexiconLines, 70).join(QStringLiteral("\r\n")));
        for (const QString &word : pick(random, kStopWords1, 50))
            resources.vide1.add(word);
        resources.vide2 = pick(random, kStopWords2, 50);

        const TExtractionSettings settings = randomSettings(random);

        // Copied before either extractor is built, so both start from identical resources; the
        // extras each one collects are compared after the loop.
        TLexicalResources literalResources = resources;
        TTermExtractor fast(settings, resources);
        LiteralExtraction literal(settings, literalResources);
        // From 1 to 24 documents. Both extractors accumulate across documents, so the final proper
        // nouns and candidates depend on every field.
        const int documents = int(random.bounded(1, 25));
        for (int d = 0; d < documents; ++d) {
            const QString field = randomField(random);
            QByteArray fastBytes;
            QByteArray literalBytes;
            TPreparedDocument prepared;
            // The fast path takes two calls, prepare then process, whereas the transcription takes
            // the field in one call.
            fast.prepare(field, prepared);
            fast.process(prepared, fastBytes);
            const bool filled = literal.addDocument(field, literalBytes);
            ASSERT_EQ(fastBytes, literalBytes) << "seed " << seed << " document " << d << ": " << field.toStdString();
            // The transcription reports a filled document exactly when the fast path did not mark
            // the field empty.
            ASSERT_EQ(!prepared.emptyField, filled) << "seed " << seed;
        }
        ASSERT_EQ(fast.properNouns(), literal.properNouns()) << "seed " << seed;
        ASSERT_EQ(describe(fast.candidates()), describe(literal.candidates())) << "seed " << seed;
        ASSERT_EQ(resources.extras.sortedWords(), literalResources.extras.sortedWords()) << "seed " << seed;
    }
}

namespace {

// The text is taken by value, so the caller's sample stays unchanged. Each character is replaced
// by a random accented letter one time in twelve, has its case flipped one time in twelve, and is
// otherwise kept.
QString accentsShuffled(QString text, QRandomGenerator &random)
{
    static const QString accented = u"àâäéèêëîïôöùûüçÀÂÉÈÊÎÔÙÛÇœŒæÆñÑøØÿ"_qs;
    for (QChar &ch : text) {
        const int roll = int(random.bounded(12));
        if (roll == 0)
            ch = accented[random.bounded(int(accented.size()))];
        else if (roll == 1)
            ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
    }
    return text;
}

// Splits at single spaces and rejoins the words, putting a random cut after a word one time in
// four and a space otherwise. The result always ends with a separator, and each empty piece left
// by doubled spaces gets a separator of its own.
QString segmentsCut(QString text, QRandomGenerator &random)
{
    static const QStringList cuts{u". "_qs, u", "_qs, u" ; "_qs, u" : "_qs, u"\n"_qs, u" ! "_qs, u" ? "_qs, u" (et) "_qs,
                                  u" and "_qs, u" « "_qs, u" » "_qs, u"..."_qs, u" | "_qs, u" – "_qs};
    const QStringList words = text.split(u' ');
    QString cut;
    for (const QString &word : words) {
        cut += word;
        cut += random.bounded(4) == 0 ? cuts[random.bounded(int(cuts.size()))] : u" "_qs;
    }
    return cut;
}

// Describes one way of building fields. The name appears in failure messages, documents is the
// count per seed, and field builds each text from the samples of its language.
struct CorpusShape
{
    const char *name;
    const char *language;   // the sample corpus and the lexicon
    int documents;
    std::function<QString(const QStringList &samples, QRandomGenerator &random)> field;
};

} // namespace

// Real text of both languages in the shapes that stress each step, through the shipped
// lexicons: the fast extractor and the transcription must write the same image bytes, count
// the same candidates and collect the same proper nouns and extras.
TEST(ExtractionCompare, RealTextOfEveryShapeMatchesTheTranscription)
{
    // Returns one whole sample description chosen at random.
    const auto sample = [](const QStringList &samples, QRandomGenerator &random) {
        return samples[random.bounded(int(samples.size()))];
    };
    const QList<CorpusShape> shapes{
        {"english", "en", 300, sample},
        {"french", "fr", 300, sample},
        {"accents and letter case", "fr", 200,
         [&](const QStringList &samples, QRandomGenerator &random) {
             return accentsShuffled(sample(samples, random), random);
         }},
        {"segments", "en", 200,
         [&](const QStringList &samples, QRandomGenerator &random) {
             return segmentsCut(sample(samples, random), random);
         }},
        {"long documents", "fr", 12,
         [&](const QStringList &samples, QRandomGenerator &random) {
             QString text;
             for (int piece = 0; piece < 60; ++piece)
                 text += sample(samples, random) + u' ';
             return text;
         }},
        {"empty fields", "en", 200,
         [&](const QStringList &samples, QRandomGenerator &random) {
             // The empty-fields shape uses a real sample one time in three; otherwise it picks a
             // null string, whitespace, punctuation or digits only.
             static const QStringList blanks{QString(), u" "_qs, u"\t \n"_qs, u"."_qs, u" ; , "_qs, u"123"_qs};
             return random.bounded(3) == 0 ? sample(samples, random) : blanks[random.bounded(int(blanks.size()))];
         }},
    };
    for (const CorpusShape &shape : shapes) {
        const QString language = QString::fromLatin1(shape.language);
        const QStringList samples = sampleDescriptions(language);
        ASSERT_FALSE(samples.isEmpty()) << shape.name;
        // "en" maps to the ENG resources; every other language maps to FRA.
        const TLexicalResources shipped = shippedResources(language == u"en" ? u"ENG"_qs : u"FRA"_qs);
        // Three seeds per shape. The settings are drawn from the same generator just before the
        // fields.
        for (quint32 seed = 1; seed <= 3; ++seed) {
            QRandomGenerator random(seed);
            const TExtractionSettings settings = randomSettings(random);
            TLexicalResources resources = shipped;
            TLexicalResources literalResources = shipped;
            TTermExtractor fast(settings, resources);
            LiteralExtraction literal(settings, literalResources);
            for (int d = 0; d < shape.documents; ++d) {
                const QString field = shape.field(samples, random);
                QByteArray fastBytes;
                QByteArray literalBytes;
                // Here both sides use the one-call addDocument, unlike the two-step fast path in
                // the first test.
                fast.addDocument(field, fastBytes);
                literal.addDocument(field, literalBytes);
                ASSERT_EQ(fastBytes, literalBytes) << shape.name << ", seed " << seed << ", document " << d;
            }
            ASSERT_EQ(fast.properNouns(), literal.properNouns()) << shape.name << ", seed " << seed;
            ASSERT_EQ(describe(fast.candidates()), describe(literal.candidates())) << shape.name << ", seed " << seed;
            ASSERT_EQ(resources.extras.sortedWords(), literalResources.extras.sortedWords())
                << shape.name << ", seed " << seed;
        }
    }
}
