#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform::db {
class Query;
}

namespace epta {

// What the integration's parameters may hold, decided without a screen: a value typed into a cell of the
// plate parameters, of the product mapping or the settings' movement type, looked up in the ERP's registers;
// and the rules a plate row meets before it is stored. The answers carry the parameters tab's own texts;
// the tab shows them and writes what they say into its datasets. The look-ups run on the shared connection.
class ParameterRules {
public:
    // A field the answer fills in the row being edited; a null value clears it.
    struct FieldWrite {
        QString field;
        QVariant value;
    };

    // How a value typed into a cell is answered.
    struct CellAnswer {
        enum class Outcome {
            Cleared,  // an empty value, taken; `writes` clears what came with the value before it
            Accepted, // taken; `writes` fills the row with what the registers hold for it
            Refused,  // `message` shown as an error; the text stays in the cell for correction
            Warned,   // `message` shown as a warning before `writes`, then refused without another word
        };
        Outcome outcome = Outcome::Cleared;
        QString message;
        QList<FieldWrite> writes; // in this order

        bool taken() const { return outcome == Outcome::Cleared || outcome == Outcome::Accepted; }
    };

    // The fields of a plate row (qryParametroPlaca) that its save rules read.
    struct PlateRow {
        QVariant plate;           // PLACA
        QVariant material;        // CODIGO_MATERIAL
        QVariant account;         // CODIGO_CONTA_CONTABIL
        QVariant needsCostObject; // POSSUI_CENTRO_CUSTO: 1 when the account requires a cost object
        QVariant costObject;      // CODIGO_OBJETO_CUSTO

        // The current record of a plate dataset.
        static PlateRow of(const platform::db::Query& plates);
    };

    // The save rules of a plate row in their order; the first one it breaks answers its message, nothing
    // answers a row that may be stored.
    static std::optional<QString> refusalToStore(const PlateRow& row);

    // "Placa" of the band "De Veículo": any plate is taken; the vehicle in service that carries it, if any,
    // brings itself and its cost object, which becomes the row's too.
    static CellAnswer plate(const QVariant& typed);
    // "Placa" of the band "Para Veículo": the same, but a written-off vehicle is found too (a plate may
    // still be booked to it), and only the target vehicle and the row's cost object are set.
    static CellAnswer targetPlate(const QVariant& typed);
    // "Material": an active material some EPTA product is consumed as.
    static CellAnswer material(const QVariant& typed);
    // "Veículo": any vehicle, written off or not; the cost objects stay as they are.
    static CellAnswer vehicle(const QVariant& typed);
    // "Conta Contábil": an active leaf account of the connection's company or of the company it is a branch
    // of (never the company chosen on a screen).
    static CellAnswer account(const QVariant& typed);
    // "Obj. Custo": an active cost object.
    static CellAnswer costObject(const QVariant& typed);
    // The product mapping's target material: an active material.
    static CellAnswer mappedMaterial(const QVariant& typed);
    // The settings' movement type when its edit is left: 0 or nothing clears the description; a code the
    // registers do not know only warns, and stays to be stored as typed.
    static CellAnswer movementType(const QVariant& code);

    // A code as the registers are searched by it: a whole number without decimals, any other text trimmed.
    static QString codeText(const QVariant& value);
};

} // namespace epta
