/*
 * Reads and writes window geometry and a visual style name in a settings file, and computes where
 * a window goes from the stored values and the monitor layout. Open remembers a window name and
 * creates the IniFile. Every read or write checks for that file and does nothing, or returns
 * defaults, while it is absent. Writes flush the file at once, and Close flushes again before
 * releasing it, so calling Open on an open object first writes out the previous file.
 */
#include "app/iniposdim.h"

#include "app/inifile.h"

namespace {

const QString section = QStringLiteral("FormPosDim");

// Builds keys such as "Main_l" from the window name and a suffix.
QString geometryKey(const QString &windowName, const char *suffix)
{
    return windowName + QLatin1String(suffix);
}

} // namespace

bool isVisibleOnMonitors(const QRect &window, const QList<QRect> &monitors)
{
    for (const QRect &monitor : monitors) {
        const QRect shown = monitor.intersected(window);
        // Strictly more than 100 pixels in both directions on a single monitor counts, so a window
        // straddling two monitors with a 70-pixel-wide overlap on each is not visible. An empty
        // monitor list gives false.
        if (shown.width() > 100 && shown.height() > 100)
            return true;
    }
    return false;
}

// The size defaults come first so that a window without stored values is centred with its
// default size (half the screen), not with whatever size it had before.
QRect placeWindow(const StoredWindowGeometry &stored, const QRect &primaryScreen, const QList<QRect> &monitors,
                  const QSize &minimumSize)
{
    // Example: a 1920 x 1080 primary screen at (0,0) with nothing stored gives 960 x 540 at (480,
    // 270). A default QSize() has width and height -1, so qMax leaves the sizes unchanged.
    const int width = qMax(stored.width.value_or(primaryScreen.width() / 2), minimumSize.width());
    const int height = qMax(stored.height.value_or(primaryScreen.height() / 2), minimumSize.height());
    const int centredLeft = primaryScreen.left() + (primaryScreen.width() - width) / 2;
    const int centredTop = primaryScreen.top() + (primaryScreen.height() - height) / 2;
    const QRect placed(stored.left.value_or(centredLeft), stored.top.value_or(centredTop), width, height);
    if (isVisibleOnMonitors(placed, monitors))
        return placed;
    // Only the stored position is dropped here; the stored size is kept and centred.
    return QRect(centredLeft, centredTop, width, height);
}

TIniPosDim::TIniPosDim() = default;
TIniPosDim::~TIniPosDim()
{
    Close();
}

void TIniPosDim::Open(const QString &windowName, const QString &iniFileName)
{
    Close();
    m_windowName = windowName;
    m_ini = std::make_unique<IniFile>(iniFileName);
}

void TIniPosDim::Close()
{
    if (!m_ini)
        return;
    m_ini->updateFile();
    m_ini.reset();
}

StoredWindowGeometry TIniPosDim::readGeometry(const QString &windowName) const
{
    StoredWindowGeometry stored;
    if (!m_ini)
        return stored;
    // Each key is read on its own: a missing key or text that is not an integer gives nullopt for
    // that value only, so a window may keep its stored position and get a default size.
    const auto read = [&](const char *suffix) -> std::optional<int> {
        const QString key = geometryKey(windowName, suffix);
        if (!m_ini->valueExists(section, key))
            return std::nullopt;
        bool ok = false;
        const int value = m_ini->readString(section, key, QString()).toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    stored.left = read("_l");
    stored.top = read("_t");
    stored.width = read("_w");
    stored.height = read("_h");
    return stored;
}

void TIniPosDim::storeGeometry(const QString &windowName, const QRect &geometry)
{
    if (!m_ini)
        return;
    m_ini->writeInteger(section, geometryKey(windowName, "_l"), geometry.left());
    m_ini->writeInteger(section, geometryKey(windowName, "_t"), geometry.top());
    m_ini->writeInteger(section, geometryKey(windowName, "_w"), geometry.width());
    m_ini->writeInteger(section, geometryKey(windowName, "_h"), geometry.height());
    m_ini->updateFile();
}

QRect TIniPosDim::readForm(const QString &windowName, const QRect &primaryScreen, const QList<QRect> &monitors,
                           const QSize &minimumSize) const
{
    return placeWindow(readGeometry(windowName), primaryScreen, monitors, minimumSize);
}

void TIniPosDim::storePositionDimension(const QRect &geometry)
{
    storeGeometry(m_windowName, geometry);
}

void TIniPosDim::writeStyleVisuel(const QString &name)
{
    if (!m_ini)
        return;
    m_ini->writeString(section, QStringLiteral("stylevisuel"), name);
    m_ini->updateFile();
}

QString TIniPosDim::readStyleVisuel() const
{
    if (!m_ini)
        return QStringLiteral("Windows");
    return m_ini->readString(section, QStringLiteral("stylevisuel"), QStringLiteral("Windows"));
}
