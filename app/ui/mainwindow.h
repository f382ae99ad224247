// The main shell window of the GUI program; it hosts the project dashboard.
#pragma once

#include <QMainWindow>

class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(QWidget *parent = nullptr);
};
