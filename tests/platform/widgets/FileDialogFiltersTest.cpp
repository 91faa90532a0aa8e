/*
 * Checks how a caller's filter text becomes the list of name filters for a file dialog, and that
 * the entry for every file is worded in the active language.
 */
#include "platform/i18n/MessageBoxTexts.h"
#include "platform/widgets/FileDialog.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::i18n::MessageBoxTexts;
using platform::widgets::FileDialogFilters;

namespace {

TEST(FileDialogFiltersTest, ABareTextBecomesOneEntryListingItsFilesThenEveryFile) {
    // A bare extension is its own label, and the pattern is completed from it: .txt, *.txt and txt
    // all list *.txt. Text already in Qt's form is split at the double semicolon, and the entry
    // for every file is added unless one with (*) is there.
    struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {".txt", {".txt (*.txt)", "Todos os arquivos (*)"}},
        {"*.txt", {"*.txt (*.txt)", "Todos os arquivos (*)"}},
        {"txt", {"txt (*.txt)", "Todos os arquivos (*)"}},
        {".txt;.csv", {".txt;.csv (*.txt *.csv)", "Todos os arquivos (*)"}},
        {"", {"Todos os arquivos (*)"}},
        {"Texto (*.txt);;Dados (*.csv)", {"Texto (*.txt)", "Dados (*.csv)", "Todos os arquivos (*)"}},
        {"Texto (*.txt);;Tudo (*)", {"Texto (*.txt)", "Tudo (*)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogFilters::nameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(FileDialogFiltersTest, TheEveryFileEntryIsInTheActiveLanguage) {
    const char* expected[] = {"Todos os arquivos (*)", "Todos los archivos (*)", "All files (*)"};
    for (int language = 1; language <= 3; ++language) {
        MessageBoxTexts::setLanguage(language);
        EXPECT_EQ(FileDialogFilters::nameFilters(QStringLiteral(".txt")).constLast(),
                  QString::fromUtf8(expected[language - 1]));
    }
    // The language outlives this test, and the table above expects the wording of language 1.
    MessageBoxTexts::setLanguage(1);
}

} // namespace
