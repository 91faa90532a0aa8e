/*
 * Checks that registering fonts makes the design faces usable under their own names and that
 * unusable files add no family.
 */
#include "platform/widgets/FontRegistry.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::widgets::FontRegistry;

namespace {

TEST(FontRegistryTest, TheInstalledDesignFacesAreFoundByTheirNames) {
    const QStringList families = FontRegistry::registerFonts();
    ASSERT_TRUE(families.contains(QStringLiteral("MS Sans Serif"))) << "fonts-wine is in scripts/deps.txt";
    ASSERT_TRUE(families.contains(QStringLiteral("Tahoma")));
    for (const QString& family : {QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")}) {
        QFont font(family);
        font.setPointSize(8);
        // QFont keeps whatever name it is given, and QFontInfo reports the face really matched, so
        // a silent substitution shows up here.
        EXPECT_EQ(QFontInfo(font).family(), family);
    }
    // The forms' face is the bitmap one: 8 points at 96 dots per inch give its 13-pixel line.
    QFont form(QStringLiteral("MS Sans Serif"));
    form.setPointSize(8);
    // 8 points at 96 dots per inch are 8 * 96 / 72, about 10.7 pixels of type; 13 is the full line
    // height.
    EXPECT_EQ(QFontMetrics(form).height(), 13);
}

TEST(FontRegistryTest, AMissingOrBrokenFileIsSkipped) {
    QTemporaryDir dir;
    EXPECT_TRUE(FontRegistry::registerFonts(dir.path()).isEmpty());
    // The file has a font's name but not its content, so it is found and then rejected when
    // loaded.
    QFile broken(dir.path() + QStringLiteral("/tahoma.ttf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    EXPECT_TRUE(FontRegistry::registerFonts(dir.path()).isEmpty());
}

} // namespace
