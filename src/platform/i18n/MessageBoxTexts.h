#pragma once

#include <QString>

namespace platform::i18n {

// Titles and button captions of the standard message boxes in the active language, as the platform
// translated its own resource strings process-wide.
class MessageBoxTexts {
public:
    enum class Title { Confirmation, Error, Information, Warning };
    enum class Button { Yes, No, Cancel, Ok, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help };

    static void setLanguage(int language);
    static int language();
    static QString title(Title title);
    static QString button(Button button);
};

} // namespace platform::i18n
