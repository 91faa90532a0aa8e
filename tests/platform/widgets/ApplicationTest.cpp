/*
 * Checks where an exception thrown inside guarded() ends up: in the installed handler together
 * with its sender, or in a default error box when no handler is set or the handler itself throws.
 * The handler is kept by the single Application instance and so outlives a test, while the
 * scripted boxes are built anew with each fixture and record what would have been shown.
 */
#include "platform/widgets/Application.h"

#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "support/QtPrinters.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::widgets;

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    // Handlers here capture locals of the test body by reference; one left installed would be
    // called by a later test after those locals are gone.
    void TearDown() override { Application::instance().clearExceptionHandler(); }
    ScriptedMessageBoxes boxes;
};

TEST_F(ApplicationTest, UsesTheHostsQtApplication) {
    Application::instance().ensureQtApplication();
    EXPECT_FALSE(Application::instance().ownsQtApplication());
}

TEST_F(ApplicationTest, BeforeAHandlerIsInstalledTheDefaultErrorBoxShowsTheError) {
    guarded(nullptr, [] { throw std::runtime_error("falhou"); });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("falhou"));
}

TEST_F(ApplicationTest, InstalledHandlerReceivesTheSenderAndTheError) {
    QPushButton button;
    QObject* seenSender = nullptr;
    QString seenText;
    Application::instance().setExceptionHandler([&](QObject* sender, const std::exception& e) {
        seenSender = sender;
        seenText = QString::fromUtf8(e.what());
    });
    guarded(&button, [] { throw std::runtime_error("ORA-00001: unique constraint"); });
    EXPECT_EQ(seenSender, &button);
    EXPECT_EQ(seenText, QStringLiteral("ORA-00001: unique constraint"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ApplicationTest, SilentAbortIsDropped) {
    int calls = 0;
    Application::instance().setExceptionHandler([&](QObject*, const std::exception&) { ++calls; });
    guarded(nullptr, [] { throw SilentAbort(); });
    // Both outlets are checked: a handler that was merely skipped could still have let the default
    // box appear.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ApplicationTest, AFailingHandlerFallsBackToTheDefaultBoxWithTheOriginalAndItsOwnError) {
    Application::instance().setExceptionHandler(
        [](QObject*, const std::exception&) { throw std::runtime_error("no such function: MENSAGEM_ERRO"); });
    guarded(nullptr, [] { throw std::runtime_error("ORA-00001: unique constraint"); });
    // One box carries both texts, the original error first and the handler's own after a blank
    // line, so a broken handler hides neither.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("ORA-00001: unique constraint\n\nA mensagem não pôde ser "
                                                    "traduzida: no such function: MENSAGEM_ERRO"));
}

TEST_F(ApplicationTest, NonStandardExceptionsAreShownToo) {
    // An int has no what() to show, so the box gets a fixed text instead.
    guarded(nullptr, [] { throw 42; });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Erro desconhecido."));
}

} // namespace
