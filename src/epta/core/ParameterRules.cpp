/*
 * Answers a typed cell value with an outcome, a message and a list of field writes, and tells
 * whether a plate row may be stored. The cell methods follow much the same path: an empty value
 * clears, a code that must be numeric is parsed, a register is searched, and what it holds becomes
 * the writes. No dataset is changed here; applying the writes is left to the caller. The two
 * halves meet in the row: account() hands over POSSUI_CENTRO_CUSTO, which PlateRow::of reads and
 * refusalToStore uses to demand a cost object.
 */
#include "ParameterRules.h"

#include "EptaStatements.h"
#include "platform/db/Query.h"
#include "shared/SharedRoutines.h"

#include <functional>

namespace epta {

using platform::db::Query;
using Outcome = ParameterRules::CellAnswer::Outcome;

namespace {

// The first row of a lookup, column by column; empty when there is none.
QVariantList primeiraLinha(const QStringList& sql, const std::function<void(Query&)>& parametros) {
    // The statement is set before its parameters, and they before the opening. The callers read
    // the values by position, so the column order of each EptaStatements query matters to them.
    Query query;
    query.sql().setLines(sql);
    parametros(query);
    query.open();
    QVariantList row;
    if (!query.isEmpty())
        for (int i = 0; i < query.fieldCount(); ++i)
            row << query.field(i).value();
    return row;
}

// Blanks alone count as empty, but the number 0 does not; rules where 0 means nothing test it
// themselves.
bool vazio(const QVariant& value) {
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// A code typed into a numeric cell; a text that is no number cannot be looked up.
std::optional<qint64> codigoNumerico(const QVariant& value) {
    bool ok = false;
    // "12" with blanks around it gives 12, while "12.5" and "12A" give nothing.
    const qint64 code = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return code;
}

ParameterRules::CellAnswer resposta(Outcome outcome, QList<ParameterRules::FieldWrite> writes,
                                    const QString& message = {}) {
    return {outcome, message, std::move(writes)};
}

QList<ParameterRules::FieldWrite> limpar(const QStringList& fields) {
    QList<ParameterRules::FieldWrite> writes;
    for (const QString& field : fields)
        writes.append({field, QVariant()});
    return writes;
}

// Refused in the cell, so the row keeps its previous values and the text stays for correction.
ParameterRules::CellAnswer naoNumerico(const QVariant& value) {
    return resposta(
        Outcome::Refused, {},
        QStringLiteral("Valor inválido: \"%1\" não é um código numérico.").arg(value.toString().trimmed()));
}

// The two plates differ only in the written-off vehicles and the fields they set.
ParameterRules::CellAnswer placa(const QVariant& typed, bool destino) {
    // These are the fields a found vehicle fills below, apart from the plate. One added there must
    // be listed here too, or an empty or unknown plate would leave the previous vehicle's value in
    // the row.
    const QStringList limpos =
        destino
            ? QStringList{QStringLiteral("CODIGO_EQUIPAMENTO_PARA"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                          QStringLiteral("DESC_OBJETO_CUSTO")}
            : QStringList{QStringLiteral("CODIGO_EQUIPAMENTO"), QStringLiteral("CODIGO_OBJETO_CUSTO_VEICULO"),
                          QStringLiteral("DESC_OBJETO_CUSTO_VEICULO"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                          QStringLiteral("DESC_OBJETO_CUSTO")};
    if (vazio(typed))
        return resposta(Outcome::Cleared, limpar(limpos));
    QString semEspacos = typed.toString();
    // Only the search drops the spaces: "ABC 1234" is looked up as "ABC1234" and written to the
    // row as typed.
    semEspacos.remove(QLatin1Char(' '));
    // A written-off vehicle may still be the target of a plate, never the plate itself.
    const QVariantList veiculo = primeiraLinha(EptaStatements::veiculoPorPlaca(destino), [&](Query& query) {
        query.paramByName(QStringLiteral("PLACA")).setAsString(semEspacos);
    });
    QList<ParameterRules::FieldWrite> writes{
        {destino ? QStringLiteral("PLACA_PARA") : QStringLiteral("PLACA"), typed.toString()}};
    // A plate with no vehicle is still accepted, but the previous vehicle's fields are cleared so
    // that they are not stored with the new plate.
    if (veiculo.isEmpty())
        return resposta(Outcome::Accepted, writes + limpar(limpos));
    if (destino) {
        writes.append({QStringLiteral("CODIGO_EQUIPAMENTO_PARA"), veiculo.at(0)});
    } else {
        // The first column is the vehicle, the second its cost object, the third that object's
        // description. This side keeps the last two twice, as the vehicle's and as the row's;
        // costObject() later changes only the row's.
        writes.append({QStringLiteral("CODIGO_EQUIPAMENTO"), veiculo.at(0)});
        writes.append({QStringLiteral("CODIGO_OBJETO_CUSTO_VEICULO"), veiculo.at(1)});
        writes.append({QStringLiteral("DESC_OBJETO_CUSTO_VEICULO"), veiculo.at(2)});
    }
    writes.append({QStringLiteral("CODIGO_OBJETO_CUSTO"), veiculo.at(1)});
    writes.append({QStringLiteral("DESC_OBJETO_CUSTO"), veiculo.at(2)});
    return resposta(Outcome::Accepted, writes);
}

} // namespace

ParameterRules::PlateRow ParameterRules::PlateRow::of(const Query& plates) {
    const auto valor = [&](const char* field) {
        return plates.fieldByName(QString::fromLatin1(field)).value();
    };
    // The values fill PlateRow by position and are all QVariant, so a changed order on either side
    // would still compile and mix up the fields.
    return {valor("PLACA"), valor("CODIGO_MATERIAL"), valor("CODIGO_CONTA_CONTABIL"),
            valor("POSSUI_CENTRO_CUSTO"), valor("CODIGO_OBJETO_CUSTO")};
}

std::optional<QString> ParameterRules::refusalToStore(const PlateRow& row) {
    if (vazio(row.plate))
        return QStringLiteral(
            "Operação não permitida! É obrigatório informar a Placa do Veículo. Por favor verifique.");
    if (vazio(row.material))
        return QStringLiteral(
            "Operação não permitida! É obrigatório informar o Material. Por favor verifique.");
    if (vazio(row.account))
        return QStringLiteral(
            "Operação não permitida! É obrigatório informar a Conta Contábil. Por favor verifique.");
    // Only a flag of exactly 1 demands the cost object: with 1 and no object the row is refused,
    // with 0 or an empty flag it passes.
    if (!vazio(row.needsCostObject) && row.needsCostObject.toDouble() == 1 && vazio(row.costObject))
        return QStringLiteral("Operação não permitida! A Conta Contábil informada exige um Objeto de Custo. "
                              "Por favor verifique.");
    return std::nullopt;
}

ParameterRules::CellAnswer ParameterRules::plate(const QVariant& typed) {
    return placa(typed, false);
}

ParameterRules::CellAnswer ParameterRules::targetPlate(const QVariant& typed) {
    return placa(typed, true);
}

ParameterRules::CellAnswer ParameterRules::material(const QVariant& typed) {
    const QStringList campos{QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("NOME")};
    if (vazio(typed))
        return resposta(Outcome::Cleared, limpar(campos));
    const std::optional<qint64> codigo = codigoNumerico(typed);
    if (!codigo)
        return naoNumerico(typed);
    const QVariantList material = primeiraLinha(EptaStatements::materialDePara(), [&](Query& query) {
        // A double holds whole numbers exactly up to 2^53, so codes within that range reach the
        // search and the row unchanged.
        query.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(double(*codigo));
    });
    // The writes that go with the warning clear both fields, so the material found before does not
    // survive a code that is not found.
    if (material.isEmpty())
        return resposta(Outcome::Warned, limpar(campos),
                        QStringLiteral("Material não Informado no De Para!"));
    return resposta(Outcome::Accepted, {{QStringLiteral("NOME"), material.at(0)},
                                        {QStringLiteral("CODIGO_MATERIAL"), double(*codigo)}});
}

ParameterRules::CellAnswer ParameterRules::vehicle(const QVariant& typed) {
    // An empty vehicle brings no writes, so the cost objects a plate filled in stay.
    if (vazio(typed))
        return resposta(Outcome::Cleared, {});
    const std::optional<qint64> codigo = codigoNumerico(typed);
    if (!codigo)
        return naoNumerico(typed);
    const QVariantList veiculo = primeiraLinha(EptaStatements::veiculoPorCodigo(), [&](Query& query) {
        query.paramByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setAsFloat(double(*codigo));
    });
    if (veiculo.isEmpty())
        return resposta(Outcome::Warned, limpar({QStringLiteral("CODIGO_EQUIPAMENTO")}),
                        QStringLiteral("Equipamento não Informado no De Para!"));
    return resposta(Outcome::Accepted, {{QStringLiteral("CODIGO_EQUIPAMENTO"), double(*codigo)}});
}

ParameterRules::CellAnswer ParameterRules::account(const QVariant& typed) {
    // CONTA_CONTABIL is not in this list: a refusal clears what was derived from the account but
    // not the typed text, which only an empty value clears as well.
    const QStringList campos{QStringLiteral("DESCRICAO_CONTA_CONTABIL"),
                             QStringLiteral("CODIGO_CONTA_CONTABIL"), QStringLiteral("POSSUI_CENTRO_CUSTO")};
    if (vazio(typed))
        return resposta(Outcome::Cleared, limpar(campos + QStringList{QStringLiteral("CONTA_CONTABIL")}));
    const QString conta = typed.toString();
    // The account is searched as text, exactly as typed, so there is no codigoNumerico step and
    // blanks around it are not trimmed.
    const QVariantList encontrada = primeiraLinha(EptaStatements::contaContabil(), [&](Query& query) {
        query.paramByName(QStringLiteral("CONTA")).setAsString(conta);
        query.paramByName(QStringLiteral("CODIGO_EMPRESA"))
            .setValue(shared::GetEmpresaAtual(), platform::db::ParamKind::Number);
    });
    if (encontrada.isEmpty())
        return resposta(
            Outcome::Refused, limpar(campos),
            QStringLiteral("Operação não permitida! Conta Contábil não localizada. Por favor verifique."));
    // Columns 0, 3 and 4 are the account's code, its description and the flag that refusalToStore
    // tests. That rule requires the code, not the typed text.
    return resposta(Outcome::Accepted, {{QStringLiteral("CONTA_CONTABIL"), conta},
                                        {QStringLiteral("DESCRICAO_CONTA_CONTABIL"), encontrada.at(3)},
                                        {QStringLiteral("CODIGO_CONTA_CONTABIL"), encontrada.at(0)},
                                        {QStringLiteral("POSSUI_CENTRO_CUSTO"), encontrada.at(4)}});
}

ParameterRules::CellAnswer ParameterRules::costObject(const QVariant& typed) {
    if (vazio(typed))
        return resposta(Outcome::Cleared,
                        limpar({QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESC_OBJETO_CUSTO")}));
    const std::optional<qint64> codigo = codigoNumerico(typed);
    if (!codigo)
        return naoNumerico(typed);
    const QVariantList objeto = primeiraLinha(EptaStatements::objetoCusto(), [&](Query& query) {
        query.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(double(*codigo));
    });
    if (objeto.isEmpty())
        return resposta(
            Outcome::Refused, limpar({QStringLiteral("DESC_OBJETO_CUSTO")}),
            QStringLiteral("Operação não permitida! Objeto Custo não localizada. Por favor verifique."));
    return resposta(Outcome::Accepted, {{QStringLiteral("CODIGO_OBJETO_CUSTO"), double(*codigo)},
                                        {QStringLiteral("DESC_OBJETO_CUSTO"), objeto.at(0)}});
}

ParameterRules::CellAnswer ParameterRules::mappedMaterial(const QVariant& typed) {
    if (vazio(typed))
        return resposta(Outcome::Cleared, limpar({QStringLiteral("DESCRICAO_MATERIAL_PARA")}));
    const std::optional<qint64> codigo = codigoNumerico(typed);
    if (!codigo)
        return naoNumerico(typed);
    // The number is turned back into text, so "007" is searched as "7". The name fetched also
    // proves that the material exists: a null one is taken as not found.
    const QVariant nome = shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                           QStringLiteral("CODIGO_MATERIAL"),
                                           QStringLiteral("SITUACAO = 'D'"), QString::number(*codigo));
    if (nome.isNull())
        return resposta(
            Outcome::Refused, {},
            QStringLiteral("Operação não permitida! Material não localizado. Por favor verifique"));
    return resposta(Outcome::Accepted, {{QStringLiteral("CODIGO_MATERIAL_PARA"), double(*codigo)},
                                        {QStringLiteral("DESCRICAO_MATERIAL_PARA"), nome}});
}

ParameterRules::CellAnswer ParameterRules::movementType(const QVariant& code) {
    const QString descricao = QStringLiteral("DESCRICAO_TIPO_MOVIMENTACAO");
    // Zero stands for no movement type here, so it is answered like null, before the register is
    // searched.
    if (code.isNull() || code.toDouble() == 0)
        return resposta(Outcome::Cleared, limpar({descricao}));
    const QVariant encontrada =
        shared::GetCampo(QStringLiteral("VELDA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("DESCRICAO"),
                         QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), QString(), codeText(code));
    // Unlike in material() and vehicle(), this warning brings no writes, so the answer itself
    // clears nothing.
    if (encontrada.isNull())
        return resposta(
            Outcome::Warned, {},
            QStringLiteral("Tipo de Movimentação inválida ou não cadastrada, por favor verifique"));
    return resposta(Outcome::Accepted, {{descricao, encontrada}});
}

QString ParameterRules::codeText(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that survives the trip through qint64 has no decimals: 12.0 gives "12" and "007"
    // gives "7", while 12.5 fails the test and keeps its text.
    if (ok && number == double(qint64(number)))
        return QString::number(qint64(number));
    return value.toString().trimmed();
}

} // namespace epta
