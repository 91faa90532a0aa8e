#pragma once

// The small answers every screen asks of the database (server clock, next key, user, current company,
// one column of one register row), the change test and the variant choice the framework forms share,
// a text utility, and the reader of the host's connection parameters.
//
// Each routine that talks to the database runs on its own query on "Data_Base" and releases its rows
// before returning, also when the statement fails (GetSequencial and GetCampo, called once per line of a
// load, keep their closed query for the next call with the same text). Unless said otherwise, the driver's
// error reaches the caller unchanged.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::db {
class Database;
class Query;
} // namespace platform::db

namespace shared {

// The database server's current date and time.
QDateTime GetDataServidor();

// Next value of the sequence `Nome` (usually schema-qualified; surrounding blanks are ignored). Every
// call consumes one value. Any failure raises a GeneralError "Sequence <name> não existe!".
double GetSequencial(const QString& Nome);

// The connection's database user.
QString GetUsuario();

// The connection's current company as an int; 0 when none is set.
QVariant GetEmpresaAtual();

// The company's legal name with a to z in capitals (accented letters keep their case), an empty text
// for an unknown code, and "<Todas>" for a code <= 0, which never reaches the database.
QString GetNomeEmpresa(double Codigo);

// Column `Campo` of the first row of `Tabela` whose `Chave` equals `Valor` (bound as text) and, when
// given, that meets `Condicao`; null when no row matches or the column is null.
QVariant GetCampo(const QString& Tabela, const QString& Campo, const QString& Chave, const QString& Condicao,
                  const QVariant& Valor);

// Whether the dataset's current record carries something to save.
bool RegistroAlterado(const platform::db::Query* DataSet);

// `SeVerdadeiro` when `Condicao` converts to true, else `SeFalso`. A condition that does not convert
// to a Boolean (null, a text that is neither a Boolean nor a number) raises a GeneralError.
QVariant IIF(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso);

// `Texto` with every occurrence of `Velho` (exact case) replaced by `Novo`, scanning left to right;
// inserted text is never searched again and an empty `Velho` changes nothing.
QString Substitui(const QString& Texto, const QString& Velho, const QString& Novo);

// Reads the host's connection parameters ("*BDE*" rows of VELDA.VELDA_SESSION, in N_VALUE order) as
// "NAME=value" lines each ended by "\n", then deletes those rows. Nothing is committed here.
QString LeParametrosBDE();
// The same on `database`, the connection being handed over, whatever else is named "Data_Base".
QString LeParametrosBDE(platform::db::Database& database);

} // namespace shared
