#pragma once

namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db

namespace epta {

// What the detail screen uses of the main screen that creates it: the import list, positioned on the
// import being worked on, with its data source for the header labels, and the three parameter datasets,
// open, that the checks of a line read.
struct ImportContext {
    platform::db::Query* importList = nullptr;        // MainTable
    platform::db::DataSource* importSource = nullptr; // DS_MainTable
    platform::db::Query* parametros = nullptr;        // qryParametros
    platform::db::Query* deParaProdutos = nullptr;    // qryDeParaProdutos
    platform::db::Query* parametroPlaca = nullptr;    // qryParametroPlaca
};

} // namespace epta
