// The main shell: placement from the settings file and storage when it closes.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "app/inifile.h"
#include "app/ui/mainwindow.h"
#include "app/vxglobal.h"

TEST(TFormMain, ReopensWhereItWasAndComesBackFromAVanishedMonitor)
{
    QTemporaryDir user;
    qputenv("TAVIRENE_USER_DIR", user.path().toUtf8());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        IniFile ini(iniFileName());
        ini.writeInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormMain_l"), screen.right() + 500);   // monitor gone
        ini.writeInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormMain_t"), 10);
        ini.writeInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormMain_w"), 950);
        ini.writeInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormMain_h"), 720);
        ASSERT_TRUE(ini.updateFile());
    }
    {
        TFormMain shell;
        shell.show();
        EXPECT_EQ(shell.size(), QSize(950, 720));
        EXPECT_EQ(shell.pos(), QPoint(screen.left() + (screen.width() - 950) / 2, screen.top() + (screen.height() - 720) / 2));
        shell.setProjectTitle(QStringLiteral("Veille"));
        EXPECT_EQ(shell.windowTitle(), QStringLiteral("Tavirene - Veille"));
        shell.move(30, 40);
        shell.close();
    }
    const IniFile stored(iniFileName());
    EXPECT_EQ(stored.readInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormMain_l"), -1), 30);
    EXPECT_EQ(stored.readInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormMain_w"), -1), 950);
    qunsetenv("TAVIRENE_USER_DIR");
}
