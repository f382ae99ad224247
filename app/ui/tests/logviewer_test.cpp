// The log viewer keeps every link inside the program: logbooks open in it, folders are listed
// in it, and other links only show where they lead.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "app/ui/logviewer.h"
#include "tests/support/testsupport.h"

TEST(LogViewer, FollowsLinksBetweenLogbooksAndIntoFolders)
{
    QTemporaryDir project;
    const QString log = project.path() + QStringLiteral("/Log/");
    const QString results = project.path() + QStringLiteral("/Clustering/");
    writeWholeFile(log + QStringLiteral("logbook-extract.html"),
                   "<html><body><p>extraction</p><a href=\"logbook-process.html\">process</a> <a href=\"../Clustering\">results</a> "
                   "<a href=\"https://example.org/x\">web</a> <a href=\"../Clustering/pairs.txt\">pairs</a></body></html>");
    writeWholeFile(log + QStringLiteral("logbook-process.html"), "<html><body><p>clustering run</p></body></html>");
    writeWholeFile(results + QStringLiteral("pairs.txt"), "a;b\n");
    writeWholeFile(results + QStringLiteral("report.html"), "<html><body><p>cluster report</p></body></html>");

    TFormLogViewer viewer;
    ASSERT_TRUE(viewer.showLogbook(log + QStringLiteral("logbook-extract.html")));
    QTextBrowser *page = viewer.browser();

    // Links that lead out of the program only show their target, the page stays.
    const struct
    {
        const char *link;
        const char *shown;
    } shownOnly[] = {{"https://example.org/x", "https://example.org/x"}, {"../Clustering/pairs.txt", "pairs.txt"}};
    for (const auto &link : shownOnly) {
        emit page->anchorClicked(QUrl(QString::fromUtf8(link.link)));
        EXPECT_TRUE(viewer.linkTarget()->isVisibleTo(&viewer)) << link.link;
        EXPECT_TRUE(viewer.linkTarget()->text().contains(QString::fromUtf8(link.shown))) << link.link;
        EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("extraction"))) << link.link;
    }

    emit page->anchorClicked(QUrl(QStringLiteral("logbook-process.html")));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Logbook ") + log + QStringLiteral("logbook-process.html"));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("clustering run")));
    EXPECT_FALSE(viewer.linkTarget()->isVisibleTo(&viewer));

    // A folder is listed in the viewer; its pages open from the list.
    ASSERT_TRUE(viewer.showLogbook(log + QStringLiteral("logbook-extract.html")));
    emit page->anchorClicked(QUrl(QStringLiteral("../Clustering")));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("pairs.txt")));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("report.html")));
    emit page->anchorClicked(QUrl::fromLocalFile(results + QStringLiteral("report.html")));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("cluster report")));
    viewer.close();
}

TEST(LogViewer, EveryWindowShowsItsLogbooksInTheOneViewer)
{
    QTemporaryDir folder;
    const QString logbook = folder.filePath(QStringLiteral("logbook-process.html"));
    writeWholeFile(logbook, "<html><body><p>run</p></body></html>");
    ASSERT_TRUE(showLogbookWindow(logbook));
    TFormLogViewer *viewer = logViewerWindow();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->logbookPath(), logbook);
    EXPECT_FALSE(showLogbookWindow(folder.filePath(QStringLiteral("absent.html"))));
    EXPECT_EQ(logViewerWindow(), viewer);
    viewer->close();
}
