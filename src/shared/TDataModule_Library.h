#pragma once

#include "platform/db/Database.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/LocalizerFile.h"

#include <QObject>
#include <QString>

namespace shared {

// The library's one non-visual container: the connection every statement runs on, the language
// dispatcher every screen follows and the grid toolkit's localizer. One instance lives from load to exit.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Looks for "traducaodevexpress.ini" beside the host program.
    explicit TDataModule_Library(QObject* parent = nullptr);
    // Looks for "traducaodevexpress.ini" in `localizerFolder` instead.
    TDataModule_Library(const QString& localizerFolder, QObject* parent = nullptr);
    // Detaches from the host's handle without closing the host's connection.
    ~TDataModule_Library() override;

    platform::i18n::LanguageDispatcher siLangDispatcher_Main;
    platform::db::Database Database1;
    platform::i18n::LocalizerFile cxLocalizer;

    // Loads the grid toolkit's texts from `localizerFolder`, if the file is there.
    void DataModuleCreate(QObject* Sender);
    // Prepares a connection the library opened itself: role, national-language settings, company.
    void Database1AfterConnect(platform::db::Database* Sender);
    // Makes `codigo_empresa` the connection's current company.
    void SetEmpresa(double codigo_empresa);

    static constexpr const char* kLocalizerFileName = "traducaodevexpress.ini";

private:
    QString m_localizerFolder;
};

} // namespace shared
