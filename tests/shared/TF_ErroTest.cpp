/*
 * Checks which of two roads TF_Erro::Translate takes for a database error. An ordinary message is
 * kept as the technical text, worded by a database function and shown in a modal dialog, while a
 * message carrying the accounting mark goes to an inconsistency list instead. The tests steer this
 * by replacing the wording function on the SQLite connection or by installing a fake list, then
 * compare the traced statements with the expected ones. Since Translate blocks while its dialog is
 * open, a ModalDriver must be in place before the call.
 */
#include "shared/TF_Erro.h"

#include "platform/db/DbError.h"
#include "platform/widgets/Clipboard.h"
#include "shared/InconsistencyScreen.h"
#include "support/ErpFixture.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

using namespace testsupport;
using shared::TF_Erro;
using testsupport::ModalDriver;

namespace {

// These are compared with the trace character for character, so the double spaces and the missing
// space before END count.
const char* kWordingSql = "select velda.pkg_erro.mensagem_erro(:1) mensagem from dual";
const char* kRecordBlock = "BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;";
const char* kResetBlock = "BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                          "VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;";

// Replaces the server's wording function on the test connection.
void wordingReturns(sqlite3* db, const char* text) {
    // SQLite takes a plain function pointer, so the lambda can capture nothing and gets its text
    // through the user data pointer. A null pointer there becomes an SQL NULL.
    auto fn = [](sqlite3_context* ctx, int, sqlite3_value**) {
        const char* t = static_cast<const char*>(sqlite3_user_data(ctx));
        if (t)
            sqlite3_result_text(ctx, t, -1, SQLITE_TRANSIENT);
        else
            sqlite3_result_null(ctx);
    };
    // Registering the same name, argument count and encoding replaces the earlier function. SQLite
    // keeps only the pointer to the text, which must therefore outlive the registration; the
    // callers pass string literals.
    sqlite3_create_function(db, "VELDA.PKG_ERRO.MENSAGEM_ERRO", 1, SQLITE_UTF8, const_cast<char*>(text), fn,
                            nullptr, nullptr);
}

void wordingFails(sqlite3* db) {
    auto fn = [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_error(ctx, "pacote indisponível", -1);
    };
    sqlite3_create_function(db, "VELDA.PKG_ERRO.MENSAGEM_ERRO", 1, SQLITE_UTF8, nullptr, fn, nullptr,
                            nullptr);
}

class TF_ErroTest : public ErpFixture {
protected:
    // Runs Translate; `inside` sees the dialog while it is shown, then it is closed with OK.
    void translate(const QString& message, std::function<void(TF_Erro&)> inside = {}) {
        // Cleared on each call because some tests call this in a loop, and a true left from the
        // round before would hide a dialog that never appeared.
        shown = false;
        ModalDriver driver(
            [&](QWidget*) {
                shown = true;
                // Read before the callback runs, so it holds the text as the dialog opened with
                // it.
                memo = dialog.Memo1->toPlainText();
                if (inside)
                    inside(dialog);
                // The callback may have closed the dialog already, as the Enter test expects.
                // Otherwise this click is what lets Translate return.
                if (dialog.isVisible())
                    dialog.SpeedButton1->click();
            },
            QStringLiteral("F_Erro"));
        dialog.Translate(nullptr, platform::db::DatabaseError(message));
        EXPECT_FALSE(driver.timedOut());
    }

    TF_Erro dialog;
    platform::widgets::MemoryClipboard clipboard;
    bool shown = false;
    QString memo;
};

TEST_F(TF_ErroTest, ShowsTheDatabasesWordingAndKeepsTheRawText) {
    const QString raw = QStringLiteral("UNIQUE constraint failed: VELDA_FRO.PARAMETRO_PLACA_EPTA.PLACA, "
                                       "VELDA_FRO.PARAMETRO_PLACA_EPTA.CODIGO_MATERIAL");
    // Asked on the builder's connection, which adds nothing to the log, so the count of one
    // statement below still holds. The text goes straight into an SQL literal and must contain no
    // single quote.
    const QString expected =
        data->connection().scalar(QStringLiteral("SELECT \"VELDA.PKG_ERRO.MENSAGEM_ERRO\"('%1')").arg(raw));
    // If the function returned its input unchanged, the memo check could not tell worded text from
    // raw text.
    ASSERT_NE(expected, raw) << "the database should word a duplicate key";
    translate(raw, [](TF_Erro& d) { testsupport::saveScreenshot(&d, QStringLiteral("F_Erro")); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(memo, expected);
    EXPECT_EQ(dialog.sMensagemTecnica, raw);
    ASSERT_EQ(log.statements.size(), 1);
    EXPECT_EQ(log.statements[0].sql, QString::fromLatin1(kWordingSql));
    EXPECT_EQ(log.statements[0].params, QStringList{QStringLiteral("1=") + raw});
    EXPECT_EQ(log.statements[0].kinds, QList<platform::db::ParamKind>{platform::db::ParamKind::Text});
    EXPECT_TRUE(QFile::exists(QStringLiteral(EPTA_SCREENSHOT_DIR "/F_Erro.png")));
}

TEST_F(TF_ErroTest, CopyCarriesTheShownAndTheTechnicalText) {
    // The clipboard must keep CRLF breaks, although QPlainTextEdit hands its text back with a bare
    // LF. With a null wording the shown part is empty but its line ending stays, so two CRLF pairs
    // follow the one that ends the first heading.
    struct Case {
        const char* wording; // null: the function answers null
        const char* clipboard;
    } cases[] = {
        {"A\r\nB", "****** Mensagem Exibida ******\r\nA\r\nB\r\n\r\n****** Mensagem Técnica ******\r\nT\r\n"},
        {nullptr, "****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\nT\r\n"},
    };
    for (const Case& c : cases) {
        wordingReturns(data->handle(), c.wording);
        translate(QStringLiteral("T"), [](TF_Erro& d) { d.Copiarinformaestcnicas1->trigger(); });
        EXPECT_TRUE(shown);
        EXPECT_EQ(clipboard.text(), QString::fromUtf8(c.clipboard)) << (c.wording ? c.wording : "null");
    }
}

TEST_F(TF_ErroTest, AFailingWordingLeavesTranslateWithoutShowingTheDialog) {
    wordingFails(data->handle());
    bool reached = false;
    // Expected to find nothing; if the dialog does appear, it is closed so that the test fails
    // instead of hanging.
    ModalDriver driver(
        [&](QWidget* w) {
            reached = true;
            w->close();
        },
        QStringLiteral("F_Erro"), 300);
    try {
        dialog.Translate(nullptr, platform::db::DatabaseError(QStringLiteral("erro novo")));
        FAIL() << "the wording failure should leave Translate";
    } catch (const platform::db::DatabaseError& e) {
        // The error that comes out is the wording function's own, not the "erro novo" passed in.
        EXPECT_EQ(e.message(), QStringLiteral("pacote indisponível"));
    }
    EXPECT_FALSE(reached);
    // The technical text is stored before the wording is asked for, so it survives the failure.
    EXPECT_EQ(dialog.sMensagemTecnica, QStringLiteral("erro novo"));
}

TEST_F(TF_ErroTest, EnterClosesAndEscDoesNot) {
    // Both keys are looked at while the dialog is shown: the helper's own OK, which closes whatever is
    // left open, must not be what closed it.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        // All three start at values that fail the checks, so a callback that never ran cannot
        // pass. The -1 is neither Accepted (1) nor Rejected (0).
        bool stillOpenAfterEsc = false;
        bool stillOpenAfterEnter = true;
        int resultAfterEnter = -1;
        translate(QStringLiteral("x"), [&](TF_Erro& d) {
            // The keys go to the memo, not the dialog, because the editor would otherwise be free
            // to take Enter as a line break.
            QTest::keyClick(d.Memo1, Qt::Key_Escape);
            stillOpenAfterEsc = d.isVisible();
            QTest::keyClick(d.Memo1, enter);
            stillOpenAfterEnter = d.isVisible();
            resultAfterEnter = d.result();
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(stillOpenAfterEsc) << enter;
        EXPECT_FALSE(stillOpenAfterEnter) << enter;
        EXPECT_EQ(resultAfterEnter, QDialog::Accepted) << enter;
    }
}

// Stands in for the accounting inconsistency list and records what the road asked of it.
class FakeList : public shared::InconsistencyScreen {
public:
    FakeList(QStringList& calls, std::function<int()> rows, bool failShow)
        : m_calls(calls), m_rows(std::move(rows)), m_failShow(failShow) {}
    int reopenList() override {
        m_calls << QStringLiteral("reopen");
        return m_rows();
    }
    // Logs before throwing, so a failed show still appears in the expected calls.
    void showModal() override {
        m_calls << QStringLiteral("show");
        if (m_failShow)
            throw std::runtime_error("tela falhou");
    }
    void scheduleDestruction() override {
        m_calls << QStringLiteral("destroy");
        // The object frees itself, so whoever holds it in a unique_ptr must release it before this
        // call or it is deleted twice. The call log lives outside and stays readable.
        delete this;
    }

private:
    QStringList& m_calls;
    std::function<int()> m_rows;
    bool m_failShow;
};

TEST_F(TF_ErroTest, AccountingRoadRecordsShowsAndResetsInOrder) {
    data->company(1, QStringLiteral("Transportes São João Ltda"));
    // The rounds build on each other. The first leaves rows, so the list is shown; its reset
    // empties the table, so the second counts 0 and skips "show". The third fails while showing,
    // yet the list is still destroyed, the reset still runs and the exception reaches the caller.
    struct Case {
        bool postingFails; // a failed posting leaves inconsistencies to record
        bool failShow;
        QStringList calls;
        bool throws;
    } cases[] = {
        {true, false, {"reopen", "show", "destroy"}, false},
        {false, false, {"reopen", "destroy"}, false},
        {true, true, {"reopen", "show", "destroy"}, true},
    };
    for (const Case& c : cases) {
        if (c.postingFails) {
            EXPECT_THROW(data->connection().exec(
                             QStringLiteral("SELECT \"VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR\"(1, 'NF', "
                                            "'123', 999999, NULL, 10)")),
                         erpdb::Error);
        }
        QStringList calls;
        // Runs on the builder's connection and stays out of the trace. The fake list calls it on
        // reopening, between the record and reset blocks, and the test calls it again afterwards.
        const auto count = [this] {
            return data->connection()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\""))
                .toInt();
        };
        // The factory holds references to this round's locals, so each round must install its own.
        shared::InconsistencyScreen::setFactory(
            [&] { return std::make_unique<FakeList>(calls, count, c.failShow); });
        log.clear();
        const QString raw = QStringLiteral("ORA-20000: CTB_ONLINE - inconsistências na contabilização");
        if (c.throws)
            EXPECT_THROW(dialog.Translate(nullptr, platform::db::DatabaseError(raw)), std::runtime_error);
        else
            dialog.Translate(nullptr, platform::db::DatabaseError(raw));
        EXPECT_EQ(calls, c.calls);
        // Just these two blocks in this order: the wording function is not asked on this road.
        EXPECT_EQ(log.sqls(),
                  (QStringList{QString::fromLatin1(kRecordBlock), QString::fromLatin1(kResetBlock)}));
        EXPECT_EQ(count(), 0) << "the table is emptied whatever the list did";
        EXPECT_TRUE(dialog.sMensagemTecnica.isEmpty());
        EXPECT_TRUE(dialog.Memo1->toPlainText().isEmpty());
    }
    // The factory is set on the class and would outlive the test, with references to locals that
    // are gone.
    shared::InconsistencyScreen::setFactory(nullptr);
}

// Lower case "ctb_online" takes the ordinary road: one wording query, a shown dialog, and neither
// the record nor the reset block.
TEST_F(TF_ErroTest, TheAccountingMarkIsCaseSensitive) {
    translate(QStringLiteral("falha ctb_online no lançamento"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(log.sqls(), QStringList{QString::fromLatin1(kWordingSql)});
}

} // namespace
