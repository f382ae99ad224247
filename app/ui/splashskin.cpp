/*
 * Paints the About window on a fixed 480×320 frameless widget and turns a click on it into an
 * action. paintEvent draws a gradient, the title, the version line, the data sources text and two
 * underlined links, and stores each link's hit rectangle in m_helpLink and m_licencesLink.
 * mousePressEvent tests the press point against those rectangles, so the links only respond once
 * the window has been painted; before that both rectangles are empty and nothing contains the
 * point. Every press closes the window, after opening the help or the licences folder when it
 * lands on a link.
 */
#include "app/ui/splashskin.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "app/ui/helpclient.h"
#include "app/ui/logviewer.h"
#include "app/ui/mainwindow.h"
#include "app/vxglobal.h"

namespace {

// Draws a link's text centred on `line` and gives back the rectangle it covers.
QRect drawLink(QPainter &painter, const QRect &line, const QString &text)
{
    // The same rectangle and flags as drawText give the area the text really covers, so the hit
    // area fits the words rather than the whole half-row.
    QRect covered = painter.fontMetrics().boundingRect(line, Qt::AlignCenter, text);
    painter.drawText(line, Qt::AlignCenter, text);
    // Widens the hit area by 4 px left and right and 2 px up and down, so a 100×16 text answers
    // clicks over 108×20.
    return covered.adjusted(-4, -2, 4, 2);
}

} // namespace

QString dataLicencesFolder()
{
    // The result ends with a slash, so callers can use it as a folder path directly.
    return dataFolder() + QStringLiteral("lexicons/licences/");
}

// Qt::Window keeps it a separate top-level window even when a parent is given.
TFormSplashSkin::TFormSplashSkin(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplashSkin"));
    setWindowTitle(QStringLiteral("Tavirene"));
    // The paint code lays everything out in fixed pixel bands, which only fit this size.
    setFixedSize(480, 320);
    // Any click does something here, even if it only closes the window, so the hand shows over the
    // whole window.
    setCursor(Qt::PointingHandCursor);
}

void TFormSplashSkin::showCentred(const QWidget *over)
{
    const QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    // With no screen available the window keeps its default position and is still shown.
    if (screen)
        move(screen->geometry().center() - rect().center());
    show();
    raise();
}

void TFormSplashSkin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Vertical gradient from the top edge to the bottom edge.
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, QColor(0x20, 0x20, 0x50));
    ground.setColorAt(1, QColor(0x40, 0x60, 0x90));
    painter.fillRect(rect(), ground);

    QFont title = font();
    title.setPointSizeF(28);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 28, width(), 56), Qt::AlignCenter, QStringLiteral("Tavirene"));

    QFont text = font();
    text.setPointSizeF(11);
    painter.setFont(text);
    painter.setPen(QColor(0xdd, 0xe4, 0xf0));
    painter.drawText(QRect(0, 88, width(), 56), Qt::AlignCenter,
                     translateFormat(QStringLiteral("Version %s\n%s"), TFormMain::programVersion(),
                                     translateText(QStringLiteral("Analyse des mots associés"))));

    QFont small = font();
    small.setPointSizeF(8.5);
    painter.setFont(small);
    painter.setPen(QColor(0xb8, 0xc4, 0xdc));
    // Inset 24 px on each side, so the long sentence wraps within 432 px.
    painter.drawText(QRect(24, 150, width() - 48, 96), Qt::AlignCenter | Qt::TextWordWrap,
                     translateText(QStringLiteral(
                         "Lexiques de langue tirés du Lefff 3.4 (Inria, LGPL-LR) et de WordNet 3.0 (Princeton) avec les listes "
                         "SCOWL ; mots vides des paquets stopword et stopwords-iso (MIT).")));

    QFont link = text;
    link.setUnderline(true);
    painter.setFont(link);
    painter.setPen(QColor(0xff, 0xe0, 0x90));
    // With the fixed height of 320 the links sit at y 264 to 292; the help link takes x 0 to 240
    // and the licences link x 240 to 480.
    const int linksTop = height() - 56;
    // Both rectangles are refreshed on every paint, so they follow the drawn, translated text.
    m_helpLink = drawLink(painter, QRect(0, linksTop, width() / 2, 28), translateText(QStringLiteral("Aide")));
    m_licencesLink = drawLink(painter, QRect(width() / 2, linksTop, width() / 2, 28),
                              translateText(QStringLiteral("Licences des données")));
}

void TFormSplashSkin::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The two rectangles lie in separate halves of the window, so at most one of them can match.
    if (m_helpLink.contains(at))
        showHelpTopic(0, this);
    else if (m_licencesLink.contains(at))
        logViewerWindow()->showFolder(dataLicencesFolder());
    // Runs for every press, link or not.
    close();
}
