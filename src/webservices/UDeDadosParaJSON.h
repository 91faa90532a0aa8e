#pragma once

#include "webservices/ListaCamposJSON.h"

namespace webservices::UDeDadosParaJSON {

// Builds the five lists, in the order below, on the first initialisation; later ones only count.
void initialization();
// Undoes one initialisation; the last one destroys the lists in the order they were built (a list that was
// never built is skipped).
void finalization();

// The lists of the boleto registration service; nullptr while they are not built.
const ListaCamposJSON* ListaCamposTitulo();   // receivable and payer, keyed by dataset column
const ListaCamposJSON* ListaTipoImpressao();  // the print type
const ListaCamposJSON* ListaCamposCedente();  // the assignor, keyed by JSON field
const ListaCamposJSON* ListaCamposConta();    // the bank account, keyed by JSON field
const ListaCamposJSON* ListaCamposConvenio(); // the collection agreement, keyed by JSON field

} // namespace webservices::UDeDadosParaJSON
