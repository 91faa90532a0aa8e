/*
 * Changes one import's state through a session without screens and judges the outcome from the
 * database. run() calls change(), which opens the import, checks its state against the asked
 * direction and lets the session work; run() then reads the import again and builds the report
 * from that reading and the collected errors. Failures travel as lines in a list, so a refused
 * import still gets its state printed and reported.
 */
#include "ProcessingRun.h"

#include "ConsoleDialogue.h"
#include "HeadlessImport.h"
#include "HostLog.h"
#include "ImportLookup.h"
#include "ProgressWatchdog.h"
#include "ShownError.h"
#include "epta/core/ImportState.h"
#include "platform/db/DbError.h"
#include "shared/ErrorWording.h"

#include <QJsonArray>

ProcessingRun::ProcessingRun(platform::db::Connection& db, int company, int timeoutSeconds, HostLog& log)
    : m_db(db), m_company(company), m_timeoutMs(timeoutSeconds * 1000), m_log(log) {}

QString ProcessingRun::refusal(qlonglong key, const epta::ImportState& state, const QString& storedCode,
                               Direction direction) {
    const bool allowed = direction == Direction::Process ? state.allowsProcessing() : state.allowsUndo();
    if (allowed)
        return {};
    // A code the state type does not know is shown as it was stored, for example "desconhecida
    // (X)".
    const QString named = state.isKnown() ? QStringLiteral("%1 (%2)").arg(state.label(), state.code())
                                          : QStringLiteral("desconhecida (%1)").arg(storedCode);
    return direction == Direction::Process
               ? QStringLiteral("A importação %1 não pode ser processada: ela está na situação %2. Só uma "
                                "importação na situação Importado (I) é processada.")
                     .arg(key)
                     .arg(named)
               : QStringLiteral("A importação %1 não pode ser desfeita: ela está na situação %2. Só uma "
                                "importação na situação Processado (R) é desfeita.")
                     .arg(key)
                     .arg(named);
}

QStringList ProcessingRun::change(qlonglong key, Direction direction) {
    QStringList errors;
    const auto fail = [&](const QString& line) {
        m_log.print(line);
        errors << line;
    };
    ConsoleDialogue dialogue(m_log);
    // Declared after `errors` and `fail`, which its callback uses, and outside the try, so that it
    // covers opening the import as well as the session's work.
    const ProgressWatchdog watchdog(m_db, m_log, m_timeoutMs, [&] {
        fail(QStringLiteral("Tempo esgotado: nenhum progresso em %1 s; a importação é dada como falha.")
                 .arg(m_timeoutMs / 1000));
    });
    try {
        HeadlessImport import(dialogue);
        if (!import.open(key, m_company)) {
            fail(QStringLiteral("Importação %1 não encontrada na empresa %2.").arg(key).arg(m_company));
            return errors;
        }
        // processOrUndo() below is given no direction, so this check is what ties the work to the
        // one asked for.
        if (const QString refused = refusal(key, import.session().state(), import.stateCode(), direction);
            !refused.isEmpty()) {
            fail(refused);
            return errors;
        }
        // The dialogue confirms, so the session either does it or logs why it failed.
        if (import.session().processOrUndo() != epta::ImportSession::ProcessOutcome::Done)
            errors << dialogue.lastError();
    } catch (const std::exception& e) {
        fail(ShownError::text(e));
    }
    return errors;
}

bool ProcessingRun::run(qlonglong key, Direction direction) {
    // The state stays null in the report when the import does not exist or cannot be read.
    m_report = QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("state"), QJsonValue::Null}};
    m_log.print(QStringLiteral("== Importação %1").arg(key));
    QStringList errors = change(key, direction);
    std::optional<ImportLookup::Import> import;
    try {
        import = ImportLookup(m_db, m_company).byKey(key, ImportLookup::Copy::Skip);
    } catch (const platform::db::DatabaseError& e) {
        const QString line = QStringLiteral("Não foi possível ler a importação %1: %2")
                                 .arg(key)
                                 .arg(shared::ErrorWording::withTechnicalText(e.message()));
        m_log.print(line);
        errors << line;
    }
    const QString wanted = direction == Direction::Process ? QStringLiteral("R") : QStringLiteral("C");
    if (import) {
        m_log.print(import->summary());
        m_report.insert(QStringLiteral("state"), import->state);
    }
    // The state alone does not decide: processing an import already in 'R' is refused, and
    // although its state equals `wanted`, the refusal in `errors` makes the outcome false. Without
    // errors, a state other than `wanted` fails as well.
    const bool ok = errors.isEmpty() && import && import->state == wanted;
    m_report.insert(QStringLiteral("ok"), ok);
    m_report.insert(QStringLiteral("errors"), QJsonArray::fromStringList(errors));
    return ok;
}
