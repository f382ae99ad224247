// The extractor on small fields: segments, stop words, verbs, proper nouns, unitermes, the
// character sets, counting and the image entries.
#include <gtest/gtest.h>

#include "extract/extraction.h"
#include "extract/extractionimage.h"

namespace {

// Loads the lexicon text into langue, adds the words of vide1 one by one as stop words, and stores
// vide2 as the list of splitters.
TLexicalResources makeResources(const QString &lexicon, const QStringList &vide1, const QStringList &vide2)
{
    TLexicalResources resources;
    resources.langue.loadText(lexicon);
    for (const QString &word : vide1)
        resources.vide1.add(word);
    resources.vide2 = vide2;
    return resources;
}

struct Outcome
{
    TDocumentImage image;
    TGroupesParTaille candidates;
    QStringList properNouns;
    QList<bool> filled;   // false for a field the run would warn about

    // "FORM FORM | ..." of document d.
    QString forms(int d) const { return image[d].formes.join(u' '); }
    QString references(int d) const { return image[d].references.join(u' '); }
    // "W W/occ" of list k (1-based).
    QStringList groups(int k) const
    {
        QStringList out;
        for (const TGroupe &group : candidates[k - 1])
            out << groupText(group) + u'/' + QString::number(group.occ);
        return out;
    }
};

Outcome extract(const TExtractionSettings &settings, TLexicalResources &resources, const QStringList &fields)
{
    // Fields are prepared and processed in order into one byte buffer that starts with the field
    // count, the layout parseImage reads back. Candidates and proper nouns gather over all fields.
    TTermExtractor extractor(settings, resources);
    QByteArray bytes;
    appendImageInt32(bytes, qint32(fields.size()));
    Outcome outcome;
    for (const QString &field : fields) {
        TPreparedDocument prepared;
        extractor.prepare(field, prepared);
        // filled is read from prepare, before process runs.
        outcome.filled << !prepared.emptyField;
        extractor.process(prepared, bytes);
    }
    EXPECT_TRUE(parseImage(bytes, outcome.image));
    outcome.candidates = extractor.candidates();
    outcome.properNouns = extractor.properNouns();
    return outcome;
}

const QStringList kFrenchStopWords{QStringLiteral("LE"), QStringLiteral("LA"), QStringLiteral("DE"),
                                   QStringLiteral("DES"), QStringLiteral("THE"), QStringLiteral("OF")};

} // namespace

TEST(Extraction, StopWordsLeaveTheSegmentWholeAndSplittersCutIt)
{
    TLexicalResources resources = makeResources(QString(), kFrenchStopWords, {QStringLiteral(".")});
    const Outcome withSplitter = extract({}, resources, {QStringLiteral("Le système de gestion des stocks.")});
    // The stop words LE, DE and DES vanish without cutting the segment, so SYSTEME GESTION STOCKS
    // stays one run and gives two pairs and a triple. The splitter "." gives way to the break that
    // ends each field, and the letters lose their accents and are upper-cased.
    EXPECT_EQ(withSplitter.forms(0), QStringLiteral("SYSTEME GESTION STOCKS |"));
    // Lists are sorted, so GESTION STOCKS comes before SYSTEME GESTION.
    EXPECT_EQ(withSplitter.groups(2), (QStringList{QStringLiteral("GESTION STOCKS/1"), QStringLiteral("SYSTEME GESTION/1")}));
    EXPECT_EQ(withSplitter.groups(3), QStringList{QStringLiteral("SYSTEME GESTION STOCKS/1")});
    EXPECT_TRUE(withSplitter.groups(4).isEmpty());

    resources.vide2.clear();
    const Outcome without = extract({}, resources, {QStringLiteral("Le système de gestion des stocks.")});
    // Without splitters, "." stays a token and even forms the pair "STOCKS .".
    EXPECT_EQ(without.forms(0), QStringLiteral("SYSTEME GESTION STOCKS . |"));
    EXPECT_TRUE(without.groups(2).contains(QStringLiteral("STOCKS ./1")));

    TExtractionSettings keep;
    // With stopWords off, LE stays in the forms.
    keep.stopWords = false;
    const Outcome kept = extract(keep, resources, {QStringLiteral("le stock")});
    EXPECT_EQ(kept.forms(0), QStringLiteral("LE STOCK |"));
}

TEST(Extraction, CountsEveryOccurrenceAndMergesGroupsWithTheSameLetters)
{
    TLexicalResources resources = makeResources(QString(), {}, {QStringLiteral(",")});
    TExtractionSettings settings;
    // One threshold per size, 1 to 4; the 0 for size 4 turns its counting off.
    settings.thresholds = {1, 1, 1, 0};
    const Outcome outcome = extract(settings, resources,
                                    {QStringLiteral("gestion stocks, gestion stocks"), QStringLiteral("gestion stocks a b c d"),
                                     QStringLiteral("ab c, a bc")});
    // GESTION STOCKS counts 3: twice in the first field, where the comma cuts between the two, and
    // once in the second.
    EXPECT_TRUE(outcome.groups(2).contains(QStringLiteral("GESTION STOCKS/3")));
    // "AB C" and "A BC" both read ABC with their words joined, so they form one group under the
    // spelling met first, counting 2.
    EXPECT_TRUE(outcome.groups(2).contains(QStringLiteral("AB C/2")));   // A BC joins the group met first
    EXPECT_FALSE(outcome.groups(2).contains(QStringLiteral("A BC/1")));
    EXPECT_TRUE(outcome.groups(4).isEmpty());   // threshold 0: size 4 is not counted at all
    // Lists are sorted by the concatenated words.
    const QStringList pairs = outcome.groups(2);
    // With words joined, "A B" reads AB and sorts ahead of ABC and GESTIONSTOCKS.
    EXPECT_EQ(pairs.first(), QStringLiteral("A B/1"));

    TGroupesParTaille filtered = outcome.candidates;
    // The filter applies its own per-size minimums in place on the copy, 3 for pairs here.
    applyFrequencyFilter(filtered, {1, 3, 2, 0});
    EXPECT_EQ(filtered[1].size(), 1);   // only GESTION STOCKS reaches 3
}

TEST(Extraction, VerbChoices)
{
    // Each line gives a form, its reference and a category, V for the verbs; SOUPES is a noun.
    const QString lexicon = QStringLiteral("MANGENT\tMANGER\tV\r\nMANGER\tMANGER\tV\r\nSOUPES\tSOUPE\tN\r\n");
    TLexicalResources resources = makeResources(lexicon, {}, {});
    // supprimer drops the first MANGENT and leaves a break. infinitif puts a break and then MANGER
    // in its place. ignorer only puts the break before it. References map each form through the
    // lexicon, SOUPES to SOUPE and MANGENT to MANGER.
    const struct { TVerbChoice choice; const char16_t *forms, *references; } cases[] = {
        {TVerbChoice::supprimer, u"ILS | LA SOUPES MANGENT |", u"ILS | LA SOUPE MANGER |"},
        {TVerbChoice::infinitif, u"ILS | MANGER LA SOUPES MANGENT |", u"ILS | MANGER LA SOUPE MANGER |"},
        {TVerbChoice::ignorer, u"ILS | MANGENT LA SOUPES MANGENT |", u"ILS | MANGER LA SOUPE MANGER |"},
    };
    for (const auto &c : cases) {
        TExtractionSettings settings;
        settings.verbs = c.choice;
        // The last token of the field is a verb too, and is left alone.
        const Outcome outcome = extract(settings, resources, {QStringLiteral("ils mangent la soupes mangent")});
        EXPECT_EQ(outcome.forms(0), QString::fromUtf16(c.forms)) << int(c.choice);
        EXPECT_EQ(outcome.references(0), QString::fromUtf16(c.references)) << int(c.choice);
    }
    // A verb that opens the field gets no break before it.
    TExtractionSettings ignore;
    ignore.verbs = TVerbChoice::ignorer;
    EXPECT_EQ(extract(ignore, resources, {QStringLiteral("mangent la soupe")}).forms(0), QStringLiteral("MANGENT LA SOUPE |"));
    // ILS, missing from the lexicon, is recorded in extras; SOUPES, which the lexicon has, is not.
    EXPECT_TRUE(resources.extras.contains(u"ILS"));
    EXPECT_FALSE(resources.extras.contains(u"SOUPES"));
}

TEST(Extraction, TextPreparationSettings)
{
    TLexicalResources resources = makeResources(QString(), {}, {QStringLiteral(","), QStringLiteral(";")});
    TExtractionSettings unitermes;
    // unitermes joins the words of each segment with '_', also inside "text-mining" and "U.S.A.",
    // and the splitters become breaks.
    unitermes.unitermes = true;
    EXPECT_EQ(extract(unitermes, resources, {QStringLiteral("data mining; text-mining, U.S.A.")}).forms(0),
              QStringLiteral("DATA_MINING | TEXT_MINING | U_S_A |"));
    // A field of blanks and a dash leaves nothing, so it counts as empty.
    EXPECT_EQ(extract(unitermes, resources, {QStringLiteral("  - ")}).filled, QList<bool>{false});

    const Outcome digits = extract({}, resources, {QStringLiteral("COVID-19 en 2020")});
    // Digits go by default, leaving "COVID-" and dropping "2020" entirely.
    EXPECT_EQ(digits.forms(0), QStringLiteral("COVID- EN |"));
    TExtractionSettings keepDigits;
    keepDigits.removeDigits = false;
    EXPECT_EQ(extract(keepDigits, resources, {QStringLiteral("COVID-19")}).forms(0), QStringLiteral("COVID-19 |"));

    // CR is a blank, LF a full stop, the tab and apostrophe blanks.
    EXPECT_EQ(extract({}, resources, {QStringLiteral("l'eau\tvive\r\nsuite")}).forms(0), QStringLiteral("L EAU VIVE . SUITE |"));
}

TEST(Extraction, TypographicUnicodeCharactersJoinTheSetsOfTheirSingleByteCodes)
{
    TLexicalResources resources = makeResources(QString(), {}, {QStringLiteral("…"), QStringLiteral(".")});
    const Outcome outcome = extract({}, resources,
                                    {QStringLiteral("“Œuvres” ‘complètes’ — «tome» – „deux“ • ‹trois›… ˜fin")});
    // Typographic quotes, dashes and the bullet act as blanks, "…" acts as a splitter and gives a
    // break, and Œ is kept as a letter.
    EXPECT_EQ(outcome.forms(0), QStringLiteral("ŒUVRES COMPLETES TOME DEUX TROIS | FIN |"));
    // The same characters as single-byte codes (C1 controls) behave alike.
    const Outcome controls = extract({}, resources, {QStringLiteral("\u0093a\u0094 b\u0085c")});
    EXPECT_EQ(controls.forms(0), QStringLiteral("A B \u0085 C |"));
}

TEST(Extraction, ProperNounsKeepTheirInnerStopWordsAndStandAlone)
{
    TLexicalResources resources = makeResources(QString(), kFrenchStopWords, {QStringLiteral(".")});
    TExtractionSettings settings;
    // With properNouns on, the nouns found are listed once each, BANK OF THE WEST keeping OF and
    // THE. In the forms they are replaced by their words joined with '_', set between breaks.
    settings.properNouns = true;
    const Outcome outcome = extract(settings, resources,
                                    {QStringLiteral("Hier The Bank Of The West a vu New York New York. La Défense"),
                                     QStringLiteral("la bank of the west et new york new york")});
    EXPECT_EQ(outcome.properNouns, (QStringList{QStringLiteral("BANK OF THE WEST"), QStringLiteral("NEW YORK NEW YORK"),
                                                QStringLiteral("DEFENSE")}));
    // LA goes after breaks have been merged, so two breaks stand side by side.
    EXPECT_EQ(outcome.forms(0), QStringLiteral("HIER | BANK_OF_THE_WEST | A VU | NEW_YORK_NEW_YORK | | DEFENSE |"));
    // In the lower-case second field the same words are still replaced; mid(2) drops the leading
    // "| " since no break opens the field.
    EXPECT_EQ(outcome.forms(1), QStringLiteral("| BANK_OF_THE_WEST | ET | NEW_YORK_NEW_YORK |").mid(2));
}

TEST(Extraction, EveryWholeWordOccurrenceIsReplacedEvenWhenOccurrencesTouch)
{
    TLexicalResources resources = makeResources(QString(), {}, {QStringLiteral("."), QStringLiteral("ET")});
    TExtractionSettings settings;
    settings.properNouns = true;
    const Outcome outcome = extract(settings, resources,
                                    {QStringLiteral("voir Ses Amis ses amis ses amis . . . et et fin")});
    // Three touching occurrences are each replaced, and the run of splitters ". . . et et" merges
    // into one break.
    EXPECT_EQ(outcome.forms(0), QStringLiteral("VOIR | SES_AMIS | SES_AMIS | SES_AMIS | FIN |"));
}

TEST(Extraction, EmptyFieldsGiveEmptyImageEntries)
{
    TLexicalResources resources = makeResources(QString(), {QStringLiteral("SEUL")}, {});
    // An empty field is flagged and gives an empty entry. A field holding only a stop word counts
    // as filled, yet its entry is empty too, without a break.
    const Outcome outcome = extract({}, resources, {QString(), QStringLiteral("seul"), QStringLiteral("mot")});
    EXPECT_EQ(outcome.filled, (QList<bool>{false, true, true}));
    ASSERT_EQ(outcome.image.size(), 3);
    EXPECT_TRUE(outcome.image[0].formes.isEmpty());
    EXPECT_TRUE(outcome.image[1].formes.isEmpty());
    EXPECT_EQ(outcome.forms(2), QStringLiteral("MOT |"));
}

TEST(ExtractionImage, LongTokensAreCutAtACharacterBoundary)
{
    // Image strings are cut to at most 255 UTF-8 bytes without splitting a character. 200 é take
    // 400 bytes, so 127 characters are kept, 254 bytes. 84 € take 252 bytes, and the emoji's 4
    // more bytes would make 256.
    const struct { QString token; qsizetype bytes; } cases[] = {
        {QString(255, u'A'), 255},
        {QString(300, u'A'), 255},
        {QString(200, QChar(0xE9)), 254},                                // two-byte characters
        {QString(84, QChar(0x20AC)) + QStringLiteral("\U0001F600"), 252},   // a four-byte one would not fit
    };
    for (const auto &c : cases) {
        const QByteArray bytes = imageStringBytes(c.token);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_TRUE(c.token.startsWith(QString::fromUtf8(bytes)));
    }
    TLexicalResources resources = makeResources(QString(), {}, {});
    const QString longWord = QString(130, QChar(0xC9));   // normalised to E
    const Outcome outcome = extract({}, resources, {longWord + QStringLiteral(" ") + QString(300, u'z')});
    // É is normalised to E before the cut, so the 130 characters fit in 255 bytes and all remain,
    // while 300 z are cut to 255 Z.
    EXPECT_EQ(outcome.image[0].formes[0], QString(130, u'E'));
    EXPECT_EQ(outcome.image[0].references[1], QString(255, u'Z'));
    // The second size-1 group, the Z word since lists are sorted, keeps all 300 letters.
    EXPECT_EQ(groupText(outcome.candidates[0][1]).size(), 300);   // groups keep the whole word
}
