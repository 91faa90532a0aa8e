/*
 * Covers message boxes at two levels. The scripted ones replace the current boxes while they live,
 * hand out queued answers and record each request, so no window opens. The last test runs the real
 * Qt box, which blocks its caller, and therefore drives it from timers that fire inside the box's
 * own event loop.
 */
#include "platform/widgets/MessageBoxes.h"

#include "platform/i18n/MessageBoxTexts.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::widgets;

namespace {

TEST(MessageBoxes, ScriptedBoxesAnswerInOrderAndRecordWhatWasAsked) {
    ScriptedMessageBoxes boxes;
    boxes.answer(mrNo);
    EXPECT_EQ(MessageBoxes::confirm(QStringLiteral("Deseja Excluir os Itens Importados?")), mrNo);
    // The only queued answer went to the call before, so this one falls back to mrCancel.
    EXPECT_EQ(MessageBoxes::confirm(QStringLiteral("Sem resposta"), {mrYes, mrNo, mrCancel}), mrCancel);
    MessageBoxes::warning(QStringLiteral("Atenção"));
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Confirmação"));
    EXPECT_EQ(boxes.shown()[0].buttonTexts, (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")}));
    EXPECT_EQ(boxes.shown()[2].title, QStringLiteral("Advertência"));
    EXPECT_EQ(boxes.shown()[2].buttonTexts, QStringList{QStringLiteral("OK")});
}

// Nested scopes check that each object gives back the one it replaced, not simply the real one.
TEST(MessageBoxes, ScriptedBoxesRestoreThePreviousOnes) {
    MessageBoxes* real = &MessageBoxes::current();
    {
        ScriptedMessageBoxes outer;
        {
            ScriptedMessageBoxes inner;
            EXPECT_EQ(&MessageBoxes::current(), &inner);
        }
        EXPECT_EQ(&MessageBoxes::current(), &outer);
    }
    EXPECT_EQ(&MessageBoxes::current(), real);
}

TEST(MessageBoxes, RealBoxShowsTheTranslatedButtonsAndAnswersTheOneClicked) {
    platform::i18n::MessageBoxTexts::setLanguage(2);
    QStringList seen;
    // Queued before the box opens, because ask() does not return until a button is clicked. The
    // delay of 0 makes it run once the box's event loop starts.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen << box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            seen << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&No"))
                b->click();
    });
    // Captures nothing, unlike the timer above, as it may fire after this test's locals are gone.
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close(); // never leave a test hanging on a box
    });
    const int answer = QtMessageBoxes().ask(
        MessageBoxes::request(BoxKind::Confirmation, QStringLiteral("?"), {mrYes, mrNo}));
    // Set back before the checks, so the language is restored whatever they find.
    platform::i18n::MessageBoxTexts::setLanguage(1);
    EXPECT_EQ(answer, mrNo);
    EXPECT_TRUE(seen.contains(QStringLiteral("Confirm")));
    EXPECT_TRUE(seen.contains(QStringLiteral("&Si")));
}

} // namespace
