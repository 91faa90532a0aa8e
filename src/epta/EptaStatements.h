#pragma once

#include <QStringList>

namespace epta {

// The statements of the integration's screens, line by line as the screens put them into their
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

// qryImportacaoItem: every line of one import (parameter ID_IMPORTACAO_DADOS_EPTA) with the product's,
// the attendant's and the driver's names.
QStringList itens();
QStringList itemInsert();
QStringList itemModify();
QStringList itemDelete();
// qryValidaRegistrosErro: one row (POSSUI_ERROS = 1) per line of the import that carries a message.
QStringList validaRegistrosErro();
// The stored copy of the loaded file (parameters ARQUIVO, a large text, and ID_IMPORTACAO_DADOS_EPTA).
QStringList atualizaArquivoImportado();
// Every line of one import, in an anonymous block.
QStringList apagaItens();
// Validation: the plate parameters of one plate without blanks (PLACA) and one product (CODIGO_MATERIAL).
QStringList placaProduto();
// Processing and undo on the server, each followed by a commit in the same block.
QStringList processarImportacao();
QStringList desfazerImportacao();

} // namespace EptaStatements
} // namespace epta
