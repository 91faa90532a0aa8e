/*
 * Keeps at most one Qt translator installed in the application, held in a process-wide state with
 * its folder and language number. The folder is read while a catalogue loads, so setFolder affects
 * only later setLanguage calls.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace platform::i18n {

namespace {

struct State {
    std::unique_ptr<QTranslator> translator;
    QString folder;
    int language = 0;
};

State& state() {
    static State s;
    return s;
}

} // namespace

QString QtTranslations::catalogue(int language) {
    switch (language) {
    case 1:
        return QStringLiteral("qtbase_pt_BR");
    case 2:
        return QStringLiteral("qtbase_es");
    default:
        return QString();
    }
}

QString QtTranslations::folder() {
    return state().folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : state().folder;
}

void QtTranslations::setFolder(const QString& folder) {
    state().folder = folder;
}

bool QtTranslations::setLanguage(int language) {
    State& s = state();
    if (s.translator) {
        // Uninstalled before it is deleted, because the application keeps only a plain pointer to
        // it.
        QCoreApplication::removeTranslator(s.translator.get());
        s.translator.reset();
    }
    if (!QCoreApplication::instance())
        return false; // nothing to install in yet: the next call tries again
    // Recorded before loading: language() answers the requested number even when its catalogue is
    // missing, but keeps the old one when there is no application.
    s.language = language;
    const QString name = catalogue(language);
    if (name.isEmpty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder()))
        return false; // catalogue not installed: Qt's built-in English texts stay
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // The state takes ownership only after a successful install; on the failing paths above the
    // local pointer deletes the translator.
    s.translator = std::move(translator);
    return true;
}

int QtTranslations::language() {
    return state().language;
}

} // namespace platform::i18n
