// Window state in the settings file: the position and size of every window (section
// FormPosDim, keys "<window>_l", "_t", "_w", "_h") and the visual style name. The placement
// rules live here so they can be tested without a screen; app/ui applies them to widgets.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class IniFile;

// The stored values of one window; a missing key is std::nullopt.
struct StoredWindowGeometry
{
    std::optional<int> left, top, width, height;
};

// Where a window goes: missing values default to half the primary screen's width and
// height, centred on it; when the result is not visible on any monitor (no intersection
// more than 100 pixels wide and high), it is centred on the primary screen with its size.
// A window's minimum size, when given, raises the default and stored sizes before centring.
QRect placeWindow(const StoredWindowGeometry &stored, const QRect &primaryScreen, const QList<QRect> &monitors,
                  const QSize &minimumSize = QSize());
// True when one monitor shows more than 100 x 100 pixels of `window`.
bool isVisibleOnMonitors(const QRect &window, const QList<QRect> &monitors);

class TIniPosDim
{
public:
    TIniPosDim();
    ~TIniPosDim();

    // Remembers the window's name and opens the settings file.
    void Open(const QString &windowName, const QString &iniFileName);
    // Writes the settings file to disk and releases it.
    void Close();
    bool isOpen() const { return m_ini != nullptr; }

    StoredWindowGeometry readGeometry(const QString &windowName) const;
    // Stores the four values of a window and writes the file to disk.
    void storeGeometry(const QString &windowName, const QRect &geometry);
    // The stored place of a window, corrected for the monitors (see placeWindow).
    QRect readForm(const QString &windowName, const QRect &primaryScreen, const QList<QRect> &monitors,
                   const QSize &minimumSize = QSize()) const;
    // storeGeometry for the window given to Open.
    void storePositionDimension(const QRect &geometry);
    const QString &windowName() const { return m_windowName; }

    // The "stylevisuel" key, default "Windows".
    void writeStyleVisuel(const QString &name);
    QString readStyleVisuel() const;

private:
    QString m_windowName;
    std::unique_ptr<IniFile> m_ini;
};
