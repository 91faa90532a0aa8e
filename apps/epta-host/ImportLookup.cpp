/*
 * Answers questions about a company's stored imports from the database: what state an import is
 * in, with its line counts, and which import already took a given file. holding() finds the key by
 * file name, extension and exact text and leaves the details to byKey(), so both answer in the
 * same form. keepCopy() writes the text that a later holding() compares with, so the two must be
 * given text prepared in the same way.
 */
#include "ImportLookup.h"

#include "ResultText.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/SupplyFileReader.h"
#include "platform/db/Connection.h"

ImportLookup::ImportLookup(platform::db::Connection& db, int company) : m_db(db), m_company(company) {}

// Each arg() fills the lowest marker left, so the calls must follow the order %1 to %5.
QString ImportLookup::Import::summary() const {
    return QStringLiteral("Importação %1: situação %2, linhas %3, com erro %4, processadas %5")
        .arg(key)
        .arg(state)
        .arg(lines)
        .arg(linesWithMessages)
        .arg(processed);
}

std::optional<ImportLookup::Import> ImportLookup::byKey(qlonglong key, Copy copy) const {
    platform::db::ParamList params;
    params.add(QStringLiteral("ID"), key, platform::db::ParamKind::Number);
    params.add(QStringLiteral("EMPRESA"), m_company, platform::db::ParamKind::Number);
    // The copy may be large: it is read only when asked for.
    const QString copyColumn =
        copy == Copy::Read ? QStringLiteral("I.ARQUIVO_IMPORTADO") : QStringLiteral("NULL ARQUIVO_IMPORTADO");
    // Counting in subqueries keeps one row per import, with zeros when it has no lines. A null
    // message has a null LENGTH and is not counted; a null requisition number is read as 0 and so
    // not counted as processed. When the copy is not asked for, NULL holds its column, so the
    // positions read below stay the same.
    const platform::db::ResultSet result =
        m_db.select(QStringLiteral("SELECT I.SITUACAO, %1,"
                                   " (SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"
                                   "   WHERE T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA) LINHAS,"
                                   " (SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"
                                   "   WHERE T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"
                                   "     AND LENGTH(T.MENSAGEM_ERRO) > 0) COM_ERRO,"
                                   " (SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"
                                   "   WHERE T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"
                                   "     AND NVL(T.NUMERO_REQUISICAO, 0) <> 0) PROCESSADAS"
                                   " FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"
                                   " WHERE I.ID_IMPORTACAO_DADOS_EPTA = :ID AND I.CODIGO_EMPRESA = :EMPRESA")
                        .arg(copyColumn),
                    params);
    // An import of another company gives the same empty answer as a key that does not exist.
    if (result.rows.empty())
        return std::nullopt;
    const QVector<QVariant>& row = result.rows.front();
    Import found;
    found.key = key;
    found.state = ResultText::of(row.value(0));
    if (!row.value(1).isNull())
        found.copy = row.value(1).toString();
    found.lines = ResultText::of(row.value(2)).toLongLong();
    found.linesWithMessages = ResultText::of(row.value(3)).toLongLong();
    found.processed = ResultText::of(row.value(4)).toLongLong();
    return found;
}

std::optional<ImportLookup::Import> ImportLookup::holding(const QString& path,
                                                          const QString& storedText) const {
    // The imports of the company under the file's name, the newest first; the copies are compared here, one
    // at a time as they are read, as a large text is not compared in a statement. An empty name or extension
    // is stored as null.
    platform::db::ParamList params;
    params.add(QStringLiteral("EMPRESA"), m_company, platform::db::ParamKind::Number);
    params.add(QStringLiteral("NOME"), epta::SupplyFileReader::fileName(path), platform::db::ParamKind::Text);
    params.add(QStringLiteral("EXTENSAO"), epta::SupplyFileReader::fileExtension(path),
               platform::db::ParamKind::Text);
    qlonglong match = 0;
    m_db.selectRows(QStringLiteral("SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.ARQUIVO_IMPORTADO"
                                   " FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"
                                   " WHERE I.CODIGO_EMPRESA = :EMPRESA"
                                   "   AND NVL(I.NOME_ARQUIVO, ' ') = NVL(:NOME, ' ')"
                                   "   AND NVL(I.EXTENSAO_ARQUIVO, ' ') = NVL(:EXTENSAO, ' ')"
                                   " ORDER BY I.ID_IMPORTACAO_DADOS_EPTA DESC"),
                    params, [&](const QList<platform::db::ResultColumn>&, QVector<QVariant>& row) {
                        // With the newest first, the first hit wins: if imports 9 and 7 both hold
                        // the text, 9 is answered. Later rows still arrive, but a `match` already
                        // set skips their comparison. A null copy matches nothing, even when
                        // storedText is empty.
                        if (match == 0 && !row.value(1).isNull() && row.value(1).toString() == storedText)
                            match = ResultText::of(row.value(0)).toLongLong();
                    });
    return match == 0 ? std::nullopt : byKey(match);
}

// The statement is given no company, unlike the lookups above, so the caller answers for the key.
void ImportLookup::keepCopy(qlonglong key, const QString& storedText) {
    platform::db::ParamList params;
    params.add(QStringLiteral("ARQUIVO"), storedText, platform::db::ParamKind::LargeText);
    params.add(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), key, platform::db::ParamKind::Number);
    m_db.execute(epta::EptaStatements::atualizaArquivoImportado().join(QLatin1Char('\n')), params);
}
