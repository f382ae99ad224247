/*
 * Shows logbooks, folder listings and small text files as HTML in one window. A logbook page is
 * converted once: its rem sizes become points, and its script fold links become "#fold:id"
 * anchors. The converted page is kept in m_page and the open entries in m_unfolded, so render()
 * can rebuild the view after each fold toggle while keeping the scroll position. followLink routes
 * every click: fold toggles, in-page anchors, web addresses shown in a label, and local targets
 * opened in the same window as a folder, a logbook or a text file. logViewerWindow shares one
 * window, which reads its stored placement on first show and stores it on close.
 */
#include "app/ui/logviewer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/fileutil.h"
#include "app/ui/helpclient.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"

namespace {

// The fragment prefix that foldedLogbookHtml writes into fold links and followLink recognises as a
// toggle.
const QString foldPrefix = QStringLiteral("fold:");

// The script link each history entry carries in its heading.
const QRegularExpression &foldLink()
{
    // Group 1 is the entry id, limited to letters, digits and underscores; for example
    // onclick="toggle('e12');return false;" on an href="#" link becomes href="#fold:e12".
    static const QRegularExpression link(QStringLiteral("href=\"#\" onclick=\"toggle\\('([A-Za-z0-9_]+)'\\);return false;\""));
    return link;
}

// The logbooks' styles size text in "rem", which the rich-text engine does not know: the
// sizes become points of the window's font.
QString remAsPoints(const QString &page, double pointsPerRem)
{
    // A size such as "1.5rem" at 10 points per rem becomes "15pt"; the \b keeps "2remx" from
    // matching.
    static const QRegularExpression rem(QStringLiteral("(\\d*\\.?\\d+)rem\\b"));
    QString converted;
    qsizetype last = 0;
    for (auto match = rem.globalMatch(page); match.hasNext();) {
        const QRegularExpressionMatch size = match.next();
        // Text between two matches is copied unchanged.
        converted += QStringView(page).mid(last, size.capturedStart() - last);
        converted += QString::number(qRound(size.captured(1).toDouble() * pointsPerRem)) + QStringLiteral("pt");
        last = size.capturedEnd();
    }
    return converted + QStringView(page).mid(last);
}

// Headings keep their size step even where the page's style gives them a size in points;
// the style's size is what the page means.
void keepStyledHeadingSizes(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextCharFormat format = fragment.fragment().charFormat();
            // Only fragments that have both an explicit point size and a heading size adjustment
            // are touched; dropping the adjustment leaves the style's point size in force.
            if (!format.hasProperty(QTextFormat::FontPointSize) || !format.hasProperty(QTextFormat::FontSizeAdjustment))
                continue;
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            // The cursor spans exactly this fragment, so the cleaned format is applied to nothing
            // else.
            QTextCursor cursor(document);
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

} // namespace

QString folderListingHtml(const QString &folder)
{
    const QDir dir(folder);
    QString html = QStringLiteral("<h1>") + QDir::toNativeSeparators(dir.absolutePath()).toHtmlEscaped() + QStringLiteral("</h1><ul>");
    // At the root there is no parent, so there is no ".." entry.
    if (!dir.isRoot())
        html += QStringLiteral("<li><a href=\"%1\">..</a></li>").arg(QUrl::fromLocalFile(QFileInfo(dir.absolutePath()).absolutePath()).toString());
    // Folders come first, then names ignoring case; "." and ".." are left out.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // Folders get a trailing slash so they stand apart from files of the same name.
        const QString name = entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(QUrl::fromLocalFile(entry.absoluteFilePath()).toString(), name.toHtmlEscaped());
    }
    return html + QStringLiteral("</ul>");
}

QString foldedLogbookHtml(const QString &page, const QSet<QString> &unfolded, QStringList *entries)
{
    // The ids are collected before the links are rewritten, because afterwards the pattern no
    // longer matches; they keep page order.
    QStringList ids;
    for (auto match = foldLink().globalMatch(page); match.hasNext();)
        ids << match.next().captured(1);
    QString html = page;
    html.replace(foldLink(), QStringLiteral("href=\"#") + foldPrefix + QStringLiteral("\\1\""));
    for (const QString &id : std::as_const(ids)) {
        if (unfolded.contains(id))
            continue;
        // The body runs from the entry's div to its closing comment, which nested divs cannot fake.
        const qsizetype open = html.indexOf(QStringLiteral("<div class=\"page\" id=\"") + id + u'"');
        if (open < 0)
            continue;
        // When no '>' follows, bodyStart is 0 and the test below skips the entry. Only the content
        // is removed; the div and its closing comment stay.
        const qsizetype bodyStart = html.indexOf(u'>', open) + 1;
        const qsizetype bodyEnd = html.indexOf(QStringLiteral("</div><!--/") + id + QStringLiteral("-->"), bodyStart);
        if (bodyStart > 0 && bodyEnd >= bodyStart)
            html.remove(bodyStart, bodyEnd - bodyStart);
    }
    // entries receives every id, folded or not.
    if (entries)
        *entries = ids;
    return html;
}

TFormLogViewer::TFormLogViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormLogViewer"));
    setHelpTopic(this, 3);   // the logbooks
    setMinimumSize(480, 360);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("Navigateur"));
    // Links are not followed by the browser itself, so every click reaches followLink.
    m_browser->setOpenLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    // A label under the page names a link target that cannot be shown inside the window; it stays
    // hidden until then.
    m_linkTarget = new QLabel(this);
    m_linkTarget->setObjectName(QStringLiteral("CibleLien"));
    m_linkTarget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_linkTarget->setContentsMargins(6, 2, 6, 2);
    m_linkTarget->hide();
    layout->addWidget(m_linkTarget);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &TFormLogViewer::followLink);
    m_windowState.Open(objectName(), iniFileName());
}

TFormLogViewer::~TFormLogViewer() = default;

bool TFormLogViewer::showLogbook(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString page = QString::fromUtf8(file.readAll());
    if (page.startsWith(QChar(0xFEFF)))
        page.remove(0, 1);
    // A font sized in pixels reports no point size, so 10 points per rem is used instead.
    m_page = remAsPoints(page, m_browser->font().pointSizeF() > 0 ? m_browser->font().pointSizeF() : 10);
    QStringList entries;
    // This call only lists the entries. On each new logbook the first entry starts unfolded and
    // the others folded.
    foldedLogbookHtml(m_page, {}, &entries);
    m_unfolded.clear();
    if (!entries.isEmpty())
        m_unfolded.insert(entries.first());
    showPage(path, translateFormat(QStringLiteral("Logbook %s"), path));
    return true;
}

bool TFormLogViewer::showFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    m_page = folderListingHtml(folder);
    m_unfolded.clear();
    // The trailing slash makes the folder itself the base for search paths and relative links.
    showPage(QDir(folder).absolutePath() + u'/', translateFormat(QStringLiteral("Dossier %s"), folder));
    return true;
}

bool TFormLogViewer::showTextFile(const QString &path)
{
    static const QStringList textSuffixes = {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("md")};
    constexpr qint64 largestShown = 2 * 1024 * 1024;
    const QFileInfo info(path);
    QFile file(path);
    // Only txt, csv, tsv and md files up to 2 MiB are shown. Anything else returns false, so
    // followLink falls back to naming the target.
    if (!textSuffixes.contains(info.suffix().toLower()) || info.size() > largestShown || !file.open(QIODevice::ReadOnly))
        return false;
    m_page = QStringLiteral("<pre>") + QString::fromUtf8(file.readAll()).toHtmlEscaped() + QStringLiteral("</pre>");
    m_unfolded.clear();
    showPage(path, translateFormat(QStringLiteral("Fichier %s"), path));
    return true;
}

void TFormLogViewer::showPage(const QString &path, const QString &title)
{
    m_path = path;
    m_linkTarget->hide();
    // Relative images and links of the page resolve next to its file.
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    render();
    setWindowTitle(title);
    show();
    raise();
    activateWindow();
}

void TFormLogViewer::render()
{
    // The scroll position is restored after setHtml, so a fold toggle does not jump back to the
    // top.
    const int scroll = m_browser->verticalScrollBar()->value();
    m_browser->setHtml(foldedLogbookHtml(m_page, m_unfolded));
    keepStyledHeadingSizes(m_browser->document());
    m_browser->verticalScrollBar()->setValue(scroll);
}

void TFormLogViewer::followLink(const QUrl &link)
{
    const QString fragment = link.fragment();
    if (link.path().isEmpty() && fragment.startsWith(foldPrefix)) {
        const QString id = fragment.mid(foldPrefix.size());
        // remove returns false when the id was folded, so the entry is unfolded instead: each
        // click toggles it.
        if (!m_unfolded.remove(id))
            m_unfolded.insert(id);
        render();
        return;
    }
    if (link.isRelative() && link.path().isEmpty()) {
        m_browser->scrollToAnchor(fragment);
        return;
    }
    if (!link.isRelative() && !link.isLocalFile()) {
        // A web address is shown, not opened: the logbooks are read inside the program.
        showLinkTarget(link.toString());
        return;
    }
    const QString base = QFileInfo(m_path).absolutePath();
    // A relative path is resolved against the folder of the page on show.
    const QString target = link.isLocalFile() ? link.toLocalFile() : QDir(base).absoluteFilePath(link.path());
    const QString suffix = QFileInfo(target).suffix().toLower();
    // Targets are tried in order: a folder, then an .html or .htm file as a logbook, then a text
    // file. The label is the last resort.
    if (showFolder(target))
        return;
    if ((suffix == QLatin1String("html") || suffix == QLatin1String("htm")) && showLogbook(target))
        return;
    if (showTextFile(target))
        return;
    showLinkTarget(QDir::toNativeSeparators(target));
}

void TFormLogViewer::showLinkTarget(const QString &target)
{
    m_linkTarget->setText(translateFormat(QStringLiteral(u"Ce lien mène à %s"), target));
    m_linkTarget->show();
}

void TFormLogViewer::showEvent(QShowEvent *event)
{
    // The stored placement is read only on the first show, so later showPage calls do not undo the
    // user's moves.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QWidget::showEvent(event);
}

void TFormLogViewer::closeEvent(QCloseEvent *event)
{
    storeForm(this, m_windowState);
    QWidget::closeEvent(event);
}

TFormLogViewer *logViewerWindow()
{
    // The QPointer becomes null once the window is deleted, so a later call builds a new window;
    // the window is deleted when the application is about to quit.
    static QPointer<TFormLogViewer> window;
    if (!window) {
        window = new TFormLogViewer;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return window;
}

bool showLogbookWindow(const QString &path)
{
    return logViewerWindow()->showLogbook(path);
}

