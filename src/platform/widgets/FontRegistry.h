#pragma once

#include <QString>
#include <QStringList>

namespace platform::widgets {

// Makes the screens' design faces ("MS Sans Serif", Tahoma) available by name: registers the
// metric-compatible files Debian installs with the application's font database. A missing or unreadable
// file is skipped, and the screens then fall back to the system's sans face.
class FontRegistry {
public:
    // Where Debian's fonts-wine package puts the faces.
    static QString defaultFolder();
    // The files looked for in the folder, in registration order.
    static QStringList fileNames();

    // Registers every file of `fileNames()` found in `folder` (once per file per process); answers the
    // families now available from them. Needs a Qt GUI application.
    static QStringList registerFonts(const QString& folder = defaultFolder());
};

} // namespace platform::widgets
