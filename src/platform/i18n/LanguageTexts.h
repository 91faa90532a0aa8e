#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace platform::i18n {

class LanguageDispatcher;

// One screen's texts in every language: properties of its controls (captions, hints) and loose strings
// (messages such as IDS_0). Attached to a dispatcher, it re-texts the screen whenever the language changes.
class LanguageTexts : public QObject {
    Q_OBJECT
public:
    explicit LanguageTexts(QObject* parent = nullptr);

    void setDispatcher(LanguageDispatcher* dispatcher);
    LanguageDispatcher* dispatcher() const { return m_dispatcher; }

    // `texts` in language order; an empty entry falls back to the first language's text.
    void addProperty(QObject* target, const char* property, const QStringList& texts);
    void addString(const QString& id, const QStringList& texts);

    QString string(const QString& id) const;
    int language() const;
    // Applies the texts of the active language to every registered control.
    void apply();

private:
    struct Entry {
        QPointer<QObject> target;
        QByteArray property;
        QStringList texts;
    };
    QString pick(const QStringList& texts) const;

    QPointer<LanguageDispatcher> m_dispatcher;
    QList<Entry> m_entries;
    QHash<QString, QStringList> m_strings;
};

} // namespace platform::i18n
