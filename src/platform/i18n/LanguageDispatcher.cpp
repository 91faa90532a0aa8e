/*
 * Passes a language change on to the message boxes, Qt's own translations and the listeners of its
 * signal.
 */
#include "LanguageDispatcher.h"

#include "MessageBoxTexts.h"
#include "QtTranslations.h"

namespace platform::i18n {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent), m_languages{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                   QStringLiteral("English")} {}

void LanguageDispatcher::setActiveLanguage(int language) {
    MessageBoxTexts::setLanguage(language);
    if (language != QtTranslations::language())
        QtTranslations::setLanguage(language);
    // The signal goes out only for a real change, after the message box and Qt texts have
    // switched.
    if (language == m_active)
        return;
    m_active = language;
    emit languageChanged(language);
}

} // namespace platform::i18n
