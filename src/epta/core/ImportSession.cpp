#include "ImportSession.h"

#include "BrazilianNumber.h"
#include "ImportDialogue.h"
#include "ImportHeader.h"
#include "ImportOperations.h"
#include "StoredCopy.h"
#include "SupplyFileDecoder.h"
#include "SupplyFileReader.h"
#include "SupplyFileShape.h"
#include "SupplyFileStream.h"
#include "SupplyImporter.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RegionalSettings.h"
#include "shared/ErrorWording.h"
#include "shared/GeneralError.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace epta {

using platform::db::Query;

namespace {

// Logs the lines of a load between the dialogue's two calls, however the load ends.
class LinesLogged {
public:
    explicit LinesLogged(ImportDialogue& dialogue) : m_dialogue(dialogue) { m_dialogue.linesBegin(); }
    ~LinesLogged() { m_dialogue.linesEnd(); }
    LinesLogged(const LinesLogged&) = delete;
    LinesLogged& operator=(const LinesLogged&) = delete;

private:
    ImportDialogue& m_dialogue;
};

} // namespace

ImportSession::ImportSession(ImportHeader& header, Query& items, const Settings& settings,
                             ImportDialogue& dialogue)
    : m_header(header), m_items(items), m_settings(settings), m_dialogue(dialogue) {}

ImportSession::~ImportSession() = default;

QString ImportSession::errorText(const std::exception& error) {
    // what() ends at the first NUL, and a value quoted from a damaged file may hold one. The database's own
    // errors (often the engine's English) are worded by the database, as the error dialog words them, with
    // their text kept after the wording.
    if (const auto* e = dynamic_cast<const platform::db::DataSetError*>(&error))
        return e->message();
    if (const auto* e = dynamic_cast<const platform::db::DatabaseError*>(&error))
        return shared::ErrorWording::withTechnicalText(e->message());
    if (const auto* e = dynamic_cast<const shared::GeneralError*>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

QString ImportSession::errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

ImportState ImportSession::state() const {
    return ImportState::fromCode(m_header.stateCode())
        .givenRequisitions(m_header.key() != 0 && ImportOperations::hasRequisitions(m_header.key()));
}

void ImportSession::reopenItems() {
    m_itemsStale = false;
    m_items.close();
    m_items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_header.key());
    m_items.open();
}

std::unique_ptr<SupplyImporter> ImportSession::importer(bool logLines) {
    const SupplyLineValidator::Parameters parameters{
        .company = m_header.company(),
        .productMapping = m_settings.deParaProdutos,
        .movementTypeSet = SupplyLineValidator::movementTypeSetIn(m_settings.parametros)};
    auto importer = std::make_unique<SupplyImporter>(m_items, parameters);
    importer->setWarningsEnabled(m_options.warnings);
    importer->setWarningOptions({.consumption = m_options.consumptionWarnings});
    if (logLines) {
        QObject::connect(importer.get(), &SupplyImporter::lineStarted,
                         [this](int, const QString& identifier) {
                             m_dialogue.log(QString(), LogTone::Ok);
                             m_dialogue.log(QStringLiteral("----------- Importando Identificação - ") +
                                                identifier + QStringLiteral("---------------"),
                                            LogTone::Ok);
                         });
        QObject::connect(importer.get(), &SupplyImporter::lineWithMessages,
                         [this](int, const QString& message) {
                             m_dialogue.log(QString(), LogTone::Error);
                             m_dialogue.log(message, LogTone::Error);
                         });
        QObject::connect(importer.get(), &SupplyImporter::lineWithWarnings,
                         [this](int, const QStringList& warnings) {
                             for (const QString& warning : warnings)
                                 m_dialogue.log(warning, LogTone::Warning);
                         });
    }
    QObject::connect(importer.get(), &SupplyImporter::lineDone,
                     [this](int line) { m_dialogue.progress(line); });
    return importer;
}

void ImportSession::logWarningCount(int lines) {
    if (lines > 0)
        m_dialogue.log(QStringLiteral("Abastecimentos com avisos: %1 (não impedem o processamento).")
                           .arg(BrazilianNumber::format(lines, 0)),
                       LogTone::Warning);
}

void ImportSession::lookForWarnings() {
    if (!m_options.warnings) {
        m_warnings.clear();
        return;
    }
    if (m_itemsStale)
        reopenItems();
    SupplyWarnings warnings(m_header.key(), {.consumption = m_options.consumptionWarnings});
    warnings.checkAll(m_items);
    m_warnings = warnings.byItem();
}

bool ImportSession::deleteLines(std::exception_ptr& failure) {
    failure = nullptr;
    if (!state().allowsReplacingLines()) {
        m_dialogue.warn(QStringLiteral(
            "Atenção! Não é pemitido alteração dos dados, pois os mesmos não estão pendentes!"));
        return false;
    }
    try {
        ImportOperations::deleteLines(m_header.key());
        m_warnings.clear();
    } catch (const std::exception&) {
        // The lines are still there; the caller goes on and tells its user why.
        failure = std::current_exception();
    }
    reopenItems();
    return !failure;
}

void ImportSession::prepareLoad() {
    m_header.beginChanges();
    m_dialogue.clearLog();
}

ImportSession::LoadOutcome ImportSession::load(const QString& path) {
    bool failed = false;
    bool readingBegan = false;
    QString errorMessage;
    std::exception_ptr readError;
    const QString name = SupplyFileReader::fileName(path);
    const QString extension = SupplyFileReader::fileExtension(path);
    const QString shownName = QFileInfo(path).fileName();
    const QByteArray codePage = platform::db::RegionalSettings::current().codePage;
    // The file is read twice, a block at a time, never held whole: once to measure it, which refuses a line
    // far longer than the layout before anything is stored, and once to load its lines.
    QFile file;
    std::optional<SupplyFileStream> lines;
    SupplyFileShape shape;
    try {
        SupplyFileReader::open(file, path);
        shape = SupplyFileShape::measure(file, codePage, shownName);
        if (!file.seek(0))
            throw shared::GeneralError(SupplyFileDecoder::readFailed(shownName), file.errorString());
        lines.emplace(file, codePage, shape, shownName);
    } catch (...) {
        failed = true;
        readError = std::current_exception();
    }
    m_dialogue.progressStart(shape.lines);

    bool declined = false;
    QString deleteFailure;
    if (!readError && name == m_header.fileName()) {
        std::exception_ptr notDeleted;
        if (!m_dialogue.confirm(
                QStringLiteral("Atenção! Arquivo já importado! Desejá realmente sobrepor as informações?"))) {
            failed = true; // declined: closes as a failed load, without an error
            declined = true;
        } else if (!state().allowsReplacingLines()) {
            // Its warning ends the load, with no further change to the import.
            deleteLines(notDeleted);
            return LoadOutcome::Refused;
        } else if (!deleteLines(notDeleted)) {
            // The old lines could not be deleted: the new ones are added and the load fails, saying why.
            failed = true;
            deleteFailure =
                QStringLiteral("Não foi possível excluir os itens já importados: ") + errorText(notDeleted);
        }
    }

    // The stored copy: the trimmed text, each line ended by CR LF, also the lines after one that stopped the
    // load; kept in a temporary file while the file is read, as a long file's text is not held whole.
    std::optional<StoredCopy> storedCopy;
    std::unique_ptr<SupplyImporter> loader;
    if (!readError && !declined) {
        readingBegan = true;
        // The copy of the file loaded before goes now, as the new one replaces it at the end anyway.
        ImportOperations::storeCopy(m_header.key(), nullptr);
        // A load that left the lines unread: the next one needs them, the import's order goes on after them.
        if (m_itemsStale)
            reopenItems();
        loader = importer(true);
        const auto nextLine = [&](QString& line) {
            if (!lines->next(line))
                return false;
            storedCopy->add(line);
            return true;
        };
        try {
            storedCopy.emplace();
            const LinesLogged logged(m_dialogue);
            if (!loader->load(nextLine))
                failed = true;
        } catch (const std::exception& e) {
            failed = true;
            errorMessage = errorText(e);
        }
        if (const SupplyWarnings* found = loader->warnings())
            m_warnings.insert(found->byItem());
        try {
            QString rest;
            while (storedCopy && nextLine(rest)) {
            }
        } catch (const std::exception& e) {
            failed = true;
            if (errorMessage.isEmpty())
                errorMessage = errorText(e);
        }
    }

    if (!failed) {
        m_header.setState(ImportState::importado());
        m_dialogue.log(QString(42, QLatin1Char('-')), LogTone::Ok);
        m_dialogue.log(
            QStringLiteral("Arquivo Importado Com Sucesso! Utilize o Botão processar para gerar os "
                           "dados no sistema!"),
            LogTone::Ok);
    } else {
        m_header.setState(ImportState::pendente());
        m_dialogue.log(QString(), LogTone::Error);
        if (!deleteFailure.isEmpty())
            m_dialogue.log(deleteFailure, LogTone::Error);
        if (deleteFailure.isEmpty() || !errorMessage.isEmpty())
            m_dialogue.log(errorMessage, LogTone::Error);
    }
    if (loader && loader->summary().lines() > 0) {
        logWarningCount(loader->summary().linesWithWarnings());
        m_dialogue.log(QString(), LogTone::Ok);
        for (const QString& line : loader->summary().lines(m_settings.deParaProdutos))
            m_dialogue.log(line, LogTone::Ok);
    }
    // What the warnings kept of every line goes before the lines are read again.
    loader.reset();
    if (readingBegan)
        m_header.setFile(name, extension);
    m_header.save();
    // A copy that could not be written whole is not kept: the import keeps none rather than part of one.
    if (readingBegan)
        ImportOperations::storeCopy(m_header.key(),
                                    storedCopy && storedCopy->isWhole() ? storedCopy->device() : nullptr);
    if (m_options.linesReadAfterLoad)
        reopenItems();
    else
        m_itemsStale = true;
    if (readError)
        std::rethrow_exception(readError);
    return failed ? LoadOutcome::Pending : LoadOutcome::Imported;
}

bool ImportSession::validateCurrent() {
    return importer(false)->validateCurrent();
}

bool ImportSession::validateAll() {
    bool failed = false;
    bool completed = false;
    m_dialogue.clearLog();
    m_dialogue.log(QString(), LogTone::Ok);
    m_dialogue.log(QStringLiteral("Iniciando Validação dos Dados Informados."), LogTone::Ok);
    std::exception_ptr error;
    std::unique_ptr<SupplyImporter> checker = importer(false);
    try {
        reopenItems();
        m_dialogue.progressStart(m_items.recordCount());
        failed = !checker->validateAll();
        completed = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (const SupplyWarnings* found = checker->warnings())
        m_warnings = found->byItem();
    if (completed && !failed) {
        m_dialogue.log(QString(), LogTone::Ok);
        m_dialogue.log(QStringLiteral("Dados Validados com Sucesso!"), LogTone::Ok);
        m_header.setState(ImportState::importado());
    } else {
        m_dialogue.log(QString(), LogTone::Error);
        m_dialogue.log(QStringLiteral("Possuem Registros que não foram validados!"), LogTone::Error);
        m_header.setState(ImportState::pendente());
    }
    logWarningCount(int(m_warnings.size()));
    m_header.save();
    if (error)
        std::rethrow_exception(error);
    return !failed;
}

ImportSession::ProcessOutcome ImportSession::processOrUndo() {
    const bool processing = state().offersProcessing();
    QString question = processing ? QStringLiteral("Deseja Processar os Registros Importados?")
                                  : QStringLiteral("Deseja Cancelar os Registros Processados?");
    // Posting the same fuel twice is what a clerk must not miss; it never stops processing.
    if (processing)
        if (const int again = ImportOperations::alreadyImportedLines(m_header.key()); again > 0)
            question +=
                QStringLiteral("\nHá %1 abastecimentos já importados em outras importações.").arg(again);
    if (!m_dialogue.confirm(question))
        return ProcessOutcome::Declined;
    m_dialogue.clearLog();
    m_dialogue.log(processing ? QStringLiteral("Iniciando Processo dos Registros Importados")
                              : QStringLiteral("Iniciando Cancelamento dos registros processados"),
                   LogTone::Ok);
    try {
        processing ? ImportOperations::process(m_header.key()) : ImportOperations::undo(m_header.key());
        m_dialogue.log(processing ? QStringLiteral("Registros Processados com Sucesso!")
                                  : QStringLiteral("Registros Cancelado com Sucesso!"),
                       LogTone::Ok);
        m_header.takeWrittenState(processing ? ImportState::processado() : ImportState::cancelado());
        return ProcessOutcome::Done;
    } catch (const std::exception& e) {
        // The failure is reported in the log only; the import keeps its state.
        m_dialogue.log((processing ? QStringLiteral("Falha no Processamento, Erro: ")
                                   : QStringLiteral("Falha no Cancelamento, Erro: ")) +
                           errorText(e),
                       LogTone::Error);
        return ProcessOutcome::Failed;
    }
}

} // namespace epta
