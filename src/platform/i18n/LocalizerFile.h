#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::i18n {

// The grid toolkit's localisation file: one section per language, named by its numeric locale
// identifier ("[1046]"), each with key=value texts, plus an optional "[Custom Resource Strings]" section.
// The grids ask the installed localizer for their built-in texts.
class LocalizerFile {
public:
    // False when there is no such file (the grids keep their built-in texts). Lines that are neither a
    // section, a key=value pair, a comment nor blank are skipped.
    bool load(const QString& path);

    QStringList languageSections() const;
    // Selects the language at `index` (from 0), limited to the last one; -1 when the file has none.
    void selectLanguage(int index);
    int selectedIndex() const { return m_selected; }
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // The selected language's text for `key` (or the custom one), else `builtIn`.
    QString text(const QString& key, const QString& builtIn) const;

    static void install(const LocalizerFile* localizer);
    static const LocalizerFile* installed();
    // What a grid shows for `key`: the installed localizer's text when it is active, else `builtIn`.
    static QString gridText(const QString& key, const QString& builtIn);

private:
    struct Section {
        QString name;
        QHash<QString, QString> values;
    };
    QList<Section> m_languages;
    QHash<QString, QString> m_custom;
    int m_selected = -1;
    bool m_active = false;
};

} // namespace platform::i18n
