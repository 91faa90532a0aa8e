#include "Sqlite.h"
#include "erpdb/ErpDb.h"

#include <QStringList>
#include <QTextStream>

namespace erpdb {

using namespace detail;

namespace {

QString dateText(const Statement& row, int column) {
    if (row.isNull(column))
        return QStringLiteral("-");
    return fromJulianDay(row.real(column)).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString stateLabel(const QString& situacao) {
    if (situacao == QLatin1String("P"))
        return QStringLiteral("Pendente");
    if (situacao == QLatin1String("I"))
        return QStringLiteral("Importado");
    if (situacao == QLatin1String("R"))
        return QStringLiteral("Processado");
    return QStringLiteral("Cancelado");
}

} // namespace

QString describeDatabase(sqlite3* db) {
    QString text;
    QTextStream out(&text);

    out << "Empresas:\n";
    {
        Statement rows(db,
                       QStringLiteral("SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.CGC, "
                                      "  (SELECT group_concat(F.CODIGO_EMPRESA) FROM \"VELDA_FIS.FILIAL\" F "
                                      "    WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA "
                                      "      AND F.CODIGO_EMPRESA <> E.CODIGO_EMPRESA), "
                                      "  E.LOGOTIPO IS NOT NULL "
                                      "FROM \"VELDA_FIS.EMPRESA\" E ORDER BY E.CODIGO_EMPRESA"));
        int count = 0;
        while (rows.step()) {
            ++count;
            out << "  " << rows.integer(0) << " - " << rows.text(1) << " (CNPJ " << orDash(rows.text(2))
                << ")";
            if (!rows.isNull(3))
                out << ", filial de " << rows.text(3);
            if (rows.integer(4))
                out << ", com logotipo";
            out << "\n";
        }
        if (!count)
            out << "  (nenhuma)\n";
    }

    out << "\nParâmetros da integração EPTA:\n";
    {
        Statement rows(
            db, QStringLiteral("SELECT P.ID_PARAMETRO_EPTA, P.CODIGO_TIPO_MOVIMENTACAO_REQ, T.DESCRICAO, "
                               "P.CAMINHO_ARQUIVO_EPTA FROM \"VELDA_FRO.PARAMETRO_EPTA\" P "
                               "LEFT JOIN \"VELDA_MAT.TIPO_MOVIMENTACAO\" T "
                               "ON T.CODIGO_TIPO_MOVIMENTACAO = P.CODIGO_TIPO_MOVIMENTACAO_REQ "
                               "ORDER BY P.ID_PARAMETRO_EPTA"));
        int count = 0;
        while (rows.step()) {
            ++count;
            out << "  Tipo de movimentação: " << orDash(rows.text(1));
            if (!rows.isNull(2))
                out << " - " << rows.text(2);
            out << "\n  Pasta dos arquivos: " << orDash(rows.text(3)) << "\n";
        }
        if (!count)
            out << "  (não configurados)\n";
    }

    out << "\nDe Para de produtos EPTA:\n";
    {
        Statement rows(
            db,
            QStringLiteral("SELECT D.CODIGO_MATERIAL_DE, D.DESCRICAO_MATERIAL_DE, "
                           "D.CODIGO_MATERIAL_PARA, M.NOME FROM \"VELDA_FRO.MATERIAL_DE_PARA_EPTA\" D "
                           "LEFT JOIN \"VELDA_MAT.MATERIAL\" M ON M.CODIGO_MATERIAL = D.CODIGO_MATERIAL_PARA "
                           "ORDER BY D.CODIGO_MATERIAL_DE"));
        int count = 0;
        while (rows.step()) {
            ++count;
            out << "  " << rows.text(0) << " " << rows.text(1) << " -> ";
            if (rows.isNull(2))
                out << "(sem material)\n";
            else
                out << rows.text(2) << " " << rows.text(3) << "\n";
        }
        if (!count)
            out << "  (nenhum)\n";
    }

    out << "\nPlacas parametrizadas:\n";
    {
        Statement rows(
            db, QStringLiteral("SELECT P.PLACA, P.CODIGO_MATERIAL, M.NOME, C.CONTA, C.POSSUI_CENTRO_CUSTO, "
                               "P.CODIGO_OBJETO_CUSTO, P.CODIGO_EQUIPAMENTO, P.PLACA_PARA, "
                               "P.CODIGO_EQUIPAMENTO_PARA FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" P "
                               "LEFT JOIN \"VELDA_MAT.MATERIAL\" M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL "
                               "LEFT JOIN \"VELDA_FIS.CONTA_CONTABIL\" C "
                               "ON C.CODIGO_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL "
                               "ORDER BY P.PLACA, P.CODIGO_MATERIAL"));
        int count = 0;
        while (rows.step()) {
            ++count;
            out << "  " << rows.text(0) << ": material " << rows.text(1) << " " << rows.text(2) << ", conta "
                << orDash(rows.text(3)) << (rows.integer(4) == 1 ? " (exige objeto de custo)" : "")
                << ", objeto de custo " << orDash(rows.text(5)) << ", veículo " << orDash(rows.text(6));
            if (!rows.isNull(7) || !rows.isNull(8))
                out << ", para placa " << orDash(rows.text(7)) << " veículo " << orDash(rows.text(8));
            out << "\n";
        }
        if (!count)
            out << "  (nenhuma)\n";
    }

    out << "\nImportações EPTA:\n";
    {
        Statement rows(
            db, QStringLiteral(
                    "SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.CODIGO_EMPRESA, I.DATA_IMPORTACAO, I.SITUACAO, "
                    "  I.NOME_ARQUIVO, I.EXTENSAO_ARQUIVO, I.USUARIO_IMPORTACAO, "
                    "  (SELECT count(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" L "
                    "    WHERE L.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA), "
                    "  (SELECT count(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" L "
                    "    WHERE L.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA "
                    "      AND L.NUMERO_REQUISICAO IS NOT NULL AND L.NUMERO_REQUISICAO <> 0) "
                    "FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" I "
                    "ORDER BY I.DATA_IMPORTACAO DESC LIMIT 50"));
        int count = 0;
        while (rows.step()) {
            ++count;
            QString file = rows.text(4);
            if (!rows.text(5).isEmpty())
                file += QLatin1Char('.') + rows.text(5);
            out << "  " << rows.integer(0) << " empresa " << rows.integer(1) << ", " << dateText(rows, 2)
                << ", " << stateLabel(rows.text(3)) << " (" << rows.text(3) << "), arquivo " << orDash(file)
                << ", usuário " << orDash(rows.text(6)) << ": " << rows.integer(7) << " linha(s), "
                << rows.integer(8) << " processada(s)\n";
        }
        if (!count)
            out << "  (nenhuma)\n";
        else if (count == 50)
            out << "  (somente as 50 mais recentes)\n";
    }

    out << "\nLinhas por tabela:\n";
    {
        QStringList tables;
        Statement names(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (names.step())
            tables << names.text(0);
        for (QString table : tables) {
            Statement count(db, QStringLiteral("SELECT count(*) FROM \"%1\"")
                                    .arg(table.replace(QLatin1Char('"'), QLatin1String("\"\""))));
            count.step();
            out << "  " << table.replace(QLatin1String("\"\""), QLatin1String("\"")) << ": "
                << count.integer(0) << "\n";
        }
    }
    out.flush();
    return text;
}

} // namespace erpdb
