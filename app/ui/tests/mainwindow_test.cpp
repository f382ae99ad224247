// The main shell: placement from the settings file and storage when it closes.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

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

namespace {

// A window that takes another one with it when it closes, as the Viewer takes its period windows.
// Its memory is scrambled, not freed, when it is deleted (and freed at the end of the test), so
// that a caller still holding its address fails at once instead of reading what was left.
class TakesPartnerAlong : public QWidget
{
public:
    QPointer<QWidget> partner;

    static void operator delete(void *memory, std::size_t size)
    {
        std::memset(memory, 0xA5, size);
        graveyard().push_back(memory);
    }
    static std::vector<void *> &graveyard()
    {
        static std::vector<void *> blocks;
        return blocks;
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        delete partner.data();
        QWidget::closeEvent(event);
    }
};

} // namespace

TEST(TFormMain, ClosingItClosesWindowsThatTakeOthersWithThem)
{
    QTemporaryDir user;
    qputenv("TAVIRENE_USER_DIR", user.path().toUtf8());
    TFormMain shell;
    shell.show();
    // Each takes the other along, so whichever the shell closes first, the second is gone
    // before the shell comes to it.
    QPointer<TakesPartnerAlong> first = new TakesPartnerAlong;
    QPointer<TakesPartnerAlong> second = new TakesPartnerAlong;
    first->partner = second.data();
    second->partner = first.data();
    first->show();
    second->show();

    EXPECT_TRUE(shell.close());
    EXPECT_NE(first.isNull(), second.isNull());
    for (const QPointer<TakesPartnerAlong> &left : {first, second})
        if (left)
            EXPECT_FALSE(left->isVisible());
    delete first.data();
    delete second.data();
    for (void *memory : TakesPartnerAlong::graveyard())
        ::operator delete(memory);
    TakesPartnerAlong::graveyard().clear();
    qunsetenv("TAVIRENE_USER_DIR");
}
