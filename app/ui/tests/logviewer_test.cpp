// The log viewer keeps every link inside the program: logbooks and text files open in it,
// folders are listed in it, and other links only show where they lead. The About window's
// links lead there and to the help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "app/ui/logviewer.h"
#include "app/ui/splashskin.h"
#include "tests/support/testsupport.h"

// Builds a project with a Log folder of two logbooks and a Clustering folder holding a text file,
// a binary file and an HTML report. The first logbook links to each kind of target.
TEST(LogViewer, FollowsLinksBetweenLogbooksAndIntoFolders)
{
    QTemporaryDir project;
    const QString log = project.path() + QStringLiteral("/Log/");
    const QString results = project.path() + QStringLiteral("/Clustering/");
    writeWholeFile(log + QStringLiteral("logbook-extract.html"),
                   "<html><body><p>extraction</p><a href=\"logbook-process.html\">process</a> <a href=\"../Clustering\">results</a> "
                   "<a href=\"https://example.org/x\">web</a> <a href=\"../Clustering/matrix.bin\">matrix</a></body></html>");
    writeWholeFile(log + QStringLiteral("logbook-process.html"), "<html><body><p>clustering run</p></body></html>");
    writeWholeFile(results + QStringLiteral("pairs.txt"), "a;b\n");
    writeWholeFile(results + QStringLiteral("matrix.bin"), "\x01\x02");
    writeWholeFile(results + QStringLiteral("report.html"), "<html><body><p>cluster report</p></body></html>");

    TFormLogViewer viewer;
    ASSERT_TRUE(viewer.showLogbook(log + QStringLiteral("logbook-extract.html")));
    QTextBrowser *page = viewer.browser();

    // Links that lead out of the program only show their target, the page stays.
    const struct
    {
        const char *link;
        const char *shown;
    } shownOnly[] = {{"https://example.org/x", "https://example.org/x"}, {"../Clustering/matrix.bin", "matrix.bin"}};
    for (const auto &link : shownOnly) {
        // Emitting anchorClicked drives the viewer just as a click on the link in the browser
        // would.
        emit page->anchorClicked(QUrl(QString::fromUtf8(link.link)));
        EXPECT_TRUE(viewer.linkTarget()->isVisibleTo(&viewer)) << link.link;
        EXPECT_TRUE(viewer.linkTarget()->text().contains(QString::fromUtf8(link.shown))) << link.link;
        EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("extraction"))) << link.link;
    }

    emit page->anchorClicked(QUrl(QStringLiteral("logbook-process.html")));
    // Another logbook opens in the same viewer with its full path in the title, and the
    // link-target label is hidden again.
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Logbook ") + log + QStringLiteral("logbook-process.html"));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("clustering run")));
    EXPECT_FALSE(viewer.linkTarget()->isVisibleTo(&viewer));

    // A folder is listed in the viewer; its pages open from the list.
    ASSERT_TRUE(viewer.showLogbook(log + QStringLiteral("logbook-extract.html")));
    // The relative link resolves against the logbook's Log folder, so ../Clustering reaches the
    // results folder, listed by file name.
    emit page->anchorClicked(QUrl(QStringLiteral("../Clustering")));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("pairs.txt")));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("report.html")));
    // Entries of the listing are followed as local-file URLs.
    emit page->anchorClicked(QUrl::fromLocalFile(results + QStringLiteral("report.html")));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("cluster report")));
    // Text files read as they are.
    emit page->anchorClicked(QUrl::fromLocalFile(results + QStringLiteral("pairs.txt")));
    // Compared trimmed, because the file itself ends with a newline.
    EXPECT_EQ(page->toPlainText().trimmed(), QStringLiteral("a;b"));
    viewer.close();
}

TEST(LogViewer, EveryWindowShowsItsLogbooksInTheOneViewer)
{
    QTemporaryDir folder;
    const QString logbook = folder.filePath(QStringLiteral("logbook-process.html"));
    writeWholeFile(logbook, "<html><body><p>run</p></body></html>");
    // showLogbookWindow opens the shared viewer, and logViewerWindow returns that same instance.
    ASSERT_TRUE(showLogbookWindow(logbook));
    TFormLogViewer *viewer = logViewerWindow();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->logbookPath(), logbook);
    // A missing logbook gives false and leaves the existing viewer in place instead of making
    // another.
    EXPECT_FALSE(showLogbookWindow(folder.filePath(QStringLiteral("absent.html"))));
    EXPECT_EQ(logViewerWindow(), viewer);
    viewer->close();
}

TEST(LogViewer, TheAboutWindowShowsTheDataLicencesHere)
{
    TFormSplashSkin about;
    about.showCentred();
    about.grab();   // paints, which places the links
    ASSERT_TRUE(about.licencesLink().isValid());
    const QPointF at = about.licencesLink().center();
    // A press at the centre of the licences link, given in both local and global coordinates.
    QMouseEvent click(QEvent::MouseButtonPress, at, about.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&about, &click);
    // The About window closes and the licences open in the shared viewer, recognised by their
    // wordnet.txt entry.
    EXPECT_FALSE(about.isVisible());
    TFormLogViewer *viewer = logViewerWindow();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->browser()->toPlainText().contains(QStringLiteral("wordnet.txt")));
    viewer->close();
}
