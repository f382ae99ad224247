// The Viewer's fonts as the settings file keeps them (section "Viewer"): the map font of the
// strategic and internal-link maps and the document font of the document panes.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

struct ViewerFont
{
    QFont font;
    QColor colour;
};

// "Map Font ..." or "Doc Font ...": Name, Size, Bold, Italic, Color (defaults "Segoe UI", 8,
// 0, 0, 0). The colour is stored as the integer 0xRRGGBB. A family missing from the system
// falls back to the desktop's general sans font, so maps never draw in a substitute serif.
ViewerFont readViewerFont(const QString &prefix);
bool writeViewerFont(const QString &prefix, const ViewerFont &font);

inline const QString kMapFontPrefix = QStringLiteral("Map Font");
inline const QString kDocFontPrefix = QStringLiteral("Doc Font");

inline ViewerFont readMapFont() { return readViewerFont(kMapFontPrefix); }
inline bool writeMapFont(const ViewerFont &font) { return writeViewerFont(kMapFontPrefix, font); }

// The family to use for `family`: itself when installed, else the general sans font.
QString availableFontFamily(const QString &family);
