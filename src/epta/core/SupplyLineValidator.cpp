/*
 * Judges one supply line against the import's parameters and the database, and gathers a
 * Portuguese entry for each check that fails. SupplyLine::of first copies the needed values out of
 * the item's fields; check then runs every test on them, not stopping at the first failure, and
 * message joins the entries into the text the importer stores. An empty list is what
 * SupplyImporter::validate takes as a pass. The plate query belongs to the validator and is opened
 * and closed again within each check, while the product mapping is a dataset reached through the
 * parameters, whose current row a check may move.
 */
#include "SupplyLineValidator.h"

#include "Afterwards.h"
#include "EptaStatements.h"
#include "SupplyFileReader.h"
#include "shared/SharedRoutines.h"

namespace epta {

using platform::db::Query;

SupplyLine SupplyLine::of(const Query& item) {
    return of(item.fieldByName(QStringLiteral("CODIGO_EMPRESA")),
              item.fieldByName(QStringLiteral("IDENTIFICACAO_VEICULO")),
              item.fieldByName(QStringLiteral("IDENTIFICADOR_PRODUTO")),
              item.fieldByName(QStringLiteral("CODIGO_FRENTISTA")));
}

SupplyLine SupplyLine::of(const platform::db::Field& company, const platform::db::Field& vehicle,
                          const platform::db::Field& product, const platform::db::Field& attendant) {
    SupplyLine line;
    line.company = company.asFloat();
    line.vehicle = vehicle.asString();
    line.product = product.asString();
    // A null attendant is looked up as code 0, while attendantText keeps the field's own text for
    // the message.
    line.attendant = attendant.isNull() ? QVariant(0.0) : attendant.value();
    line.attendantText = attendant.asString();
    return line;
}

SupplyLineValidator::SupplyLineValidator(const Parameters& parameters) : m_parameters(parameters) {
    // The statement is set once; each check changes only its two parameters.
    m_plate.setName(QStringLiteral("qryPlacaProduto"));
    m_plate.sql().setLines(EptaStatements::placaProduto());
}

bool SupplyLineValidator::movementTypeSetIn(Query* settings) {
    // The order matters: the pointer, then the open state, then the presence of a row are tested
    // before the field is read, so null, closed and empty settings all answer false.
    return settings && settings->isActive() && !settings->isEmpty() &&
           !settings->fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ")).isNull();
}

QStringList SupplyLineValidator::check(const SupplyLine& line) {
    QStringList entries;
    const auto principal = QStringLiteral(" na Aba Parâmetros da Tela Principal.");

    if (line.company != m_parameters.company)
        entries << QStringLiteral("- ATENÇÃO! Abastecimento importado não pertence a Empresa Selecionada!");

    // The plate loses its blanks before the lookup, as periodAndPlates does for the warnings; the
    // entries show it in this form too.
    const QString plate = shared::Substitui(line.vehicle, QStringLiteral(" "), QString());
    const QString& product = line.product;
    {
        const Afterwards close([this] { m_plate.close(); });
        m_plate.paramByName(QStringLiteral("PLACA")).setAsString(plate);
        m_plate.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsString(product);
        m_plate.open();
        const auto zeroOrNull = [this](const char* field) {
            const platform::db::Field& f = m_plate.fieldByName(QString::fromLatin1(field));
            return f.isNull() || f.asFloat() == 0.0;
        };
        // The chain yields at most one plate entry, the first that applies: with
        // POSSUI_CENTRO_CUSTO 1, no cost object and no equipment, only the cost object is
        // reported.
        if (m_plate.isEmpty()) {
            entries << QStringLiteral("- A Placa <") + plate + QStringLiteral("> e Material <") + product +
                           QStringLiteral(">  não estão Parametrizados") + principal;
        } else if (m_plate.fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).asFloat() == 1.0 &&
                   zeroOrNull("CODIGO_OBJETO_CUSTO")) {
            entries << QStringLiteral("- A Placa <") + plate +
                           QStringLiteral("> não está Parametrizada o Objeto de Custo") + principal;
        } else if (zeroOrNull("CODIGO_EQUIPAMENTO")) {
            entries << QStringLiteral("- A Placa <") + plate +
                           QStringLiteral(
                               "> não está Parametrizada a coluna Veículo na Aba Parâmetros da Tela "
                               "Principal - na Banda '\"'De Veículo'\"'");
        }
    }

    Query* mapping = m_parameters.productMapping;
    // A missing or closed mapping gives the same entry as an unmapped product. A successful locate
    // also puts the dataset on the row whose CODIGO_MATERIAL_PARA the next branch reads.
    if (!mapping || !mapping->isActive() || !mapping->locate(QStringLiteral("CODIGO_MATERIAL_DE"), product)) {
        entries << QStringLiteral("- O Material < ") + product +
                       QStringLiteral(
                           " > não possui um Material De correspondente configurado da Aba Parâmetros "
                           "da Tela Principal.");
    } else if (mapping->fieldByName(QStringLiteral("CODIGO_MATERIAL_PARA")).isNull()) {
        entries << QStringLiteral("- O Material < ") + product +
                       QStringLiteral(" > não possui um Material Para correspondente configurado da Aba "
                                      "Parâmetros da Tela Principal.");
    }

    if (!m_parameters.movementTypeSet)
        entries << QStringLiteral("- Tipo Movimentação não informado") + principal;

    if (shared::GetCampo(QStringLiteral("VELDA_RH.V_FUNCIONARIO_ATIVO"), QStringLiteral("CODIGO_FUNCIONARIO"),
                         QStringLiteral("CODIGO_FUNCIONARIO"), QString(), line.attendant)
            .isNull())
        entries << QStringLiteral("- Atenção! Frentista informado no arquivo (") + line.attendantText +
                       QStringLiteral(") não cadastrado como Funcionário.");
    return entries;
}

QString SupplyLineValidator::message(const QStringList& entries) {
    // Entries are parted by a lone CR, in the order of the checks; an empty list gives an empty
    // text.
    return SupplyFileReader::trimmed(entries.join(QLatin1Char('\r')));
}

} // namespace epta
