// The Viewer's fonts in the settings file.
#include "viewer/viewersettings.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

#include "app/inifile.h"
#include "app/vxglobal.h"

namespace {

const QString kViewerSection = QStringLiteral("Viewer");

// Example: key("Map Font", "Size") gives "Map Font Size".
QString key(const QString &prefix, const char *name)
{
    return prefix + u' ' + QLatin1String(name);
}

} // namespace

QString availableFontFamily(const QString &family)
{
    // Without an application instance the font database cannot be queried, so the stored family is
    // used as is.
    if (QGuiApplication::instance() == nullptr || QFontDatabase::hasFamily(family))
        return family;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

ViewerFont readViewerFont(const QString &prefix)
{
    const IniFile settings(iniFileName());
    ViewerFont result;
    const QString family = settings.readString(kViewerSection, key(prefix, "Name"), QStringLiteral("Segoe UI"));
    result.font.setFamily(availableFontFamily(family));
    // A stored size below 1 becomes 1, so a zero or negative value still gives a usable point
    // size.
    result.font.setPointSize(std::max(1, settings.readInteger(kViewerSection, key(prefix, "Size"), 8)));
    result.font.setBold(settings.readBool(kViewerSection, key(prefix, "Bold"), false));
    result.font.setItalic(settings.readBool(kViewerSection, key(prefix, "Italic"), false));
    // The mask keeps the low 24 bits, 0xRRGGBB; fromRgb ignores the alpha of a QRgb, so the colour
    // is always opaque.
    result.colour = QColor::fromRgb(QRgb(settings.readInteger(kViewerSection, key(prefix, "Color"), 0)) & 0xFFFFFFu);
    return result;
}

bool writeViewerFont(const QString &prefix, const ViewerFont &font)
{
    IniFile settings(iniFileName());
    settings.writeString(kViewerSection, key(prefix, "Name"), font.font.family());
    settings.writeInteger(kViewerSection, key(prefix, "Size"), font.font.pointSize());
    // Bold and italic are stored as 1 or 0.
    settings.writeInteger(kViewerSection, key(prefix, "Bold"), font.font.bold() ? 1 : 0);
    settings.writeInteger(kViewerSection, key(prefix, "Italic"), font.font.italic() ? 1 : 0);
    // The alpha byte is masked off so the stored integer is plain 0xRRGGBB, matching what
    // readViewerFont expects.
    settings.writeInteger(kViewerSection, key(prefix, "Color"), int(font.colour.rgb() & 0xFFFFFFu));
    // The values reach the disk only here; the result is that of updateFile.
    return settings.updateFile();
}
