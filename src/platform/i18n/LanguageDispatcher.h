#pragma once

#include <QObject>
#include <QStringList>

namespace platform::i18n {

// Switches the texts of every screen between the library's languages, numbered from 1. Screens hold a
// LanguageTexts that listens to it; the standard message boxes follow it too.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    QStringList languages() const { return m_languages; }
    void setLanguages(const QStringList& names) { m_languages = names; }

    int activeLanguage() const { return m_active; }
    // A number outside the list is kept as given; texts then fall back to the first language.
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    QStringList m_languages;
    int m_active = 1;
};

} // namespace platform::i18n
