/*
 * Exercises masked and date edits, a speed button, and the file dialog and shell through which the
 * program reaches the desktop. The edit tests feed keys or text in and compare the value, the text
 * and the acceptance that come out. Where keys are typed, the edit is focused and its cursor sent
 * home first, because typing starts at the cursor. The dialog and shell tests put a scripted
 * object in place of the current one for the length of a block, then check that the earlier one is
 * current again.
 */
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MaskedEdit.h"
#include "platform/widgets/Shell.h"
#include "platform/widgets/SpeedButton.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::widgets;

namespace {

// After C++ escaping the backslash makes the space a literal. The field after the first semicolon,
// 1, keeps that literal in value(), and the last field makes a space the blank character. A value
// is therefore 8 characters long even when nothing was typed.
const QString kPlateMask = QStringLiteral("AAA\\ 0A00;1; ");

struct PlateCase {
    const char* typed;
    const char* text;
    bool acceptable;
};

// The letter slots also take digits, so both abc1d23 and abc1234 fill the mask. With abcd123, the
// d skips the digit slot and lands in the one after it, 1 and 2 fill the last two, and 3 finds no
// room: the skipped slot stays blank, so the input is not acceptable.
class PlateMaskTest : public ::testing::TestWithParam<PlateCase> {};

TEST_P(PlateMaskTest, TypedPlate) {
    MaskedEdit edit;
    edit.setEditMask(kPlateMask);
    edit.setUpperCase(true);
    edit.setFocus();
    edit.home(false);
    QTest::keyClicks(&edit, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(edit.value(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(edit.hasAcceptableInput(), GetParam().acceptable);
}

INSTANTIATE_TEST_SUITE_P(
    Plates, PlateMaskTest,
    ::testing::Values(PlateCase{"abc1d23", "ABC 1D23", true}, PlateCase{"ABC1D23", "ABC 1D23", true},
                      PlateCase{"abc1234", "ABC 1234", true}, PlateCase{"ab", "AB      ", false},
                      // A letter where a digit goes is not refused: it lands in the next slot that takes it.
                      PlateCase{"abcd123", "ABC  D12", false}, PlateCase{"", "        ", false}));

// Each row gives a mask, the Qt mask expected from it and whether literals are saved. A required
// digit 0 becomes Qt's 9 and an optional 9 becomes Qt's 0, so the two swap. A mask without the
// trailing fields, such as the fourth, gets literals saved and an underscore as blank.
TEST(MaskedEditTest, SystemMasksBecomeQtMasks) {
    struct Case {
        const char* mask;
        const char* qt;
        bool saveLiterals;
    };
    for (const Case& c :
         {Case{"AAA\\ 0A00;1; ", "NNN 9N99; ", true}, Case{"99/99/9999;1;_", "00/00/0000;_", true},
          Case{"LL-000;0;_", "AA-999;_", false}, Case{">cc\\N", ">xx\\N;_", true}, Case{"", "", true}}) {
        // Reset for each row, so that a true left by the row before cannot pass for this one's
        // result.
        bool save = false;
        EXPECT_EQ(MaskedEdit::toQtInputMask(QString::fromLatin1(c.mask), &save), QString::fromLatin1(c.qt))
            << c.mask;
        EXPECT_EQ(save, c.saveLiterals) << c.mask;
    }
}

TEST(MaskedEditTest, ValueWithoutLiteralsWhenTheMaskSaysSo) {
    MaskedEdit edit;
    edit.setEditMask(QStringLiteral("LL-000;0;_"));
    edit.setText(QStringLiteral("AB-12"));
    // The hyphen is dropped because the mask's second field is 0. The unfilled third digit comes
    // back as a space, not as the underscore shown on screen, so the value keeps its 5 positions.
    EXPECT_EQ(edit.value(), QStringLiteral("AB12 "));
    EXPECT_FALSE(edit.hasAcceptableInput());
}

TEST(MaskedEditTest, UpperCaseAppliesToTextSetInCode) {
    MaskedEdit edit;
    edit.setUpperCase(true);
    // The ç checks that upper-casing reaches beyond ASCII letters.
    edit.setText(QStringLiteral("abç"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABÇ"));
    edit.setUpperCase(false);
    edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

// Keeps apart two questions a caller may ask: isEmpty() tells whether anything was entered, while
// an invalid date() also covers input that is unfinished or names no real day.
TEST(DateEditTest, EmptyIncompleteAndValidDates) {
    DateEdit edit;
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_FALSE(edit.date().isValid());

    edit.setDate(QDate(2026, 2, 28));
    EXPECT_FALSE(edit.isEmpty());
    EXPECT_EQ(edit.text(), QStringLiteral("28/02/2026"));
    EXPECT_EQ(edit.date(), QDate(2026, 2, 28));

    struct Case {
        const char* typed;
        QDate date;
        bool empty;
    };
    // 01032026 reads as day, month, year and gives 1 March. 0103 stops before the year and
    // 31022026 names a day February lacks: both give an invalid date, yet the edit is not empty.
    for (const Case& c : {Case{"01032026", QDate(2026, 3, 1), false}, Case{"0103", QDate(), false},
                          Case{"31022026", QDate(), false}, Case{"", QDate(), true}}) {
        // The same edit serves every row, so the digits of the row before must go first.
        edit.clearDate();
        edit.setFocus();
        edit.home(false);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.date(), c.date) << c.typed;
        EXPECT_EQ(edit.isEmpty(), c.empty) << c.typed;
    }

    // An invalid date is accepted as a way to empty the edit.
    edit.setDate(QDate());
    EXPECT_TRUE(edit.isEmpty());
}

TEST(SpeedButtonTest, FlatTextUnderATwoStatePicture) {
    SpeedButton button(QStringLiteral("&Sair"));
    button.setHint(QStringLiteral("Fechar a tela"));
    button.setGlyph(SpeedButton::standardGlyph(SpeedButton::Picture::Close));
    EXPECT_EQ(button.size(), QSize(65, 26));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(button.autoRaise());
    EXPECT_TRUE(button.font().bold());
    EXPECT_EQ(button.font().pointSize(), 8);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    // Converted to images because QImage compares by pixels, which is what the check on the two
    // states needs.
    const QImage normal = button.glyph().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = button.glyph().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
    // Two pictures can differ and still show nothing in the normal state, so this looks for at
    // least one pixel that is not fully transparent and stops at the first.
    bool drawn = false;
    for (int x = 0; x < 16 && !drawn; ++x)
        for (int y = 0; y < 16 && !drawn; ++y)
            drawn = qAlpha(normal.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn);
}

TEST(FileDialogTest, ScriptedDialogAnswersInOrderAndRecordsTheRequests) {
    FileDialog* real = &FileDialog::current();
    {
        ScriptedFileDialog dialog;
        EXPECT_EQ(&FileDialog::current(), &dialog);
        dialog.answer(QStringLiteral("/tmp/a.txt"));
        // A null name is queued like any other answer. The third call below finds the queue used
        // up and gets an empty name as well, and it is still recorded.
        dialog.answer(QString());
        EXPECT_EQ(FileDialog::current().getOpenFileName(nullptr, QStringLiteral("Abrir"),
                                                        QStringLiteral("/dados"),
                                                        QStringLiteral("Texto (*.txt)")),
                  QStringLiteral("/tmp/a.txt"));
        EXPECT_EQ(FileDialog::current().getOpenFileName(nullptr, QStringLiteral("B"), {}, {}), QString());
        EXPECT_EQ(FileDialog::current().getOpenFileName(nullptr, QStringLiteral("C"), {}, {}), QString());
        // An assertion rather than an expectation, since the lines below index into the list.
        ASSERT_EQ(dialog.requests().size(), 3);
        EXPECT_EQ(dialog.requests()[0].title, QStringLiteral("Abrir"));
        EXPECT_EQ(dialog.requests()[0].folder, QStringLiteral("/dados"));
        EXPECT_EQ(dialog.requests()[0].filter, QStringLiteral("Texto (*.txt)"));
    }
    EXPECT_EQ(&FileDialog::current(), real);
}

TEST(ShellTest, ScriptedShellRecordsThePathsAndGivesBackTheRealOne) {
    Shell* real = &Shell::current();
    {
        ScriptedShell shell;
        EXPECT_TRUE(Shell::current().openDocument(QStringLiteral("/tmp/relatorio.pdf")));
        // Until this call the scripted shell reports success. The result changes only what the
        // caller is told: the path that fails is recorded too.
        shell.setResult(false);
        EXPECT_FALSE(Shell::current().openDocument(QStringLiteral("/tmp/b.txt")));
        EXPECT_EQ(shell.opened(),
                  (QStringList{QStringLiteral("/tmp/relatorio.pdf"), QStringLiteral("/tmp/b.txt")}));
    }
    EXPECT_EQ(&Shell::current(), real);
    EXPECT_EQ(Shell::temporaryFolder(), QDir::tempPath());
}

} // namespace
