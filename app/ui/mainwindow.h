// The main shell window of the GUI program: its own title bar (icon, title label, menu
// icon, minimise, maximise and close buttons) over a client area that hosts the dashboard.
#pragma once

#include <QMainWindow>

#include "app/iniposdim.h"

class QLabel;
class QMenu;
class QTimer;
class QToolButton;

class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    // Expects the settings start-up (startSettings) to have run.
    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // The dashboard fills the client area.
    void setClientWidget(QWidget *widget);
    // The menu that pops up under the menu icon (the dashboard's main menu).
    void setMainMenu(QMenu *menu);
    // Title of the window and of the title label for the working project.
    void setProjectTitle(const QString &projectName);
    // The window-state store of the program, open on the settings file for the shell's life.
    TIniPosDim &windowState() { return m_windowState; }

    static QString programVersion();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Closes every other visible window of the program; false when one stays open.
    bool closeOtherWindows();
    QWidget *createTitleBar();
    void toggleMaximised();
    void popMainMenu();

    TIniPosDim m_windowState;
    QLabel *m_title = nullptr;
    QWidget *m_titleBar = nullptr;
    QToolButton *m_menuButton = nullptr;
    QToolButton *m_maximiseButton = nullptr;
    QMenu *m_mainMenu = nullptr;
    QTimer *m_storeTimer = nullptr;
    bool m_placed = false;
};
