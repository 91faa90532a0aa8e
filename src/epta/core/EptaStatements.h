#pragma once

#include <QString>
#include <QStringList>

namespace epta {

// The statements of the integration's screens, line by line as the screens put them into their
// datasets. The import list follows the browse form's marker convention: its own conditions live in a
// sub-select, then the WHERE marker line, then the ORDER BY marker line and the ordering.
namespace EptaStatements {

// qryEmpresa: companies that are not a branch of another, with the display text "code-name".
QStringList empresas();

// MainTable: the imports of one company in a period and in the chosen states, with their line counts.
// Parameters CODIGO_EMPRESA, DATA_INICIAL (the first date), DATA_FINAL_LIMITE (the last instant of the final
// date, DateBounds::endOfDay), PENDENTE, IMPORTADO, PROCESSADO, CANCELADO.
QStringList importacoes();
// One import's header by key and company (the command line's header).
QStringList importacaoPorChave();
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
// One row (POSSUI_REQUISICAO = 1) when a line of the import carries a requisition.
QStringList possuiRequisicoes();
// The stored copy of the loaded file (parameters ARQUIVO, a large text, and ID_IMPORTACAO_DADOS_EPTA).
QStringList atualizaArquivoImportado();
// Every line of one import, in an anonymous block.
QStringList apagaItens();
// Validation: the plate parameters of one plate without blanks (PLACA) and one product (CODIGO_MATERIAL).
QStringList placaProduto();
// Warnings. A supply is one company's at one station, tank, pump and nozzle, at one moment (to the
// second), under one receipt; a moment is looked for from half a second before it to half a second after it
// (DATA_ABASTECIMENTO_DE and DATA_ABASTECIMENTO_ATE, DateBounds::sameMomentFrom and sameMomentTo). The index
// of an import's lines leads with the import and then the moment, so the supplies of a moment, or of a
// period, are found import by import. Only imports other than ID_IMPORTACAO_DADOS_EPTA that are not cancelled
// count. The imports of one supply, the oldest first (ID_IMPORTACAO_DADOS_EPTA, SITUACAO). Parameters
// CODIGO_EMPRESA, NUMERO_POSTO, NUMERO_TANQUE, NUMERO_BOMBA, NUMERO_BICO, DATA_ABASTECIMENTO_DE,
// DATA_ABASTECIMENTO_ATE, NUMERO_CUPOM.
QStringList abastecimentoEmOutraImportacao();
// The lines of the import ID_IMPORTACAO_DADOS_EPTA other than ID_IMPORTACAO_DADOS_EPTA_ITEM that hold the
// same supply (their ID_IMPORTACAO_DADOS_EPTA); the same parameters, a missing part matching only a missing
// part.
QStringList abastecimentoRepetidoNaImportacao();
// Every supply from DATA_DE to DATA_ATE (the period's first moment less half a second, its last one plus
// half a second) with its import and state, the oldest import first.
QStringList abastecimentosNoPeriodo();
// The highest odometer (HODOMETRO) of a plate without blanks (PLACA) before DATA_ABASTECIMENTO_DE (a
// moment less half a second); null when there is none. Plate and odometer lead the index it reads, so the
// highest reading is found first.
QStringList hodometroAnterior();
// The latest moment (DATA_ABASTECIMENTO) before DATA_ABASTECIMENTO_DE at which that plate read HODOMETRO.
QStringList dataHodometroAnterior();
// A plate without blanks' (PLACA) supplies in the other imports from DATA_DESDE up to, not including,
// DATA_ABASTECIMENTO_DE, for the consumption rules.
QStringList abastecimentosAnterioresDaPlaca();
// The other imports' supplies within a period (DATA_DE to DATA_ATE) with their import's state, the oldest
// import first: for the consumption rules, and for the other warnings when they read a period with them.
QStringList abastecimentosParaConsumo();
// How many lines of the import (QUANTIDADE) are supplies another import that is not cancelled holds.
QStringList abastecimentosJaImportados();
// Processing and undo on the server, each followed by a commit in the same block.
QStringList processarImportacao();
QStringList desfazerImportacao();

// The search lists of the parameters' code buttons: the search dialog searches the second column and
// answers the first.
QString pesquisaTipoMovimentacao();
// Active materials.
QString pesquisaMaterialPara();
// Active materials that some EPTA product is mapped to: the only ones a plate may be supplied with.
QString pesquisaMaterialPlaca();
QString pesquisaVeiculo();
// Active leaf accounts of `empresa` and of its branches (a number read from the connection, never typed
// text, so it is written into the statement).
QString pesquisaContaContabil(qint64 empresa);
// Active cost objects.
QString pesquisaObjetoCusto();

// The lookups behind the parameters' cell checks.
// The vehicle of a plate without blanks (PLACA) with its cost object and the cost object's description;
// written-off vehicles only when `incluiBaixados`.
QStringList veiculoPorPlaca(bool incluiBaixados);
// The name of an active material (CODIGO_MATERIAL) that some EPTA product is mapped to.
QStringList materialDePara();
// A vehicle by its code (CODIGO_EQUIPAMENTO).
QStringList veiculoPorCodigo();
// An active leaf account by its number (CONTA) for a company or its branches (CODIGO_EMPRESA): key,
// number, classification, description and whether it requires a cost object.
QStringList contaContabil();
// The description of an active cost object (CODIGO_OBJETO_CUSTO).
QStringList objetoCusto();
// Every supply (the columns of abastecimentosParaConsumo) of the imports that are not cancelled with
// DATA_ABASTECIMENTO BETWEEN DATA_DE AND DATA_ATE, ordered by import.
QStringList abastecimentosDoConsumo();
// Each import that is not cancelled (ID_IMPORTACAO_DADOS_EPTA) with its earliest supply's moment
// (DATA_ABASTECIMENTO), null when it has none.
QStringList primeiroAbastecimentoDasImportacoes();

} // namespace EptaStatements
} // namespace epta
