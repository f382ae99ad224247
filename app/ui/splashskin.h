// The About window: a borderless picture centred on the screen with the program's name and
// version; a click anywhere closes it.
#pragma once

#include <QWidget>

class TFormSplashSkin : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSplashSkin(QWidget *parent = nullptr);
    // Shows the window centred on the screen of `over` (the primary screen without one).
    void showCentred(const QWidget *over = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
