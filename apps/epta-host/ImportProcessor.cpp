/*
 * Runs three statements on one import with a shared parameter list: a count of supplies other
 * imports hold, the server's processing block, and the update of the header's state. The count
 * only informs the log and stops nothing. A database error in one statement skips those after it
 * and comes back as the returned text.
 */
#include "ImportProcessor.h"

#include "ResultText.h"
#include "epta/core/EptaStatements.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

ImportProcessor::ImportProcessor(platform::db::Connection& db) : m_db(db) {}

QString ImportProcessor::process(qlonglong importKey, const std::function<void(const QString&)>& log) {
    platform::db::ParamList params;
    params.add(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), importKey, platform::db::ParamKind::Number);
    try {
        const platform::db::ResultSet again =
            m_db.select(epta::EptaStatements::abastecimentosJaImportados().join(QLatin1Char('\n')), params);
        // Without ResultText a floating-point count could read "2e+05", which toLongLong() turns
        // into 0; a result with no row counts as 0 too.
        const qlonglong count =
            again.rows.empty() ? 0 : ResultText::of(again.rows.front().value(0)).toLongLong();
        if (count > 0)
            log(QStringLiteral("Há %1 abastecimentos já importados em outras importações.").arg(count));
        log(QStringLiteral("Iniciando Processo dos Registros Importados"));
        m_db.execute(epta::EptaStatements::processarImportacao().join(QLatin1Char('\n')), params);
        // The screen moves the state itself after the block; a server whose procedure leaves it is moved
        // here the same way.
        m_db.execute(QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA SET SITUACAO = 'R'"
                                    " WHERE ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
                     params);
        log(QStringLiteral("Registros Processados com Sucesso!"));
        return {};
    } catch (const platform::db::DatabaseError& e) {
        const QString failure = QStringLiteral("Falha no Processamento, Erro: ") + e.message();
        log(failure);
        return failure;
    }
}
