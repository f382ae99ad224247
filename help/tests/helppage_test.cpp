// The page as the plain view reads it: chapters, the chapter a number opens, the search, and
// the scripts the web view runs.
#include <gtest/gtest.h>

#include "help/helppage.h"

namespace {

// Three chapters: c0; c113, whose id follows another attribute and whose heading holds a <b>; and
// c50 under an h2. The head holds a script that must be dropped and a style that must be kept.
const char page[] =
    "<html lang=\"fr\"><head><title>Aide</title><script src=\"help.js\"></script><style>h1{color:red}</style></head><body>"
    "<section id=\"c0\"><h1>Bienvenue</h1><p>Le chemin d'une &eacute;tude.</p></section>"
    "<section class=\"x\" id=\"c113\"><h1>Le diagramme <b>stratégique</b></h1>"
    "<p>Centralité et densité : quatre quadrants. La densité mesure les liens internes.</p></section>"
    "<section id=\"c50\"><h2>Extraction</h2><p>Les termes candidats, leur fréquence&nbsp;; DENSITE n'y est pas.</p></section>"
    "</body></html>";

} // namespace

TEST(HelpPage, ChaptersAreTheSectionsWithTheirFirstHeading)
{
    const THelpPage help = parseHelpPage(QString::fromUtf8(page));
    ASSERT_EQ(help.chapters.size(), 3);
    EXPECT_EQ(help.chapters[1].number, 113);
    EXPECT_EQ(help.chapters[1].title, QStringLiteral(u"Le diagramme stratégique"));
    // Tags are removed without leaving a space, so the heading and the paragraph run together, and
    // &eacute; becomes é.
    EXPECT_EQ(help.chapters[0].text, QStringLiteral(u"BienvenueLe chemin d'une étude."));
    EXPECT_FALSE(help.head.contains(QStringLiteral("help.js")));
    EXPECT_TRUE(help.head.contains(QStringLiteral("h1{color:red}")));

    EXPECT_EQ(help.chapterToOpen(50)->number, 50);
    EXPECT_EQ(help.chapterToOpen(999)->number, 0);   // an unknown number opens the welcome chapter
    // An empty page has no chapter to fall back to.
    EXPECT_EQ(THelpPage().chapterToOpen(0), nullptr);
}

TEST(HelpPage, SearchFindsChaptersHoldingEveryWord)
{
    const THelpPage help = parseHelpPage(QString::fromUtf8(page));
    // Chapter 113 holds "densité" twice and chapter 50 holds "DENSITE" once, so the first case
    // puts 113 before 50. The query "   " splits into no words and finds nothing.
    const struct
    {
        const char *text;
        QList<int> chapters;
    } cases[] = {
        {"densite", {113, 50}},                  // accents and case do not count; most hits first
        {"DENSITÉ liens", {113}},                // every word
        {"strat", {113}},                        // inside a longer word
        {"fréquence termes", {50}},
        {"quadrant inconnu", {}},
        {"étude", {0}},                          // an entity of the page is its letter
        {"   ", {}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(help.search(QString::fromUtf8(test.text)), test.chapters) << test.text;
}

TEST(HelpPage, ScriptCallsKeepTheTextInsideItsString)
{
    EXPECT_EQ(openChapterScript(113), QStringLiteral("(function(){try{oc(113);return true;}catch(e){return false;}})()"));
    const QString call = searchScript(QStringLiteral("a'b\\c\n</script>\u00e9"));
    // Takes what lies between "oa(" and ");return", which is the quoted literal.
    const QString literal = call.section(QStringLiteral("oa("), 1).section(QStringLiteral(");return"), 0, 0);
    EXPECT_EQ(literal, QStringLiteral("'a\\u0027b\\u005cc\\u000a\\u003c\\u002fscript\\u003e\\u00e9'"));
}

TEST(HelpPage, ChaptersReadAsTextForTheCommandLine)
{
    const QString html = QStringLiteral(
        "<h1>The  four\nquadrants</h1><p>Centrality&nbsp;across, density up.</p>"
        "<p class=\"picture\"><img src=\"help-pictures/en-diagram.png\" alt=\"The diagram\"></p>"
        "<ul><li>motor themes: developed and at the heart of the field of study</li><li>basic</li></ul>"
        "<table><tr><th>Quadrant</th><th>Place</th></tr><tr><td>1</td><td>upper right</td></tr></table><p>End.</p>");
    // At width 40, the first list item wraps at its last space before column 40 and its
    // continuation is indented two spaces. The table rows keep their tabs and are not wrapped, and
    // the double space and line feed in the heading collapse to single spaces.
    EXPECT_EQ(htmlToReadableText(html, 40), QStringLiteral("The four quadrants\n\n"
                                                           "Centrality across, density up.\n\n"
                                                           "[The diagram]\n\n"
                                                           "- motor themes: developed and at the\n"
                                                           "  heart of the field of study\n"
                                                           "- basic\n\n"
                                                           "Quadrant\tPlace\n"
                                                           "1\tupper right\n\n"
                                                           "End."));
}
