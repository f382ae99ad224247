// The normalised form, the group helpers and the loaders of the lexicon folder.
#include <gtest/gtest.h>

#include <QDir>

#include "app/feedback.h"
#include "extract/lexicon.h"
#include "tests/support/testsupport.h"

namespace {

// Only Error messages are kept; other kinds are ignored.
struct ErrorRecorder : UserMessages
{
    QStringList errors;
    void message(Kind kind, const QString &text) override
    {
        if (kind == Kind::Error)
            errors << text;
    }
};

// Taille is the number of words passed, empty ones included.
TGroupe group(std::initializer_list<const char *> words)
{
    TGroupe g;
    int i = 0;
    for (const char *word : words)
        g.mot(i++) = QString::fromUtf8(word);
    g.taille = uint8_t(words.size());
    return g;
}

} // namespace

TEST(Normalise, FoldsAccentsAndUpperCasesOneCharacterForOne)
{
    // Each expected string has the same length as its input. Œ stays one letter and ß is not
    // expanded. Punctuation and digits pass through unchanged.
    const struct { const char *text, *expected; } cases[] = {
        {"Économie des Ménages", "ECONOMIE DES MENAGES"},
        {"Ça coûte", "CA COUTE"},
        {"Æther", "ATHER"},
        {"ÿ", "Ÿ"},
        {"Ñandú øre Ý ý", "NANDU ORE Y Y"},
        {"Ð ð þ ß", "D Ð Þ ß"},   // only the capital eth is in the table
        {"œuvre, l'été ; «x» 1+1", "ŒUVRE, L'ETE ; «X» 1+1"},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(normalise(text), QString::fromUtf8(c.expected)) << c.text;
        // The length check proves that no character is ever replaced by two.
        EXPECT_EQ(normalise(text).size(), text.size()) << c.text;
    }
}

TEST(TermGroups, EqualityTextAndOccurrenceCount)
{
    EXPECT_TRUE(groupsEqual(group({"GESTION", "STOCKS"}), group({"GESTION", "STOCKS"})));
    // Word comparison is case-sensitive.
    EXPECT_FALSE(groupsEqual(group({"GESTION", "STOCKS"}), group({"GESTION", "Stocks"})));
    EXPECT_FALSE(groupsEqual(group({"GESTION"}), group({"GESTION", "STOCKS"})));
    TGroupe stale = group({"GESTION"});
    stale.mot2 = QStringLiteral("OLD");   // words after taille do not count
    EXPECT_TRUE(groupsEqual(stale, group({"GESTION"})));

    // An empty middle word is skipped when the text is built, so only one space joins A and C.
    TGroupe gapped = group({"A", "", "C"});
    EXPECT_EQ(groupText(gapped), QStringLiteral("A C"));
    EXPECT_EQ(groupText(group({"SYSTEME", "GESTION", "STOCKS"})), QStringLiteral("SYSTEME GESTION STOCKS"));

    EXPECT_EQ(countOccurrences(u"A B C D", u" "), 3);
    // Matches do not overlap: "AAAA" holds "AA" twice, not three times. An empty needle counts 0.
    EXPECT_EQ(countOccurrences(u"AAAA", u"AA"), 2);
    EXPECT_EQ(countOccurrences(u"ABC", u""), 0);
}

TEST(LanguageLexicon, FirstLineWinsKeysIgnoreCaseButNotAccents)
{
    TLexiqueLangue lexicon;
    // The 5 entries are MANGEAIENT, ÉTÉ, maison, RAPIDEMENT and SANSTAB. The blank line is
    // skipped, and "mangeaient" repeats the first key ignoring case, so it is dropped.
    lexicon.loadText(QStringLiteral("MANGEAIENT\tMANGER\tV\r\n\r\nmangeaient\tAUTRE\tN\r\n"
                                    "ÉTÉ\tÊTRE\tV\r\nmaison\tMAISON\tN\r\nRAPIDEMENT\tRAPIDEMENT\tD\r\n"
                                    "SANSTAB\r\n"));
    EXPECT_EQ(lexicon.count(), 5);
    const TLexicLangObject *verb = lexicon.find(u"MANGEAIENT");
    ASSERT_NE(verb, nullptr);
    // The first line's reference and category win over the later AUTRE / N line.
    EXPECT_EQ(verb->termeref, QStringLiteral("MANGER"));
    EXPECT_EQ(verb->cat, catVerbe);
    ASSERT_NE(lexicon.find(u"MAISON"), nullptr);   // lower-case form, upper-case token
    EXPECT_EQ(lexicon.find(u"MAISON")->cat, catNom);
    EXPECT_EQ(lexicon.find(u"RAPIDEMENT")->cat, catNom);   // only V is told apart
    // Accents stay significant: ETE does not find ÉTÉ.
    EXPECT_EQ(lexicon.find(u"ETE"), nullptr);
    ASSERT_NE(lexicon.find(u"été"), nullptr);
    ASSERT_NE(lexicon.find(u"SANSTAB"), nullptr);
    // A line with no TAB still loads, with an empty reference.
    EXPECT_TRUE(lexicon.find(u"SANSTAB")->termeref.isEmpty());
}

// The lexicon's table folds letters as it compares them; it must find exactly the forms whose
// case-insensitive key is the key of a loaded form, whatever the script.
TEST(LanguageLexicon, LookupsAgreeWithTheCaseInsensitiveKey)
{
    const QStringList forms{u"MAISON"_qs, u"été"_qs,  u"STRASSE"_qs, u"straße"_qs,     u"ΣΟΦΙΑ"_qs,
                            u"ΟΔΟΣ"_qs,   u"µ"_qs,    u"İSTANBUL"_qs, u"ǅEMAL"_qs,     u"ﬁn"_qs,
                            u"Œuvre"_qs,  u"ÿ"_qs,    u"K"_qs,        u"Å"_qs,         u"\U0001D400X"_qs};
    const QStringList probes{u"maison"_qs, u"MaIsOn"_qs, u"ÉTÉ"_qs,     u"ETE"_qs,     u"strasse"_qs,
                             u"STRAßE"_qs, u"σοφια"_qs,  u"σοφιας"_qs,  u"οδος"_qs,    u"οδοσ"_qs,
                             u"Μ"_qs,      u"μ"_qs,      u"istanbul"_qs, u"i̇stanbul"_qs, u"ǆemal"_qs,
                             u"ǄEMAL"_qs,  u"FIN"_qs,    u"ﬁN"_qs,      u"œUVRE"_qs,   u"Ÿ"_qs,
                             u"k"_qs,      u"\u212A"_qs, u"å"_qs,       u"\u212B"_qs,  u""_qs,
                             u"MAISONS"_qs, u"\U0001D400x"_qs};
    TLexiqueLangue lexicon;
    QStringList keys;
    for (const QString &form : forms) {
        // Each form is its own termeref, so a found entry can be traced back to its index in keys.
        lexicon.add(form, TLexicLangObject{form, catNom});
        keys << caseInsensitiveKey(form);
    }
    for (const QString &probe : probes + forms) {
        const TLexicLangObject *found = lexicon.find(probe);
        // The expected answer is the position of the probe's key among the loaded keys. Forms are
        // probed too, so each must find itself. If two forms shared a key, indexOf picks the
        // earlier one, so the test expects the entry added first.
        const qsizetype keyAt = keys.indexOf(caseInsensitiveKey(probe));
        ASSERT_EQ(found != nullptr, keyAt >= 0) << probe.toStdString();
        if (found)
            EXPECT_EQ(found->termeref, forms[keyAt]) << probe.toStdString();
    }
}

TEST(LanguageLexicon, FileEncodingFollowsTheByteOrderMark)
{
    const QString expected = QStringLiteral("ÉTÉ");
    const QByteArray line = "\t\xC3\x8ATRE\tV\r\n";
    // Only the first three characters are compared; they must be ÉTÉ whichever encoding held them.
    EXPECT_EQ(decodeLanguageLexiconBytes("\xC9T\xC9" + QByteArray("\t")).left(3), expected);   // Windows-1252
    EXPECT_EQ(decodeLanguageLexiconBytes("\xEF\xBB\xBF\xC3\x89T\xC3\x89" + line).left(3), expected);
    QByteArray utf16("\xFF\xFE");
    const QString text = expected + QStringLiteral("\tETRE\tV");
    // The raw UTF-16 code units follow the FF FE mark. The decoded text must drop the mark and
    // equal text exactly.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(decodeLanguageLexiconBytes(utf16), text);
}

TEST(LexiconFolder, LoadersReadTheirFilesAndReportMissingOnes)
{
    ScopedUserDir dir;
    const QString folder = dir.path();
    ErrorRecorder messages;
    // The stale entry proves that a failed load empties the language lexicon (count 0 below).
    lexicalResources().langue.add(QStringLiteral("STALE"), {});
    EXPECT_FALSE(loadLanguageLexicon(folder, messages));
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("Impossible de lire le lexique linguistique")});
    EXPECT_EQ(lexicalResources().langue.count(), 0);
    // A missing stop-word file gives -1.
    EXPECT_EQ(loadStopWords1(folder), -1);
    EXPECT_EQ(loadStopWords2(folder), -1);

    writeWholeFile(folder + QStringLiteral("VX_langue.vxx"), "MANGENT\tMANGER\tV\r\n");
    // The BOM and the blank line are skipped, and "le" repeats LE. That leaves 2 words, LE and
    // DES.
    writeWholeFile(folder + QStringLiteral("VX_vide_1.vxx"), "\xEF\xBB\xBFLE\r\n\r\nle\nDES\n");
    // List 2 keeps multi-word splitters such as "DE LA" and punctuation such as ".".
    writeWholeFile(folder + QStringLiteral("VX_vide_2.vxx"), "\xEF\xBB\xBF.\r\n\r\nDE LA\r\n");
    EXPECT_TRUE(loadLanguageLexicon(folder, messages));
    EXPECT_EQ(lexicalResources().langue.count(), 1);
    EXPECT_EQ(loadStopWords1(folder), 2);
    // "Des" finds DES, so list 1 lookups ignore case.
    EXPECT_TRUE(lexicalResources().vide1.contains(u"Des"));
    EXPECT_EQ(loadStopWords2(folder), 2);
    EXPECT_EQ(lexicalResources().vide2, (QStringList{QStringLiteral("."), QStringLiteral("DE LA")}));
}

TEST(LexiconFolder, ExtrasAccumulateAndSurviveMissingOrUnwritableFiles)
{
    ScopedUserDir dir;
    const QString folder = dir.path();
    TWordSet &extras = lexicalResources().extras;
    // The extras list is shared across tests, so it is cleared first.
    extras.clear();
    addExtraWord(QStringLiteral("ZETA"));
    EXPECT_EQ(loadExtras(folder), 1);   // missing file: the list stays as it was
    // "zeta" adds nothing because ZETA is already held ignoring case; the saved count is 2.
    addExtraWord(QStringLiteral("zeta"));
    addExtraWord(QStringLiteral("ALPHA"));
    EXPECT_EQ(saveExtras(folder), 2);
    // The file is written sorted, with a UTF-8 BOM and CRLF line ends, keeping the spelling first
    // added.
    EXPECT_EQ(readWholeFile(folder + QStringLiteral("lex-extras.txt")), QByteArray("\xEF\xBB\xBF" "ALPHA\r\nZETA\r\n"));

    extras.clear();
    EXPECT_EQ(loadExtras(folder), 2);
    EXPECT_TRUE(extras.contains(u"alpha"));
    // A folder that does not exist makes the save return -1.
    EXPECT_EQ(saveExtras(folder + QStringLiteral("missing/")), -1);
}
