/*
 * Switches a LanguageDispatcher between languages and reads back the texts that depend on it.
 * LanguageTexts must be attached with setDispatcher, after which it updates widget properties and
 * named strings. MessageBoxTexts is static and follows the dispatcher with no such call, so its
 * language is shared between tests and has to be put back.
 */
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/LanguageTexts.h"
#include "platform/i18n/MessageBoxTexts.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace platform::i18n;

namespace {

struct LanguageGuard {
    // Being a destructor, this also runs when a failed assertion leaves the test early, so the
    // next test starts in language 1.
    ~LanguageGuard() { MessageBoxTexts::setLanguage(1); }
};

TEST(LanguageTexts, EveryRegisteredControlFollowsTheDispatcher) {
    LanguageGuard guard;
    LanguageDispatcher dispatcher;
    QLabel novo, sair;
    // Declared after the dispatcher and the labels, so it is destroyed before the objects whose
    // addresses it was given.
    LanguageTexts texts;
    texts.addProperty(&novo, "text",
                      {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")});
    texts.addProperty(&sair, "toolTip", {QStringLiteral("Fechar a janela"), QString(), QString()});
    texts.addString(QStringLiteral("IDS_0"),
                    {QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report")});
    // Attaching is enough to fill the label: its caption is checked before any language has been
    // chosen.
    texts.setDispatcher(&dispatcher);
    EXPECT_EQ(novo.text(), QStringLiteral("&Novo"));

    // Language 7 has no text and takes the first one. It follows language 3, so a caption merely
    // left alone would still read "&New" and fail.
    struct Case {
        int language;
        const char* caption;
        const char* listing;
    } cases[] = {{2, "&Nuevo", "Listado"},
                 {3, "&New", "Report"},
                 {7, "&Novo", "Listagem "},
                 {1, "&Novo", "Listagem "}};
    for (const Case& c : cases) {
        dispatcher.setActiveLanguage(c.language);
        EXPECT_EQ(novo.text(), QString::fromUtf8(c.caption)) << c.language;
        EXPECT_EQ(texts.string(QStringLiteral("IDS_0")), QString::fromUtf8(c.listing)) << c.language;
        EXPECT_EQ(sair.toolTip(), QStringLiteral("Fechar a janela"))
            << "an empty text falls back to Portuguese";
    }
}

TEST(MessageBoxTexts, TitlesAndButtonsFollowTheActiveLanguage) {
    LanguageGuard guard;
    LanguageDispatcher dispatcher;
    using T = MessageBoxTexts::Title;
    using B = MessageBoxTexts::Button;
    struct Case {
        int language;
        const char* warning;
        const char* confirm;
        const char* info;
        const char* yes;
        const char* no;
        const char* abort;
    } cases[] = {
        {1, "Advertência", "Confirmação", "Informação", "&Sim", "&Não", "&Aborta"},
        {2, "Warning", "Confirm", "Informacíon", "&Si", "&No", "&Abort"},
        {3, "Warning", "Confirm", "Information", "&Yes", "&No", "&Abort"},
    };
    for (const Case& c : cases) {
        dispatcher.setActiveLanguage(c.language);
        EXPECT_EQ(MessageBoxTexts::title(T::Warning), QString::fromUtf8(c.warning));
        EXPECT_EQ(MessageBoxTexts::title(T::Confirmation), QString::fromUtf8(c.confirm));
        EXPECT_EQ(MessageBoxTexts::title(T::Information), QString::fromUtf8(c.info));
        EXPECT_EQ(MessageBoxTexts::button(B::Yes), QString::fromUtf8(c.yes));
        EXPECT_EQ(MessageBoxTexts::button(B::No), QString::fromUtf8(c.no));
        EXPECT_EQ(MessageBoxTexts::button(B::Abort), QString::fromUtf8(c.abort));
    }
    // The loop ended on language 3, so Retry is checked in that language alone.
    EXPECT_EQ(MessageBoxTexts::button(B::Retry), QStringLiteral("&Retry"));
}

} // namespace
