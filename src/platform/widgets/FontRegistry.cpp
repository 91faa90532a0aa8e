#include "FontRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

namespace platform::widgets {

namespace {
// Files already registered, with the families each gave: the font database keeps them for the process.
QHash<QString, QStringList>& registered() {
    static QHash<QString, QStringList> files;
    return files;
}
} // namespace

QString FontRegistry::defaultFolder() {
    return QStringLiteral("/usr/share/wine/fonts");
}

QStringList FontRegistry::fileNames() {
    return {QStringLiteral("ms_sans_serif.ttf"), QStringLiteral("tahoma.ttf"),
            QStringLiteral("tahomabd.ttf")};
}

QStringList FontRegistry::registerFonts(const QString& folder) {
    QStringList families;
    const QDir dir(folder);
    for (const QString& name : fileNames()) {
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        auto known = registered().constFind(path);
        if (known == registered().constEnd()) {
            if (!QFileInfo::exists(path))
                continue; // not installed: the screens use the system's sans face
            const int id = QFontDatabase::addApplicationFont(path);
            // An unreadable file gives no families and is not retried.
            known = registered().insert(path,
                                        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id));
        }
        for (const QString& family : *known)
            if (!families.contains(family))
                families.append(family);
    }
    return families;
}

} // namespace platform::widgets
