// The Viewer's fonts in the settings file: defaults, the fallback for a missing family, and a
// stored font read back as written.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "app/inifile.h"
#include "tests/support/testsupport.h"
#include "viewer/viewersettings.h"

namespace {

// In a fresh user directory nothing is stored, so the map font must be Segoe UI when installed and
// the desktop's general font family otherwise, at 8 points, neither bold nor italic, and black.
TEST(ViewerFontTest, DefaultsFallBackToTheDesktopSansFontWhenTheFamilyIsMissing)
{
    ScopedUserDir dir;
    const ViewerFont font = readMapFont();
    const QString expected = QFontDatabase::hasFamily(QStringLiteral("Segoe UI"))
                                 ? QStringLiteral("Segoe UI")
                                 : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(font.font.family(), expected);
    EXPECT_EQ(font.font.pointSize(), 8);
    EXPECT_FALSE(font.font.bold());
    EXPECT_FALSE(font.font.italic());
    EXPECT_EQ(font.colour, QColor(Qt::black));
}

// An installed family is used so the read-back is not replaced by the fallback family.
TEST(ViewerFontTest, StoredFontReadsBackUnderItsOwnKeys)
{
    ScopedUserDir dir;
    ViewerFont written;
    const QString installed = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    written.font.setFamily(installed);
    written.font.setPointSize(11);
    written.font.setBold(true);
    written.font.setItalic(true);
    written.colour = QColor(0x12, 0x34, 0x56);
    ASSERT_TRUE(writeViewerFont(kDocFontPrefix, written));

    // The size is stored as the text "11" and the colour as the integer 0x123456, under the Viewer
    // section and keys prefixed "Doc Font".
    EXPECT_EQ(readSetting(QStringLiteral("Viewer"), QStringLiteral("Doc Font Size"), QString()), QStringLiteral("11"));
    EXPECT_EQ(readSettingInteger(QStringLiteral("Viewer"), QStringLiteral("Doc Font Color"), 0), 0x123456);
    const ViewerFont read = readViewerFont(kDocFontPrefix);
    EXPECT_EQ(read.font.family(), installed);
    EXPECT_EQ(read.font.pointSize(), 11);
    EXPECT_TRUE(read.font.bold());
    EXPECT_TRUE(read.font.italic());
    EXPECT_EQ(read.colour, written.colour);
    // The map font is another set of keys.
    EXPECT_EQ(readMapFont().font.pointSize(), 8);
}

} // namespace
