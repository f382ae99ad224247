// The About window: a borderless picture centred on the screen with the program's name,
// version and what it does, the sources of its language data, and two links: the help and
// the licences of that data. A click anywhere else closes it.
#pragma once

#include <QRect>
#include <QWidget>

class TFormSplashSkin : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSplashSkin(QWidget *parent = nullptr);
    // Shows the window centred on the screen of `over` (the primary screen without one).
    void showCentred(const QWidget *over = nullptr);

    // Where the two links are drawn (known once the window has been painted).
    QRect helpLink() const { return m_helpLink; }
    QRect licencesLink() const { return m_licencesLink; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect m_helpLink;
    QRect m_licencesLink;
};

// The folder of the licences of the language data the installation ships.
QString dataLicencesFolder();
