#pragma once

#include "webservices/TJSONTipoCampo.h"

#include <QString>

namespace webservices {

// Pairs a column of an ERP dataset with the JSON field it fills and the field's kind.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon);

    // The dataset column whose value fills the field; empty when no column feeds it.
    const QString& NomeColunaDataSet() const { return m_NomeColunaDataSet; }
    void setNomeColunaDataSet(const QString& value) { m_NomeColunaDataSet = value; }
    // The JSON field in the service's request; empty in the lists keyed by the field name itself.
    const QString& NomeColunaAPI() const { return m_NomeColunaAPI; }
    void setNomeColunaAPI(const QString& value) { m_NomeColunaAPI = value; }
    TJSONTipoCampo TipoDoCampoJSON() const { return m_TipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo value) { m_TipoDoCampoJSON = value; }

private:
    QString m_NomeColunaDataSet;
    QString m_NomeColunaAPI;
    TJSONTipoCampo m_TipoDoCampoJSON;
};

} // namespace webservices
