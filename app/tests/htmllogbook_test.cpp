// The HTML logbook writers: exact page bytes, replacement, history limit and entry identifiers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "app/htmllogbook.h"
#include "tests/support/testsupport.h"

namespace {

// The doctype that opens both the simple report and the logbook page; the tests compare pages
// against it byte for byte, so any change to it shows up in every page test.
const QByteArray doctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";

// The identifiers of a history page's entries, newest first.
QStringList entryIdentifiers(const QString &page)
{
    // Entry identifiers in page order, which the logbook keeps newest first.
    QStringList ids;
    // Only an entry's opening marker matches: its closing marker has a slash right after "<!--",
    // and the page's "<!--CONTENU-->" marker does not start with "zdiv". Each entry is therefore
    // counted once.
    const QRegularExpression entry(QStringLiteral("<!--(zdiv[a-z]{7})-->"));
    for (auto it = entry.globalMatch(page); it.hasNext();)
        ids.append(it.next().captured(1));
    return ids;
}

// Runs one whole logbook session on the file: it builds the logbook with the given style sheet and
// history limit, adds one entry, requires close to succeed, and returns the file decoded as UTF-8.
// Calling it again on the same file adds a new entry to the history already there.
QString runLogbook(const QString &file, const QString &css, int maximum, const QString &text)
{
    THTMLLogbook logbook(file, QStringLiteral("Tavirene Process logbook"), QStringLiteral(u"Process - Agrégation x"),
                         QStringLiteral("jquery.min.js"), css, maximum, QStringLiteral("fr"));
    logbook.add(text);
    EXPECT_TRUE(logbook.close());
    return QString::fromUtf8(readWholeFile(file));
}

} // namespace

TEST(THTMLSimpleReport, WritesTheExactPageAndReplacesThePreviousOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logbook-preformat.html"));
    // The stale report must be replaced as a whole, so none of its text may survive in the final
    // bytes.
    writeWholeFile(file, "an older, longer report that must disappear entirely");
    {
        THTMLSimpleReport report(file, QStringLiteral("en"), QStringLiteral("Tavirene"));
        report.Out(QStringLiteral(u"<p>é</p>"));
        // While the report object lives its output is held back; the file on disk changes only
        // when the object is destroyed at the end of this block.
        EXPECT_EQ(readWholeFile(file), QByteArray("an older, longer report that must disappear entirely"));   // until finished
    }
    // The expected page is built from a fixed prefix, the doctype, the html element carrying the
    // language passed in, a fixed embedded style sheet, the title repeated as h1, the body text as
    // given and a closing centred "* * *" line.
    const QByteArray expected = "\xEF\xBB\xBF" + doctype
        + "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\"><head><meta http-equiv=\"Content-Type\" "
          "content=\"text/html; charset=utf-8\" /><title>Tavirene</title><style type=\"text/css\">"
          "body {font-family:\"Noto Sans\",sans-serif;font-size:0.7rem;font-style:normal;font-weight:normal;background-color:#fff;color:#000;margin:2px;padding:0px;line-height:1.5em;}"
          "a:link {font-weight:bold;color:#000099;text-decoration:none;padding-left:0px;padding-right:1px;}"
          "a:visited {font-weight:bold;color:#000099;text-decoration:none;padding-left:0px;padding-right:1px;}"
          "a:hover {font-weight:bold;color:#E00000;text-decoration:none;padding-left:1px;padding-right:0px;}"
          "a:active {font-weight:bold;color:#E00000;text-decoration:underline;padding-left:0px;padding-right:1px;}"
          "a:focus {font-weight:bold;color:#00E000;text-decoration:underline;padding-left:0px;padding-right:1px;}"
          ".page {margin-left:20px;}"
          "td {border:1px solid #ddd;vertical-align:middle;padding:0px 4px 0px 4px;}"
          "h1 {font-size:1rem;background-color:#dee;padding:4px;}"
          "h2 {font-size:0.9rem;background-color:#eed;padding:4px;}"
          "h3 {font-size:0.8rem;background-color:#eef;padding:4px;}"
          ".tac {text-align:center;}.tar {text-align:right;}"
          "ul {margin:0px 0px 0px 44px;}"
          "ol {list-style-type: decimal;background: transparent;}"
          "table {border-collapse:collapse;}"
          "p {margin:0px 2px 2px 2px;}"
          ".w {margin:2px; color:#aa0000}"
          "</style></head><body><h1>Tavirene</h1><p>\xC3\xA9</p><p style=\"text-align:center;\">* * *</p></body></html>";
    EXPECT_EQ(readWholeFile(file).toStdString(), expected.toStdString());
    // One file in the folder means the report left nothing beside the page it wrote.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(THTMLSimpleReport, AFullDiskKeepsThePreviousReport)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logbook-extract.html"));
    writeWholeFile(file, "previous report");
    {
        // With writes capped at 4096 bytes, the page cannot be written: the fixed style block plus
        // 3000 characters of body is larger than that. Close must then leave the previous report
        // as it was.
        ScopedFileSizeLimit fullDisk(4096);
        THTMLSimpleReport report(file, QStringLiteral("fr"), QStringLiteral("t"));
        report.Out(QString(3000, u'x'));
        report.close();
    }
    EXPECT_EQ(readWholeFile(file), "previous report");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(THTMLSimpleReport, AFileThatCannotBeCreatedIsSkippedSilently)
{
    QTemporaryDir dir;
    // The folder does not exist, so the report cannot open; Out and close must then do nothing and
    // create neither the file nor its folders.
    THTMLSimpleReport report(dir.filePath(QStringLiteral("no/such/folder/report.html")), QStringLiteral("fr"), QStringLiteral("t"));
    EXPECT_FALSE(report.isOpen());
    report.Out(QStringLiteral("ignored"));
    report.close();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no/such/folder/report.html"))));
}

TEST(THTMLLogbook, WritesTheTemplateWithTheStyleSheetAndACollapsedEntry)
{
    QTemporaryDir dir;
    const QString css = dir.filePath(QStringLiteral("styles.css"));
    // The sheet's text is copied into the page's style block, not linked, which is why the head
    // below contains it verbatim.
    writeWholeFile(css, "h1.clic {color:red;}");
    const QString page = runLogbook(dir.filePath(QStringLiteral("log.html")), css, 0, QStringLiteral("<p>run</p>"));

    // The head ends with the "<!--CONTENU-->" marker, and the entries follow it directly.
    const QString head = QString::fromLatin1(doctype)
        + QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"fr\" lang=\"fr\"><head><meta http-equiv=\"Content-Type\" "
                         "content=\"text/html; charset=utf-8\" /><meta name=\"description\" content=\"THTMLreport\" />"
                         "<title>Tavirene Process logbook</title><script>function toggle(id){var x=document.getElementById(id);"
                         "if(x.style.display===\"none\"){x.style.display=\"block\";}else{x.style.display=\"none\";}}</script>"
                         "<style type=\"text/css\">h1.clic {color:red;}</style></head><body><!--CONTENU-->");
    ASSERT_TRUE(page.startsWith(head)) << page.toStdString();
    const QStringList ids = entryIdentifiers(page);
    ASSERT_EQ(ids.size(), 1);
    const QString id = ids[0];
    // Each entry has an opening id marker and a clickable h1 with the process name. Next come a
    // tag-free run text, a link calling toggle with the id, and a hidden div with the same id
    // holding the entry's text. The closing marker comes last. "$" requires the page to end right
    // after it.
    const QRegularExpression entry(QStringLiteral(u"^<!--%1--><h1 class=\"clic\">Process - Agrégation x&nbsp;&nbsp;&nbsp;[^<]+"
                                                  "&nbsp;&nbsp;&nbsp;<a href=\"#\" onclick=\"toggle\\('%1'\\);return false;\"> "
                                                  "&#8593; &#8595;</a></h1><div class=\"page\" id=\"%1\" style=\"display:none;\">"
                                                  "<p>run</p></div><!--/%1--></body></html>$").arg(id));
    // Matched against everything after the head, so nothing else may sit between the head and the
    // entry.
    EXPECT_TRUE(entry.match(page.mid(head.size())).hasMatch()) << page.mid(head.size()).toStdString();

    // A missing style sheet gives an empty style block.
    const QString bare = runLogbook(dir.filePath(QStringLiteral("bare.html")), dir.filePath(QStringLiteral("none.css")), 0, {});
    EXPECT_TRUE(bare.contains(QStringLiteral("<style type=\"text/css\"></style>")));
}

TEST(THTMLLogbook, KeepsTheNewestEntriesUpToTheLimit)
{
    struct Case { int maximum; int oldRuns; int expectedEntries; };
    // Each case is {limit, earlier runs, entries expected}. Earlier runs use limit 0, which keeps
    // every entry. So {0, 5, 6} keeps all five plus the newest, {10, 12, 10} trims thirteen
    // entries down to ten, {7, 3, 4} stays under the limit and {1, 3, 1} keeps only the newest.
    const QList<Case> cases = {{1, 3, 1}, {0, 5, 6}, {10, 12, 10}, {7, 9, 7}, {7, 3, 4}};
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("logbook-process.html"));
        for (int run = 0; run < c.oldRuns; ++run)
            runLogbook(file, {}, 0, QStringLiteral("<p>run %1</p>").arg(run));
        const QString page = runLogbook(file, {}, c.maximum, QStringLiteral("<p>newest</p>"));
        const QStringList ids = entryIdentifiers(page);
        EXPECT_EQ(ids.size(), c.expectedEntries) << c.maximum << " " << c.oldRuns;
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());   // every toggle has its own entry
        const qsizetype newest = page.indexOf(QStringLiteral("<p>newest</p>"));
        const qsizetype latestOld = page.indexOf(QStringLiteral("<p>run %1</p>").arg(c.oldRuns - 1));
        EXPECT_GE(newest, 0);
        // Only a limit of 1 pushes out the most recent earlier run.
        EXPECT_EQ(latestOld >= 0, c.maximum != 1);
        if (latestOld >= 0) {
            // Newest first: the new entry must come before every older one in the page.
            EXPECT_LT(newest, latestOld);
        }
        // Rewriting the page must not leave a second document ending behind the added entry.
        EXPECT_EQ(page.count(QStringLiteral("</body></html>")), 1);
        EXPECT_TRUE(page.endsWith(QStringLiteral("</body></html>")));
        if (c.maximum > 0 && c.oldRuns >= c.maximum) {   // the oldest entries went first
            EXPECT_FALSE(page.contains(QStringLiteral("<p>run 0</p>")));
        }
    }
}

TEST(CopyReportSupportFiles, ReplacesTheCopiesInTheTargetFolder)
{
    ScopedUserDir user;
    QTemporaryDir target;
    // Each source holds its own name as content, so each copy can be traced back to its source.
    for (const QString &name : reportSupportFileNames())
        writeWholeFile(user.path() + name, name.toUtf8());
    writeWholeFile(target.filePath(QStringLiteral("styles.css")), "old");
    QFile::remove(user.path() + QStringLiteral("toggle.png"));   // a missing source is skipped
    // The old styles.css in the target must be replaced, and the missing toggle.png must not stop
    // the other copies.
    copyReportSupportFiles(target.path());
    EXPECT_EQ(readWholeFile(target.filePath(QStringLiteral("styles.css"))), QByteArray("styles.css"));
    EXPECT_EQ(readWholeFile(target.filePath(QStringLiteral("jquery.min.js"))), QByteArray("jquery.min.js"));
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("toggle.png"))));
}
