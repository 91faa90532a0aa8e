/*
 * Runs statements from EptaStatements, each on a query local to its call and with the import's key
 * bound as a parameter, so no state passes between calls. Nothing is caught here: a database error
 * reaches ImportSession, which logs it or passes it on.
 */
#include "ImportOperations.h"

#include "EptaStatements.h"
#include "platform/db/Query.h"

#include <QIODevice>

namespace epta::ImportOperations {

namespace {

void run(const QStringList& statement, double importId) {
    platform::db::Query block;
    block.sql().setLines(statement);
    block.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId);
    block.execSql();
}

} // namespace

void deleteLines(double importId) {
    run(EptaStatements::apagaItens(), importId);
}

void storeCopy(double importId, std::shared_ptr<QIODevice> copy) {
    platform::db::Query store;
    store.sql().setLines(EptaStatements::atualizaArquivoImportado());
    store.paramByName(QStringLiteral("ARQUIVO")).setAsStream(std::move(copy));
    store.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId);
    store.execSql();
}

bool hasRequisitions(double importId) {
    platform::db::Query lines;
    lines.sql().setLines(EptaStatements::possuiRequisicoes());
    lines.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId);
    lines.open();
    // One row is enough for a yes; no column is read.
    return !lines.isEmpty();
}

int alreadyImportedLines(double importId) {
    platform::db::Query lines;
    lines.sql().setLines(EptaStatements::abastecimentosJaImportados());
    lines.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId);
    lines.open();
    return int(lines.fieldByName(QStringLiteral("QUANTIDADE")).asInteger());
}

// A plain return counts as success: ImportSession then logs it and has the header take the new
// state, so a failure must leave as an exception.
void process(double importId) {
    run(EptaStatements::processarImportacao(), importId);
}

void undo(double importId) {
    run(EptaStatements::desfazerImportacao(), importId);
}

} // namespace epta::ImportOperations
