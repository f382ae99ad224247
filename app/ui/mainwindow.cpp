/*
 * Builds a frameless main window whose central frame stacks a hand-made title bar over a stretch
 * that setClientWidget later swaps for the dashboard. The title bar's buttons minimise, maximise
 * and close the window, and an event filter on the bar and the title label turns a left press into
 * a system move and a double click into maximise toggling, while hovering the menu icon pops the
 * main menu. The window's position and size are read from the settings store on first show and
 * written back 400 ms after the last move or resize, unless maximised or minimised. Closing first
 * closes the other visible windows and writes any pending window state.
 */
#include "app/ui/mainwindow.h"

#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "app/ui/helpclient.h"
#include "app/ui/translateform.h"
#include "app/ui/windowstate.h"
#include "app/updatecheck.h"
#include "app/vxglobal.h"

namespace {

// Auto-raised, so the button shows flat until hovered, and with no focus policy, so clicking it
// never takes keyboard focus.
QToolButton *titleButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFormMain::TFormMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Tavirene"));
    // Without the system frame, moving, maximising and closing all go through the title bar built
    // below.
    setWindowFlag(Qt::FramelessWindowHint);
    setMinimumSize(900, 700);

    auto *frame = new QWidget(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_titleBar = createTitleBar();
    layout->addWidget(m_titleBar);
    // This stretch holds the client area's place until setClientWidget removes it.
    layout->addStretch(1);
    setCentralWidget(frame);

    translateForm(this);
    // The store is opened under the name "FormMain"; showEvent reads it, the store timer writes
    // it, and closeEvent closes it.
    m_windowState.Open(objectName(), iniFileName());
    std::optional<QString> newerVersion;
    // The check for a newer version runs only when updateCheckDue allows it for today's date;
    // otherwise newerVersion stays empty and the plain title is used.
    if (updateCheckDue(QDate::currentDate()))
        newerVersion = checkForNewerVersion(programVersion());
    // With a newer version, name and version share the first line and a red notice takes the
    // second.
    if (newerVersion)
        m_title->setText(formatText(QStringLiteral("<FONT COLOR=\"#202050\">%s</FONT> <FONT COLOR=\"#808080\">Version %s</FONT>"
                                                   "<BR><B><FONT COLOR=\"#cc2222\">%s</FONT></B>"),
                                    {QStringLiteral("Tavirene"), programVersion(), translateText(QStringLiteral("Une nouvelle version est disponible"))}));
    else
        m_title->setText(formatText(QStringLiteral("<FONT COLOR=\"#202050\">%s</FONT><BR><FONT COLOR=\"#808080\">Version %s</FONT>"),
                                    {QStringLiteral("Tavirene"), programVersion()}));

    // Single-shot and restarted by every move or resize, so a drag of many steps writes the window
    // state once, 400 ms after the last step.
    m_storeTimer = new QTimer(this);
    m_storeTimer->setSingleShot(true);
    m_storeTimer->setInterval(400);   // the user has finished moving or sizing
    connect(m_storeTimer, &QTimer::timeout, this, [this] {
        // A maximised or minimised geometry is not stored, so the stored normal position and size
        // survive.
        if (!isMaximized() && !isMinimized())
            storeForm(this, m_windowState);
    });
}

TFormMain::~TFormMain() = default;

QString TFormMain::programVersion()
{
    // With no application version set, the version shown is 0.1.0.
    return QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("0.1.0") : QCoreApplication::applicationVersion();
}

QWidget *TFormMain::createTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelTitre"));
    bar->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 2, 2);

    auto *icon = new QLabel(bar);
    icon->setPixmap(windowIcon().pixmap(24, 24));
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("LabelTitre"));
    m_title->setTextFormat(Qt::RichText);
    m_menuButton = titleButton(bar, "ButtonMenu", QStyle::SP_TitleBarMenuButton);
    // The style's own menu glyph is the toolkit's logo on some platforms: the program's bars instead.
    // (The icons are compiled into the program; window tests run without them.)
    if (QFile::exists(QStringLiteral(":/icons/menu.svg")))
        m_menuButton->setIcon(QIcon(QStringLiteral(":/icons/menu.svg")));
    // The filter pops the main menu as soon as the pointer enters the button, before any click.
    m_menuButton->installEventFilter(this);
    auto *minimise = titleButton(bar, "ButtonReduire", QStyle::SP_TitleBarMinButton);
    m_maximiseButton = titleButton(bar, "ButtonAgrandir", QStyle::SP_TitleBarMaxButton);
    auto *close = titleButton(bar, "ButtonFermer", QStyle::SP_TitleBarCloseButton);
    for (QToolButton *button : {m_menuButton, minimise, m_maximiseButton, close})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);

    row->addWidget(icon);
    row->addWidget(m_title, 1);
    row->addWidget(m_menuButton);
    row->addSpacing(12);
    row->addWidget(minimise);
    row->addWidget(m_maximiseButton);
    row->addWidget(close);

    connect(m_menuButton, &QToolButton::clicked, this, &TFormMain::popMainMenu);
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_maximiseButton, &QToolButton::clicked, this, &TFormMain::toggleMaximised);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    // The label fills most of the bar and receives the mouse events over its area, so it needs the
    // filter as well as the bar for dragging and double clicks to work everywhere.
    bar->installEventFilter(this);
    m_title->installEventFilter(this);
    return bar;
}

void TFormMain::setClientWidget(QWidget *widget)
{
    // The last item is the constructor's stretch on the first call and the previous client widget
    // after that, so each call replaces rather than stacks, and the old widget is deleted; stretch
    // 1 gives the new one all the height below the title bar.
    auto *layout = static_cast<QVBoxLayout *>(centralWidget()->layout());
    QLayoutItem *last = layout->itemAt(layout->count() - 1);
    if (last && last->spacerItem())
        delete layout->takeAt(layout->count() - 1);
    else if (last && last->widget())
        delete layout->takeAt(layout->count() - 1)->widget();
    layout->addWidget(widget, 1);
}

void TFormMain::setMainMenu(QMenu *menu)
{
    m_mainMenu = menu;
}

void TFormMain::setProjectTitle(const QString &projectName)
{
    // The project name goes raw into the window title but HTML-escaped into the rich-text label,
    // so a name with < or & shows as typed.
    setWindowTitle(formatText(QStringLiteral("%s - %s"), {QStringLiteral("Tavirene"), projectName}));
    m_title->setText(formatText(QStringLiteral("<FONT COLOR=\"#202050\">%s</FONT><BR>Proj. \"<B>%s</B>\""),
                                {QStringLiteral("Tavirene"), projectName.toHtmlEscaped()}));
}

void TFormMain::toggleMaximised()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TFormMain::popMainMenu()
{
    // The visibility test keeps a second hover or click from reopening a menu already up; it pops
    // with its top-left corner at the button's bottom-left corner.
    if (m_mainMenu && !m_mainMenu->isVisible())
        m_mainMenu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menuButton && event->type() == QEvent::Enter) {
        popMainMenu();
    } else if (watched == m_titleBar || watched == m_title) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            toggleMaximised();
            // Consumed, so the double click is not also handled as a press by the label or bar.
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The system moves the window itself; windowHandle can be null, and the press is
            // consumed either way.
            if (windowHandle())
                windowHandle()->startSystemMove();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        m_maximiseButton->setIcon(style()->standardIcon(isMaximized() ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
    QMainWindow::changeEvent(event);
}

void TFormMain::showEvent(QShowEvent *event)
{
    // Only the first show reads the stored state; until then move and resize events start no
    // store, so the default geometry is never written over it.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QMainWindow::showEvent(event);
}

void TFormMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_placed)
        m_storeTimer->start();
}

void TFormMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_placed)
        m_storeTimer->start();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // Closing the shell ends the program: the other windows close first, each with its own
    // question about unsaved work; one that stays open keeps the program running.
    if (!closeOtherWindows()) {
        // The shell stays open, and so does the program, when another window refused to close.
        event->ignore();
        return;
    }
    // A pending store is written now, because the store is closed just below and the timer would
    // fire too late.
    if (m_storeTimer->isActive()) {
        m_storeTimer->stop();
        if (!isMaximized() && !isMinimized())
            storeForm(this, m_windowState);
    }
    m_windowState.Close();
    // Runs after every other window has agreed to close.
    closeHelp(this);
    QMainWindow::closeEvent(event);
}

bool TFormMain::closeOtherWindows()
{
    // Closing one window may delete others (the Viewer takes its period windows along): each
    // is reached through a guard that knows when it went.
    QList<QPointer<QWidget>> windows;
    // The snapshot is taken before any close, and each guard turns null if its window is deleted
    // by another's close.
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget> &window : std::as_const(windows)) {
        // Hidden, modal and already deleted windows are skipped; the first window that refuses
        // stops the loop, leaving the later ones open.
        if (window && window != this && window->isVisible() && !window->isModal() && !window->close())
            return false;
    }
    return true;
}
