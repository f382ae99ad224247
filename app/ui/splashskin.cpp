#include "app/ui/splashskin.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "app/ui/mainwindow.h"
#include "app/vxglobal.h"

TFormSplashSkin::TFormSplashSkin(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplashSkin"));
    setWindowTitle(QStringLiteral("Tavirene"));
    setFixedSize(420, 240);
    setCursor(Qt::PointingHandCursor);
}

void TFormSplashSkin::showCentred(const QWidget *over)
{
    const QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
    show();
    raise();
}

void TFormSplashSkin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, QColor(0x20, 0x20, 0x50));
    ground.setColorAt(1, QColor(0x40, 0x60, 0x90));
    painter.fillRect(rect(), ground);

    QFont title = font();
    title.setPointSizeF(28);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 40, width(), 60), Qt::AlignCenter, QStringLiteral("Tavirene"));

    QFont text = font();
    text.setPointSizeF(11);
    painter.setFont(text);
    painter.setPen(QColor(0xdd, 0xe4, 0xf0));
    painter.drawText(QRect(0, 110, width(), 80), Qt::AlignCenter,
                     translateFormat(QStringLiteral("Version %s\n%s"), TFormMain::programVersion(),
                                     translateText(QStringLiteral("Analyse des mots associés"))));
}

void TFormSplashSkin::mousePressEvent(QMouseEvent *)
{
    close();
}
