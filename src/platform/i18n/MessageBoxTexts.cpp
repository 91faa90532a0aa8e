/*
 * Chooses message box titles and button captions from literals by one process-wide language
 * number. The number is read on each call, so a change affects texts asked for afterwards, not
 * strings already handed out.
 */
#include "MessageBoxTexts.h"

namespace platform::i18n {

namespace {

int g_language = 1;

// Portuguese, Spanish, English. Spanish keeps the English text where the translation table had none.
QString pick(const char* pt, const char* es, const char* en) {
    // 2 is Spanish, 3 is English, and any other number, unknown ones included, gives Portuguese.
    switch (g_language) {
    case 2:
        // A null `es` marks a text with no Spanish version: title(Title::Warning) in language 2
        // answers "Warning".
        return QString::fromUtf8(es ? es : en);
    case 3:
        return QString::fromUtf8(en);
    default:
        return QString::fromUtf8(pt);
    }
}

} // namespace

void MessageBoxTexts::setLanguage(int language) {
    g_language = language;
}

int MessageBoxTexts::language() {
    return g_language;
}

QString MessageBoxTexts::title(Title title) {
    switch (title) {
    case Title::Confirmation:
        return pick("Confirmação", nullptr, "Confirm");
    case Title::Error:
        return pick("Erro", "Error", "Error");
    case Title::Information:
        return pick("Informação", "Informacíon", "Information");
    case Title::Warning:
        return pick("Advertência", nullptr, "Warning");
    }
    // Reached only by a value outside the enumeration. Having no default label lets compilers warn
    // about an enumerator without a case.
    return {};
}

QString MessageBoxTexts::button(Button button) {
    switch (button) {
    case Button::Yes:
        return pick("&Sim", "&Si", "&Yes");
    case Button::No:
        return pick("&Não", "&No", "&No");
    case Button::Cancel:
        return pick("Cancela", "Cancela", "Cancel");
    case Button::Ok:
        return pick("OK", "OK", "OK");
    case Button::Abort:
        return pick("&Aborta", nullptr, "&Abort");
    case Button::Retry:
        // This caption and those below bypass pick, so they stay English in every language.
        return QStringLiteral("&Retry");
    case Button::Ignore:
        return QStringLiteral("&Ignore");
    case Button::All:
        return QStringLiteral("&All");
    case Button::NoToAll:
        return QStringLiteral("N&o to All");
    case Button::YesToAll:
        return QStringLiteral("Yes to &All");
    case Button::Help:
        return QStringLiteral("&Help");
    }
    return {};
}

} // namespace platform::i18n
