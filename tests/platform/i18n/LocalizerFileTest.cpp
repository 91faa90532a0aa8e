/*
 * Loads small translation files into LocalizerFile and checks which text wins for a key. The path
 * is load, then selectLanguage, then text, which returns the caller's default when the key is not
 * found. Grids go through the static gridText instead, which needs a localizer that is both
 * installed and active.
 */
#include "platform/i18n/LocalizerFile.h"

#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform::i18n;

namespace {

// Truncating lets the cases of one test reuse the same path. The QFile closes as it goes out of
// scope, so the content is on disk before the caller loads it.
QString write(const testsupport::TempDir& dir, const char* text) {
    const QString path = dir.path(QStringLiteral("traducaodevexpress.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

TEST(LocalizerFile, MissingFileKeepsTheBuiltInTexts) {
    testsupport::TempDir dir;
    LocalizerFile file;
    EXPECT_FALSE(file.load(dir.path(QStringLiteral("traducaodevexpress.ini"))));
    EXPECT_EQ(file.text(QStringLiteral("cxSGridNoDataInfoText"), QStringLiteral("<No data>")),
              QStringLiteral("<No data>"));
}

TEST(LocalizerFile, SelectsTheSecondLanguageOrTheOnlyOne) {
    testsupport::TempDir dir;
    struct Case {
        const char* content;
        // An index counted from 0 over the numbered sections: in the first case [1033] is 0 and
        // [1046] is 1. It is -1 when there are none, as the custom section does not count.
        int selected;
        const char* text;
    } cases[] = {
        {"[1033]\nNoData=<No data>\n[1046]\nNoData=<Sem dados>\n[3082]\nNoData=<Sin datos>\n", 1,
         "<Sem dados>"},
        {"[1046]\nNoData=<Sem dados>\n", 0, "<Sem dados>"},
        {"; only custom texts\n[Custom Resource Strings]\nOther=x\n", -1, "built-in"},
        {"garbage line\n[1046]\nnot a pair\nNoData=<Sem dados>\n[Custom Resource "
         "Strings]\nNoData=<Próprio>\n",
         0, "<Próprio>"},
    };
    for (const Case& c : cases) {
        LocalizerFile file;
        ASSERT_TRUE(file.load(write(dir, c.content)));
        file.selectLanguage(1);
        EXPECT_EQ(file.selectedIndex(), c.selected) << c.content;
        // In the last case both sections hold NoData and the custom one wins; the lines that are
        // neither section nor pair do not make the load fail.
        EXPECT_EQ(file.text(QStringLiteral("NoData"), QStringLiteral("built-in")), QString::fromUtf8(c.text))
            << c.content;
    }
}

TEST(LocalizerFile, GridsUseTheInstalledLocalizerOnlyWhileActive) {
    testsupport::TempDir dir;
    LocalizerFile file;
    ASSERT_TRUE(file.load(write(dir, "[1046]\nNoData=<Sem dados>\n")));
    file.selectLanguage(1);
    LocalizerFile::install(&file);
    // Installed but not yet active, so the caller's default comes back.
    EXPECT_EQ(LocalizerFile::gridText(QStringLiteral("NoData"), QStringLiteral("x")), QStringLiteral("x"));
    file.setActive(true);
    EXPECT_EQ(LocalizerFile::gridText(QStringLiteral("NoData"), QStringLiteral("x")),
              QStringLiteral("<Sem dados>"));
    // The static side still refers to this local object, so it must be released before the object
    // is destroyed.
    LocalizerFile::install(nullptr);
}

} // namespace
