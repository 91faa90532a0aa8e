/*
 * Takes one file at a time from path to report: importFile clears what the last file left, checks
 * the path, creates the import, lets load fill it and lets report read the stored result back.
 * Errors caught on the way are gathered in m_errors and m_failed, and the watchdog's callback
 * writes to the same fields. Each return of importFile passes through finishReport, which copies
 * them into m_report. The outcome rests on what the database holds afterwards together with
 * m_failed, not on load's own word.
 */
#include "BatchSession.h"

#include "ConsoleDialogue.h"
#include "HeadlessImport.h"
#include "HostLog.h"
#include "ImportLookup.h"
#include "ProgressWatchdog.h"
#include "ShownError.h"
#include "TerminalText.h"
#include "epta/core/ImportSession.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "shared/ErrorWording.h"

#include <QFileInfo>

namespace {

// Why a path cannot be loaded; empty when it can be tried.
QString pathProblem(const QFileInfo& info) {
    // The order decides the wording: isFile() is false for a missing path and for a folder too, so
    // the last test would swallow both. The %1 is left for the caller to fill.
    if (!info.exists())
        return QStringLiteral("Arquivo não encontrado: %1");
    if (info.isDir())
        return QStringLiteral("O caminho é uma pasta, não um arquivo: %1");
    // A pipe or a device would be read for as long as its writer likes.
    if (!info.isFile())
        return QStringLiteral("O caminho não é um arquivo comum: %1");
    return {};
}

} // namespace

BatchSession::BatchSession(platform::db::Connection& db, int company, bool process, int timeoutSeconds,
                           HostLog& log)
    : m_db(db), m_company(company), m_process(process), m_timeoutMs(timeoutSeconds * 1000), m_log(log) {}

void BatchSession::print(const QString& text) {
    m_log.print(text);
}

// Records the error but stops nothing: the caller has to return by itself. Once m_failed is set,
// importFile answers false even if the import reads back in the wanted state.
void BatchSession::fail(const QString& message) {
    m_failed = true;
    m_errors << message;
    print(message);
}

void BatchSession::failWith(const std::exception& error) {
    fail(m_log.withNamesInLine(ShownError::text(error)));
}

// Only marks the file as failed; load looks at m_timedOut before it starts processing. A limit of
// 90 s is held as 90000 ms and divided back to 90 for the message.
void BatchSession::timeOut() {
    m_timedOut = true;
    fail(QStringLiteral("Tempo esgotado: nenhum progresso em %1 s; o arquivo é dado como falho.")
             .arg(m_timeoutMs / 1000));
}

// Has to come last for a file, since an error added after m_errors is copied here would not reach
// the report.
bool BatchSession::finishReport(bool ok) {
    m_report.insert(QStringLiteral("ok"), ok);
    m_report.insert(QStringLiteral("errors"), QJsonArray::fromStringList(m_errors));
    m_log.setFile({});
    return ok;
}

bool BatchSession::importFile(const QString& path, const BeforeLoad& beforeLoad) {
    const QFileInfo info(path);
    m_path = info.absoluteFilePath();
    m_log.setFile(m_path);
    // The same object runs the next file, so without this reset one failed file would make those
    // after it fail too.
    m_errors.clear();
    m_failed = false;
    m_timedOut = false;
    // Every report has the same fields, also that of a file refused before an import was made for it.
    m_report = QJsonObject{{QStringLiteral("file"), m_path}, {QStringLiteral("state"), QJsonValue::Null}};
    print(QStringLiteral("== %1").arg(TerminalText::inLine(info.fileName())));
    if (const QString problem = pathProblem(info); !problem.isEmpty()) {
        fail(problem.arg(TerminalText::inLine(m_path)));
        return finishReport(false);
    }
    ConsoleDialogue dialogue(m_log);
    // Declared before the import and kept until importFile returns, so the time limit also spans
    // creating the import and reading it back.
    const ProgressWatchdog watchdog(m_db, m_log, m_timeoutMs, [this] { timeOut(); });
    HeadlessImport import(dialogue);
    try {
        import.create(m_company);
    } catch (const std::exception& e) {
        // There is no import to read back here, so the report keeps its null state and gets no
        // key.
        failWith(e);
        print(QStringLiteral("A importação não foi gravada."));
        return finishReport(false);
    }
    load(import.key(), import.session(), dialogue, beforeLoad);
    // Runs even when load failed, so that the report still tells what was stored. It can call fail
    // itself, which is why m_failed is read only afterwards.
    const bool reached = report(import.key(), import.session());
    return finishReport(reached && !m_failed);
}

void BatchSession::load(qlonglong key, epta::ImportSession& session, ConsoleDialogue& dialogue,
                        const BeforeLoad& beforeLoad) {
    // Calling an empty std::function would throw, and importFile's default argument is an empty
    // one.
    if (beforeLoad)
        if (const QString refused = beforeLoad(key); !refused.isEmpty()) {
            fail(refused);
            return;
        }
    try {
        session.prepareLoad();
        session.load(m_path);
        // The watchdog may have set the flags during the load, so they are looked at again before
        // processing, along with the state the load left.
        if (!m_process || m_failed || m_timedOut || !session.state().allowsProcessing())
            return;
        // This outcome comes without an exception and leaves m_failed alone; the file's result
        // then hangs on the state report reads back. The text is not printed again, as the
        // dialogue printed it when it was logged.
        if (session.processOrUndo() == epta::ImportSession::ProcessOutcome::Failed)
            m_errors << m_log.withNamesInLine(dialogue.lastError());
    } catch (const std::exception& e) {
        failWith(e);
    }
}

bool BatchSession::report(qlonglong key, const epta::ImportSession& session) {
    std::optional<ImportLookup::Import> import;
    QJsonArray lines;
    try {
        import = ImportLookup(m_db, m_company).byKey(key, ImportLookup::Copy::Skip);
        if (import)
            lines = linesWithFindings(key, session);
    } catch (const platform::db::DatabaseError& e) {
        fail(QStringLiteral("Não foi possível ler a importação %1: %2")
                 .arg(key)
                 .arg(shared::ErrorWording::withTechnicalText(e.message())));
        return false;
    }
    if (!import) {
        fail(QStringLiteral("A importação não foi gravada."));
        return false;
    }
    print(import->summary());
    // The list also holds lines that have messages only, so its size will not do: warnings of [],
    // [a] and [a, b] count as 2.
    qlonglong withWarnings = 0;
    for (const QJsonValue& line : std::as_const(lines))
        withWarnings += line[QStringLiteral("warnings")].toArray().isEmpty() ? 0 : 1;
    m_report.insert(QStringLiteral("key"), key);
    m_report.insert(QStringLiteral("state"), import->state);
    m_report.insert(QStringLiteral("counts"),
                    QJsonObject{{QStringLiteral("lines"), import->lines},
                                {QStringLiteral("linesWithMessages"), import->linesWithMessages},
                                {QStringLiteral("linesWithWarnings"), withWarnings},
                                {QStringLiteral("processed"), import->processed}});
    m_report.insert(QStringLiteral("lines"), lines);
    // An import still in 'I' is a success without processing and a failure with it. A single line
    // with a message is enough to fail either way.
    const QString wanted = m_process ? QStringLiteral("R") : QStringLiteral("I");
    if (m_process && import->state == QLatin1String("I"))
        print(QStringLiteral("A importação %1 não foi processada.").arg(key));
    return import->state == wanted && import->linesWithMessages == 0;
}

QJsonArray BatchSession::linesWithFindings(qlonglong key, const epta::ImportSession& session) const {
    // The warnings are the session's own (nothing stores them); the messages are the lines' stored ones.
    const QHash<qint64, QStringList>& warnings = session.warnings();
    QJsonArray lines;
    platform::db::ParamList params;
    params.add(QStringLiteral("ID"), key, platform::db::ParamKind::Number);
    // The lines are gone through as they are read: a long import's lines are never held together.
    int number = 0;
    m_db.selectRows(
        QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM, MENSAGEM_ERRO"
                       " FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"
                       " WHERE ID_IMPORTACAO_DADOS_EPTA = :ID"
                       " ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM"),
        params, [&](const QList<platform::db::ResultColumn>&, QVector<QVariant>& row) {
            ++number;
            const qint64 item = qint64(row.value(0).toDouble());
            // One column holds several messages parted by carriage returns: "A\rB\r" gives A and
            // B, and a null gives an empty list.
            const QStringList messages = row.value(1).toString().split(QLatin1Char('\r'), Qt::SkipEmptyParts);
            const QStringList warned = warnings.value(item);
            if (messages.isEmpty() && warned.isEmpty())
                return;
            lines.append(QJsonObject{{QStringLiteral("line"), number},
                                     {QStringLiteral("item"), item},
                                     {QStringLiteral("messages"), QJsonArray::fromStringList(messages)},
                                     {QStringLiteral("warnings"), QJsonArray::fromStringList(warned)}});
        });
    return lines;
}
