/*
 * Checks that texts Qt itself supplies, on message box buttons and in the file dialog, follow the
 * language set through the dispatcher. Both loops walk the same table and build a new dialog after
 * each switch, then compare its labels. The language is shared by the whole process, so a guard in
 * each test puts it back.
 */
#include "platform/i18n/QtTranslations.h"

#include "platform/i18n/LanguageDispatcher.h"
#include "support/QtPrinters.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::i18n::LanguageDispatcher;
using platform::i18n::QtTranslations;

namespace {

// Restores language 1 on any way out of a test, including an early return from a failed assertion.
// Passing through 2 makes the last call a real change whichever language was active.
struct LanguageGuard {
    ~LanguageGuard() {
        LanguageDispatcher restore;
        restore.setActiveLanguage(2);
        restore.setActiveLanguage(1);
    }
};

struct Expected {
    int language;
    const char* yes;
    const char* no;
    const char* cancel;
    const char* lookIn;
};

// Language 1 comes twice, so the last row checks that switching back replaces the texts of
// language 3.
const Expected kLanguages[] = {
    {1, "&Sim", "&Não", "Cancelar", "Procurar em:"},
    {2, "&Sí", "&No", "Cancelar", "Ver en:"},
    {3, "&Yes", "&No", "Cancel", "Look in:"},
    {1, "&Sim", "&Não", "Cancelar", "Procurar em:"}, // and back
};

TEST(QtTranslationsTest, StandardButtonsOfAMessageBoxFollowTheHostsLanguage) {
    // Declared before the dispatcher and so destroyed after it: the restoring switch comes last.
    LanguageGuard guard;
    LanguageDispatcher dispatcher;
    for (const Expected& e : kLanguages) {
        dispatcher.setActiveLanguage(e.language);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(e.yes)) << e.language;
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8(e.no)) << e.language;
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(e.cancel)) << e.language;
    }
}

TEST(QtTranslationsTest, TheFileDialogFollowsTheHostsLanguage) {
    LanguageGuard guard;
    LanguageDispatcher dispatcher;
    for (const Expected& e : kLanguages) {
        dispatcher.setActiveLanguage(e.language);
        QFileDialog dialog;
        // A native dialog would have no Qt child widgets, and the label searched for below is
        // found by its object name in Qt's own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), QString::fromUtf8(e.lookIn)) << e.language;
    }
}

TEST(QtTranslationsTest, AMissingCatalogueLeavesQtsOwnTexts) {
    LanguageGuard guard;
    QTemporaryDir empty;
    // The new folder holds no catalogue, so the load for language 2 reports false.
    QtTranslations::setFolder(empty.path());
    EXPECT_FALSE(QtTranslations::setLanguage(2));
    QtTranslations::setFolder(QString());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel);
    // Qt's built-in text is English, hence Cancel and not the Cancelar of language 2.
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
}

} // namespace
