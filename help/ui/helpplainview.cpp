// The plain HTML view of the help page: no script runs, so the chapters and the search of
// the page come from help/helppage.h, which follows the rules of the page's script.
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "app/vxglobal.h"
#include "help/helppage.h"
#include "help/ui/helpview.h"

namespace {

// Shows the help page as HTML without running a script: each chapter or search result is rendered
// as a whole document made of the page's head and the chosen body.
class THelpPlainView : public QTextBrowser, public THelpView
{
public:
    THelpPlainView(QWidget *parent, HelpChapterShown chapterShown) : QTextBrowser(parent), m_chapterShown(std::move(chapterShown))
    {
        setObjectName(QStringLiteral("VuePage"));
        // The browser follows no link itself; anchorClicked goes to followLink, which decides.
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, &THelpPlainView::followLink);
    }

    QWidget *widget() override { return this; }

    void loadPage(const QString &fileName) override
    {
        m_page = readHelpPage(fileName);
        // Relative resources named by the page are looked up in the page file's folder.
        setSearchPaths({QFileInfo(fileName).absolutePath()});
        openChapter(0);
    }

    void openChapter(int number) override
    {
        const THelpChapter *chapter = m_page.chapterToOpen(number);
        // A chapter the page does not have shows an empty body.
        showBody(chapter ? chapter->html : QString());
    }

    void search(const QString &text) override
    {
        // The results are a heading with the escaped query, a note when nothing matched, then one
        // '#cN' link per found chapter, which followLink opens.
        QString body = QStringLiteral("<h1>") + translateFormat(QStringLiteral("Recherche : %s"), text).toHtmlEscaped()
            + QStringLiteral("</h1>");
        const QList<int> found = m_page.search(text);
        if (found.isEmpty())
            body += QStringLiteral("<p>") + translateText(QStringLiteral("Aucune page ne contient ces mots.")).toHtmlEscaped()
                + QStringLiteral("</p>");
        body += QStringLiteral("<ul>");
        for (int number : found)
            body += QStringLiteral("<li><a href=\"#c%1\">%2</a></li>").arg(number).arg(m_page.chapterToOpen(number)->title.toHtmlEscaped());
        showBody(body + QStringLiteral("</ul>"));
    }

    QString shownText() const override { return toPlainText(); }

private:
    void showBody(const QString &body)
    {
        setHtml(QStringLiteral("<html><head>") + m_page.head + QStringLiteral("</head><body>") + body
                + QStringLiteral("</body></html>"));
    }

    // Links between chapters open them; other anchors scroll; nothing leaves the help.
    void followLink(const QUrl &link)
    {
        // Only bare '#...' links act: '#c113' opens chapter 113 and reports it, while '#notes' or
        // '#cx' scrolls to that anchor.
        if (!link.isRelative() || !link.path().isEmpty())
            return;
        const QString fragment = link.fragment();
        bool isChapter = false;
        const int chapter = fragment.startsWith(u'c') ? fragment.mid(1).toInt(&isChapter) : 0;
        if (isChapter) {
            openChapter(chapter);
            if (m_chapterShown)
                m_chapterShown(chapter);
        } else
            scrollToAnchor(fragment);
    }

    THelpPage m_page;
    HelpChapterShown m_chapterShown;
};

} // namespace

THelpView *newPlainHelpView(QWidget *parent, HelpChapterShown chapterShown)
{
    return new THelpPlainView(parent, std::move(chapterShown));
}
