// The Help window driven as the main program drives it (app/ui/helpclient.h), on the plain
// view: language, title and chapter messages, the trees, the search and the links.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include "app/inifile.h"
#include "app/installation.h"
#include "app/ui/helpclient.h"
#include "app/vxglobal.h"
#include "help/helpplacement.h"
#include "help/ui/formhelpmain.h"
#include "help/ui/helpview.h"
#include "tests/support/testsupport.h"

namespace {

// Builds a three-chapter page with sections c0, c113 and c50; c0 links to c50, and c113's body
// repeats a word that c50's body holds once, so the search ranks c113 first.
QByteArray helpPage(const char *language, const char *welcome, const char *diagram, const char *extraction)
{
    return QByteArray("<html lang=\"") + language + "\"><head><script src=\"help.js\"></script></head><body>"
        + "<section id=\"c0\"><h1>" + welcome + "</h1><p><a href=\"#c50\">" + extraction + "</a></p></section>"
        + "<section id=\"c113\"><h1>" + diagram + "</h1><p>densit\xC3\xA9 centralit\xC3\xA9 densit\xC3\xA9</p></section>"
        + "<section id=\"c50\"><h1>" + extraction + "</h1><p>densite</p></section></body></html>";
}

class HelpWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own temporary user folder holding the translation database and both
        // languages' page, contents menu and keyword files; the English keywords lack the
        // extraction entry.
        qputenv("TAVIRENE_USER_DIR", m_user.path().toUtf8());
        buildTranslationDatabase(dataFolder() + QStringLiteral("translations"), userFolder() + QStringLiteral("langues.db"), nullptr);
        writeWholeFile(userFolder() + QStringLiteral("fr-help.html"),
                       helpPage("fr", "Bienvenue", "Le diagramme strat\xC3\xA9gique", "Extraction des termes"));
        writeWholeFile(userFolder() + QStringLiteral("en-help.html"), helpPage("en", "Welcome", "The strategic diagram", "Term extraction"));
        writeWholeFile(userFolder() + QStringLiteral("fr-menu.txt"), "Bienvenue [0]\nLa m\xC3\xA9thode [113]\n\tExtraction [50]\n");
        writeWholeFile(userFolder() + QStringLiteral("en-menu.txt"), "Welcome [0]\nThe method [113]\n\tExtraction [50]\n");
        writeWholeFile(userFolder() + QStringLiteral("fr-kwds.txt"), "quadrant\n\tdiagramme|113\n\textraction|50\n");
        writeWholeFile(userFolder() + QStringLiteral("en-kwds.txt"), "quadrant\n\tdiagram|113\n");
    }
    void TearDown() override
    {
        // Resets the starter and the language flag so later tests neither start a window nor run
        // in English.
        setHelpProgramStarter([] { return false; });
        setLanguageFlag(0);
        qunsetenv("TAVIRENE_USER_DIR");
    }

    QTemporaryDir m_user;
};

} // namespace

TEST_F(HelpWindow, TheMainProgramStartsHelpWhichShowsTheChapterInItsLanguage)
{
    std::unique_ptr<TFormHelpMain> help;
    int quits = 0;
    // showHelpTopic starts Help through this starter, which builds the window in this process and
    // returns whether it got the socket.
    setHelpProgramStarter([&] {
        help = std::make_unique<TFormHelpMain>(false);
        setLanguageFlag(1);   // the window, in its own process elsewhere, starts in French
        QObject::connect(help.get(), &TFormHelpMain::quitRequested, help.get(), [&] { ++quits; });
        return help->listen();
    });
    setLanguageFlag(1);
    ASSERT_TRUE(showHelpTopic(113));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Tavirene Help"));
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->tabs()->tabText(0), QStringLiteral("Contents"));
    EXPECT_EQ(help->tabs()->tabText(1), QStringLiteral("Index, search"));
    EXPECT_EQ(help->searchText()->placeholderText(), QStringLiteral("search"));
    EXPECT_EQ(help->currentChapter(), 113);
    EXPECT_TRUE(help->view()->shownText().contains(QStringLiteral("The strategic diagram")));
    ASSERT_EQ(help->contentsTree()->topLevelItemCount(), 2);
    QTreeWidgetItem *extraction = help->contentsTree()->topLevelItem(1)->child(0);
    // The trailing space from 'Extraction [50]' in the menu file is kept in the title.
    EXPECT_EQ(extraction->text(0), QStringLiteral("Extraction "));

    // Running: the next request is only the chapter, which the contents show.
    ASSERT_TRUE(showHelpTopic(50));
    EXPECT_EQ(help->currentChapter(), 50);
    EXPECT_TRUE(help->view()->shownText().contains(QStringLiteral("Term extraction")));
    EXPECT_EQ(help->contentsTree()->currentItem(), extraction);
    EXPECT_TRUE(extraction->parent()->isExpanded());

    closeHelp();
    EXPECT_EQ(quits, 1);   // then it answers no more
    EXPECT_FALSE(help->isVisible());
    // closeEvent saved a placement because the window had been shown.
    EXPECT_FALSE(readHelpPlacement(helpSettingsFileName()).window.isNull());
}

TEST_F(HelpWindow, TreesSearchAndLinksOpenChapters)
{
    TFormHelpMain help(false);
    help.setLanguage(QStringLiteral("fr"));
    help.show();
    EXPECT_EQ(help.tabs()->tabText(0), QStringLiteral("Contenu"));
    EXPECT_EQ(help.tabs()->tabText(1), QStringLiteral("Index, rechercher"));

    // A keyword alone only opens its branch; the entries under it open their chapter, remembered negative.
    QTreeWidgetItem *keyword = help.keywordTree()->topLevelItem(0);
    emit help.keywordTree()->itemClicked(keyword, 0);
    EXPECT_TRUE(keyword->isExpanded());
    EXPECT_EQ(help.currentChapter(), 0);
    emit help.keywordTree()->itemClicked(keyword->child(1), 0);
    EXPECT_EQ(help.currentChapter(), -50);
    EXPECT_TRUE(help.view()->shownText().contains(QStringLiteral("Extraction des termes")));

    QTreeWidgetItem *method = help.contentsTree()->topLevelItem(1);
    // Clicking a contents branch expands it and opens its chapter, replacing -50 with 113.
    emit help.contentsTree()->itemClicked(method, 0);
    EXPECT_TRUE(method->isExpanded());
    EXPECT_EQ(help.currentChapter(), 113);

    const struct
    {
        const char *typed;
        bool enabled;
    } texts[] = {{"ab", false}, {"  ab  ", false}, {"abc", true}, {" d\xC3\xA9n ", true}};
    for (const auto &text : texts) {
        help.searchText()->setText(QString::fromUtf8(text.typed));
        EXPECT_EQ(help.searchButton()->isEnabled(), text.enabled) << text.typed;
    }

    // The search lists the chapters holding the words, most hits first, as links that open them.
    help.searchText()->setText(QStringLiteral(" DENSITE "));
    // Enter goes through the enabled button to runSearch.
    emit help.searchText()->returnPressed();
    const QString results = help.view()->shownText();
    // The upper-case query still finds both chapters in rank order, and c0 is left out.
    EXPECT_TRUE(results.contains(QStringLiteral("Recherche : DENSITE"))) << results.toStdString();
    EXPECT_LT(results.indexOf(QStringLiteral(u"Le diagramme stratégique")), results.indexOf(QStringLiteral("Extraction des termes")));
    EXPECT_FALSE(results.contains(QStringLiteral("Bienvenue")));
    auto *browser = qobject_cast<QTextBrowser *>(help.view()->widget());
    ASSERT_TRUE(browser);
    // A result link opens its chapter, which then starts the shown text.
    emit browser->anchorClicked(QUrl(QStringLiteral("#c113")));
    EXPECT_TRUE(help.view()->shownText().startsWith(QStringLiteral(u"Le diagramme stratégique")));
    // The contents follow the links of the page.
    emit browser->anchorClicked(QUrl(QStringLiteral("#c50")));
    // A page link sets the current chapter and selects its contents entry.
    EXPECT_EQ(help.currentChapter(), 50);
    EXPECT_EQ(help.contentsTree()->currentItem(), help.contentsTree()->topLevelItem(1)->child(0));

    // Files that cannot be read give empty trees and an empty page.
    QFile::remove(userFolder() + QStringLiteral("en-help.html"));
    QFile::remove(userFolder() + QStringLiteral("en-menu.txt"));
    help.setLanguage(QStringLiteral("en"));
    EXPECT_EQ(help.contentsTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(help.view()->shownText().trimmed().isEmpty());
    EXPECT_EQ(help.keywordTree()->topLevelItemCount(), 1);
}
