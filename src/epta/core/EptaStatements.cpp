/*
 * Supplies the SQL text for the EPTA fuel imports, their supply lines, the parameters and material
 * mappings, and the lookups that fill and check cells; nothing is executed here. The longer
 * statements come as a list of lines whose named placeholders the caller binds, while the search
 * lists for the code buttons are single strings with nothing to bind. Statements that look at
 * other imports share one test for the states that count, and the consumption reads share one
 * select list, so a change in either helper reaches several statements at once. No state is kept
 * between calls. Placeholder and column names are the contract with the code that binds and reads
 * them, so rename them on both sides together.
 */
#include "EptaStatements.h"

#include "ImportState.h"

namespace epta::EptaStatements {

// Lists the companies that are not a branch of a different company. A FILIAL row with company 1
// and branch 2 drops company 2, while a row naming company 1 as its own branch drops nothing,
// because of the <> test. The order is that of the joined text, not of the number, so "10-..."
// comes before "2-...".
QStringList empresas() {
    return {QStringLiteral("SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.CGC, E.INSCRICAO_ESTADUAL,"),
            QStringLiteral("       E.CODIGO_EMPRESA || '-' || E.RAZAO_SOCIAL EMPRESA"),
            QStringLiteral("  FROM VELDA_FIS.EMPRESA E"),
            QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM VELDA_FIS.FILIAL F"),
            QStringLiteral("                    WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA"),
            QStringLiteral("                      AND F.CODIGO_EMPRESA <> E.CODIGO_EMPRESA)"),
            QStringLiteral(" ORDER BY EMPRESA")};
}

namespace {

// The label goes between the quotes exactly as it is, with nothing doubled, so a label must not
// contain an apostrophe.
QString quotedLabel(const ImportState& state) {
    return QLatin1Char('\'') + state.label() + QLatin1Char('\'');
}

// The state's code and its label, quoted: one case of the label's DECODE.
QString labelled(const ImportState& state) {
    // Only the comma inside the pair is written here; importacoes puts the one between pairs, and
    // DECODE depends on that strict alternation of code and label.
    return state.quoted() + QStringLiteral(", ") + quotedLabel(state);
}

// What the consumption rules read of a stored supply line (T), on one line: the line's number and import,
// and the supply's identity and figures.
QString abastecimento() {
    // The alias T is fixed, so a statement that starts with this text has to call the table of
    // lines T. It ends without a comma so that abastecimentosParaConsumo can append one more
    // column; the two other users take it as it stands. Columns keep the same order in all three,
    // which lets one reader serve them.
    return QStringLiteral(
        "SELECT T.ID_IMPORTACAO_DADOS_EPTA_ITEM, T.ID_IMPORTACAO_DADOS_EPTA, T.CODIGO_EMPRESA, "
        "T.NUMERO_POSTO, T.NUMERO_TANQUE, T.NUMERO_BOMBA, T.NUMERO_BICO, T.NUMERO_CUPOM, "
        "T.DATA_ABASTECIMENTO, T.IDENTIFICACAO_VEICULO, T.HODOMETRO, T.HORIMETRO, "
        "T.QUANTIDADE, T.VALOR_UNITARIO, T.IDENTIFICADOR_PRODUTO");
}

} // namespace

// Lists a company's imports of a period with two counts of their lines. The left join keeps an
// import without lines, whose counts are then 0 because COUNT skips nulls. The second count turns
// a null or zero NUMERO_REQUISICAO into null: lines with null, 0 and 57 give QTDE_IMPORTADOS 3 and
// QTDE_PROCESSADOS 1. The outer SELECT makes the counts and the label plain columns, which a
// condition placed after the alias IMPORTACOES can name.
QStringList importacoes() {
    const ImportState P = ImportState::pendente();
    const ImportState I = ImportState::importado();
    const ImportState R = ImportState::processado();
    const ImportState C = ImportState::cancelado();
    // In the DECODE the cancelled label has no code before it, because a last unpaired argument is
    // the default. The filter pairs each state with its own flag, bound as 1 to show it: with
    // PENDENTE 1 and the other three 0 only pending imports come out, and with all four 0 none do.
    // Any plain column added to the inner select must also go into the GROUP BY, or the statement
    // is rejected.
    return {
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral(
            "SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.CODIGO_EMPRESA, I.USUARIO_IMPORTACAO, I.DATA_IMPORTACAO,"),
        QStringLiteral("       I.NOME_ARQUIVO, I.EXTENSAO_ARQUIVO, I.SITUACAO,"),
        QStringLiteral("       DECODE(I.SITUACAO, ") + labelled(P) + QStringLiteral(", ") + labelled(I) +
            QStringLiteral(", ") + labelled(R) + QStringLiteral(", ") + quotedLabel(C) +
            QStringLiteral(") DESCRICAO_SITUACAO,"),
        QStringLiteral("       COUNT(T.ID_IMPORTACAO_DADOS_EPTA_ITEM) QTDE_IMPORTADOS,"),
        QStringLiteral("       COUNT(DECODE(NVL(T.NUMERO_REQUISICAO, 0), 0, NULL, 1)) QTDE_PROCESSADOS"),
        QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
        QStringLiteral("  LEFT JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
        QStringLiteral("    ON T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"),
        QStringLiteral(" WHERE I.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND I.DATA_IMPORTACAO >= :DATA_INICIAL"),
        // The period's end is computed once, in code, and bound: a date plus a fraction of a day is days
        // on Oracle but seconds on MariaDB, so every engine compares the same instant.
        QStringLiteral("   AND I.DATA_IMPORTACAO <= :DATA_FINAL_LIMITE"),
        QStringLiteral("   AND ((I.SITUACAO = ") + P.quoted() +
            QStringLiteral(" AND :PENDENTE = 1) OR (I.SITUACAO = ") + I.quoted() +
            QStringLiteral(" AND :IMPORTADO = 1)"),
        QStringLiteral("     OR (I.SITUACAO = ") + R.quoted() +
            QStringLiteral(" AND :PROCESSADO = 1) OR (I.SITUACAO = ") + C.quoted() +
            QStringLiteral(" AND :CANCELADO = 1))"),
        QStringLiteral(" GROUP BY I.ID_IMPORTACAO_DADOS_EPTA, I.CODIGO_EMPRESA, I.USUARIO_IMPORTACAO, "
                       "I.DATA_IMPORTACAO,"),
        QStringLiteral("          I.NOME_ARQUIVO, I.EXTENSAO_ARQUIVO, I.SITUACAO"),
        QStringLiteral(") IMPORTACOES"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY DATA_IMPORTACAO DESC"),
    };
}

// Both the key and the company must match, so the key of another company's import gives no row.
// The stored file itself is not among the columns; arquivoImportado reads it separately.
QStringList importacaoPorChave() {
    return {QStringLiteral("SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.CODIGO_EMPRESA, I.USUARIO_IMPORTACAO, "
                           "I.DATA_IMPORTACAO, I.NOME_ARQUIVO, I.EXTENSAO_ARQUIVO, I.SITUACAO"),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
            QStringLiteral(" WHERE I.ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("   AND I.CODIGO_EMPRESA = :CODIGO_EMPRESA")};
}

// Writes the same seven columns that importacaoPorChave reads. ARQUIVO_IMPORTADO is not among
// them: atualizaArquivoImportado fills it with an UPDATE, which changes nothing unless this row
// exists, so the insert has to come first.
QStringList importacaoInsert() {
    return {
        QStringLiteral("INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA"),
        QStringLiteral("  (ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, USUARIO_IMPORTACAO, DATA_IMPORTACAO,"),
        QStringLiteral("   NOME_ARQUIVO, EXTENSAO_ARQUIVO, SITUACAO)"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:ID_IMPORTACAO_DADOS_EPTA, :CODIGO_EMPRESA, :USUARIO_IMPORTACAO, :DATA_IMPORTACAO,"),
        QStringLiteral("   :NOME_ARQUIVO, :EXTENSAO_ARQUIVO, :SITUACAO)")};
}

// The key appears twice: the new value is set and the OLD_ value finds the row. Binding 12 as the
// key and 10 as the old one renumbers import 10 to 12; for an unchanged key both get the same
// number. Every listed column is overwritten, so bind the unchanged ones too. ARQUIVO_IMPORTADO is
// left as stored.
QStringList importacaoModify() {
    return {QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA SET"),
            QStringLiteral("  ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA,"),
            QStringLiteral("  CODIGO_EMPRESA = :CODIGO_EMPRESA,"),
            QStringLiteral("  USUARIO_IMPORTACAO = :USUARIO_IMPORTACAO,"),
            QStringLiteral("  DATA_IMPORTACAO = :DATA_IMPORTACAO,"),
            QStringLiteral("  NOME_ARQUIVO = :NOME_ARQUIVO,"),
            QStringLiteral("  EXTENSAO_ARQUIVO = :EXTENSAO_ARQUIVO,"),
            QStringLiteral("  SITUACAO = :SITUACAO"),
            QStringLiteral("WHERE ID_IMPORTACAO_DADOS_EPTA = :OLD_ID_IMPORTACAO_DADOS_EPTA")};
}

// Names only the import's own row, found by the OLD_ placeholder as in importacaoModify. The lines
// are a separate matter, for apagaItens or itemDelete.
QStringList importacaoDelete() {
    return {QStringLiteral("DELETE FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("WHERE ID_IMPORTACAO_DADOS_EPTA = :OLD_ID_IMPORTACAO_DADOS_EPTA")};
}

// Joins name and extension with a dot, so "dados" and "txt" give "dados.txt". The NVL calls keep a
// null part from turning the whole name null on an engine whose concatenation does that. The dot
// is written regardless: a null extension gives "dados.", and two null parts give just ".".
QStringList arquivoImportado() {
    return {QStringLiteral("SELECT NVL(NOME_ARQUIVO, '') || '.' || NVL(EXTENSAO_ARQUIVO, '') NOME_ARQUIVO, "
                           "ARQUIVO_IMPORTADO"),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA"),
            QStringLiteral(" WHERE ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA")};
}

// Has no WHERE, so every parameter row comes back. The left join keeps a row whose movement type
// is unset or not found, with a null description.
QStringList parametros() {
    return {
        QStringLiteral("SELECT P.ID_PARAMETRO_EPTA, P.CODIGO_TIPO_MOVIMENTACAO_REQ, P.CAMINHO_ARQUIVO_EPTA,"),
        QStringLiteral("       T.DESCRICAO DESCRICAO_TIPO_MOVIMENTACAO"),
        QStringLiteral("  FROM VELDA_FRO.PARAMETRO_EPTA P"),
        QStringLiteral("  LEFT JOIN VELDA_MAT.TIPO_MOVIMENTACAO T"),
        QStringLiteral("    ON T.CODIGO_TIPO_MOVIMENTACAO = P.CODIGO_TIPO_MOVIMENTACAO_REQ")};
}

// Stores the code of the movement type only. DESCRICAO_TIPO_MOVIMENTACAO, which parametros returns
// beside it, belongs to the joined table and has no column here.
QStringList parametrosInsert() {
    return {
        QStringLiteral("INSERT INTO VELDA_FRO.PARAMETRO_EPTA"),
        QStringLiteral("  (ID_PARAMETRO_EPTA, CODIGO_TIPO_MOVIMENTACAO_REQ, CAMINHO_ARQUIVO_EPTA)"),
        QStringLiteral("VALUES (:ID_PARAMETRO_EPTA, :CODIGO_TIPO_MOVIMENTACAO_REQ, :CAMINHO_ARQUIVO_EPTA)")};
}

// Follows the same scheme as importacaoModify: the OLD_ key finds the row, the other key is
// written to it, and all three columns take whatever is bound.
QStringList parametrosModify() {
    return {QStringLiteral("UPDATE VELDA_FRO.PARAMETRO_EPTA SET"),
            QStringLiteral("  ID_PARAMETRO_EPTA = :ID_PARAMETRO_EPTA,"),
            QStringLiteral("  CODIGO_TIPO_MOVIMENTACAO_REQ = :CODIGO_TIPO_MOVIMENTACAO_REQ,"),
            QStringLiteral("  CAMINHO_ARQUIVO_EPTA = :CAMINHO_ARQUIVO_EPTA"),
            QStringLiteral("WHERE ID_PARAMETRO_EPTA = :OLD_ID_PARAMETRO_EPTA")};
}

// A product not yet mapped to a material still comes out, with a null DESCRICAO_MATERIAL_PARA,
// thanks to the left join; an inner join would hide exactly the rows that still need a mapping. No
// order is set.
QStringList deParaProdutos() {
    return {
        QStringLiteral("SELECT D.ID_MATERIAL_DE_PARA_EPTA, D.CODIGO_MATERIAL_DE, D.DESCRICAO_MATERIAL_DE,"),
        QStringLiteral("       D.CODIGO_MATERIAL_PARA, M.NOME DESCRICAO_MATERIAL_PARA"),
        QStringLiteral("  FROM VELDA_FRO.MATERIAL_DE_PARA_EPTA D"),
        QStringLiteral("  LEFT JOIN VELDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = D.CODIGO_MATERIAL_PARA")};
}

// Only the target material can change. The source code and its description are not in the SET
// list, so edits to them in a grid would not be stored by this statement.
QStringList deParaProdutosModify() {
    return {QStringLiteral("UPDATE VELDA_FRO.MATERIAL_DE_PARA_EPTA SET"),
            QStringLiteral("  CODIGO_MATERIAL_PARA = :CODIGO_MATERIAL_PARA"),
            QStringLiteral("WHERE ID_MATERIAL_DE_PARA_EPTA = :OLD_ID_MATERIAL_DE_PARA_EPTA")};
}

// Reads each plate's parameters with the descriptions of what they refer to. OBJETO_CUSTO is
// joined twice: OV is reached through the vehicle and gives the vehicle's own cost object, O is
// reached through the parameter and gives the one set there, and the two may differ. The left
// joins keep a row whose optional codes are null. There is no test on DATA_BAIXA, so a parameter
// keeps showing its vehicle's data even where veiculoPorPlaca(false) would no longer find that
// vehicle.
QStringList parametroPlaca() {
    return {
        QStringLiteral(
            "SELECT P.ID_PARAMETRO_PLACA_EPTA, P.PLACA, P.CODIGO_MATERIAL, M.NOME, P.CODIGO_EQUIPAMENTO,"),
        QStringLiteral("       E.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO_VEICULO, OV.DESCRICAO "
                       "DESC_OBJETO_CUSTO_VEICULO,"),
        QStringLiteral("       P.CODIGO_CONTA_CONTABIL, C.CONTA CONTA_CONTABIL, C.POSSUI_CENTRO_CUSTO,"),
        QStringLiteral(
            "       C.DESCRICAO DESCRICAO_CONTA_CONTABIL, P.PLACA_PARA, P.CODIGO_EQUIPAMENTO_PARA,"),
        QStringLiteral("       P.CODIGO_OBJETO_CUSTO, O.DESCRICAO DESC_OBJETO_CUSTO"),
        QStringLiteral("  FROM VELDA_FRO.PARAMETRO_PLACA_EPTA P"),
        QStringLiteral("  LEFT JOIN VELDA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = P.CODIGO_EQUIPAMENTO"),
        QStringLiteral(
            "  LEFT JOIN VELDA_GER.OBJETO_CUSTO OV ON OV.CODIGO_OBJETO_CUSTO = E.CODIGO_OBJETO_CUSTO"),
        QStringLiteral(
            "  LEFT JOIN VELDA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL"),
        QStringLiteral(
            "  LEFT JOIN VELDA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = P.CODIGO_OBJETO_CUSTO"),
        QStringLiteral("  LEFT JOIN VELDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL")};
}

// Takes the eight columns of the table itself. Of the two cost objects parametroPlaca returns,
// CODIGO_OBJETO_CUSTO is the one stored; CODIGO_OBJETO_CUSTO_VEICULO comes from EQUIPAMENTO and is
// not written.
QStringList parametroPlacaInsert() {
    return {QStringLiteral("INSERT INTO VELDA_FRO.PARAMETRO_PLACA_EPTA"),
            QStringLiteral("  (ID_PARAMETRO_PLACA_EPTA, PLACA, CODIGO_MATERIAL, CODIGO_CONTA_CONTABIL, "
                           "CODIGO_OBJETO_CUSTO,"),
            QStringLiteral("   CODIGO_EQUIPAMENTO, PLACA_PARA, CODIGO_EQUIPAMENTO_PARA)"),
            QStringLiteral("VALUES"),
            QStringLiteral("  (:ID_PARAMETRO_PLACA_EPTA, :PLACA, :CODIGO_MATERIAL, :CODIGO_CONTA_CONTABIL, "
                           ":CODIGO_OBJETO_CUSTO,"),
            QStringLiteral("   :CODIGO_EQUIPAMENTO, :PLACA_PARA, :CODIGO_EQUIPAMENTO_PARA)")};
}

// Rewrites the whole row found by the OLD_ key, so a placeholder bound as null clears its column.
// Joined descriptions need no binding, since none of them is stored here.
QStringList parametroPlacaModify() {
    return {QStringLiteral("UPDATE VELDA_FRO.PARAMETRO_PLACA_EPTA SET"),
            QStringLiteral("  ID_PARAMETRO_PLACA_EPTA = :ID_PARAMETRO_PLACA_EPTA,"),
            QStringLiteral("  PLACA = :PLACA,"),
            QStringLiteral("  CODIGO_MATERIAL = :CODIGO_MATERIAL,"),
            QStringLiteral("  CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL,"),
            QStringLiteral("  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"),
            QStringLiteral("  CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO,"),
            QStringLiteral("  PLACA_PARA = :PLACA_PARA,"),
            QStringLiteral("  CODIGO_EQUIPAMENTO_PARA = :CODIGO_EQUIPAMENTO_PARA"),
            QStringLiteral("WHERE ID_PARAMETRO_PLACA_EPTA = :OLD_ID_PARAMETRO_PLACA_EPTA")};
}

// Deletes by the key the row was read with, not by a key edited since, which is why the
// placeholder carries the OLD_ prefix.
QStringList parametroPlacaDelete() {
    return {QStringLiteral("DELETE FROM VELDA_FRO.PARAMETRO_PLACA_EPTA"),
            QStringLiteral("WHERE ID_PARAMETRO_PLACA_EPTA = :OLD_ID_PARAMETRO_PLACA_EPTA")};
}

// Reads an import's lines with the names shown beside the codes. The product and driver names come
// from subqueries with MAX, so several matches still give one value and never repeat a line, as a
// join could; no match gives null. For the driver, an entity's 11-character "12345678901" after
// fourteen zeros is cut to its last 14 characters, "00012345678901", so the line must hold its
// number in that zero-filled form to match.
QStringList itens() {
    // The driver's name: the entity whose CPF_CNPJ, zero-filled on the left to 14 characters, equals the
    // line's; written with SUBSTR so that an index on the same expression serves it. The lines come in the
    // order they were loaded, which is the order of their keys; the index of an import's lines keeps them
    // by moment.
    return {QStringLiteral("SELECT T.*,"),
            QStringLiteral(
                "       (SELECT MAX(V.DESCRICAO_MATERIAL_DE) FROM VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA V"),
            QStringLiteral(
                "         WHERE V.CODIGO_MATERIAL_DE = T.IDENTIFICADOR_PRODUTO) DESCRICAO_MATERIAL_DE,"),
            QStringLiteral("       F.NOME NOME_FRENTISTA,"),
            QStringLiteral("       (SELECT MAX(E.NOME) FROM VELDA_VEN.ENTIDADE E"),
            QStringLiteral("         WHERE SUBSTR('00000000000000' || E.CPF_CNPJ, -14, 14) = "
                           "T.CPF_CNPJ_MOTORISTA) NOME_MOTORISTA"),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
            QStringLiteral("  LEFT JOIN VELDA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = T.CODIGO_FRENTISTA"),
            QStringLiteral(" WHERE T.ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral(" ORDER BY T.ID_IMPORTACAO_DADOS_EPTA_ITEM")};
}

// Columns and values are paired by position, so both lists must keep the same order; two numeric
// columns swapped in one list would be stored in each other's place without an error. The line's
// key also carries the loading order, because itens sorts by it: keys have to rise in the order
// the lines are loaded.
QStringList itemInsert() {
    return {
        QStringLiteral("INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM ("),
        QStringLiteral(
            "  ID_IMPORTACAO_DADOS_EPTA_ITEM, ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, HODOMETRO,"),
        QStringLiteral("  HORIMETRO, IDENTIFICADOR_CUSTOMIZADO, CODIGO_EMPRESA, CODIGO_FILIAL,"),
        QStringLiteral("  NUMERO_POSTO, NUMERO_TANQUE, NUMERO_BOMBA, NUMERO_BICO,"),
        QStringLiteral("  IDENTIFICADOR_PRODUTO, DATA_ABASTECIMENTO, CODIGO_FRENTISTA, QUANTIDADE,"),
        QStringLiteral(
            "  CPF_CNPJ_FRENTISTA, CPF_CNPJ_MOTORISTA, VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO,"),
        QStringLiteral("  NUMERO_CUPOM, ENCERRANTE_BOMBA, ANO_REQUISICAO, NUMERO_REQUISICAO,"),
        QStringLiteral("  MENSAGEM_ERRO)"),
        QStringLiteral("VALUES ("),
        QStringLiteral("  :ID_IMPORTACAO_DADOS_EPTA_ITEM, :ID_IMPORTACAO_DADOS_EPTA, :IDENTIFICACAO_VEICULO, "
                       ":HODOMETRO,"),
        QStringLiteral("  :HORIMETRO, :IDENTIFICADOR_CUSTOMIZADO, :CODIGO_EMPRESA, :CODIGO_FILIAL,"),
        QStringLiteral("  :NUMERO_POSTO, :NUMERO_TANQUE, :NUMERO_BOMBA, :NUMERO_BICO,"),
        QStringLiteral("  :IDENTIFICADOR_PRODUTO, :DATA_ABASTECIMENTO, :CODIGO_FRENTISTA, :QUANTIDADE,"),
        QStringLiteral(
            "  :CPF_CNPJ_FRENTISTA, :CPF_CNPJ_MOTORISTA, :VALOR_UNITARIO, :VALOR_TOTAL_ABASTECIMENTO,"),
        QStringLiteral("  :NUMERO_CUPOM, :ENCERRANTE_BOMBA, :ANO_REQUISICAO, :NUMERO_REQUISICAO,"),
        QStringLiteral("  :MENSAGEM_ERRO)")};
}

// Replaces all 25 columns of the line, among them NUMERO_REQUISICAO and MENSAGEM_ERRO, which
// possuiRequisicoes and validaRegistrosErro go by. Bind their current values even when another
// column is the one being edited, since whatever is bound here replaces what is stored.
QStringList itemModify() {
    return {QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET"),
            QStringLiteral("  ID_IMPORTACAO_DADOS_EPTA_ITEM = :ID_IMPORTACAO_DADOS_EPTA_ITEM,"),
            QStringLiteral("  ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA,"),
            QStringLiteral("  IDENTIFICACAO_VEICULO = :IDENTIFICACAO_VEICULO,"),
            QStringLiteral("  HODOMETRO = :HODOMETRO,"),
            QStringLiteral("  HORIMETRO = :HORIMETRO,"),
            QStringLiteral("  IDENTIFICADOR_CUSTOMIZADO = :IDENTIFICADOR_CUSTOMIZADO,"),
            QStringLiteral("  CODIGO_EMPRESA = :CODIGO_EMPRESA,"),
            QStringLiteral("  CODIGO_FILIAL = :CODIGO_FILIAL,"),
            QStringLiteral("  NUMERO_POSTO = :NUMERO_POSTO,"),
            QStringLiteral("  NUMERO_TANQUE = :NUMERO_TANQUE,"),
            QStringLiteral("  NUMERO_BOMBA = :NUMERO_BOMBA,"),
            QStringLiteral("  NUMERO_BICO = :NUMERO_BICO,"),
            QStringLiteral("  IDENTIFICADOR_PRODUTO = :IDENTIFICADOR_PRODUTO,"),
            QStringLiteral("  DATA_ABASTECIMENTO = :DATA_ABASTECIMENTO,"),
            QStringLiteral("  CODIGO_FRENTISTA = :CODIGO_FRENTISTA,"),
            QStringLiteral("  QUANTIDADE = :QUANTIDADE,"),
            QStringLiteral("  CPF_CNPJ_FRENTISTA = :CPF_CNPJ_FRENTISTA,"),
            QStringLiteral("  CPF_CNPJ_MOTORISTA = :CPF_CNPJ_MOTORISTA,"),
            QStringLiteral("  VALOR_UNITARIO = :VALOR_UNITARIO,"),
            QStringLiteral("  VALOR_TOTAL_ABASTECIMENTO = :VALOR_TOTAL_ABASTECIMENTO,"),
            QStringLiteral("  NUMERO_CUPOM = :NUMERO_CUPOM,"),
            QStringLiteral("  ENCERRANTE_BOMBA = :ENCERRANTE_BOMBA,"),
            QStringLiteral("  ANO_REQUISICAO = :ANO_REQUISICAO,"),
            QStringLiteral("  NUMERO_REQUISICAO = :NUMERO_REQUISICAO,"),
            QStringLiteral("  MENSAGEM_ERRO = :MENSAGEM_ERRO"),
            QStringLiteral("WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = :OLD_ID_IMPORTACAO_DADOS_EPTA_ITEM")};
}

// Removes a single line by its own key; apagaItens is the one that clears a whole import.
QStringList itemDelete() {
    return {QStringLiteral("DELETE FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"),
            QStringLiteral("WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = :OLD_ID_IMPORTACAO_DADOS_EPTA_ITEM")};
}

// Gives one row with 1 for each line that has a message, so the answer lies in whether any row
// comes back, not in how many. LENGTH of an empty text is null on one engine and 0 on another; NVL
// brings both to 0, and the test against 0 then treats them alike.
QStringList validaRegistrosErro() {
    // An empty message is no message (the ERP's server stores an empty text as null).
    return {QStringLiteral("SELECT 1 POSSUI_ERROS FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"),
            QStringLiteral(" WHERE ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("   AND NVL(LENGTH(MENSAGEM_ERRO), 0) > 0")};
}

// EXISTS over DUAL gives one row or none, however many lines have a requisition. A null and a 0
// both count as no requisition, the same rule by which importacoes counts QTDE_PROCESSADOS; keep
// the two in step.
QStringList possuiRequisicoes() {
    return {QStringLiteral("SELECT 1 POSSUI_REQUISICAO FROM DUAL WHERE EXISTS ("),
            QStringLiteral("  SELECT 1 FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"),
            QStringLiteral("   WHERE ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("     AND NVL(NUMERO_REQUISICAO, 0) <> 0)")};
}

// Stores the file's content in a row that must already exist; for an unknown key the UPDATE
// succeeds and changes nothing. The placeholder is ARQUIVO, not the column's name.
QStringList atualizaArquivoImportado() {
    return {QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA SET ARQUIVO_IMPORTADO = :ARQUIVO"),
            QStringLiteral(" WHERE ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA")};
}

// An anonymous PL/SQL block, in which the semicolons after the DELETE and after END are part of
// the syntax and must be sent. Unlike processarImportacao it holds no commit, so the deletion is
// made final or undone by the caller. An import without lines is not an error.
QStringList apagaItens() {
    return {QStringLiteral("BEGIN"), QStringLiteral("  DELETE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"),
            QStringLiteral("   WHERE ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA;"),
            QStringLiteral("END;")};
}

// The plate is compared as bound with PLACA_SEM_ESPACO, with no stripping of spaces on either side
// here, so the caller has to pass it in the form that column holds. The product is the source
// code, before any mapping.
QStringList placaProduto() {
    return {QStringLiteral("SELECT * FROM VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA"),
            QStringLiteral(" WHERE PLACA_SEM_ESPACO = :PLACA"),
            QStringLiteral("   AND CODIGO_MATERIAL_DE = :CODIGO_MATERIAL")};
}

namespace {

// The states of the imports whose lines count: every one that is not cancelled (the import list shows
// any unknown state as cancelled too).
QString naoCancelada(const QString& header) {
    // Lists the states that count instead of excluding the cancelled one, so a null or unknown
    // code is left out as well. A new state that should count has to be added here. The header
    // argument is the alias of the imports table, and the text carries no leading AND or WHERE:
    // each caller writes its own.
    return header + QStringLiteral(".SITUACAO IN (") + ImportState::pendente().quoted() +
           QStringLiteral(", ") + ImportState::importado().quoted() + QStringLiteral(", ") +
           ImportState::processado().quoted() + QLatin1Char(')');
}

} // namespace

// Looks for the same supply on another line of the same import. The moment is matched by an
// inclusive range, so the caller decides how close two moments must be to count as one.
QStringList abastecimentoRepetidoNaImportacao() {
    // NVL to -1 makes two nulls equal, which a plain = would not: a tank null on both sides
    // matches, null against 3 does not. This relies on -1 not being a real number of a station,
    // tank, pump or nozzle. The coupon is compared plainly, so a null coupon matches nothing. The
    // last condition keeps a line from being its own duplicate; for a line not stored yet bind a
    // key no line has, because <> with null is never true and would hide every match.
    return {QStringLiteral("SELECT T.ID_IMPORTACAO_DADOS_EPTA FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
            QStringLiteral(" WHERE T.ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral(
                "   AND T.DATA_ABASTECIMENTO BETWEEN :DATA_ABASTECIMENTO_DE AND :DATA_ABASTECIMENTO_ATE"),
            QStringLiteral("   AND T.NUMERO_CUPOM = :NUMERO_CUPOM"),
            QStringLiteral("   AND NVL(T.CODIGO_EMPRESA, -1) = NVL(:CODIGO_EMPRESA, -1)"),
            QStringLiteral("   AND NVL(T.NUMERO_POSTO, -1) = NVL(:NUMERO_POSTO, -1)"),
            QStringLiteral("   AND NVL(T.NUMERO_TANQUE, -1) = NVL(:NUMERO_TANQUE, -1)"),
            QStringLiteral("   AND NVL(T.NUMERO_BOMBA, -1) = NVL(:NUMERO_BOMBA, -1)"),
            QStringLiteral("   AND NVL(T.NUMERO_BICO, -1) = NVL(:NUMERO_BICO, -1)"),
            QStringLiteral("   AND T.ID_IMPORTACAO_DADOS_EPTA_ITEM <> :ID_IMPORTACAO_DADOS_EPTA_ITEM")};
}

// The supplies of other imports are read import by import, from the imports that are not cancelled: the
// lines' index leads with the import.
QStringList abastecimentoEmOutraImportacao() {
    // The company is compared with a plain = here, so a null company finds nothing, while in
    // abastecimentoRepetidoNaImportacao two null companies match. An import comes out once for
    // each matching line, lowest key first, together with its state. The import being examined is
    // left out by its key, which must not be bound as null, or no row would pass.
    return {QStringLiteral("SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.SITUACAO"),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
            QStringLiteral("  JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
            QStringLiteral("    ON T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral(
                "   AND T.DATA_ABASTECIMENTO BETWEEN :DATA_ABASTECIMENTO_DE AND :DATA_ABASTECIMENTO_ATE"),
            QStringLiteral("   AND T.NUMERO_CUPOM = :NUMERO_CUPOM"),
            QStringLiteral(" WHERE ") + naoCancelada(QStringLiteral("I")),
            QStringLiteral("   AND I.ID_IMPORTACAO_DADOS_EPTA <> :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("   AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            QStringLiteral("   AND NVL(T.NUMERO_POSTO, -1) = NVL(:NUMERO_POSTO, -1)"),
            QStringLiteral("   AND NVL(T.NUMERO_TANQUE, -1) = NVL(:NUMERO_TANQUE, -1)"),
            QStringLiteral("   AND NVL(T.NUMERO_BOMBA, -1) = NVL(:NUMERO_BOMBA, -1)"),
            QStringLiteral("   AND NVL(T.NUMERO_BICO, -1) = NVL(:NUMERO_BICO, -1)"),
            QStringLiteral(" ORDER BY I.ID_IMPORTACAO_DADOS_EPTA")};
}

// Returns the columns by which abastecimentoEmOutraImportacao recognises a supply, plus plate and
// odometer, for a whole period in one read, so many lines can be compared in memory. The
// comparison is then the caller's, including the rule that a null station, tank, pump or nozzle
// equals another null, which this statement does not apply. Both ends of the period are included.
QStringList abastecimentosNoPeriodo() {
    return {
        QStringLiteral("SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.SITUACAO, T.CODIGO_EMPRESA, T.NUMERO_POSTO,"),
        QStringLiteral("       T.NUMERO_TANQUE, T.NUMERO_BOMBA, T.NUMERO_BICO, T.DATA_ABASTECIMENTO,"),
        QStringLiteral("       T.NUMERO_CUPOM, T.IDENTIFICACAO_VEICULO, T.HODOMETRO"),
        QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
        QStringLiteral("  JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
        QStringLiteral("    ON T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"),
        QStringLiteral("   AND T.DATA_ABASTECIMENTO BETWEEN :DATA_DE AND :DATA_ATE"),
        QStringLiteral(" WHERE ") + naoCancelada(QStringLiteral("I")),
        QStringLiteral("   AND I.ID_IMPORTACAO_DADOS_EPTA <> :ID_IMPORTACAO_DADOS_EPTA"),
        QStringLiteral(" ORDER BY I.ID_IMPORTACAO_DADOS_EPTA")};
}

namespace {

// Common body of the two odometer lookups. The select argument must read from the alias T, and
// reading is an optional extra condition that brings its own leading AND. Spaces are removed from
// the stored plate only, so "ABC 1234" is found by binding "ABC1234", whereas a bound plate with a
// space in it never matches.
QStringList hodometroDaPlaca(const QString& select, const QString& reading) {
    QStringList sql{select, QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
                    QStringLiteral("  JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
                    QStringLiteral("    ON I.ID_IMPORTACAO_DADOS_EPTA = T.ID_IMPORTACAO_DADOS_EPTA"),
                    QStringLiteral(" WHERE REPLACE(T.IDENTIFICACAO_VEICULO, ' ', '') = :PLACA")};
    // A null QString counts as empty too, which is what hodometroAnterior passes; no blank line is
    // then added to the statement.
    if (!reading.isEmpty())
        sql << reading;
    // The limit is strict, so a supply at exactly the bound moment is not an earlier one. The
    // import being examined is excluded by key, and its lines therefore never serve as their own
    // history.
    sql << QStringLiteral("   AND T.DATA_ABASTECIMENTO < :DATA_ABASTECIMENTO_DE")
        << QStringLiteral("   AND T.ID_IMPORTACAO_DADOS_EPTA <> :ID_IMPORTACAO_DADOS_EPTA")
        << QStringLiteral("   AND ") + naoCancelada(QStringLiteral("I"));
    return sql;
}

} // namespace

// Gives the highest earlier reading, not the latest: with 1000 on day 1, 1200 on day 2 and 1150 on
// day 3 the answer is 1200. MAX over no lines still returns one row, holding null, so test the
// value and not the presence of a row.
QStringList hodometroAnterior() {
    return hodometroDaPlaca(QStringLiteral("SELECT MAX(T.HODOMETRO) HODOMETRO"), QString());
}

// A plate's supplies in the imports that are not cancelled within a stretch of time before a moment: what the
// consumption rules weigh the plate's first lines of a period against. The caller widens the stretch until it
// holds enough of them, so that a long history is never read whole; the plate leads the index it reads, and
// the moment is in it too, so only the stretch's lines are fetched.
QStringList abastecimentosAnterioresDaPlaca() {
    // The start is included and the end is not, so a stretch from 10:00 to 12:00 followed by one
    // from 8:00 to 10:00 reads a supply of 10:00 once, in the first. There is no ORDER BY, so the
    // rows come in no promised order and a caller that wants the latest first has to sort them.
    // The plate is bound without spaces.
    return {abastecimento(),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
            QStringLiteral("  JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
            QStringLiteral("    ON I.ID_IMPORTACAO_DADOS_EPTA = T.ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral(" WHERE REPLACE(T.IDENTIFICACAO_VEICULO, ' ', '') = :PLACA"),
            QStringLiteral("   AND T.DATA_ABASTECIMENTO >= :DATA_DESDE"),
            QStringLiteral("   AND T.DATA_ABASTECIMENTO < :DATA_ABASTECIMENTO_DE"),
            QStringLiteral("   AND T.ID_IMPORTACAO_DADOS_EPTA <> :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("   AND ") + naoCancelada(QStringLiteral("I"))};
}

// Every supply of the imports that are not cancelled within a period, import by import: the stations'
// prices and the plates' supplies the consumption rules weigh a period's lines against. The order by import
// keeps the engine on the lines' index, which leads with the import; without it the engine would rather read
// the whole table of lines.
QStringList abastecimentosParaConsumo() {
    // The import's state is appended as the last column, leaving the shared ones in their places.
    // Rows are ordered by import only, so supplies of one plate are not in order of time when they
    // come from several imports. One import is left out by key; when none should be, bind a key
    // that no import has, not null.
    return {abastecimento() + QStringLiteral(", I.SITUACAO"),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
            QStringLiteral("  JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
            QStringLiteral("    ON T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("   AND T.DATA_ABASTECIMENTO BETWEEN :DATA_DE AND :DATA_ATE"),
            QStringLiteral(" WHERE ") + naoCancelada(QStringLiteral("I")),
            QStringLiteral("   AND I.ID_IMPORTACAO_DADOS_EPTA <> :ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral(" ORDER BY I.ID_IMPORTACAO_DADOS_EPTA")};
}

// Completes hodometroAnterior: bind the reading it returned, with the same plate, moment and
// import, to learn when that reading was recorded. If 1200 stands on day 2 and again on day 5, the
// answer is day 5. A null reading equals nothing, so the single row then holds null.
QStringList dataHodometroAnterior() {
    return hodometroDaPlaca(QStringLiteral("SELECT MAX(T.DATA_ABASTECIMENTO) DATA_ABASTECIMENTO"),
                            QStringLiteral("   AND T.HODOMETRO = :HODOMETRO"));
}

// The lines of the import whose supply another import that is not cancelled holds: the other imports'
// supplies within the import's period, import by import, each matched to the import's lines of its moment.
QStringList abastecimentosJaImportados() {
    // CROSS JOIN keeps the order written: the engine would otherwise rather index the whole table of lines.
    // Two stored moments are compared as they are: the loader writes each one to the second, and no engine
    // agrees with another on adding a fraction of a day to a column. The other imports' supplies are taken
    // within the import's first and last moment, which only narrows the search.
    return {
        QStringLiteral("SELECT COUNT(*) QUANTIDADE FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
        QStringLiteral(" WHERE T.ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
        QStringLiteral("   AND T.ID_IMPORTACAO_DADOS_EPTA_ITEM IN ("),
        QStringLiteral("       SELECT L.ID_IMPORTACAO_DADOS_EPTA_ITEM"),
        QStringLiteral("         FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
        QStringLiteral("        CROSS JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM O"),
        QStringLiteral("        CROSS JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM L"),
        QStringLiteral("        WHERE ") + naoCancelada(QStringLiteral("I")),
        QStringLiteral("          AND I.ID_IMPORTACAO_DADOS_EPTA <> :ID_IMPORTACAO_DADOS_EPTA"),
        QStringLiteral("          AND O.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"),
        QStringLiteral("          AND O.DATA_ABASTECIMENTO BETWEEN"),
        QStringLiteral(
            "              (SELECT MIN(P.DATA_ABASTECIMENTO) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM P"),
        QStringLiteral("                WHERE P.ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA)"),
        QStringLiteral("              AND (SELECT MAX(P.DATA_ABASTECIMENTO) FROM "
                       "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM P"),
        QStringLiteral("                    WHERE P.ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA)"),
        QStringLiteral("          AND L.ID_IMPORTACAO_DADOS_EPTA = :ID_IMPORTACAO_DADOS_EPTA"),
        QStringLiteral("          AND L.DATA_ABASTECIMENTO = O.DATA_ABASTECIMENTO"),
        QStringLiteral("          AND L.NUMERO_CUPOM = O.NUMERO_CUPOM"),
        QStringLiteral("          AND L.CODIGO_EMPRESA = O.CODIGO_EMPRESA"),
        QStringLiteral("          AND NVL(L.NUMERO_POSTO, -1) = NVL(O.NUMERO_POSTO, -1)"),
        QStringLiteral("          AND NVL(L.NUMERO_TANQUE, -1) = NVL(O.NUMERO_TANQUE, -1)"),
        QStringLiteral("          AND NVL(L.NUMERO_BOMBA, -1) = NVL(O.NUMERO_BOMBA, -1)"),
        QStringLiteral("          AND NVL(L.NUMERO_BICO, -1) = NVL(O.NUMERO_BICO, -1))")};
}

// Runs the package procedure and commits in the same block. If the procedure raises an error the
// commit is not reached; if it succeeds, everything pending on that connection becomes final with
// it, and a later rollback by the caller undoes nothing.
QStringList processarImportacao() {
    return {QStringLiteral("begin"),
            QStringLiteral(
                "VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO(:ID_IMPORTACAO_DADOS_EPTA);"),
            QStringLiteral("commit ;"), QStringLiteral("end ;")};
}

// Has the same shape as processarImportacao and the same consequence: the commit is part of the
// block, so the caller cannot take back a successful run, nor keep other pending changes of the
// connection out of it.
QStringList desfazerImportacao() {
    return {
        QStringLiteral("begin"),
        QStringLiteral("VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO(:ID_IMPORTACAO_DADOS_EPTA);"),
        QStringLiteral("commit ;"), QStringLiteral("end ;")};
}

// The lists the code buttons offer; the dialog searches the second column and answers the first.
QString pesquisaTipoMovimentacao() {
    // The aliases are quoted to keep their accents and capitals. Their order matters as much as
    // the names, since the dialog goes by position: the code has to stay first and the description
    // second.
    return QStringLiteral("SELECT CODIGO_TIPO_MOVIMENTACAO \"Código\", DESCRICAO \"Descrição\" "
                          "FROM VELDA_MAT.TIPO_MOVIMENTACAO ORDER BY DESCRICAO");
}

// Offers every material with SITUACAO 'D', mapped to a product or not, because this list is where
// a mapping's target is chosen. Requiring an existing mapping, as pesquisaMaterialPlaca does,
// would keep a material from being mapped for the first time.
QString pesquisaMaterialPara() {
    return QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM VELDA_MAT.MATERIAL "
                          "WHERE SITUACAO = 'D' ORDER BY NOME");
}

// Only materials some EPTA product is consumed as can be supplied to a plate.
QString pesquisaMaterialPlaca() {
    // EXISTS rather than a join lists a material once even when several products map to it. The
    // conditions equal those of materialDePara, so a material picked here also passes that check;
    // change both together.
    return QStringLiteral(
        "SELECT M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\" FROM VELDA_MAT.MATERIAL M "
        "WHERE M.SITUACAO = 'D' AND EXISTS (SELECT 1 FROM VELDA_FRO.MATERIAL_DE_PARA_EPTA D "
        "WHERE D.CODIGO_MATERIAL_PARA = M.CODIGO_MATERIAL) ORDER BY M.NOME");
}

// Lists vehicles whatever their DATA_BAIXA. veiculoPorCodigo applies no such test either, so a
// code picked here is found there, while veiculoPorPlaca(false) may still refuse the same vehicle
// by its plate.
QString pesquisaVeiculo() {
    return QStringLiteral("SELECT CODIGO_EQUIPAMENTO \"Código\", NUMERO_PLACA \"Placa\" "
                          "FROM VELDA_FRO.EQUIPAMENTO ORDER BY NUMERO_PLACA");
}

// The company is a number read from the connection, never typed text, so it may be written into the
// statement.
QString pesquisaContaContabil(qint64 empresa) {
    // One arg() call fills both places, because it replaces every occurrence of %1. The accounts
    // are those of the company itself and of any company that has it as a branch: if 2 is a branch
    // of 1, company 2 is offered the accounts of both. The first column is CONTA, not the internal
    // code, so the dialog's answer is what contaContabil expects in :CONTA; the search goes by
    // CLASSIFICACAO, the second column. The filters are the same in both statements.
    return QStringLiteral("SELECT C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\", C.DESCRICAO "
                          "\"Descrição\" FROM VELDA_FIS.CONTA_CONTABIL C "
                          "WHERE (C.CODIGO_EMPRESA = %1 OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA "
                          "FROM VELDA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = %1)) AND C.ATIVA = 1 "
                          "AND VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 "
                          "ORDER BY C.CLASSIFICACAO")
        .arg(empresa);
}

// Limited to ATIVO = 1, as objetoCusto is, so that an entry picked from the list passes the check
// of the typed code.
QString pesquisaObjetoCusto() {
    return QStringLiteral("SELECT CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\" "
                          "FROM VELDA_GER.OBJETO_CUSTO WHERE ATIVO = 1 ORDER BY DESCRICAO");
}

// The lookups behind the cell validations.
QStringList veiculoPorPlaca(bool incluiBaixados) {
    // Finds a vehicle by its plate, bound without spaces because only the stored side is stripped.
    // The left join keeps a vehicle that has no cost object, with null in the last two columns.
    // Nothing limits the result to one row should two vehicles share a plate.
    QStringList sql{QStringLiteral("SELECT E.CODIGO_EQUIPAMENTO, E.CODIGO_OBJETO_CUSTO, O.DESCRICAO"),
                    QStringLiteral("  FROM VELDA_FRO.EQUIPAMENTO E"),
                    QStringLiteral("  LEFT JOIN VELDA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = "
                                   "E.CODIGO_OBJETO_CUSTO"),
                    QStringLiteral(" WHERE REPLACE(E.NUMERO_PLACA, ' ', '') = :PLACA")};
    // With true the condition is simply not added, and vehicles with a DATA_BAIXA come back too.
    // It starts with its own AND, so it has to follow the WHERE line above.
    if (!incluiBaixados)
        sql << QStringLiteral("   AND E.DATA_BAIXA IS NULL");
    return sql;
}

// Checks a typed material by the same rule pesquisaMaterialPlaca lists by: SITUACAO 'D' and the
// target of at least one product mapping. No row means the code is not acceptable, whichever of
// the two conditions failed.
QStringList materialDePara() {
    return {QStringLiteral("SELECT M.NOME FROM VELDA_MAT.MATERIAL M"),
            QStringLiteral(" WHERE M.SITUACAO = 'D' AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
            QStringLiteral("   AND EXISTS (SELECT 1 FROM VELDA_FRO.MATERIAL_DE_PARA_EPTA D"),
            QStringLiteral("                WHERE D.CODIGO_MATERIAL_PARA = M.CODIGO_MATERIAL)")};
}

// Returns the very code that was bound, so the presence of a row is the whole answer. DATA_BAIXA
// is not looked at.
QStringList veiculoPorCodigo() {
    return {QStringLiteral("SELECT CODIGO_EQUIPAMENTO FROM VELDA_FRO.EQUIPAMENTO"),
            QStringLiteral(" WHERE CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO")};
}

// Turns the account as typed, CONTA, into the internal CODIGO_CONTA_CONTABIL that the plate
// parameters store. The company placeholder stands in two places and both need the same value. As
// accounts of a parent company are accepted too, the same CONTA held by company 1 and by its
// branch 2 gives two rows for company 2, in no set order.
QStringList contaContabil() {
    return {QStringLiteral("SELECT C.CODIGO_CONTA_CONTABIL, C.CONTA, C.CLASSIFICACAO, C.DESCRICAO, "
                           "C.POSSUI_CENTRO_CUSTO"),
            QStringLiteral("  FROM VELDA_FIS.CONTA_CONTABIL C"),
            QStringLiteral(" WHERE C.CONTA = :CONTA"),
            QStringLiteral("   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN"),
            QStringLiteral("        (SELECT F.CODIGO_EMPRESA FROM VELDA_FIS.FILIAL F"),
            QStringLiteral("          WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"),
            QStringLiteral("   AND C.ATIVA = 1"),
            QStringLiteral("   AND VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0")};
}

// An inactive cost object gives no row, just like an unknown code, so the caller cannot tell the
// two apart from this result.
QStringList objetoCusto() {
    return {QStringLiteral("SELECT DESCRICAO FROM VELDA_GER.OBJETO_CUSTO"),
            QStringLiteral(" WHERE ATIVO = 1 AND CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO")};
}

// Every supply of the imports that are not cancelled from DATA_DE to DATA_ATE, import by import, for the
// consumption report: its period and the month before it, then, going back, the plates' earlier supplies. The
// report binds bounds half a second off the stored moments, which are whole seconds, so that adjoining
// stretches never read a moment twice; the order by import keeps the engine on the lines' index, which leads
// with the import.
QStringList abastecimentosDoConsumo() {
    // Has no placeholder for an import to leave out and no state column, which sets it apart from
    // abastecimentosParaConsumo. BETWEEN includes both bounds, hence the half seconds: a stretch
    // starting at 10:00:00 binds 9:59:59.5, and the earlier one ends on that same bound. No whole
    // second falls on it, so 9:59:59 belongs only to the earlier stretch and 10:00:00 only to the
    // later.
    return {abastecimento(),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
            QStringLiteral("  JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
            QStringLiteral("    ON T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"),
            QStringLiteral("   AND T.DATA_ABASTECIMENTO BETWEEN :DATA_DE AND :DATA_ATE"),
            QStringLiteral(" WHERE ") + naoCancelada(QStringLiteral("I")),
            QStringLiteral(" ORDER BY I.ID_IMPORTACAO_DADOS_EPTA")};
}

// The earliest supply of each import that is not cancelled (DATA_ABASTECIMENTO, null for an empty import),
// each one the first entry of the import's part of the lines' index: how far back there is anything to read.
QStringList primeiroAbastecimentoDasImportacoes() {
    // Gives one row per import and in no order, so the caller takes the smallest value and skips
    // the nulls: day 5, null and day 2 mean that nothing lies before day 2. With no import that
    // counts there are no rows at all, which has to be handled apart from rows that hold only
    // nulls.
    return {QStringLiteral("SELECT I.ID_IMPORTACAO_DADOS_EPTA,"),
            QStringLiteral(
                "       (SELECT MIN(T.DATA_ABASTECIMENTO) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
            QStringLiteral(
                "         WHERE T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA) DATA_ABASTECIMENTO"),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"),
            QStringLiteral(" WHERE ") + naoCancelada(QStringLiteral("I"))};
}

} // namespace epta::EptaStatements
