#pragma once

#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace epta {

// One supply line as the checks read it.
struct SupplyLine {
    double company = 0;       // CODIGO_EMPRESA (a null reads as 0)
    QString vehicle;          // IDENTIFICACAO_VEICULO as written in the file
    QString product;          // IDENTIFICADOR_PRODUTO
    QVariant attendant = 0.0; // CODIGO_FRENTISTA as a number, every digit kept (a null reads as 0)
    QString attendantText;    // CODIGO_FRENTISTA as text (empty when null)

    // The line held by the current record of an item dataset.
    static SupplyLine of(const platform::db::Query& item);
    // The same from the record's fields.
    static SupplyLine of(const platform::db::Field& company, const platform::db::Field& vehicle,
                         const platform::db::Field& product, const platform::db::Field& attendant);
};

// Checks one supply line against the import's company, the plate parameters, the product mapping, the
// settings and the active employees, and answers one message entry per failed check, in the order of
// the checks. The plate parameters and the employees are read from the database for every line; the
// mapping is read from its open dataset as it stands.
class SupplyLineValidator {
public:
    struct Parameters {
        double company = 0; // the import's company
        // The open product mapping (qryDeParaProdutos); its current record moves to the line's product.
        // Null or closed: every product lacks its mapping.
        platform::db::Query* productMapping = nullptr;
        bool movementTypeSet = false; // the settings carry CODIGO_TIPO_MOVIMENTACAO_REQ
    };

    explicit SupplyLineValidator(const Parameters& parameters);

    // Reads whether the movement type is set from the settings dataset (qryParametros; null or closed
    // or empty: not set).
    static bool movementTypeSetIn(platform::db::Query* settings);

    // The entries of the failed checks, each beginning with "- ".
    QStringList check(const SupplyLine& line);
    // The entries as one message (carriage returns between them), as MENSAGEM_ERRO stores it.
    static QString message(const QStringList& entries);

private:
    Parameters m_parameters;
    platform::db::Query m_plate; // the plate parameters of one plate and product, closed between lines
};

} // namespace epta
