#pragma once

#include <QString>

namespace platform::i18n {

// Qt's own texts (standard buttons, file and print dialogs, context menus of edit boxes) in the active
// language: installs Qt's catalogue for it in the application and removes the previous one. Language 1 is
// Portuguese (Brazil), 2 Spanish; English and any other number use Qt's built-in texts.
class QtTranslations {
public:
    // The catalogue's base name for `language` ("" for Qt's built-in texts).
    static QString catalogue(int language);
    // Where the catalogues are looked for: Qt's translations folder unless set.
    static QString folder();
    static void setFolder(const QString& folder);

    // Installs the catalogue of `language` (none for English); answers false, with Qt's built-in texts in
    // place, when the catalogue is missing or there is no application yet.
    static bool setLanguage(int language);
    static int language();
};

} // namespace platform::i18n
