/*
 * Gives a SQLite connection the functions and package routines that the ERP's Oracle statements
 * call. install creates one ConnectionState for the connection and registers the routines table
 * with it, so a routine called from SQL finds its session's company, restrictions and sequences
 * through the context. Each body runs inside guarded, which turns exceptions into statement
 * errors. The state is reference counted: each registered function holds one reference, and
 * releaseState deletes the state with the last. The registry, kept under a mutex, finds the state
 * by handle and lets a repeated install keep it.
 */
#include "ServerSide.h"

#include "ConnectionState.h"
#include "ErrorWording.h"
#include "Procedures.h"
#include "Sqlite.h"

#include <QString>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace erpdb::detail {

namespace {

// Connections with the server side installed. SQLite 3.40 has no per-connection client data, so the state is
// found here by handle; the entry goes when the last function holding the state is destroyed, which happens
// when the connection closes.
std::mutex registryMutex;
// Callers hold registryMutex around each use. As a local static, the map is built at first use and
// does not depend on the start-up order of other globals.
std::unordered_map<sqlite3*, ConnectionState*>& registry() {
    static std::unordered_map<sqlite3*, ConnectionState*> map;
    return map;
}

// SQLite calls this once for each registered function it drops, and install calls it for its own
// hold. Only the last call goes on, and it takes the entry out of the registry before the delete,
// so a lookup cannot return a deleted state.
void releaseState(void* pointer) {
    auto* state = static_cast<ConnectionState*>(pointer);
    if (--state->references > 0)
        return;
    {
        std::lock_guard lock(registryMutex);
        // A new connection may get the address of a closed one, so the entry is erased only when
        // it still points to this state.
        auto found = registry().find(state->db());
        if (found != registry().end() && found->second == state)
            registry().erase(found);
    }
    delete state;
}

ConnectionState& stateOf(sqlite3_context* context) {
    return *static_cast<ConnectionState*>(sqlite3_user_data(context));
}

void resultText(sqlite3_context* context, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return. A null QString arrives in SQL as an empty text, not as NULL.
    sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* context, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_error(context, utf8.constData(), static_cast<int>(utf8.size()));
}

using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

// No exception may cross into SQLite's C code: every routine runs behind this guard and reports its failure
// as the statement's error.
template <Body body> void guarded(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        body(context, argc, argv);
    } catch (const SidecarError& error) {
        resultError(context, error.message());
        // sqlite3_result_error sets the code to SQLITE_ERROR, so the file error's code must be set
        // after the message.
        sqlite3_result_error_code(context, SQLITE_CANTOPEN);
    } catch (const Error& error) {
        resultError(context, error.message());
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        resultError(context, QStringLiteral("Erro interno do servidor: ") + QString::fromUtf8(error.what()));
    }
}

bool isNullish(sqlite3_value* value) {
    // Oracle treats an empty text as null.
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

std::optional<double> numberOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT: {
        bool ok = false;
        const double number = valueText(value).trimmed().toDouble(&ok);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Null or an empty text gives no value, without an error, and the caller decides what that means.
// 12, 12.0 and the text '12' all give 12; 12.5 or a text that is no number raises an Error that
// starts with `what`.
std::optional<std::int64_t> integerArgument(sqlite3_value* value, const QString& what) {
    if (isNullish(value))
        return std::nullopt;
    const auto number = numberOf(value);
    if (!number || std::floor(*number) != *number)
        throw Error(QStringLiteral("%1 inválido: %2").arg(what, valueText(value)));
    return static_cast<std::int64_t>(*number);
}

// ------------------------------------------------------------------------------------------ plain routines

void sysdateFn(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, stateOf(context).sysdate());
}

void userFn(sqlite3_context* context, int, sqlite3_value**) {
    resultText(context, stateOf(context).user);
}

void nextvalFn(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_int64(context, stateOf(context).nextval(valueText(argv[0])));
}

void currvalFn(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_int64(context, stateOf(context).currval(valueText(argv[0])));
}

void nvlFn(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_value(context, isNullish(argv[0]) ? argv[1] : argv[0]);
}

bool decodeMatches(sqlite3_value* expression, sqlite3_value* search) {
    const bool expressionNull = isNullish(expression);
    const bool searchNull = isNullish(search);
    if (expressionNull || searchNull)
        return expressionNull && searchNull; // DECODE, unlike "=", matches null with null
    const int expressionType = sqlite3_value_type(expression);
    const int searchType = sqlite3_value_type(search);
    const bool expressionNumeric = expressionType == SQLITE_INTEGER || expressionType == SQLITE_FLOAT;
    const bool searchNumeric = searchType == SQLITE_INTEGER || searchType == SQLITE_FLOAT;
    if (expressionNumeric || searchNumeric) {
        // A number against a text compares as numbers, as Oracle converts the text.
        const auto a = numberOf(expression);
        const auto b = numberOf(search);
        if (a && b)
            return *a == *b;
        if (expressionNumeric && searchNumeric)
            return false;
    }
    // Two texts end up here, and so does a number against a text that holds none. '1' and '1.0'
    // therefore differ, while the number 1 matches '1.0' above.
    return valueText(expression) == valueText(search);
}

void decodeFn(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc < 3)
        throw Error(QStringLiteral("DECODE exige ao menos três argumentos."));
    // Searches stand at 1, 3, 5 and so on, each followed by its result. DECODE(x, 1, 'A', 'Z') has
    // four arguments: the pair at 1 is tried, then index 3 is left over and is the default. With
    // five arguments the pairs at 1 and 3 use them up, index ends at 5 and the answer is null.
    int index = 1;
    for (; index + 1 < argc; index += 2) {
        if (decodeMatches(argv[0], argv[index])) {
            sqlite3_result_value(context, argv[index + 1]);
            return;
        }
    }
    if (index < argc)
        sqlite3_result_value(context, argv[index]); // the default
    else
        sqlite3_result_null(context);
}

void padFn(sqlite3_context* context, int argc, sqlite3_value** argv, bool left) {
    // An empty pad text counts as null and ends here, so pad holds at least one character when the
    // filler loop divides by its size.
    if (isNullish(argv[0]) || isNullish(argv[1]) || (argc > 2 && isNullish(argv[2]))) {
        sqlite3_result_null(context);
        return;
    }
    const auto width = numberOf(argv[1]);
    if (!width)
        throw Error(QStringLiteral("Tamanho inválido para %1: %2")
                        .arg(left ? QStringLiteral("LPAD") : QStringLiteral("RPAD"), valueText(argv[1])));
    const qsizetype size = static_cast<qsizetype>(std::trunc(*width));
    if (size < 1) {
        sqlite3_result_null(context);
        return;
    }
    // Widths count Unicode characters, not UTF-16 units, so a character outside the basic plane
    // counts once and is not cut in half.
    const QList<uint> text = valueText(argv[0]).toUcs4();
    const QList<uint> pad = argc > 2 ? valueText(argv[2]).toUcs4() : QList<uint>{uint(' ')};
    QList<uint> result;
    if (text.size() >= size) {
        result = text.mid(0, size); // Oracle cuts the text to the width
    } else {
        // The pad text repeats from its first character on either side: '7' padded to 4 with 'ab'
        // needs three more, giving 'aba7' on the left and '7aba' on the right.
        QList<uint> filler;
        while (filler.size() < size - text.size())
            filler.append(pad.at(filler.size() % pad.size()));
        result = left ? filler + text : text + filler;
    }
    resultText(context,
               QString::fromUcs4(reinterpret_cast<const char32_t*>(result.constData()), result.size()));
}

void lpadFn(sqlite3_context* context, int argc, sqlite3_value** argv) {
    padFn(context, argc, argv, true);
}
void rpadFn(sqlite3_context* context, int argc, sqlite3_value** argv) {
    padFn(context, argc, argv, false);
}

// Takes the place of SQLite's built-in UPPER, which changes ASCII letters alone; here 'ação'
// becomes 'AÇÃO'. An empty text stays an empty text.
void upperFn(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, valueText(argv[0]).toUpper());
}

void lowerFn(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, valueText(argv[0]).toLower());
}

// SQLite's LIKE operator calls the function of this name, so registering it changes the operator
// for the whole connection. The comparison is exact, while the built-in one ignores the case of
// ASCII letters.
void likeFn(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // like(pattern, text[, escape]): SQLite passes the pattern first.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        (argc > 2 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
        sqlite3_result_null(context);
        return;
    }
    std::optional<char32_t> escape;
    if (argc > 2) {
        const QList<uint> escapeText = valueText(argv[2]).toUcs4();
        if (escapeText.size() != 1)
            throw Error(QStringLiteral("A expressão ESCAPE do LIKE deve ser um único caractere."));
        escape = escapeText.front();
    }
    sqlite3_result_int(context, likeMatches(valueText(argv[0]), valueText(argv[1]), escape) ? 1 : 0);
}

// ------------------------------------------------------------------------------------------ VELDA.PKG_VELDA

void getEmpresaFn(sqlite3_context* context, int, sqlite3_value**) {
    const auto& company = stateOf(context).company;
    if (company)
        sqlite3_result_int64(context, *company);
    else
        sqlite3_result_null(context);
}

void setEmpresaFn(sqlite3_context* context, int, sqlite3_value** argv) {
    // A null or empty argument clears the company, and GET_EMPRESA then answers NULL. The value
    // lives in the connection's state, so rolling back a transaction does not restore the earlier
    // one.
    stateOf(context).company = integerArgument(argv[0], QStringLiteral("Código de empresa"));
    sqlite3_result_null(context);
}

void getNoInsertFn(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_int(context, stateOf(context).noInsert ? 1 : 0);
}

void getNoUpdateFn(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_int(context, stateOf(context).noUpdate ? 1 : 0);
}

void getNoDeleteFn(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_int(context, stateOf(context).noDelete ? 1 : 0);
}

// Null, an empty text and a text that is no number all read as off; a number other than 0, also as
// text, reads as on.
bool flagArgument(sqlite3_value* value) {
    const auto number = numberOf(value);
    return number && *number != 0;
}

void setRestricoesFn(sqlite3_context* context, int, sqlite3_value** argv) {
    auto& state = stateOf(context);
    state.noInsert = flagArgument(argv[0]);
    state.noUpdate = flagArgument(argv[1]);
    state.noDelete = flagArgument(argv[2]);
    sqlite3_result_null(context);
}

// The embedded engine always speaks with "." as its decimal separator and ISO dates; the call is accepted so
// the host's start-up statements run unchanged, and only remembered.
void setNlsParametersFn(sqlite3_context* context, int, sqlite3_value**) {
    stateOf(context).nlsParametersSet = true;
    sqlite3_result_null(context);
}

// ------------------------------------------------------------------------------------------ VELDA.PKG_ERRO

void mensagemErroFn(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, wordError(valueText(argv[0])));
}

// ------------------------------------------------------------------------------------------ VELDA_FIS

void possuiFilhosFn(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto account = integerArgument(argv[0], QStringLiteral("Código de conta contábil"));
    if (!account) {
        sqlite3_result_int(context, 0);
        return;
    }
    Statement children(
        sqlite3_context_db_handle(context),
        QStringLiteral("SELECT 1 FROM \"VELDA_FIS.CONTA_CONTABIL\" WHERE CODIGO_CONTA_PAI = ?1 "
                       "LIMIT 1"));
    children.bind(1, *account);
    sqlite3_result_int(context, children.step() ? 1 : 0);
}

void gravaInconsistenciaFn(sqlite3_context* context, int, sqlite3_value**) {
    auto& state = stateOf(context);
    sqlite3* db = sqlite3_context_db_handle(context);
    Savepoint savepoint(db, "ERPDB_GRAVA_INCONSISTENCIA");
    Statement insert(db, QStringLiteral("INSERT INTO \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" "
                                        "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    // The items stay in memory after being written: a second call runs the same inserts again
    // unless ZERA_INCONSISTENCIA came between. With an empty list nothing is inserted.
    for (const Inconsistency& item : state.inconsistencies) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset comes before the binds.
        insert.reset();
        insert.bind(1, item.company)
            .bind(2, item.date)
            .bind(3, item.key)
            .bind(4, item.kind)
            .bind(5, item.document)
            .bind(6, item.description);
        insert.run();
    }
    savepoint.release();
    sqlite3_result_null(context);
}

void zeraInconsistenciaFn(sqlite3_context* context, int, sqlite3_value**) {
    stateOf(context).inconsistencies.clear();
    sqlite3_result_null(context);
}

void contabilizarFn(sqlite3_context* context, int, sqlite3_value** argv) {
    postAccountingEntry(stateOf(context), argv);
    sqlite3_result_null(context);
}

// ------------------------------------------------------------------------------------------ VELDA_FRO

void processarImportacaoFn(sqlite3_context* context, int, sqlite3_value** argv) {
    // A null identifier is not refused here: it reaches processImport as an empty optional.
    processImport(stateOf(context), integerArgument(argv[0], QStringLiteral("Identificador da importação")));
    sqlite3_result_null(context);
}

void desfazerImportacaoFn(sqlite3_context* context, int, sqlite3_value** argv) {
    undoImport(stateOf(context), integerArgument(argv[0], QStringLiteral("Identificador da importação")));
    sqlite3_result_null(context);
}

struct Routine {
    const char* name;
    int arguments;
    Body body;
    int flags;
};

// SQLite may compute a deterministic call with constant arguments once and reuse the result. The
// mark therefore belongs on routines whose answer depends on their arguments alone; on NEXTVAL it
// could give several rows one value.
constexpr int Pure = SQLITE_DETERMINISTIC;

// SQLite tells functions apart by name and argument count, so an optional argument takes two
// entries, as with LPAD. The dot is part of a package routine's name, which SQL text must
// therefore write as one quoted identifier.
const Routine routines[] = {
    {"SYSDATE", 0, guarded<sysdateFn>, 0},
    {"USER", 0, guarded<userFn>, 0},
    {"NEXTVAL", 1, guarded<nextvalFn>, 0},
    {"CURRVAL", 1, guarded<currvalFn>, 0},
    {"NVL", 2, guarded<nvlFn>, Pure},
    {"DECODE", -1, guarded<decodeFn>, Pure},
    {"LPAD", 2, guarded<lpadFn>, Pure},
    {"LPAD", 3, guarded<lpadFn>, Pure},
    {"RPAD", 2, guarded<rpadFn>, Pure},
    {"RPAD", 3, guarded<rpadFn>, Pure},
    {"UPPER", 1, guarded<upperFn>, Pure},
    {"LOWER", 1, guarded<lowerFn>, Pure},
    {"LIKE", 2, guarded<likeFn>, Pure},
    {"LIKE", 3, guarded<likeFn>, Pure},
    {"VELDA.PKG_VELDA.GET_EMPRESA", 0, guarded<getEmpresaFn>, 0},
    {"VELDA.PKG_VELDA.SET_EMPRESA", 1, guarded<setEmpresaFn>, 0},
    {"VELDA.PKG_VELDA.GET_NO_INSERT", 0, guarded<getNoInsertFn>, 0},
    {"VELDA.PKG_VELDA.GET_NO_UPDATE", 0, guarded<getNoUpdateFn>, 0},
    {"VELDA.PKG_VELDA.GET_NO_DELETE", 0, guarded<getNoDeleteFn>, 0},
    {"VELDA.PKG_VELDA.SET_RESTRICOES", 3, guarded<setRestricoesFn>, 0},
    {"VELDA.SET_NLS_PARAMETERS", 0, guarded<setNlsParametersFn>, 0},
    {"VELDA.PKG_ERRO.MENSAGEM_ERRO", 1, guarded<mensagemErroFn>, Pure},
    {"VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", 1, guarded<possuiFilhosFn>, 0},
    {"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, guarded<gravaInconsistenciaFn>, 0},
    {"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, guarded<zeraInconsistenciaFn>, 0},
    {"VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR", 6, guarded<contabilizarFn>, 0},
    {"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO", 1, guarded<processarImportacaoFn>, 0},
    {"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO", 1, guarded<desfazerImportacaoFn>, 0},
};

} // namespace

QString valueText(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT: {
        // Whole numbers read without a decimal part, as Oracle's TO_CHAR writes them.
        const double number = sqlite3_value_double(value);
        // Below 1e15 a double holds whole numbers exactly and fits the integer type: 3.0 reads
        // "3", 2.5 reads "2.5", and 1e15 goes on to the general format as "1e+15".
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15)
            return QString::number(static_cast<std::int64_t>(number));
        return QString::number(number, 'g', 15);
    }
    default: {
        // The text is fetched before its size because a conversion to UTF-8 can change the byte
        // count. Blobs come this way too and are read as UTF-8.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
    }
    }
}

// Matches the whole text, with case. Pattern %ab on aab: the '%' first stands for nothing, 'a'
// matches, 'b' meets 'a' and fails; the matcher goes back, lets '%' take one character, and 'ab'
// then matches the rest.
bool likeMatches(const QString& pattern, const QString& text, std::optional<char32_t> escape) {
    const QList<uint> p = pattern.toUcs4();
    const QList<uint> t = text.toUcs4();
    // Wildcard matching with one backtrack point: the last '%' seen and where the text stood then.
    qsizetype pi = 0;
    qsizetype ti = 0;
    qsizetype starPattern = -1;
    qsizetype starText = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            const uint c = p[pi];
            // Tested before the wildcards so that an escaped one is literal: with '!' as escape,
            // 10!% matches 10% and not 105. When the next character differs, or the pattern ends
            // at the escape, control falls to the backtracking below.
            if (escape && c == *escape) {
                if (pi + 1 < p.size() && p[pi + 1] == t[ti]) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (c == '%') {
                starPattern = pi++;
                starText = ti;
                continue;
            } else if (c == '_' || c == t[ti]) {
                ++pi;
                ++ti;
                continue;
            }
        }
        if (starPattern < 0)
            return false;
        // Lets the last '%' take one more character and tries the rest of the pattern from there.
        // starText grows each time, so the loop ends.
        pi = starPattern + 1;
        ti = ++starText;
    }
    // With the text used up, just trailing '%' can still match nothing: ab% matches ab, ab_ does
    // not. A '%' that serves as the escape is not skipped.
    while (pi < p.size() && p[pi] == '%' && !(escape && p[pi] == *escape))
        ++pi;
    return pi == p.size();
}

// Answers null for a connection without the server side. The lock covers the lookup alone; the
// pointer holds as long as the connection's functions stay registered.
ConnectionState* stateOf(sqlite3* db) {
    std::lock_guard lock(registryMutex);
    const auto found = registry().find(db);
    return found == registry().end() ? nullptr : found->second;
}

void install(sqlite3* db) {
    if (!db)
        throw Error(QStringLiteral("Conexão inexistente: o lado servidor não pode ser instalado."));
    if (!stateOf(db)) {
        auto* state = new ConnectionState(db);
        {
            std::lock_guard lock(registryMutex);
            registry()[db] = state;
        }
        // Hold the state while registering, so a failed registration (which calls xDestroy at once) cannot
        // delete it under us.
        ++state->references;
        QString failure;
        for (const Routine& routine : routines) {
            // The reference is taken before the call because SQLite runs releaseState also when
            // the registration fails; the count then balances either way.
            ++state->references;
            if (sqlite3_create_function_v2(db, routine.name, routine.arguments, SQLITE_UTF8 | routine.flags,
                                           state, routine.body, nullptr, nullptr,
                                           releaseState) != SQLITE_OK) {
                failure = QStringLiteral("Falha ao registrar a rotina %1: %2")
                              .arg(QString::fromLatin1(routine.name), engineMessage(db));
                break;
            }
        }
        // Gives up install's own hold. If no function was registered this was the last one, and
        // the state goes together with its registry entry.
        releaseState(state);
        if (!failure.isEmpty())
            throw Error(failure, engineMessage(db));
    }
    // The host's hand-over table, private to the connection like Oracle's global temporary table.
    exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS \"VELDA.VELDA_SESSION\" ("
                            "NAME VARCHAR2(64) NOT NULL, C_VALUE VARCHAR2(4000), N_VALUE NUMBER)"));
}

} // namespace erpdb::detail
