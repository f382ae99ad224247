// The fast extractor against the step-by-step transcription, on random fields built from
// pieces that exercise every step: the image bytes, the candidate lists (order, counts and
// first-met words), the proper nouns and the extras must agree.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "extract/tests/literalextraction.h"

namespace {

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
const QStringList kSeparators = {
    QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral(", "),
    QStringLiteral("; "), QStringLiteral(". "), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\t"),
    QStringLiteral(" - "), QStringLiteral("“"), QStringLiteral("” "), QStringLiteral("…"), QStringLiteral(" « "),
    QStringLiteral(" » "), QStringLiteral("("), QStringLiteral(") "), QStringLiteral("! "), QStringLiteral("? "),
    QStringLiteral("'"), QStringLiteral("`"), QStringLiteral("\u0001"), QStringLiteral(" . . . "),
    QStringLiteral("\u00A0"), QStringLiteral("*"), QStringLiteral("/"), QStringLiteral(" | "), QStringLiteral("||"),
    QStringLiteral(" – "), QStringLiteral("\u0093"), QStringLiteral(" = "), QStringLiteral("_"),
};
const QStringList kLexiconLines = {
    QStringLiteral("MANGENT\tMANGER\tV"), QStringLiteral("MANGER\tMANGER\tV"), QStringLiteral("STOCKS\tSTOCK\tN"),
    QStringLiteral("ete\tETRE\tV"), QStringLiteral("ÉTÉ\tÉTÉ\tN"), QStringLiteral("GESTION\tGESTION\tN"),
    QStringLiteral("NEW\tNEUF\tA"), QStringLiteral("X\t\tV"), QStringLiteral("AB\tA\tN"), QStringLiteral("|\tBARRE\tV"),
    QStringLiteral("YORK\tYORK\tV"), QStringLiteral("PARIS\tparis\tN"), QStringLiteral("OEUVRE\tŒUVRE\tN"),
    QStringLiteral("C\tB C\tN"), QStringLiteral("ET\tET\tV"),
};
const QStringList kStopWords1 = {
    QStringLiteral("LE"), QStringLiteral("LA"), QStringLiteral("DE"), QStringLiteral("the"), QStringLiteral("OF"),
    QStringLiteral("|"), QStringLiteral("L"), QStringLiteral("SES"), QStringLiteral("ET"),
};
const QStringList kStopWords2 = {
    QStringLiteral("."), QStringLiteral(","), QStringLiteral("ET"), QStringLiteral("DE LA"), QStringLiteral(". ."),
    QStringLiteral("NEW YORK"), QStringLiteral("A  B"), QStringLiteral(" X"), QStringLiteral("|"),
    QStringLiteral("C | A"), QStringLiteral("…"), QStringLiteral("B C A B C A B"), QStringLiteral("PARIS_HILTON"),
    QStringLiteral("MANGENT LA"), QStringLiteral(";"), QStringLiteral("STOCKS"),
};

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
    const int pieces = int(random.bounded(40));
    for (int i = 0; i < pieces; ++i) {
        field += kWords[random.bounded(int(kWords.size()))];
        if (random.bounded(3) == 0)
            field += kSeparators[random.bounded(int(kSeparators.size()))];
        else
            field += u' ';
    }
    return random.bounded(10) == 0 ? QString() : field.left(random.bounded(field.size() + 1) + field.size() / 2);
}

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
    for (quint32 seed = 1; seed <= 400; ++seed) {
        QRandomGenerator random(seed);
        TLexicalResources resources;
        resources.langue.loadText(pick(random, kLexiconLines, 70).join(QStringLiteral("\r\n")));
        for (const QString &word : pick(random, kStopWords1, 50))
            resources.vide1.add(word);
        resources.vide2 = pick(random, kStopWords2, 50);

        TExtractionSettings settings;
        settings.unitermes = random.bounded(5) == 0;
        settings.stopWords = random.bounded(4) != 0;
        settings.removeDigits = random.bounded(2) == 0;
        settings.properNouns = random.bounded(2) == 0;
        settings.verbs = TVerbChoice(random.bounded(3));
        for (int &threshold : settings.thresholds)
            threshold = int(random.bounded(3));

        TLexicalResources literalResources = resources;
        TTermExtractor fast(settings, resources);
        LiteralExtraction literal(settings, literalResources);
        const int documents = int(random.bounded(1, 25));
        for (int d = 0; d < documents; ++d) {
            const QString field = randomField(random);
            QByteArray fastBytes;
            QByteArray literalBytes;
            TPreparedDocument prepared;
            fast.prepare(field, prepared);
            fast.process(prepared, fastBytes);
            const bool filled = literal.addDocument(field, literalBytes);
            ASSERT_EQ(fastBytes, literalBytes) << "seed " << seed << " document " << d << ": " << field.toStdString();
            ASSERT_EQ(!prepared.emptyField, filled) << "seed " << seed;
        }
        ASSERT_EQ(fast.properNouns(), literal.properNouns()) << "seed " << seed;
        ASSERT_EQ(describe(fast.candidates()), describe(literal.candidates())) << "seed " << seed;
        ASSERT_EQ(resources.extras.sortedWords(), literalResources.extras.sortedWords()) << "seed " << seed;
    }
}
