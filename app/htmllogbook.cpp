/*
 * Builds the two HTML report pages. THTMLSimpleReport streams its page through an
 * AtomicFileWriter: the constructor writes the head, Out appends caller markup, and close writes
 * the footer and commits, so the old file is replaced only then. THTMLLogbook collects one entry
 * in memory; on close it reads the existing page, keeps the bytes after the content marker as old
 * entries, and writes the template, the new entry and the trimmed old entries. Each entry is
 * framed by "<!--id-->" and "<!--/id-->" marks, used both to avoid reusing an identifier and to
 * count old entries.
 */
#include "app/htmllogbook.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>

#include "app/fileutil.h"
#include "app/vxglobal.h"

namespace {

const char xhtmlDoctype[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";

QString htmlStartTag(const QString &language)
{
    return QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"%1\" lang=\"%1\">").arg(language);
}

// Concatenated in order into the simple report's inline style element; the logbook takes its
// styles from a file instead.
const char *const simpleReportRules[] = {
    "body {font-family:\"Noto Sans\",sans-serif;font-size:0.7rem;font-style:normal;font-weight:normal;background-color:#fff;color:#000;margin:2px;padding:0px;line-height:1.5em;}",
    "a:link {font-weight:bold;color:#000099;text-decoration:none;padding-left:0px;padding-right:1px;}",
    "a:visited {font-weight:bold;color:#000099;text-decoration:none;padding-left:0px;padding-right:1px;}",
    "a:hover {font-weight:bold;color:#E00000;text-decoration:none;padding-left:1px;padding-right:0px;}",
    "a:active {font-weight:bold;color:#E00000;text-decoration:underline;padding-left:0px;padding-right:1px;}",
    "a:focus {font-weight:bold;color:#00E000;text-decoration:underline;padding-left:0px;padding-right:1px;}",
    ".page {margin-left:20px;}",
    "td {border:1px solid #ddd;vertical-align:middle;padding:0px 4px 0px 4px;}",
    "h1 {font-size:1rem;background-color:#dee;padding:4px;}",
    "h2 {font-size:0.9rem;background-color:#eed;padding:4px;}",
    "h3 {font-size:0.8rem;background-color:#eef;padding:4px;}",
    ".tac {text-align:center;}",
    ".tar {text-align:right;}",
    "ul {margin:0px 0px 0px 44px;}",
    "ol {list-style-type: decimal;background: transparent;}",
    "table {border-collapse:collapse;}",
    "p {margin:0px 2px 2px 2px;}",
    ".w {margin:2px; color:#aa0000}",
};

// In a logbook page everything after this mark is entries, so the template must end with it for
// oldEntries to find them.
const QString contentMarker = QStringLiteral("<!--CONTENU-->");
const QString pageEnd = QStringLiteral("</body></html>");
// The same in UTF-8: the entries of an existing page are kept as bytes. Every mark is ASCII,
// which no byte of a longer UTF-8 sequence can match.
const QByteArray contentMarkerBytes = contentMarker.toUtf8();
const QByteArray pageEndBytes = pageEnd.toUtf8();

// The head of a logbook page; close fills the {LANGUAGE}, {TITLE} and {CSS} placeholders by text
// replacement, then appends entries after the content marker.
QString logbookTemplate()
{
    return QLatin1String(xhtmlDoctype) + htmlStartTag(QStringLiteral("{LANGUAGE}"))
        + QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
                         "<meta name=\"description\" content=\"THTMLreport\" /><title>{TITLE}</title>"
                         "<script>function toggle(id){var x=document.getElementById(id);if(x.style.display===\"none\")"
                         "{x.style.display=\"block\";}else{x.style.display=\"none\";}}</script>"
                         "<style type=\"text/css\">{CSS}</style></head><body>")
        + contentMarker;
}

// The entries of an existing page: its text after the content marker, without the page end.
QByteArray oldEntries(const QString &fileName)
{
    const QByteArray page = readFileBytes(fileName);
    const qsizetype marker = page.indexOf(contentMarkerBytes);
    // A missing or unreadable file, or a page without the marker, gives no old entries, so the
    // page starts fresh.
    if (marker < 0)
        return {};
    QByteArray entries = page.mid(marker + contentMarkerBytes.size());
    const qsizetype end = entries.indexOf(pageEndBytes);
    // Only the first page end after the marker is removed; close appends a new one after the
    // trimmed entries.
    if (end >= 0)
        entries.remove(end, pageEndBytes.size());
    return entries;
}

// "zdiv" and 7 random letters, not already used by an entry of the page.
QString newEntryIdentifier(const QByteArray &existing)
{
    // Each try draws 7 letters from 26; the loop repeats until the mark "<!--zdiv...-->" is absent
    // from the old entries, which keeps toggle targets unique on the page.
    for (;;) {
        QString identifier = QStringLiteral("zdiv");
        for (int i = 0; i < 7; ++i)
            identifier += QChar(u'a' + QRandomGenerator::global()->bounded(26));
        if (!existing.contains(QByteArray(QByteArray("<!--") + identifier.toLatin1() + QByteArray("-->"))))
            return identifier;
    }
}

QString entryDateTime(const QString &language)
{
    // Only "en" gives English formatting; every other language code falls back to French.
    const QLocale locale(language == QLatin1String("en") ? QLocale::English : QLocale::French);
    return locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// Keeps the old entries before the `maximum`-th one (all when maximum <= 0).
QByteArray limitEntries(const QByteArray &entries, int maximum)
{
    if (maximum <= 0)
        return entries;
    // Closing marks read "<!--/zdiv", so only opening marks match and each match is one entry.
    // With maximum 3 the third opening mark is found and the text before it, two old entries, is
    // kept; with fewer than 3 entries all are kept.
    const QByteArray entryStart("<!--zdiv");
    qsizetype at = -1;
    for (int found = 0; found < maximum; ++found) {
        at = entries.indexOf(entryStart, at + 1);
        if (at < 0)
            return entries;
    }
    return entries.left(at);
}

} // namespace

THTMLSimpleReport::THTMLSimpleReport(const QString &fileName, const QString &language, const QString &title)
    : m_file(std::make_unique<AtomicFileWriter>(fileName))
{
    // When the file cannot be opened the writer is dropped, so write and close do nothing and
    // isOpen reports false.
    if (!m_file->open()) {
        m_file.reset();
        return;
    }
    m_file->write("\xEF\xBB\xBF");
    // The title goes into both the title element and the h1 as given, without escaping.
    QString head = QLatin1String(xhtmlDoctype) + htmlStartTag(language)
        + QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /><title>")
        + title + QStringLiteral("</title><style type=\"text/css\">");
    for (const char *rule : simpleReportRules)
        head += QLatin1String(rule);
    head += QStringLiteral("</style></head><body><h1>") + title + QStringLiteral("</h1>");
    write(head);
}

THTMLSimpleReport::~THTMLSimpleReport()
{
    close();
}

void THTMLSimpleReport::Out(const QString &text)
{
    write(text);
}

void THTMLSimpleReport::write(const QString &text)
{
    if (m_file)
        m_file->write(text.toUtf8());
}

void THTMLSimpleReport::close()
{
    if (!m_file)
        return;
    // The footer is written before commit so the committed file is a complete page; resetting the
    // writer makes the destructor's call a no-op.
    write(QStringLiteral("<p style=\"text-align:center;\">* * *</p></body></html>"));
    m_file->commit();
    m_file.reset();
}

THTMLLogbook::THTMLLogbook(const QString &fileName, const QString &title, const QString &heading,
                           const QString &scriptFile, const QString &cssFile, int maximumEntries,
                           const QString &language)
    : m_fileName(fileName), m_title(title), m_heading(heading), m_scriptFile(scriptFile),
      m_cssFile(cssFile), m_maximumEntries(maximumEntries), m_language(language)
{
}

THTMLLogbook::~THTMLLogbook()
{
    close();
}

void THTMLLogbook::add(const QString &text)
{
    m_entry += text;
}

bool THTMLLogbook::close()
{
    if (m_closed)
        return true;
    // Set before writing, so a failed write is not retried by the destructor and a later call
    // returns true without writing.
    m_closed = true;
    const QByteArray old = oldEntries(m_fileName);

    QString page = logbookTemplate();
    page.replace(QStringLiteral("{LANGUAGE}"), m_language);
    page.replace(QStringLiteral("{TITLE}"), m_title);
    page.replace(QStringLiteral("{CSS}"), QString::fromUtf8(readFileBytes(m_cssFile)));

    const QString identifier = newEntryIdentifier(old);
    const QString separator = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    // The heading line holds the heading, the local date and time and a link calling toggle with
    // the identifier; the entry's div starts hidden, so entries show collapsed until clicked.
    page += QStringLiteral("<!--") + identifier + QStringLiteral("--><h1 class=\"clic\">") + m_heading + separator
        + entryDateTime(m_language) + separator + QStringLiteral("<a href=\"#\" onclick=\"toggle('") + identifier
        + QStringLiteral("');return false;\"> &#8593; &#8595;</a></h1>") + QStringLiteral("<div class=\"page\" id=\"")
        + identifier + QStringLiteral("\" style=\"display:none;\">");
    page += m_entry + QStringLiteral("</div><!--/") + identifier + QStringLiteral("-->");
    // The old entries are appended as the bytes read, never decoded and re-encoded, after the new
    // entry, so the newest entry comes first.
    QByteArray bytes = page.toUtf8();
    bytes += limitEntries(old, m_maximumEntries);
    bytes += pageEndBytes;
    return writeFileAtomically(m_fileName, bytes);
}

QStringList reportSupportFileNames()
{
    return {QStringLiteral("animatedcollapse.js"), QStringLiteral("jquery.min.js"), QStringLiteral("styles.css"),
            QStringLiteral("toggle.png")};
}

void copyReportSupportFiles(const QString &folder)
{
    // Each file is taken from userFolder() and written into folder; the result of
    // copyFileReplacing is ignored.
    for (const QString &name : reportSupportFileNames())
        copyFileReplacing(userFolder() + name, withTrailingSlash(folder) + name);
}

QString htmlParagraph(const QString &text)
{
    return QLatin1String("<p>") + text + QLatin1String("</p>");
}

QString htmlNumberedList(const QStringList &items)
{
    QString list = QStringLiteral("<ol>");
    for (const QString &item : items)
        list += QLatin1String("<li>") + item.toHtmlEscaped() + QLatin1String("</li>");
    return list + QLatin1String("</ol>");
}
