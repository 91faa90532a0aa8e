/*
 * Parses a sectioned key=value text file into one table per language plus a shared custom table,
 * and answers text lookups from them. A successful load leaves no language chosen, so
 * selectLanguage has to follow it before a language section is consulted. The static functions
 * work through one process-wide pointer, by which gridText reaches the installed object.
 */
#include "LocalizerFile.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

namespace platform::i18n {

namespace {
// Not owned: the object must stay alive for as long as it is installed here.
const LocalizerFile* g_installed = nullptr;
}

bool LocalizerFile::load(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Reached only with the file open, so a failed load keeps the earlier tables and selection.
    m_languages.clear();
    m_custom.clear();
    m_selected = -1;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QHash<QString, QString>* current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.compare(QLatin1String("Custom Resource Strings"), Qt::CaseInsensitive) == 0) {
                current = &m_custom;
            } else {
                m_languages.append({name, {}});
                // Appending may move the sections in memory, so the pointer is taken afresh from
                // the new last one.
                current = &m_languages.last().values;
            }
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0 || !current)
            continue;
        // Only the first '=' splits and only the key is trimmed again: "A = b=c" stores " b=c"
        // under "A". A repeated key keeps its last value.
        current->insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return true;
}

QStringList LocalizerFile::languageSections() const {
    QStringList names;
    for (const Section& s : m_languages)
        names << s.name;
    return names;
}

void LocalizerFile::selectLanguage(int index) {
    m_selected = m_languages.isEmpty() ? -1 : std::min(index, int(m_languages.size()) - 1);
}

QString LocalizerFile::text(const QString& key, const QString& builtIn) const {
    // Custom strings win over the selected language and apply even when none is selected.
    if (m_custom.contains(key))
        return m_custom.value(key);
    if (m_selected >= 0 && m_selected < m_languages.size()) {
        const auto& values = m_languages.at(m_selected).values;
        const auto it = values.constFind(key);
        if (it != values.constEnd())
            return *it;
    }
    return builtIn;
}

void LocalizerFile::install(const LocalizerFile* localizer) {
    g_installed = localizer;
}

const LocalizerFile* LocalizerFile::installed() {
    return g_installed;
}

QString LocalizerFile::gridText(const QString& key, const QString& builtIn) {
    if (!g_installed || !g_installed->isActive())
        return builtIn;
    return g_installed->text(key, builtIn);
}

} // namespace platform::i18n
