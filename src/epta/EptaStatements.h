#pragma once

#include <QStringList>

namespace epta {

// The statements of the integration's main screen, line by line as the screens put them into their
// datasets. The import list follows the browse form's marker convention: its own conditions live in a
// sub-select, then the WHERE marker line, then the ORDER BY marker line and the ordering.
namespace EptaStatements {

// qryEmpresa: companies that are not a branch of another, with the display text "code-name".
QStringList empresas();

// MainTable: the imports of one company in a period and in the chosen states, with their line counts.
// Parameters CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, PENDENTE, IMPORTADO, PROCESSADO, CANCELADO.
QStringList importacoes();
QStringList importacaoInsert();
QStringList importacaoModify();
QStringList importacaoDelete();

// The stored copy of an import's file: its name joined with its extension ("." when neither is stored:
// an absent part counts as empty, as the ERP's server joins texts), and the text.
QStringList arquivoImportado();

// qryParametros: the settings rows with the movement type's description.
QStringList parametros();
QStringList parametrosInsert();
QStringList parametrosModify();

// qryDeParaProdutos: the product mapping with the target material's name; only the target is written.
QStringList deParaProdutos();
QStringList deParaProdutosModify();

// qryParametroPlaca: the plate parameters with the names of their vehicle, cost objects, account and
// material.
QStringList parametroPlaca();
QStringList parametroPlacaInsert();
QStringList parametroPlacaModify();
QStringList parametroPlacaDelete();

} // namespace EptaStatements
} // namespace epta
