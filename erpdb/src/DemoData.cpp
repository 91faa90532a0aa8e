/*
 * Supplies the demonstration company: its master data, mappings and parameters, the building
 * blocks of its fuel supplies, and the sample files. insertDemoData drives the work for an
 * embedded database: it writes the sample files first, passes their folder to demoRows, and
 * inserts the returned tables in order. The codes, plates and CPFs in the small lists at the top
 * reappear in the rows of demoRows, so a change in one place has to be carried over to the other.
 * The rows are kept as plain data, apart from the code that binds them to SQL.
 */
#include "DemoData.h"

#include "Sqlite.h"
#include "erpdb/SupplyFile.h"

#include <QDir>
#include <QFile>

namespace erpdb::detail {

// Every plate and product pair here resolves through the rows of demoRows. For example ABC1234
// with product 005 maps to material 1005, and the plate parameters have a row for ABC 1234 with
// 1005. A pair added here needs both a product mapping and a plate parameter to resolve the same
// way. Plates are written without the space that the parameter rows carry.
const std::vector<DemoSupplyKind>& demoSupplyKinds() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid; the other lists here work the same way.
    static const std::vector<DemoSupplyKind> kinds = {
        {"ABC1234", "001", "CAMINHÃO VOLVO FH", 5.899, 320, 2.6},
        {"ABC1234", "005", "CAMINHÃO VOLVO FH", 3.490, 40, 0},
        {"BRA2E19", "001", "CAMINHÃO SCANIA R450", 5.899, 280, 2.4},
        {"RTA3B45", "002", "CAMINHÃO MB ACTROS", 5.699, 300, 2.2},
        {"DEF5678", "003", "VAN SPRINTER", 6.190, 65, 9.5},
    };
    return kinds;
}

// These codes are employees 101 to 103 of demoRows, all of company 1 and none with a dismissal
// date.
const std::vector<std::int64_t>& demoAttendants() {
    static const std::vector<std::int64_t> attendants = {101, 102, 103};
    return attendants;
}

// The CPFs must equal those in the employee rows of demoRows. The default branch serves 103 and
// also any unknown code, so a new attendant needs a case of its own or it will share the CPF of
// 103.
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

// The four drivers are entities 201 to 204 of demoRows. The third has a leading zero here but is
// stored there without it, so finding that driver requires a comparison that allows for the lost
// zero; the fourth keeps its zero in both places.
const std::vector<const char*>& demoDriverCpfs() {
    static const std::vector<const char*> cpfs = {"12345678909", "98765432100", "07334562840", "01234567890"};
    return cpfs;
}

// Builds the image byte by byte as an uncompressed BMP: a 14-byte file header, a 40-byte info
// header, then the pixel rows. The fields have no names in the file, so their order and widths are
// the format itself; adding, dropping or resizing one shifts everything after it.
QByteArray demoLogo() {
    // 48 x 24 pixels, 24 bits, bottom-up rows padded to 4 bytes: a navy field with a white band and a green
    // stripe, enough for a report header to show something recognisable.
    const int width = 48;
    const int height = 24;
    // Rounds the row up to a multiple of 4 bytes. With 48 pixels it is 144 bytes already, and (144
    // + 3) / 4 * 4 gives 144 again; a width of 50 would need 150 bytes and get 152.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const int imageSize = rowSize * height;
    QByteArray bmp;
    // BMP numbers are little-endian, so the low byte goes first whatever the byte order of the
    // machine.
    const auto put16 = [&bmp](int v) {
        bmp.append(char(v & 0xff));
        bmp.append(char((v >> 8) & 0xff));
    };
    // Writes four bytes, lowest first: the file size 3510, or 0x0DB6, becomes B6 0D 00 00.
    const auto put32 = [&bmp](int v) {
        for (int shift = 0; shift < 32; shift += 8)
            bmp.append(char((v >> shift) & 0xff));
    };
    bmp.append("BM");
    // Size of the whole file: 54 header bytes plus 144 * 24 = 3456 bytes of pixels, 3510 in all.
    put32(14 + 40 + imageSize);
    // Two reserved 16-bit fields, written together as one zero.
    put32(0);
    // Offset of the first pixel byte, 54, since no colour table sits between the headers and the
    // pixels.
    put32(14 + 40);
    // Starts the info header with its own size, which also tells readers which header layout
    // follows.
    put32(40);
    put32(width);
    // A positive height means the rows are stored from the bottom up; the loop below counts y the
    // same way.
    put32(height);
    // The number of colour planes, which is always 1 in a BMP.
    put16(1);
    put16(24);
    // Zero means no compression.
    put32(0);
    put32(imageSize);
    // Horizontal and then vertical resolution in pixels per metre; 2835 is about 72 dots per inch.
    put32(2835);
    put32(2835);
    // No palette entries, and none marked as important: 24-bit pixels hold their colours directly.
    put32(0);
    put32(0);
    // y = 0 is the bottom line of the picture, so the stripe in rows 4 and 5 appears below the
    // white band in rows 9 to 14.
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            int r = 0x10, g = 0x24, b = 0x6a; // navy
            // The band runs across the full width, while the stripe below covers only x from 5 to
            // 43, leaving navy at both ends.
            if (y >= 9 && y < 15) {
                r = g = b = 0xff;
            } else if (y >= 4 && y < 6 && x > 4 && x < width - 4) {
                r = 0x00;
                g = 0x80;
                b = 0x00;
            }
            // Pixels are stored as blue, green, red; swapping the order would turn the navy field
            // brown.
            row.append(char(b));
            row.append(char(g));
            row.append(char(r));
        }
        // Fills the row up to rowSize so that its length agrees with the sizes in the header. At
        // the present width this adds nothing, but it keeps the image straight if the width
        // changes.
        row.append(QByteArray(rowSize - row.size(), '\0'));
        bmp.append(row);
    }
    return bmp;
}

namespace {

// Lets the tables below write plain integers and still get the 64-bit integer alternative of
// SqlValue.
SqlValue number(std::int64_t value) {
    return value;
}

// Decodes the literal as UTF-8, which the accented Portuguese names depend on. An empty literal
// would stay an empty text here; null() is the way to write a missing value.
SqlValue text(const char* value) {
    return QString::fromUtf8(value);
}

// The empty alternative of SqlValue, which insertDemoData binds as an SQL null.
SqlValue null() {
    return std::monostate();
}

// Midnight local time at the start of the day. It stays a QDateTime here and becomes a Julian day
// only when insertDemoData binds it.
SqlValue day(int year, int month, int dayOfMonth) {
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
}

} // namespace

// Returns the tables in insertion order: each row refers only to rows placed before it, such as
// cost objects before vehicles and a parent account before its children. Keep that order when
// adding rows. Within a row the values are matched to the columns by position alone, so each row
// needs exactly one value per column, with null() for a missing one.
std::vector<DemoTable> demoRows(const QString& eptaFolder) {
    const QByteArray logo = demoLogo();
    std::vector<DemoTable> tables;
    // Only company 1 has a logo; the other two leave the column null, so both cases can be seen.
    tables.push_back(
        {"VELDA_FIS.EMPRESA",
         {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CGC", "INSCRICAO_ESTADUAL", "CIDADE", "UF",
          "LOGOTIPO"},
         {
             {number(1), text("Transportes São João Ltda"), text("São João Transportes"),
              text("12.345.678/0001-95"), text("110.042.490.114"), text("São Paulo"), text("SP"),
              QByteArray(logo)},
             {number(2), text("Expresso Serra Azul S.A."), text("Serra Azul"), text("23.456.789/0001-06"),
              text("062.307.904/0081"), text("Belo Horizonte"), text("MG"), null()},
             {number(3), text("Transportes São João Ltda - Filial Campinas"), text("São João Campinas"),
              text("12.345.678/0002-76"), text("244.138.566.112"), text("Campinas"), text("SP"), null()},
         }});
    // Companies 1 and 2 are each listed as their own branch, and company 3 appears as a branch of
    // company 1.
    tables.push_back({"VELDA_FIS.FILIAL",
                      {"CODIGO_EMPRESA", "CODIGO_EMPRESA_FILIAL"},
                      {
                          {number(1), number(1)},
                          {number(2), number(2)},
                          {number(1), number(3)},
                      }});
    // Cost objects 103 and 105 are inactive. 103 is still attached to the two written-off vehicles
    // below, while 105 is used by no vehicle.
    tables.push_back({"VELDA_GER.OBJETO_CUSTO",
                      {"CODIGO_OBJETO_CUSTO", "DESCRICAO", "ATIVO"},
                      {
                          {number(100), text("FROTA PESADA - CAMINHÕES"), number(1)},
                          {number(101), text("FROTA LEVE - UTILITÁRIOS"), number(1)},
                          {number(102), text("MÁQUINAS E EQUIPAMENTOS"), number(1)},
                          {number(103), text("FROTA DESATIVADA"), number(0)},
                          {number(104), text("ADMINISTRAÇÃO"), number(1)},
                          {number(105), text("OFICINA CAMPINAS (ENCERRADA)"), number(0)},
                      }});
    // The two materials with situation I, 1006 and 1012, are not the target of any product mapping
    // or plate parameter below.
    tables.push_back(
        {"VELDA_MAT.MATERIAL",
         {"CODIGO_MATERIAL", "NOME", "UNIDADE", "GRUPO", "SITUACAO"},
         {
             {number(1001), text("ÓLEO DIESEL S10"), text("L"), text("COMBUSTÍVEIS"), text("D")},
             {number(1002), text("ÓLEO DIESEL S500"), text("L"), text("COMBUSTÍVEIS"), text("D")},
             {number(1003), text("GASOLINA COMUM"), text("L"), text("COMBUSTÍVEIS"), text("D")},
             {number(1004), text("ETANOL HIDRATADO"), text("L"), text("COMBUSTÍVEIS"), text("D")},
             {number(1005), text("ARLA 32"), text("L"), text("COMBUSTÍVEIS"), text("D")},
             {number(1006), text("GASOLINA ADITIVADA"), text("L"), text("COMBUSTÍVEIS"), text("I")},
             {number(1010), text("ÓLEO LUBRIFICANTE MOTOR 15W40"), text("L"), text("LUBRIFICANTES"),
              text("D")},
             {number(1011), text("ÓLEO HIDRÁULICO ISO 68"), text("L"), text("LUBRIFICANTES"), text("D")},
             {number(1012), text("ÓLEO LUBRIFICANTE MOTOR 20W50"), text("L"), text("LUBRIFICANTES"),
              text("I")},
             {number(1013), text("GRAXA DE CHASSI"), text("KG"), text("LUBRIFICANTES"), text("D")},
             {number(2001), text("PNEU 295/80 R22.5"), text("UN"), text("PNEUS"), text("D")},
             {number(2002), text("FILTRO DE ÓLEO"), text("UN"), text("PEÇAS"), text("D")},
         }});
    // Type 10 is the one that the settings row at the end selects for requisitions.
    tables.push_back({"VELDA_MAT.TIPO_MOVIMENTACAO",
                      {"CODIGO_TIPO_MOVIMENTACAO", "DESCRICAO", "TIPO"},
                      {
                          {number(10), text("REQUISIÇÃO DE COMBUSTÍVEL"), text("S")},
                          {number(11), text("REQUISIÇÃO DE LUBRIFICANTE"), text("S")},
                          {number(20), text("ENTRADA POR COMPRA"), text("E")},
                          {number(30), text("TRANSFERÊNCIA ENTRE FILIAIS"), text("S")},
                          {number(40), text("DEVOLUÇÃO AO ESTOQUE"), text("E")},
                      }});
    // Covers the special cases for a plate lookup: 505 has no plate at all, 506 and 507 carry a
    // write-off date, 508 and 509 belong to company 2, and 509 is the one vehicle whose plate is
    // stored with a space.
    tables.push_back(
        {"VELDA_FRO.EQUIPAMENTO",
         {"CODIGO_EQUIPAMENTO", "DESCRICAO", "NUMERO_PLACA", "CODIGO_EMPRESA", "CODIGO_OBJETO_CUSTO",
          "DATA_BAIXA"},
         {
             {number(501), text("CAMINHÃO VOLVO FH 540"), text("ABC1234"), number(1), number(100), null()},
             {number(502), text("CAMINHÃO SCANIA R450"), text("BRA2E19"), number(1), number(100), null()},
             {number(503), text("CAMINHÃO MERCEDES-BENZ ACTROS 2651"), text("RTA3B45"), number(1),
              number(100), null()},
             {number(504), text("VAN MERCEDES-BENZ SPRINTER"), text("DEF5678"), number(1), number(101),
              null()},
             {number(505), text("PÁ CARREGADEIRA CATERPILLAR 924K"), null(), number(1), number(102), null()},
             {number(506), text("CAMINHÃO FORD CARGO 1719 (BAIXADO)"), text("GHI9012"), number(1),
              number(103), day(2023, 6, 30)},
             {number(507), text("UTILITÁRIO VW SAVEIRO (BAIXADO)"), text("JKL3C45"), number(1), number(103),
              day(2024, 1, 15)},
             {number(508), text("CAMINHÃO VOLKSWAGEN CONSTELLATION"), text("MNO4D56"), number(2), number(100),
              null()},
             {number(509), text("CAMINHÃO IVECO TECTOR"), text("PQR 7890"), number(2), number(100), null()},
         }});
    // Company 1: a tree under "3 CUSTOS E DESPESAS"; leaves take postings, some ask for a cost object.
    tables.push_back({"VELDA_FIS.CONTA_CONTABIL",
                      {"CODIGO_CONTA_CONTABIL", "CODIGO_EMPRESA", "CONTA", "CLASSIFICACAO", "DESCRICAO",
                       "CODIGO_CONTA_PAI", "ATIVA", "POSSUI_CENTRO_CUSTO"},
                      {
                          {number(1), number(1), text("3"), text("3"), text("CUSTOS E DESPESAS"), null(),
                           number(1), number(0)},
                          {number(2), number(1), text("31"), text("3.1"), text("CUSTOS OPERACIONAIS"),
                           number(1), number(1), number(0)},
                          {number(3), number(1), text("311"), text("3.1.1"), text("CUSTOS DA FROTA"),
                           number(2), number(1), number(0)},
                          {number(4), number(1), text("31101"), text("3.1.1.01"), text("COMBUSTÍVEIS"),
                           number(3), number(1), number(1)},
                          {number(5), number(1), text("31102"), text("3.1.1.02"), text("LUBRIFICANTES"),
                           number(3), number(1), number(1)},
                          {number(6), number(1), text("31103"), text("3.1.1.03"), text("ARLA 32"), number(3),
                           number(1), number(0)},
                          {number(7), number(1), text("31104"), text("3.1.1.04"),
                           text("PEDÁGIOS (DESATIVADA)"), number(3), number(0), number(0)},
                          {number(8), number(1), text("32"), text("3.2"), text("DESPESAS ADMINISTRATIVAS"),
                           number(1), number(1), number(0)},
                          {number(9), number(1), text("32101"), text("3.2.1.01"),
                           text("COMBUSTÍVEIS - VEÍCULOS DE TERCEIROS"), number(8), number(1), number(0)},
                          // Company 2: its own small tree.
                          {number(20), number(2), text("3"), text("3"), text("CUSTOS E DESPESAS"), null(),
                           number(1), number(0)},
                          {number(21), number(2), text("31"), text("3.1"), text("CUSTOS OPERACIONAIS"),
                           number(20), number(1), number(0)},
                          {number(22), number(2), text("31101"), text("3.1.1.01"), text("COMBUSTÍVEIS"),
                           number(21), number(1), number(1)},
                          {number(23), number(2), text("31102"), text("3.1.1.02"), text("LUBRIFICANTES"),
                           number(21), number(1), number(0)},
                      }});
    // Each of the two companies has an employee with a dismissal date, 104 in company 1 and 106 in
    // company 2, beside others who are still active.
    tables.push_back(
        {"VELDA_RH.FUNCIONARIO",
         {"CODIGO_FUNCIONARIO", "NOME", "CPF", "CODIGO_EMPRESA", "DATA_ADMISSAO", "DATA_DEMISSAO"},
         {
             {number(101), text("JOSÉ CARLOS DA SILVA"), text("52998224725"), number(1), day(2015, 3, 2),
              null()},
             {number(102), text("MARIA APARECIDA DE SOUZA"), text("11144477735"), number(1), day(2018, 8, 13),
              null()},
             {number(103), text("ANTÔNIO PEREIRA LIMA"), text("39053344705"), number(1), day(2020, 1, 6),
              null()},
             {number(104), text("JOÃO BATISTA FERREIRA"), text("86288366757"), number(1), day(2012, 5, 21),
              day(2023, 11, 30)},
             {number(105), text("FRANCISCA ALVES CONCEIÇÃO"), text("45317828791"), number(2), day(2019, 4, 1),
              null()},
             {number(106), text("SEBASTIÃO GONÇALVES"), text("27100049807"), number(2), day(2010, 2, 1),
              day(2022, 7, 15)},
         }});
    // Drivers appear by CPF; some are stored without the zeros on the left that the supply file carries.
    tables.push_back({"VELDA_VEN.ENTIDADE",
                      {"CODIGO_ENTIDADE", "NOME", "CPF_CNPJ", "TIPO_PESSOA"},
                      {
                          {number(201), text("PEDRO HENRIQUE ALVES"), text("12345678909"), text("F")},
                          {number(202), text("LUCAS GABRIEL OLIVEIRA"), text("98765432100"), text("F")},
                          {number(203), text("RAFAEL SANTOS COSTA"), text("7334562840"), text("F")},
                          {number(204), text("MARCOS VINÍCIUS ROCHA"), text("01234567890"), text("F")},
                          {number(205), text("POSTO ESTRELA DO SUL LTDA"), text("45723174000110"), text("J")},
                      }});
    // Product codes are text, so 001 keeps its zeros. Code 007 is listed without a material,
    // giving a product that is known but not mapped yet.
    tables.push_back(
        {"VELDA_FRO.MATERIAL_DE_PARA_EPTA",
         {"ID_MATERIAL_DE_PARA_EPTA", "CODIGO_MATERIAL_DE", "DESCRICAO_MATERIAL_DE", "CODIGO_MATERIAL_PARA"},
         {
             {number(1), text("001"), text("DIESEL S10"), number(1001)},
             {number(2), text("002"), text("DIESEL S500"), number(1002)},
             {number(3), text("003"), text("GASOLINA C COMUM"), number(1003)},
             {number(4), text("004"), text("ETANOL HIDRATADO"), number(1004)},
             {number(5), text("005"), text("ARLA 32"), number(1005)},
             {number(6), text("006"), text("OLEO LUBRIFICANTE 15W40"), number(1010)},
             {number(7), text("007"), text("GASOLINA C ADITIVADA"), null()},
         }});
    // Plates as the parameter screen stores them (with the space). DEF 5678 with lubricant charges an account
    // that requires a cost object and has none; LOC 2B34, a rented truck, has no vehicle: both fail
    // validation.
    tables.push_back(
        {"VELDA_FRO.PARAMETRO_PLACA_EPTA",
         {"ID_PARAMETRO_PLACA_EPTA", "PLACA", "CODIGO_MATERIAL", "CODIGO_CONTA_CONTABIL",
          "CODIGO_OBJETO_CUSTO", "CODIGO_EQUIPAMENTO", "PLACA_PARA", "CODIGO_EQUIPAMENTO_PARA"},
         {
             {number(1), text("ABC 1234"), number(1001), number(4), number(100), number(501), null(), null()},
             {number(2), text("ABC 1234"), number(1005), number(6), number(100), number(501), null(), null()},
             {number(3), text("BRA 2E19"), number(1001), number(4), number(100), number(502), null(), null()},
             {number(4), text("RTA 3B45"), number(1002), number(4), number(100), number(503), null(), null()},
             {number(5), text("DEF 5678"), number(1003), number(4), number(101), number(504), null(), null()},
             {number(6), text("DEF 5678"), number(1010), number(5), null(), number(504), null(), null()},
             {number(7), text("LOC 2B34"), number(1001), number(9), null(), null(), null(), null()},
         }});
    // The folder is stored as an absolute path with the platform's own separators, so it does not
    // depend on the working directory of whoever reads it later.
    tables.push_back({"VELDA_FRO.PARAMETRO_EPTA",
                      {"ID_PARAMETRO_EPTA", "CODIGO_TIPO_MOVIMENTACAO_REQ", "CAMINHO_ARQUIVO_EPTA"},
                      {{number(1), number(10), QDir::toNativeSeparators(QDir(eptaFolder).absolutePath())}}});
    return tables;
}

// Creates the epta folder under the given one and returns its path, which demoRows then stores in
// the settings. It can be run again on the same folder: existing files are skipped and only
// missing ones are written. A failure throws Error with the path, leaving the files written before
// it in place.
QString writeDemoSamples(const QString& folder) {
    const QString eptaFolder = QDir(folder).filePath(QStringLiteral("epta"));
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    if (!QDir().mkpath(eptaFolder))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(eptaFolder));
    for (const QString& name : sampleFileNames()) {
        QFile file(QDir(eptaFolder).filePath(name));
        if (file.exists())
            continue; // a sample the user already has (and may have edited) stays as it is
        // Either failure, opening or writing, ends in the same message, with the reason taken from
        // the file object.
        if (!file.open(QIODevice::WriteOnly) || file.write(sampleFile(name)) < 0)
            throw Error(QStringLiteral("Não foi possível gravar o arquivo de exemplo %1: %2")
                            .arg(file.fileName(), file.errorString()));
    }
    return eptaFolder;
}

// The samples are written before the first insert, so a folder that cannot be created stops the
// work while the tables are still untouched. No transaction is opened here; a caller that wants
// all rows or none has to provide one.
void insertDemoData(sqlite3* db, const QString& folder) {
    for (const DemoTable& table : demoRows(writeDemoSamples(folder))) {
        QStringList markers;
        // Numbered markers, one for each column: three columns give ?1, ?2, ?3.
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            markers << QStringLiteral("?%1").arg(i + 1);
        // The quotes make the whole of VELDA_FIS.EMPRESA a single table name; without them SQLite
        // would read the part before the dot as the name of an attached database. The statement is
        // prepared once for the table and reused for its rows.
        Statement insert(db, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                 .arg(table.name, table.columns.join(QStringLiteral(", ")),
                                      markers.join(QStringLiteral(", "))));
        for (const auto& row : table.rows) {
            // SQLite does not accept new bindings on a statement that has run until it is reset. A
            // reset keeps the old bindings, which is why the loop below binds every value, nulls
            // included; skipping one would repeat the value of the previous row.
            insert.reset();
            for (std::size_t i = 0; i < row.size(); ++i) {
                // SQL parameters count from 1, the row's values from 0.
                const int index = static_cast<int>(i + 1);
                const SqlValue& value = row[i];
                // Picks the binding by the type the cell holds. What matches none of the tests is
                // bound as null, which is right for null(), but a new alternative added to
                // SqlValue would also end there unless it gets its own branch.
                if (const auto* whole = std::get_if<std::int64_t>(&value))
                    insert.bind(index, *whole);
                else if (const auto* real = std::get_if<double>(&value))
                    insert.bind(index, *real);
                else if (const auto* words = std::get_if<QString>(&value))
                    insert.bind(index, *words);
                else if (const auto* bytes = std::get_if<QByteArray>(&value))
                    insert.bindBlob(index, *bytes);
                else if (const auto* moment = std::get_if<QDateTime>(&value))
                    insert.bind(index, toJulianDay(*moment)); // DATE columns hold the local Julian day
                else
                    insert.bindNull(index);
            }
            insert.run();
        }
    }
}

} // namespace erpdb::detail
