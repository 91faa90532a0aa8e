// The wording the error dialog and the progress log show: the database's, and for a MariaDB server's own
// errors that the database passes on unchanged, the embedded database's words for the same faults.

#include "shared/ErrorWording.h"

#include "support/ErpFixture.h"

#include <sqlite3.h>

using namespace testsupport;

namespace {

class ErrorWordingTest : public ErpFixture {};

TEST_F(ErrorWordingTest, AServersOwnErrorGetsTheEmbeddedDatabasesWords) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"Cannot add or update a child row: a foreign key constraint fails (`v`.`f`, CONSTRAINT `fk` FOREIGN "
         "KEY "
         "(`p`) REFERENCES `p` (`id`))",
         "Operação não permitida: o registro faz referência a um cadastro que não existe, ou possui "
         "registros "
         "dependentes e não pode ser excluído."},
        {"Data too long for column 'PLACA' at row 1", "Valor muito grande para a coluna PLACA."},
        {"Lock wait timeout exceeded; try restarting transaction",
         "O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente novamente."},
        // What neither knows comes back as it is.
        {"algo inesperado", "algo inesperado"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared::ErrorWording::of(QString::fromUtf8(c.raw)), QString::fromUtf8(c.shown)) << c.raw;
}

TEST_F(ErrorWordingTest, TheDatabasesOwnWordingComesFirst) {
    auto fn = [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_text(ctx, "Texto do servidor.", -1, SQLITE_TRANSIENT);
    };
    sqlite3_create_function(data->handle(), "VELDA.PKG_ERRO.MENSAGEM_ERRO", 1, SQLITE_UTF8, nullptr, fn,
                            nullptr, nullptr);
    EXPECT_EQ(shared::ErrorWording::of(QStringLiteral("Duplicate entry '1' for key 'PRIMARY'")),
              QStringLiteral("Texto do servidor."));
}

TEST_F(ErrorWordingTest, ALostConnectionIsWordedWithoutAskingTheServer) {
    // The wording function would fail, as a statement on a lost connection does.
    auto fn = [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_error(ctx, "sem conexão", -1);
    };
    sqlite3_create_function(data->handle(), "VELDA.PKG_ERRO.MENSAGEM_ERRO", 1, SQLITE_UTF8, nullptr, fn,
                            nullptr, nullptr);
    log.statements.clear();
    const QString shown = shared::ErrorWording::of(QStringLiteral("Lost connection to server during query"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("A conexão com o servidor do banco de dados foi perdida")))
        << shown.toStdString();
    EXPECT_TRUE(log.statements.isEmpty());
    EXPECT_EQ(shared::ErrorWording::withTechnicalText(QStringLiteral("Server has gone away")),
              shown + QStringLiteral(" (Mensagem técnica: Server has gone away)"));
}

} // namespace
