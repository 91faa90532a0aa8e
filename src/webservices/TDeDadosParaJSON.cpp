/*
 * Stores the column, the field and the kind as given, without checks; the setters can replace each
 * later.
 */
#include "TDeDadosParaJSON.h"

namespace webservices {

TDeDadosParaJSON::TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : m_NomeColunaDataSet(ANomeColunaDataSet), m_NomeColunaAPI(ANomeColunaAPI),
      m_TipoDoCampoJSON(ATipoDoCampoJSon) {}

} // namespace webservices
