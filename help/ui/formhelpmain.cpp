/*
 * Builds the Help window and keeps its parts in step: the contents tree, the keyword tree with its
 * search box, and the page view on the right. Messages from THelpServer drive setLanguage,
 * setWindowTitle and openChapter, and every message except quit then brings the window forward.
 * setLanguage reloads the page and refills both trees from that language's files. A chapter opened
 * from a tree, a message or a link in the page updates m_currentChapter and selects the matching
 * contents entry. The geometry is placed on the first show and saved on close.
 */
#include "help/ui/formhelpmain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "app/helpmessages.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "help/helpplacement.h"
#include "help/ui/helpview.h"

namespace {

// Item data role holding an entry's chapter number; the next role, chapterRole + 1, holds the book
// flag that fillTree stores and the expand and collapse handlers read.
constexpr int chapterRole = Qt::UserRole;

QIcon bookIcon(bool open)
{
    return QIcon(open ? QStringLiteral(":/help/book-open.svg") : QStringLiteral(":/help/book-closed.svg"));
}

QIcon pageIcon()
{
    return QIcon(QStringLiteral(":/help/page.svg"));
}

// Creates a one-column tree without a header whose book entries switch between the open and closed
// book icons as their branch expands or collapses.
QTreeWidget *newTree(const QString &name)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Books open and close with their branch.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [](QTreeWidgetItem *item) {
        // Qt::UserRole + 1 is chapterRole + 1, the book flag; entries without it keep their page
        // icon.
        if (item->data(0, Qt::UserRole + 1).toBool())
            item->setIcon(0, bookIcon(true));
    });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [](QTreeWidgetItem *item) {
        if (item->data(0, Qt::UserRole + 1).toBool())
            item->setIcon(0, bookIcon(false));
    });
    return tree;
}

} // namespace

TFormHelpMain::TFormHelpMain(bool allowWebView, QWidget *parent)
    : QWidget(parent), m_server([this] { return windowTitle(); })
{
    // Registers the resource file named help so the ':/help/...' icons below can be found.
    Q_INIT_RESOURCE(help);
    setObjectName(QStringLiteral("FormHelpMain"));
    setWindowTitle(QStringLiteral("Help"));
    setWindowIcon(QIcon(QStringLiteral(":/help/book-open.svg")));

    m_contents = newTree(QStringLiteral("ArbreContenu"));
    m_footer = new QLabel(QStringLiteral("%1 %2").arg(QStringLiteral("Help"), QStringLiteral("Tavirene 2024")));
    m_footer->setObjectName(QStringLiteral("PiedContenu"));
    auto *contentsPage = new QWidget;
    auto *contentsLayout = new QVBoxLayout(contentsPage);
    contentsLayout->setContentsMargins(2, 2, 2, 2);
    contentsLayout->addWidget(m_contents);
    contentsLayout->addWidget(m_footer);

    m_keywords = newTree(QStringLiteral("ArbreIndex"));
    m_searchText = new QLineEdit;
    m_searchText->setObjectName(QStringLiteral("TexteRecherche"));
    m_searchText->setClearButtonEnabled(true);
    m_searchButton = new QToolButton;
    m_searchButton->setObjectName(QStringLiteral("BoutonRecherche"));
    m_searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Stays disabled until the trimmed search text has more than two characters, as the
    // textChanged handler below decides.
    m_searchButton->setEnabled(false);
    auto *indexPage = new QWidget;
    auto *indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchText, 1);
    searchRow->addWidget(m_searchButton);
    indexLayout->addLayout(searchRow);
    indexLayout->addWidget(m_keywords);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("Onglets"));
    // Tab captions stay empty here; setLanguage, called at the end of the constructor, fills them
    // in the chosen language.
    m_tabs->addTab(contentsPage, QString());
    m_tabs->addTab(indexPage, QString());

    // The web view is tried first when allowed; newWebHelpView gives nullptr where it cannot
    // start, and the plain view is used instead. engineFailed queues usePlainView, so the swap
    // runs later from the event loop rather than inside the failing view's own signal.
    THelpView *web = allowWebView ? newWebHelpView(
                         this, [this](int chapter) { followedToChapter(chapter); },
                         [this] {
                             QMessageBox::critical(this, windowTitle(),
                                                   translateText(QStringLiteral(u"Erreur lors de l'exécution de JavaScript")));
                         },
                         [this] { QMetaObject::invokeMethod(this, &TFormHelpMain::usePlainView, Qt::QueuedConnection); })
                                  : nullptr;
    m_view = web ? web : newPlainHelpView(this, [this](int chapter) { followedToChapter(chapter); });

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_tabs);
    m_splitter->addWidget(m_view->widget());
    // Only the view stretches when the window resizes; the tab area keeps its width.
    m_splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // A click, or Enter on the entry the arrow keys reached.
    connect(m_contents, &QTreeWidget::itemClicked, this, &TFormHelpMain::contentsClicked);
    connect(m_contents, &QTreeWidget::itemActivated, this, &TFormHelpMain::contentsClicked);
    connect(m_keywords, &QTreeWidget::itemClicked, this, &TFormHelpMain::keywordClicked);
    connect(m_keywords, &QTreeWidget::itemActivated, this, &TFormHelpMain::keywordClicked);
    // 'ab' or '  ab  ' leaves the button off; 'abc' turns it on.
    connect(m_searchText, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_searchButton->setEnabled(text.trimmed().size() > 2); });
    // Enter searches only when the button is enabled, so it follows the same length rule.
    connect(m_searchText, &QLineEdit::returnPressed, this, [this] {
        if (m_searchButton->isEnabled())
            m_searchButton->click();
    });
    connect(m_searchButton, &QToolButton::clicked, this, &TFormHelpMain::runSearch);
    connect(&m_server, &THelpServer::messageReceived, this, &TFormHelpMain::handleMessage);
    // Applies the default language 'fr' once every widget exists, because setLanguage writes
    // captions, loads the page and fills both trees.
    setLanguage(m_language);
}

bool TFormHelpMain::listen()
{
    return m_server.listen();
}

// Quit returns early so bringToFront does not show the closed window again; every other code,
// unknown ones included, ends by bringing the window forward.
void TFormHelpMain::handleMessage(quint32 code, const QString &text)
{
    switch (code) {
    case HelpCode::setLanguage:
        setLanguage(text);
        break;
    case HelpCode::setTitle:
        setWindowTitle(text);
        break;
    case HelpCode::openTopic:
        // The text is trimmed and parsed as an integer; text that does not parse opens chapter 0.
        openChapter(text.trimmed().toInt());
        break;
    case HelpCode::quit:
        // The server closes first; close() then runs closeEvent, which saves the placement before
        // quitRequested is emitted.
        m_server.close();
        close();
        emit quitRequested();
        return;
    default:
        break;
    }
    bringToFront();
}

void TFormHelpMain::bringToFront()
{
    // A minimized window is restored with showNormal; the other case only needs show.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TFormHelpMain::setLanguage(const QString &code)
{
    // Any code other than 'en' falls back to 'fr', and the language flag is 1 for English, 0 for
    // French.
    m_language = code == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("fr");
    setLanguageFlag(m_language == QLatin1String("en") ? 1 : 0);
    // A failing table load is swallowed so the window still opens; the text lambda then keeps the
    // French caption whenever translateText returns an empty string.
    try {
        loadTranslationTable();
    } catch (const SqliteError &) {
        // Without the table the captions below stay in French.
    }
    const auto text = [](const QString &french) {
        const QString translated = translateText(french);
        return translated.isEmpty() ? french : translated;
    };
    m_tabs->setTabText(0, text(QStringLiteral("Contenu")));
    m_tabs->setTabText(1, text(QStringLiteral("Index, rechercher")));
    m_searchText->setPlaceholderText(text(QStringLiteral("chercher")));
    m_searchButton->setToolTip(text(QStringLiteral("Rechercher")));
    // The page and both trees are reloaded from the language's files, and the current chapter is
    // reset to 0.
    m_view->loadPage(helpFileName(m_language, QStringLiteral("help.html")));
    fillTree(m_keywords, readHelpKeywords(helpFileName(m_language, QStringLiteral("kwds.txt"))), true);
    fillTree(m_contents, readHelpContents(helpFileName(m_language, QStringLiteral("menu.txt"))), false);
    m_currentChapter = 0;
}

// Replaces the failed view in splitter slot 1 with a new plain view, deletes the old widget later
// instead of at once, reloads the page and reopens the current chapter. qAbs turns a
// keyword-opened -50 back into 50.
void TFormHelpMain::usePlainView()
{
    THelpView *plain = newPlainHelpView(this, [this](int chapter) { followedToChapter(chapter); });
    QWidget *failed = m_splitter->replaceWidget(1, plain->widget());
    m_view = plain;
    failed->deleteLater();
    m_view->loadPage(helpFileName(m_language, QStringLiteral("help.html")));
    m_view->openChapter(qAbs(m_currentChapter));
}

void TFormHelpMain::openChapter(int chapter, bool fromKeywords)
{
    m_view->openChapter(chapter);
    // Opening 50 from the keywords leaves m_currentChapter at -50, which followedToChapter and
    // usePlainView read back through qAbs.
    m_currentChapter = fromKeywords ? -chapter : chapter;
    showInContents(chapter);
}

// A link of the page opened a chapter: it becomes the current one, unless it is the one the
// window opened (from the keyword index, remembered negative).
void TFormHelpMain::followedToChapter(int chapter)
{
    // With -50 stored, a link to 50 keeps -50, while a link to 113 stores 113.
    if (qAbs(m_currentChapter) != chapter)
        m_currentChapter = chapter;
    showInContents(chapter);
}

// The contents show where the reader is: the chapter's entry selected, its branch open.
void TFormHelpMain::showInContents(int chapter)
{
    // Nothing to do when the selected entry already holds this chapter. Otherwise the first entry
    // in tree order with the chapter is selected, every ancestor is expanded so it shows, and the
    // tree scrolls to it. When no entry matches, the selection is cleared.
    QTreeWidgetItem *current = m_contents->currentItem();
    if (current && current->data(0, chapterRole).toInt() == chapter)
        return;
    for (QTreeWidgetItemIterator item(m_contents); *item; ++item) {
        if ((*item)->data(0, chapterRole).toInt() != chapter)
            continue;
        for (QTreeWidgetItem *parent = (*item)->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        m_contents->setCurrentItem(*item);
        m_contents->scrollToItem(*item);
        return;
    }
    m_contents->setCurrentItem(nullptr);
}

// Rebuilds the tree depth first: each entry becomes an item with its title, its chapter and its
// book flag, then its children go under it. add is a std::function so the lambda can call itself.
void TFormHelpMain::fillTree(QTreeWidget *tree, const QList<THelpEntry> &entries, bool keywords)
{
    tree->clear();
    const std::function<void(QTreeWidgetItem *, const QList<THelpEntry> &, int)> add =
        [&](QTreeWidgetItem *parent, const QList<THelpEntry> &children, int depth) {
            for (const THelpEntry &entry : children) {
                auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
                item->setText(0, entry.title);
                item->setData(0, chapterRole, entry.chapter);
                // Contents: a page for a leaf, a book for a branch. Keywords: a page for the
                // entries under a keyword, a book for the others.
                const bool book = keywords ? depth != 1 : !entry.children.isEmpty();
                item->setData(0, chapterRole + 1, book);
                item->setIcon(0, book ? bookIcon(false) : pageIcon());
                add(item, entry.children, depth + 1);
            }
        };
    add(nullptr, entries, 0);
}

void TFormHelpMain::contentsClicked(QTreeWidgetItem *item)
{
    // A branch is expanded, and its own chapter is also opened. Clicking the 113 entry both opens
    // its branch and opens chapter 113, while an entry with a negative chapter opens nothing.
    const int chapter = item->data(0, chapterRole).toInt();
    if (item->childCount() > 0)
        item->setExpanded(true);
    if (chapter >= 0)
        openChapter(chapter);
}

void TFormHelpMain::keywordClicked(QTreeWidgetItem *item)
{
    if (item->childCount() > 0)
        item->setExpanded(true);
    const int chapter = item->data(0, chapterRole).toInt();
    // Only items with a parent open a chapter, so a top-level keyword only expands; the entries
    // under it open their chapter marked as coming from the keywords.
    if (item->parent() && chapter >= 0)
        openChapter(chapter, true);
}

void TFormHelpMain::runSearch()
{
    const QString text = m_searchText->text().trimmed();
    // Repeats the length check on the trimmed text before passing it to the view.
    if (text.size() > 2)
        m_view->search(text);
}

void TFormHelpMain::place()
{
    // The saved rectangle goes through placeHelpWindow with each monitor's available area and the
    // primary screen's, or 1024 by 768 at the origin when there is no primary screen.
    const THelpPlacement saved = readHelpPlacement(helpSettingsFileName());
    QList<QRect> monitors;
    for (const QScreen *screen : QGuiApplication::screens())
        monitors << screen->availableGeometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(placeHelpWindow(saved.window, monitors, screen));
    // Runs after setGeometry so width() is the new one: at width 900 with a saved tab width of 300
    // the sizes are 300 and 600, and the view never gets less than 1.
    m_splitter->setSizes({saved.tabAreaWidth, qMax(1, width() - saved.tabAreaWidth)});
}

void TFormHelpMain::showEvent(QShowEvent *event)
{
    // Placement happens on the first show only, so later shows from bringToFront keep where the
    // user moved the window.
    if (!m_placed) {
        m_placed = true;
        place();
    }
    QWidget::showEvent(event);
}

void TFormHelpMain::closeEvent(QCloseEvent *event)
{
    // Saves only once placed, so a window never shown leaves the saved place alone. normalGeometry
    // keeps the unmaximized rectangle, and 300 is the tab width used when the splitter reports no
    // sizes.
    if (m_placed)
        writeHelpPlacement(helpSettingsFileName(), {normalGeometry(), m_splitter->sizes().value(0, 300)});
    QWidget::closeEvent(event);
}
