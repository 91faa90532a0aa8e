#include "DemoData.h"

#include "Sqlite.h"
#include "erpdb/SupplyFile.h"

#include <QDir>
#include <QFile>

namespace erpdb::detail {

const std::vector<DemoSupplyKind>& demoSupplyKinds() {
    static const std::vector<DemoSupplyKind> kinds = {
        {"ABC1234", "001", "CAMINHÃO VOLVO FH", 5.899, 320},
        {"ABC1234", "005", "CAMINHÃO VOLVO FH", 3.490, 40},
        {"BRA2E19", "001", "CAMINHÃO SCANIA R450", 5.899, 280},
        {"RTA3B45", "002", "CAMINHÃO MB ACTROS", 5.699, 300},
        {"DEF5678", "003", "VAN SPRINTER", 6.190, 65},
    };
    return kinds;
}

const std::vector<std::int64_t>& demoAttendants() {
    static const std::vector<std::int64_t> attendants = {101, 102, 103};
    return attendants;
}

const char* demoAttendantCpf(std::int64_t attendant) {
    switch (attendant) {
    case 101:
        return "52998224725";
    case 102:
        return "11144477735";
    default:
        return "39053344705";
    }
}

const std::vector<const char*>& demoDriverCpfs() {
    static const std::vector<const char*> cpfs = {"12345678909", "98765432100", "07334562840", "01234567890"};
    return cpfs;
}

QByteArray demoLogo() {
    // 48 x 24 pixels, 24 bits, bottom-up rows padded to 4 bytes: a navy field with a white band and a green
    // stripe, enough for a report header to show something recognisable.
    const int width = 48;
    const int height = 24;
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const int imageSize = rowSize * height;
    QByteArray bmp;
    const auto put16 = [&bmp](int v) {
        bmp.append(char(v & 0xff));
        bmp.append(char((v >> 8) & 0xff));
    };
    const auto put32 = [&bmp](int v) {
        for (int shift = 0; shift < 32; shift += 8)
            bmp.append(char((v >> shift) & 0xff));
    };
    bmp.append("BM");
    put32(14 + 40 + imageSize);
    put32(0);
    put32(14 + 40);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            int r = 0x10, g = 0x24, b = 0x6a; // navy
            if (y >= 9 && y < 15) {
                r = g = b = 0xff;
            } else if (y >= 4 && y < 6 && x > 4 && x < width - 4) {
                r = 0x00;
                g = 0x80;
                b = 0x00;
            }
            row.append(char(b));
            row.append(char(g));
            row.append(char(r));
        }
        row.append(QByteArray(rowSize - row.size(), '\0'));
        bmp.append(row);
    }
    return bmp;
}

void insertDemoData(sqlite3* db, const QString& folder) {
    exec(db, QStringLiteral(R"SQL(
INSERT INTO "VELDA_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, INSCRICAO_ESTADUAL, CIDADE, UF) VALUES
    (1, 'Transportes São João Ltda', 'São João Transportes', '12.345.678/0001-95', '110.042.490.114', 'São Paulo', 'SP'),
    (2, 'Expresso Serra Azul S.A.', 'Serra Azul', '23.456.789/0001-06', '062.307.904/0081', 'Belo Horizonte', 'MG'),
    (3, 'Transportes São João Ltda - Filial Campinas', 'São João Campinas', '12.345.678/0002-76', '244.138.566.112', 'Campinas', 'SP');

INSERT INTO "VELDA_FIS.FILIAL" (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 1), (2, 2), (1, 3);

INSERT INTO "VELDA_GER.OBJETO_CUSTO" (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES
    (100, 'FROTA PESADA - CAMINHÕES', 1),
    (101, 'FROTA LEVE - UTILITÁRIOS', 1),
    (102, 'MÁQUINAS E EQUIPAMENTOS', 1),
    (103, 'FROTA DESATIVADA', 0),
    (104, 'ADMINISTRAÇÃO', 1),
    (105, 'OFICINA CAMPINAS (ENCERRADA)', 0);

INSERT INTO "VELDA_MAT.MATERIAL" (CODIGO_MATERIAL, NOME, UNIDADE, GRUPO, SITUACAO) VALUES
    (1001, 'ÓLEO DIESEL S10', 'L', 'COMBUSTÍVEIS', 'D'),
    (1002, 'ÓLEO DIESEL S500', 'L', 'COMBUSTÍVEIS', 'D'),
    (1003, 'GASOLINA COMUM', 'L', 'COMBUSTÍVEIS', 'D'),
    (1004, 'ETANOL HIDRATADO', 'L', 'COMBUSTÍVEIS', 'D'),
    (1005, 'ARLA 32', 'L', 'COMBUSTÍVEIS', 'D'),
    (1006, 'GASOLINA ADITIVADA', 'L', 'COMBUSTÍVEIS', 'I'),
    (1010, 'ÓLEO LUBRIFICANTE MOTOR 15W40', 'L', 'LUBRIFICANTES', 'D'),
    (1011, 'ÓLEO HIDRÁULICO ISO 68', 'L', 'LUBRIFICANTES', 'D'),
    (1012, 'ÓLEO LUBRIFICANTE MOTOR 20W50', 'L', 'LUBRIFICANTES', 'I'),
    (1013, 'GRAXA DE CHASSI', 'KG', 'LUBRIFICANTES', 'D'),
    (2001, 'PNEU 295/80 R22.5', 'UN', 'PNEUS', 'D'),
    (2002, 'FILTRO DE ÓLEO', 'UN', 'PEÇAS', 'D');

INSERT INTO "VELDA_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, TIPO) VALUES
    (10, 'REQUISIÇÃO DE COMBUSTÍVEL', 'S'),
    (11, 'REQUISIÇÃO DE LUBRIFICANTE', 'S'),
    (20, 'ENTRADA POR COMPRA', 'E'),
    (30, 'TRANSFERÊNCIA ENTRE FILIAIS', 'S'),
    (40, 'DEVOLUÇÃO AO ESTOQUE', 'E');

INSERT INTO "VELDA_FRO.EQUIPAMENTO" (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO, DATA_BAIXA) VALUES
    (501, 'CAMINHÃO VOLVO FH 540', 'ABC1234', 1, 100, NULL),
    (502, 'CAMINHÃO SCANIA R450', 'BRA2E19', 1, 100, NULL),
    (503, 'CAMINHÃO MERCEDES-BENZ ACTROS 2651', 'RTA3B45', 1, 100, NULL),
    (504, 'VAN MERCEDES-BENZ SPRINTER', 'DEF5678', 1, 101, NULL),
    (505, 'PÁ CARREGADEIRA CATERPILLAR 924K', NULL, 1, 102, NULL),
    (506, 'CAMINHÃO FORD CARGO 1719 (BAIXADO)', 'GHI9012', 1, 103, julianday('2023-06-30')),
    (507, 'UTILITÁRIO VW SAVEIRO (BAIXADO)', 'JKL3C45', 1, 103, julianday('2024-01-15')),
    (508, 'CAMINHÃO VOLKSWAGEN CONSTELLATION', 'MNO4D56', 2, 100, NULL),
    (509, 'CAMINHÃO IVECO TECTOR', 'PQR 7890', 2, 100, NULL);

-- Company 1: a tree under "3 CUSTOS E DESPESAS"; leaves take postings, some ask for a cost object.
INSERT INTO "VELDA_FIS.CONTA_CONTABIL" (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CLASSIFICACAO, DESCRICAO, CODIGO_CONTA_PAI, ATIVA, POSSUI_CENTRO_CUSTO) VALUES
    (1, 1, '3', '3', 'CUSTOS E DESPESAS', NULL, 1, 0),
    (2, 1, '31', '3.1', 'CUSTOS OPERACIONAIS', 1, 1, 0),
    (3, 1, '311', '3.1.1', 'CUSTOS DA FROTA', 2, 1, 0),
    (4, 1, '31101', '3.1.1.01', 'COMBUSTÍVEIS', 3, 1, 1),
    (5, 1, '31102', '3.1.1.02', 'LUBRIFICANTES', 3, 1, 1),
    (6, 1, '31103', '3.1.1.03', 'ARLA 32', 3, 1, 0),
    (7, 1, '31104', '3.1.1.04', 'PEDÁGIOS (DESATIVADA)', 3, 0, 0),
    (8, 1, '32', '3.2', 'DESPESAS ADMINISTRATIVAS', 1, 1, 0),
    (9, 1, '32101', '3.2.1.01', 'COMBUSTÍVEIS - VEÍCULOS DE TERCEIROS', 8, 1, 0),
-- Company 2: its own small tree.
    (20, 2, '3', '3', 'CUSTOS E DESPESAS', NULL, 1, 0),
    (21, 2, '31', '3.1', 'CUSTOS OPERACIONAIS', 20, 1, 0),
    (22, 2, '31101', '3.1.1.01', 'COMBUSTÍVEIS', 21, 1, 1),
    (23, 2, '31102', '3.1.1.02', 'LUBRIFICANTES', 21, 1, 0);

INSERT INTO "VELDA_RH.FUNCIONARIO" (CODIGO_FUNCIONARIO, NOME, CPF, CODIGO_EMPRESA, DATA_ADMISSAO, DATA_DEMISSAO) VALUES
    (101, 'JOSÉ CARLOS DA SILVA', '52998224725', 1, julianday('2015-03-02'), NULL),
    (102, 'MARIA APARECIDA DE SOUZA', '11144477735', 1, julianday('2018-08-13'), NULL),
    (103, 'ANTÔNIO PEREIRA LIMA', '39053344705', 1, julianday('2020-01-06'), NULL),
    (104, 'JOÃO BATISTA FERREIRA', '86288366757', 1, julianday('2012-05-21'), julianday('2023-11-30')),
    (105, 'FRANCISCA ALVES CONCEIÇÃO', '45317828791', 2, julianday('2019-04-01'), NULL),
    (106, 'SEBASTIÃO GONÇALVES', '27100049807', 2, julianday('2010-02-01'), julianday('2022-07-15'));

-- Drivers appear by CPF; some are stored without the zeros on the left that the supply file carries.
INSERT INTO "VELDA_VEN.ENTIDADE" (CODIGO_ENTIDADE, NOME, CPF_CNPJ, TIPO_PESSOA) VALUES
    (201, 'PEDRO HENRIQUE ALVES', '12345678909', 'F'),
    (202, 'LUCAS GABRIEL OLIVEIRA', '98765432100', 'F'),
    (203, 'RAFAEL SANTOS COSTA', '7334562840', 'F'),
    (204, 'MARCOS VINÍCIUS ROCHA', '01234567890', 'F'),
    (205, 'POSTO ESTRELA DO SUL LTDA', '45723174000110', 'J');

INSERT INTO "VELDA_FRO.MATERIAL_DE_PARA_EPTA" (ID_MATERIAL_DE_PARA_EPTA, CODIGO_MATERIAL_DE, DESCRICAO_MATERIAL_DE, CODIGO_MATERIAL_PARA) VALUES
    (1, '001', 'DIESEL S10', 1001),
    (2, '002', 'DIESEL S500', 1002),
    (3, '003', 'GASOLINA C COMUM', 1003),
    (4, '004', 'ETANOL HIDRATADO', 1004),
    (5, '005', 'ARLA 32', 1005),
    (6, '006', 'OLEO LUBRIFICANTE 15W40', 1010),
    (7, '007', 'GASOLINA C ADITIVADA', NULL);

-- Plates as the parameter screen stores them (with the space). DEF 5678 with lubricant charges an account that
-- requires a cost object and has none; LOC 2B34, a rented truck, has no vehicle: both fail validation.
INSERT INTO "VELDA_FRO.PARAMETRO_PLACA_EPTA" (ID_PARAMETRO_PLACA_EPTA, PLACA, CODIGO_MATERIAL, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_EQUIPAMENTO, PLACA_PARA, CODIGO_EQUIPAMENTO_PARA) VALUES
    (1, 'ABC 1234', 1001, 4, 100, 501, NULL, NULL),
    (2, 'ABC 1234', 1005, 6, 100, 501, NULL, NULL),
    (3, 'BRA 2E19', 1001, 4, 100, 502, NULL, NULL),
    (4, 'RTA 3B45', 1002, 4, 100, 503, NULL, NULL),
    (5, 'DEF 5678', 1003, 4, 101, 504, NULL, NULL),
    (6, 'DEF 5678', 1010, 5, NULL, 504, NULL, NULL),
    (7, 'LOC 2B34', 1001, 9, NULL, NULL, NULL, NULL);
)SQL"));

    const QString eptaFolder = QDir(folder).filePath(QStringLiteral("epta"));
    if (!QDir().mkpath(eptaFolder))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(eptaFolder));
    for (const QString& name : sampleFileNames()) {
        QFile file(QDir(eptaFolder).filePath(name));
        if (file.exists())
            continue; // a sample the user already has (and may have edited) stays as it is
        if (!file.open(QIODevice::WriteOnly) || file.write(sampleFile(name)) < 0)
            throw Error(QStringLiteral("Não foi possível gravar o arquivo de exemplo %1: %2")
                            .arg(file.fileName(), file.errorString()));
    }

    Statement settings(
        db, QStringLiteral("INSERT INTO \"VELDA_FRO.PARAMETRO_EPTA\" (ID_PARAMETRO_EPTA, "
                           "CODIGO_TIPO_MOVIMENTACAO_REQ, CAMINHO_ARQUIVO_EPTA) VALUES (1, 10, ?1)"));
    settings.bind(1, QDir::toNativeSeparators(QDir(eptaFolder).absolutePath()));
    settings.run();

    Statement logo(
        db, QStringLiteral("UPDATE \"VELDA_FIS.EMPRESA\" SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2"));
    logo.bindBlob(1, demoLogo()).bind(2, DemoCompany);
    logo.run();
}

} // namespace erpdb::detail
