/*
 * Keeps texts in several languages and writes the active one into object properties, both when a
 * property is added and when the dispatcher signals a change; strings are picked at each request
 * instead.
 */
#include "LanguageTexts.h"

#include "LanguageDispatcher.h"

#include <QVariant>

namespace platform::i18n {

LanguageTexts::LanguageTexts(QObject* parent) : QObject(parent) {}

void LanguageTexts::setDispatcher(LanguageDispatcher* dispatcher) {
    // Without this, changes of the former dispatcher would still run apply().
    if (m_dispatcher)
        disconnect(m_dispatcher, nullptr, this, nullptr);
    m_dispatcher = dispatcher;
    if (m_dispatcher)
        connect(m_dispatcher, &LanguageDispatcher::languageChanged, this, &LanguageTexts::apply);
    apply();
}

void LanguageTexts::addProperty(QObject* target, const char* property, const QStringList& texts) {
    m_entries.append({target, QByteArray(property), texts});
    if (target)
        target->setProperty(property, pick(texts));
}

void LanguageTexts::addString(const QString& id, const QStringList& texts) {
    m_strings.insert(id, texts);
}

int LanguageTexts::language() const {
    return m_dispatcher ? m_dispatcher->activeLanguage() : 1;
}

QString LanguageTexts::pick(const QStringList& texts) const {
    // Languages count from 1, so 2 reads texts[1]; a missing or empty entry falls back to
    // texts[0], and an empty list gives an empty string.
    const int index = language() - 1;
    if (index >= 0 && index < texts.size() && !texts.at(index).isEmpty())
        return texts.at(index);
    return texts.value(0);
}

QString LanguageTexts::string(const QString& id) const {
    return pick(m_strings.value(id));
}

void LanguageTexts::apply() {
    for (const Entry& e : std::as_const(m_entries))
        if (e.target)
            e.target->setProperty(e.property.constData(), pick(e.texts));
}

} // namespace platform::i18n
