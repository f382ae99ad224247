/*
 * Loads and saves the Help window's rectangle and tab area width in an ini file, and decides where
 * the window opens. Both reading and writing clamp the tab area width to 240–400, so a value
 * edited by hand is corrected when it is read. placeHelpWindow keeps a saved rectangle only if
 * some monitor shows enough of it; otherwise it centres the window on the given screen.
 */
#include "help/helpplacement.h"

#include "app/inifile.h"
#include "app/vxglobal.h"

namespace {

const QString section = QStringLiteral("Help");
constexpr int minimumTabArea = 240;
constexpr int maximumTabArea = 400;
// The overlap in pixels that a monitor must exceed, in both width and height, for a saved window
// to stay where it was.
constexpr int visibleEnough = 200;

} // namespace

QString helpSettingsFileName()
{
    return userFolder() + QStringLiteral("Help.ini");
}

THelpPlacement readHelpPlacement(const QString &settingsFile)
{
    const IniFile ini(settingsFile);
    THelpPlacement placement;
    const int width = ini.readInteger(section, QStringLiteral("width"), 0);
    const int height = ini.readInteger(section, QStringLiteral("height"), 0);
    // A width or height that is missing or not positive leaves window null, meaning none saved. A
    // null rectangle is written back as zero width and height, so it reads as null again.
    if (width > 0 && height > 0)
        placement.window = QRect(ini.readInteger(section, QStringLiteral("left"), 0), ini.readInteger(section, QStringLiteral("top"), 0),
                                 width, height);
    placement.tabAreaWidth = qBound(minimumTabArea, ini.readInteger(section, QStringLiteral("pg"), 300), maximumTabArea);
    return placement;
}

bool writeHelpPlacement(const QString &settingsFile, const THelpPlacement &placement)
{
    IniFile ini(settingsFile);
    ini.writeInteger(section, QStringLiteral("left"), placement.window.left());
    ini.writeInteger(section, QStringLiteral("top"), placement.window.top());
    ini.writeInteger(section, QStringLiteral("width"), placement.window.width());
    ini.writeInteger(section, QStringLiteral("height"), placement.window.height());
    ini.writeInteger(section, QStringLiteral("pg"), qBound(minimumTabArea, placement.tabAreaWidth, maximumTabArea));
    return ini.updateFile();
}

QRect placeHelpWindow(const QRect &saved, const QList<QRect> &monitors, const QRect &screen)
{
    if (!saved.isNull()) {
        for (const QRect &monitor : monitors) {
            const QRect shared = saved.intersected(monitor);
            if (shared.width() > visibleEnough && shared.height() > visibleEnough)
                return saved;
        }
    }
    // For example, a saved 800x600 window at (2000,100) with only a 1920x1080 screen keeps its
    // size and is centred at (560,240), while a 4000x3000 one is cut down to the screen.
    const QSize size = saved.isNull() ? screen.size() / 2 : saved.size().boundedTo(screen.size());
    QRect centred(QPoint(0, 0), size);
    centred.moveCenter(screen.center());
    return centred;
}
