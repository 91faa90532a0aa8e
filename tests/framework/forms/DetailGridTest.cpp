// The detail form on the example register: saving in a transaction, the close question, deleting, the
// read-only display for users without update rights, the permission flags, the exit handler run once,
// texts in three languages and the Enter key.

#include "ExampleScreens.h"
#include "FormsTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/i18n/LanguageTexts.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <functional>

namespace formstest {
namespace {

using platform::db::DataSetState;
using platform::widgets::mrCancel;
using platform::widgets::mrNo;
using platform::widgets::mrYes;
using platform::widgets::SpeedButton;

// Each test starts with the browse form shown and its table open on three cost objects: 100 FROTA
// PESADA, 101 ADMINISTRAÇÃO and 102 MÁQUINAS. The browse and detail forms work on the same table,
// so its state and pending updates tell what the detail form did. The expected counts of 3 and 4
// rest on these rows.
class DetailGridTest : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // The base fixture is set up first. Showing the browse form must leave its table open,
        // which the assertion below checks; a fatal failure here makes gtest skip the test body.
        browse = std::make_unique<TF_ObjetoCusto>();
        browse->show();
        detail = browse->F_ObjetoCustoDetalhe;
        ASSERT_TRUE(browse->MainTable.isActive());
    }
    void TearDown() override {
        // The forms go before the base fixture is torn down, the reverse of SetUp. After this line
        // detail no longer points to a live form.
        browse.reset();
        FormsFixture::TearDown();
    }

    // Runs `display` (a call that shows the detail form modally) and `act` inside its modal loop; answers
    // whether the form was shown and its loop ended without the watchdog.
    bool during(const std::function<void()>& display, const std::function<void()>& act) {
        // The driver is created before display(), because display() returns only once the modal
        // loop has ended. Whatever act does must therefore run from within the loop, and act
        // itself has to bring the form to a close.
        testsupport::ModalDriver driver(
            [&](QWidget* w) {
                waitActive(w);
                act();
            },
            QStringLiteral("F_ObjetoCustoDetalhe"));
        display();
        // False also when the form was never shown, which is how a refused NovoRegistro is
        // recognised.
        return driver.acted() && !driver.timedOut();
    }
    platform::db::Query& table() { return browse->MainTable; }
    // A failed ASSERT returns from this helper alone: the test is marked as failed, but its body
    // runs on.
    void at(int code) { ASSERT_TRUE(table().locate(QStringLiteral("CODIGO_OBJETO_CUSTO"), code)) << code; }
    // Reads the database and not the table's cache, so it tells whether a row was really written.
    // The result is empty when there is no such row, which the delete tests use. Called inside an
    // open transaction, it already sees the rows written there.
    QString description(int code) {
        return scalar(
            QStringLiteral("SELECT DESCRICAO FROM \"VELDA_GER.OBJETO_CUSTO\" WHERE CODIGO_OBJETO_CUSTO = %1")
                .arg(code));
    }
    bool inTransaction() { return module->Database1.inTransaction(); }

    std::unique_ptr<TF_ObjetoCusto> browse;
    // Borrowed from the browse form and never deleted here.
    TF_ObjetoCustoDetalhe* detail = nullptr;
};

// NovoRegistro has put the table in Insert by the time the form is up. Only the click on B_Grava
// can end the loop here, so ended also proves that saving closes the form.
TEST_F(DetailGridTest, ANewRowIsSavedByGravaAndLeavingAfterwardsAsksNothing) {
    const bool ended = during([&] { detail->NovoRegistro(table()); },
                              [&] {
                                  EXPECT_EQ(table().state(), DataSetState::Insert);
                                  EXPECT_EQ(QApplication::focusWidget(), detail->edtCodigo)
                                      << "FirstTabField";
                                  typeInto(detail->edtCodigo, QStringLiteral("200"));
                                  typeInto(detail->edtDescricao, QStringLiteral("FROTA NOVA"));
                                  typeInto(detail->edtAtivo, QStringLiteral("1"));
                                  detail->B_Grava->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(description(200), QStringLiteral("FROTA NOVA"));
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(table().updatesPending()) << "the applied change is settled in the cache";
    EXPECT_EQ(table().state(), DataSetState::Browse);
}

// B_Novo writes the row but stays in the same modal loop, with the table in Insert again and the
// show handler run once more.
TEST_F(DetailGridTest, SaveAndNewSavesStartsTheNextRowAndPreparesTheScreenAgain) {
    int shownBefore = 0;
    const bool ended = during([&] { detail->NovoRegistro(table()); },
                              [&] {
                                  // Read inside the loop, because opening the form has already run
                                  // the show handler once and that run must not count.
                                  shownBefore = detail->shows;
                                  typeInto(detail->edtCodigo, QStringLiteral("201"));
                                  typeInto(detail->edtDescricao, QStringLiteral("FROTA UM"));
                                  typeInto(detail->edtAtivo, QStringLiteral("1"));
                                  detail->B_Novo->click();
                                  EXPECT_EQ(description(201), QStringLiteral("FROTA UM"));
                                  EXPECT_EQ(table().state(), DataSetState::Insert);
                                  EXPECT_EQ(detail->shows, shownBefore + 1);
                                  detail->B_Sair->click(); // the fresh row holds nothing: no question
                              });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    // Three rows from the start plus 201. The second, empty row was dropped on leaving.
    EXPECT_EQ(costObjects(), 4);
}

TEST_F(DetailGridTest, SaveAndNewWorksOnAFormWithoutAShowHandler) {
    // Save-and-new runs the show handler again, so an absent one has to be skipped and not called.
    detail->OnShow = nullptr;
    const bool ended = during([&] { detail->NovoRegistro(table()); },
                              [&] {
                                  typeInto(detail->edtCodigo, QStringLiteral("202"));
                                  typeInto(detail->edtDescricao, QStringLiteral("FROTA DOIS"));
                                  typeInto(detail->edtAtivo, QStringLiteral("0"));
                                  detail->B_Novo->click();
                                  EXPECT_EQ(table().state(), DataSetState::Insert);
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(description(202), QStringLiteral("FROTA DOIS"));
}

// The row began as an insert, yet after the refusal the table is in Edit with the typed values
// still in the fields and in the edits. The rollback left no row 203 behind, so the second click
// must still insert it, not update it.
TEST_F(DetailGridTest, ASaveRefusedByAConstraintRollsBackAndKeepsTheTypedValuesInEdit) {
    const bool ended =
        during([&] { detail->NovoRegistro(table()); },
               [&] {
                   typeInto(detail->edtCodigo, QStringLiteral("203"));
                   typeInto(detail->edtDescricao, QStringLiteral("FROTA TRÊS"));
                   typeInto(detail->edtAtivo, QStringLiteral("5")); // ATIVO is 0 or 1
                   detail->B_Grava->click();
                   // The click returns normally: the error ends up in the fixture's list and does
                   // not reach this lambda.
                   EXPECT_EQ(errors.size(), 1) << "shown through the application's handler";
                   EXPECT_TRUE(detail->isVisible()) << "the form stays open";
                   EXPECT_FALSE(inTransaction()) << "rolled back";
                   // Still the three original rows, so nothing of 203 was left behind.
                   EXPECT_EQ(costObjects(), 3);
                   EXPECT_EQ(table().state(), DataSetState::Edit);
                   EXPECT_EQ(table().fieldByName(QStringLiteral("DESCRICAO")).asString(),
                             QStringLiteral("FROTA TRÊS"));
                   EXPECT_EQ(table().fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("5"));
                   EXPECT_EQ(detail->edtDescricao->text(), QStringLiteral("FROTA TRÊS"));
                   // Corrected, the same row saves.
                   typeInto(detail->edtAtivo, QStringLiteral("1"));
                   detail->B_Grava->click();
               });
    EXPECT_TRUE(ended);
    // Still one error, so the corrected save added none.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(description(203), QStringLiteral("FROTA TRÊS"));
    EXPECT_FALSE(inTransaction());
}

TEST_F(DetailGridTest, OnCommitRunsInsideTheTransactionAfterTheRowIsWritten) {
    QList<bool> calls;
    QStringList seen;
    // The handler gets false after a save and true after a delete.
    detail->OnCommit = [&](bool deleting) {
        calls << deleting;
        // A bool turned into a number gives 1 or 0, so an entry reads as 1/FROTA QUATRO when the
        // transaction is open and the row can already be read. A call before the write would give
        // an empty description, and one after the commit a leading 0.
        seen << QString::number(inTransaction()) + QLatin1Char('/') + description(204);
    };
    const bool ended = during([&] { detail->NovoRegistro(table()); },
                              [&] {
                                  typeInto(detail->edtCodigo, QStringLiteral("204"));
                                  typeInto(detail->edtDescricao, QStringLiteral("FROTA QUATRO"));
                                  typeInto(detail->edtAtivo, QStringLiteral("1"));
                                  detail->B_Grava->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_EQ(calls, QList<bool>{false});
    EXPECT_EQ(seen, QStringList{QStringLiteral("1/FROTA QUATRO")});

    at(204);
    // With no question asked, mrYes counts as the answer, so the delete goes ahead and calls the
    // handler a second time.
    detail->ExcluiRegistro(table(), false, mrYes);
    EXPECT_EQ(calls, (QList<bool>{false, true}));
    EXPECT_TRUE(description(204).isEmpty());
}

// The handler runs after the row is written, so an exception there must take the written row back
// as well. Row 101 reads ADMINISTRAÇÃO again in the database while the form stays open in Edit
// with the change still pending.
TEST_F(DetailGridTest, AFailingOnCommitUndoesTheSave) {
    detail->OnCommit = [](bool) { throw std::runtime_error("falha no processamento"); };
    at(101);
    const bool ended = during([&] { detail->AlteraRegistro(table()); },
                              [&] {
                                  typeInto(detail->edtDescricao, QStringLiteral("ADMINISTRAÇÃO GERAL"));
                                  detail->B_Grava->click();
                                  EXPECT_EQ(errors, QStringList{QStringLiteral("falha no processamento")});
                                  EXPECT_EQ(description(101), QStringLiteral("ADMINISTRAÇÃO"));
                                  EXPECT_EQ(table().state(), DataSetState::Edit);
                                  // The answer has to be set before the click, because the
                                  // question comes up and is answered while the click is being
                                  // handled. The pending change makes it appear, and No drops the
                                  // change so that the loop can end.
                                  boxes.answer(mrNo);
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(description(101), QStringLiteral("ADMINISTRAÇÃO"));
}

TEST_F(DetailGridTest, TheCloseQuestionHasThreeAnswers) {
    // The order matters: all three rounds edit row 100, and only Yes changes what is stored. It
    // comes last so that Cancel and No both still find FROTA PESADA.
    for (const int answer : {int(mrCancel), int(mrNo), int(mrYes)}) {
        SCOPED_TRACE(answer);
        // Drops the boxes of the round before, so that the first one shown below belongs to this
        // round.
        boxes.clear();
        at(100);
        bool openAfterQuestion = false;
        const bool ended = during(
            [&] { detail->AlteraRegistro(table()); },
            [&] {
                // The answer's number makes the text different from the stored one and different
                // in each round.
                typeInto(detail->edtDescricao, QStringLiteral("FROTA PESADA %1").arg(answer));
                boxes.answer(answer);
                detail->B_Sair->click();
                openAfterQuestion = detail->isVisible();
                // Reached only after Cancel, which must leave both the edit state and the typed
                // text in place. The second click, answered with No, then ends the loop.
                if (openAfterQuestion) {
                    EXPECT_EQ(table().state(), DataSetState::Edit);
                    EXPECT_EQ(detail->edtDescricao->text(), QStringLiteral("FROTA PESADA %1").arg(answer));
                    boxes.answer(mrNo);
                    detail->B_Sair->click();
                }
            });
        EXPECT_TRUE(ended);
        ASSERT_FALSE(boxes.shown().isEmpty());
        // The first box is the one to check, since the Cancel round asks a second time on its way
        // out.
        const auto& question = boxes.shown().front();
        EXPECT_EQ(question.text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        EXPECT_EQ(question.buttons, (QList<int>{mrYes, mrNo, mrCancel}));
        EXPECT_EQ(openAfterQuestion, answer == mrCancel);
        const QString expected =
            answer == mrYes ? QStringLiteral("FROTA PESADA %1").arg(answer) : QStringLiteral("FROTA PESADA");
        EXPECT_EQ(description(100), expected);
        // The table's own copy must agree with the database: the new text after Yes, the old one
        // after No, even though the typed text had been in the field.
        EXPECT_EQ(table().fieldByName(QStringLiteral("DESCRICAO")).asString(), expected);
        EXPECT_EQ(table().state(), DataSetState::Browse);
        EXPECT_FALSE(table().updatesPending());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

// Yes starts a save that the database refuses, since ATIVO is 0 or 1 and 7 was typed. Closing must
// then be called off, or the typed data would be lost with the form.
TEST_F(DetailGridTest, ASaveFailingOnTheCloseQuestionKeepsTheFormOpen) {
    at(102);
    bool openAfterYes = false;
    const bool ended = during([&] { detail->AlteraRegistro(table()); },
                              [&] {
                                  typeInto(detail->edtAtivo, QStringLiteral("7"));
                                  boxes.answer(mrYes);
                                  detail->B_Sair->click();
                                  openAfterYes = detail->isVisible();
                                  EXPECT_EQ(errors.size(), 1);
                                  EXPECT_EQ(table().state(), DataSetState::Edit);
                                  EXPECT_FALSE(inTransaction());
                                  // The row is still in Edit with the bad value, so the question
                                  // comes a second time, and No gets out without saving.
                                  boxes.answer(mrNo);
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(openAfterYes) << "the error is shown and the form stays open";
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT ATIVO FROM \"VELDA_GER.OBJETO_CUSTO\" WHERE CODIGO_OBJETO_CUSTO = 102")),
              QStringLiteral("1"));
    // After No the table shows the stored 1 again and not the typed 7.
    EXPECT_EQ(table().fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("1"));
}

// One call of ExcluiRegistro: pergunta says whether to ask, and retorno is taken as the answer
// when it does not ask.
struct DeleteCase {
    bool pergunta;
    int retorno;
    int answer; // of the question, when asked
    bool deleted;
};

TEST_F(DetailGridTest, ExcluiRegistroDeletesOnlyOnYes) {
    // Without a question only mrYes deletes; mrNo, mrCancel and 0 leave the row. When the question
    // is asked, its answer alone decides: in the last case retorno is mrYes, but the user says No
    // and the row stays.
    const DeleteCase cases[] = {
        {false, mrYes, 0, true}, {false, mrNo, 0, false}, {false, mrCancel, 0, false},
        {false, 0, 0, false},    {true, 0, mrYes, true},  {true, mrYes, mrNo, false},
    };
    // Each case gets a row of its own, 301 to 306, because a deleted one could not serve the next
    // case.
    int code = 300;
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pergunta << ' ' << c.retorno << ' ' << c.answer);
        ++code;
        // QString::arg fills both places, so the first case inserts row 301 with the description
        // APAGAR 301.
        data->connection().exec(
            QStringLiteral("INSERT INTO \"VELDA_GER.OBJETO_CUSTO\" VALUES (%1, 'APAGAR %1', 1)").arg(code));
        // The insert went past the open table, so it is closed and opened again to fetch the new
        // row before locating it.
        table().close();
        table().open();
        at(code);
        boxes.clear();
        if (c.pergunta)
            boxes.answer(c.answer);
        detail->ExcluiRegistro(table(), c.pergunta, c.retorno);
        // Checked on both sides: the row must be gone from, or still in, the database and the
        // table's own list alike.
        EXPECT_EQ(description(code).isEmpty(), c.deleted);
        EXPECT_EQ(table().locate(QStringLiteral("CODIGO_OBJETO_CUSTO"), code), !c.deleted);
        EXPECT_EQ(boxes.texts(),
                  c.pergunta ? QStringList{QStringLiteral("Deseja excluir registro?")} : QStringList{});
        EXPECT_FALSE(inTransaction());
        EXPECT_FALSE(table().updatesPending());
    }
}

TEST_F(DetailGridTest, ExcluiRegistroWithoutDeleteRightsAsksAndDeletesNothing) {
    // The three flags withhold, in order, the right to insert, to update and to delete.
    restrict(false, false, true);
    at(102);
    // Both ways in are tried, with and without the question. The refusal must come before the
    // question, so no box may appear even though retorno is mrYes.
    detail->ExcluiRegistro(table(), true, mrYes);
    detail->ExcluiRegistro(table(), false, mrYes);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(description(102), QStringLiteral("MÁQUINAS"));
}

TEST_F(DetailGridTest, AFailedDeleteIsRolledBackAndTheCacheDiscarded) {
    // A vehicle refers to cost object 100: the database refuses to delete it.
    at(100);
    // Called straight from the test, the failure comes out as an exception and is not collected in
    // errors as a failed save from the button is. The rollback and the discarding of the cached
    // delete must be done before it gets here.
    EXPECT_THROW(detail->ExcluiRegistro(table(), false, mrYes), std::exception);
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(table().updatesPending());
    EXPECT_EQ(description(100), QStringLiteral("FROTA PESADA"));
    EXPECT_TRUE(table().locate(QStringLiteral("CODIGO_OBJETO_CUSTO"), 100)) << "the row is back in the list";
}

// What the read-only display must leave switched off, and what it must leave alone.
void expectReadOnly(TF_ObjetoCustoDetalhe& detail) {
    // Saving and adding are switched off, but the two ways out stay on, or the modal form could
    // not be left.
    EXPECT_FALSE(detail.B_Novo->isEnabled());
    EXPECT_FALSE(detail.B_Grava->isEnabled());
    EXPECT_TRUE(detail.B_Sair->isEnabled());
    EXPECT_FALSE(detail.Novo1->isEnabled());
    EXPECT_FALSE(detail.Grava1->isEnabled());
    EXPECT_FALSE(detail.Adiciona1->isEnabled());
    EXPECT_TRUE(detail.Sair1->isEnabled());
    // The grid is made read-only and not checked for being disabled.
    EXPECT_TRUE(detail.grdVeiculos->isReadOnly());
    EXPECT_TRUE(detail.edtDescricao->isEnabled()) << "data edits are not touched";
    EXPECT_FALSE(detail.OnShow) << "the show handler is parked";
}

// The counterpart of expectReadOnly: the same controls, each back on, and the show handler in its
// place again.
void expectEditable(TF_ObjetoCustoDetalhe& detail) {
    EXPECT_TRUE(detail.B_Novo->isEnabled());
    EXPECT_TRUE(detail.B_Grava->isEnabled());
    EXPECT_TRUE(detail.B_Sair->isEnabled());
    EXPECT_TRUE(detail.Novo1->isEnabled());
    EXPECT_TRUE(detail.Grava1->isEnabled());
    EXPECT_TRUE(detail.Adiciona1->isEnabled());
    EXPECT_TRUE(detail.Sair1->isEnabled());
    EXPECT_FALSE(detail.grdVeiculos->isReadOnly());
    EXPECT_TRUE(detail.OnShow);
}

// AlteraRegistro still shows the form, but with the saving controls off. The screen's show handler
// runs first and is then put aside. The controls it touched are recorded, and NovoRegistro uses
// that record to bring them back.
TEST_F(DetailGridTest, WithoutUpdateRightsTheRecordIsReadOnlyAndNovoRegistroUndoesIt) {
    restrict(false, true, false);
    at(100);
    const int shows = detail->shows;
    bool ended = during([&] { detail->AlteraRegistro(table()); },
                        [&] {
                            expectReadOnly(*detail);
                            EXPECT_EQ(detail->shows, shows + 1) << "the screen's show handler ran first";
                            EXPECT_GT(detail->SavedObjectsCount, 1);
                            // Typing is possible because the edits stay enabled. The rule is kept
                            // by leaving no way to save: the button and Ctrl+S are both tried and
                            // must do nothing.
                            typeInto(detail->edtDescricao, QStringLiteral("NÃO PODE"));
                            detail->B_Grava->click(); // disabled: nothing
                            press(Qt::Key_S, Qt::ControlModifier);
                            detail->B_Sair->click();
                        });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(boxes.shown().isEmpty()) << "closing asks nothing";
    EXPECT_EQ(description(100), QStringLiteral("FROTA PESADA"));
    EXPECT_EQ(table().state(), DataSetState::Browse);
    // The typed text is thrown away on leaving, without a question, and the table shows the stored
    // value again.
    EXPECT_EQ(table().fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("FROTA PESADA"));

    restrict(false, false, false);
    ended = during([&] { detail->NovoRegistro(table()); },
                   [&] {
                       expectEditable(*detail);
                       // Zero says that the record has been used up, so the next read-only display
                       // starts a fresh one.
                       EXPECT_EQ(detail->SavedObjectsCount, 0);
                       detail->B_Sair->click();
                   });
    EXPECT_TRUE(ended);
}

// A second read-only display must first undo the one before it. If it did not, it would record the
// switched-off states and the missing show handler as the normal ones, and NovoRegistro would have
// nothing to bring back.
TEST_F(DetailGridTest, TwoReadOnlyDisplaysInARowAreStillUndoneByNovoRegistro) {
    restrict(false, true, false);
    at(100);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Read anew in each round. The show handler has to run in the second round as well, which
        // it can do only if it was put back after the first.
        const int shows = detail->shows;
        const bool ended = during([&] { detail->AlteraRegistro(table()); },
                                  [&] {
                                      expectReadOnly(*detail);
                                      EXPECT_EQ(detail->shows, shows + 1)
                                          << "the parked handler was put back";
                                      detail->B_Sair->click();
                                  });
        EXPECT_TRUE(ended);
    }
    // Still without update rights: a new row is not a change of an existing one.
    const bool ended = during([&] { detail->NovoRegistro(table()); },
                              [&] {
                                  expectEditable(*detail);
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
}

// Update rights do not matter for a new row, so the form is fully editable. Leaving it with Sair
// still drops the typed row without asking, and it must vanish from the table's list as well as
// stay out of the database.
TEST_F(DetailGridTest, WithoutUpdateRightsANewRowLeftWithSairIsCancelledWithoutAQuestion) {
    restrict(false, true, false);
    const bool ended = during([&] { detail->NovoRegistro(table()); },
                              [&] {
                                  expectEditable(*detail);
                                  typeInto(detail->edtCodigo, QStringLiteral("205"));
                                  typeInto(detail->edtDescricao, QStringLiteral("FROTA CINCO"));
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(table().state(), DataSetState::Browse);
    EXPECT_EQ(table().recordCount(), 3);
    EXPECT_EQ(costObjects(), 3);
}

TEST_F(DetailGridTest, WithoutInsertRightsNovoRegistroShowsNothingAndTheNewCommandIsOff) {
    restrict(true, false, false);
    const int rows = table().recordCount();
    const int shows = detail->shows;
    // The form is not shown, so the empty act never runs and during() answers false. The checks
    // below make sure that no row was started on the way either.
    EXPECT_FALSE(during([&] { detail->NovoRegistro(table()); }, [] {}));
    EXPECT_EQ(detail->shows, shows);
    EXPECT_EQ(table().state(), DataSetState::Browse);
    EXPECT_EQ(table().recordCount(), rows);

    at(101);
    const bool ended = during([&] { detail->AlteraRegistro(table()); },
                              [&] {
                                  EXPECT_FALSE(detail->B_Novo->isEnabled());
                                  EXPECT_FALSE(detail->Novo1->isEnabled());
                                  EXPECT_TRUE(detail->B_Grava->isEnabled());
                                  // Insert is the shortcut of Novo1. With that action off, the key
                                  // must neither leave the Edit state nor add a row.
                                  press(Qt::Key_Insert);
                                  EXPECT_EQ(table().state(), DataSetState::Edit);
                                  EXPECT_EQ(table().recordCount(), rows);
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_EQ(costObjects(), 3);
}

// ConsultaRegistro shows the record without putting the table into Edit.
TEST_F(DetailGridTest, ConsultaRegistroSwitchesSavingOffOnlyWhileItShows) {
    detail->B_Novo->setEnabled(true);
    // One control starts on and another off. Had the form simply switched everything on
    // afterwards, Grava1 would come back enabled and the test would fail.
    detail->Grava1->setEnabled(false);
    at(102);
    // Cleared after the setup, so that only statements from ConsultaRegistro onwards are searched
    // below.
    log.clear();
    const bool ended = during([&] { detail->ConsultaRegistro(table()); },
                              [&] {
                                  EXPECT_FALSE(detail->B_Grava->isEnabled());
                                  EXPECT_FALSE(detail->B_Novo->isEnabled());
                                  EXPECT_FALSE(detail->Grava1->isEnabled());
                                  EXPECT_FALSE(detail->Novo1->isEnabled());
                                  EXPECT_EQ(table().state(), DataSetState::Browse);
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(detail->B_Grava->isEnabled());
    EXPECT_TRUE(detail->B_Novo->isEnabled());
    EXPECT_FALSE(detail->Grava1->isEnabled()) << "each gets its own state back";
    EXPECT_TRUE(detail->Novo1->isEnabled());
    for (const auto& s : log.statements)
        EXPECT_FALSE(s.sql.contains(QStringLiteral("NO_INSERT"))) << "the flags are not read";
}

// An empty description is refused by the field's exit handler. A save has to run that handler
// first, as the button can be clicked while the focus has not left the field.
TEST_F(DetailGridTest, TheExitCheckRunsOnceBeforeASaveAndItsRefusalStopsTheSave) {
    at(101);
    const bool ended = during(
        [&] { detail->AlteraRegistro(table()); },
        [&] {
            typeInto(detail->edtDescricao, QString());
            detail->edtDescricao->clear();
            // Read just before the click, so that exits during typing do not count.
            const int before = detail->descricaoExits;
            detail->B_Grava->click();
            EXPECT_EQ(detail->descricaoExits, before + 1);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Informe a descrição do objeto de custo.")});
            EXPECT_TRUE(errors.isEmpty()) << "a silent stop after the warning";
            EXPECT_TRUE(detail->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), detail->edtDescricao) << "the focus is back on the field";
            EXPECT_EQ(description(101), QStringLiteral("ADMINISTRAÇÃO"));

            // The keys go in while the focus stays in the field, so its exit handler has not yet
            // seen this text.
            QTest::keyClicks(detail->edtDescricao, QStringLiteral("ADMINISTRAÇÃO CENTRAL"));
            const int second = detail->descricaoExits;
            // The handler is called once by ExecutaOnExit itself. Moving the focus out and back to
            // write the pending text would call it again, so it is detached for that time; the
            // last checks of this block see that focus and handler are both back.
            detail->ExecutaOnExit();
            EXPECT_EQ(detail->descricaoExits, second + 1) << "exactly once, not again on leaving the field";
            EXPECT_EQ(table().fieldByName(QStringLiteral("DESCRICAO")).asString(),
                      QStringLiteral("ADMINISTRAÇÃO CENTRAL"))
                << "the pending text is written";
            EXPECT_EQ(QApplication::focusWidget(), detail->edtDescricao);
            EXPECT_TRUE(detail->edtDescricao->onExit) << "the handler is attached again";
            // With a description present the check passes, and this click saves the row and ends
            // the loop.
            detail->B_Grava->click();
        });
    EXPECT_TRUE(ended);
    EXPECT_EQ(description(101), QStringLiteral("ADMINISTRAÇÃO CENTRAL"));
}

// Enter follows the same rules here as on the simple screens, but with the table in Edit, where it
// must not save the record.
TEST_F(DetailGridTest, EnterMovesOnButBreaksTheLineInTheNotesAndWalksTheGridRow) {
    at(100);
    const bool ended = during([&] { detail->AlteraRegistro(table()); },
                              [&] {
                                  ASSERT_EQ(QApplication::focusWidget(), detail->edtCodigo);
                                  press(Qt::Key_Return);
                                  EXPECT_EQ(QApplication::focusWidget(), detail->edtDescricao);
                                  press(Qt::Key_Return);
                                  // Two presses lead from edtDescricao to the notes, passing one
                                  // control on the way.
                                  press(Qt::Key_Return);
                                  EXPECT_EQ(QApplication::focusWidget(), detail->mmoObservacao);
                                  QTest::keyClicks(detail->mmoObservacao, QStringLiteral("a"));
                                  press(Qt::Key_Return);
                                  QTest::keyClicks(detail->mmoObservacao, QStringLiteral("b"));
                                  EXPECT_EQ(detail->mmoObservacao->toPlainText(), QStringLiteral("a\nb"));
                                  EXPECT_EQ(QApplication::focusWidget(), detail->mmoObservacao);

                                  detail->grdVeiculos->setFocus();
                                  detail->qryVeiculos.setRecNo(2);
                                  // Column 2 is the last one, so the next Enter goes back to
                                  // column 0 and stays on the second vehicle.
                                  detail->grdVeiculos->setSelectedColumn(2);
                                  press(Qt::Key_Return);
                                  EXPECT_EQ(detail->grdVeiculos->selectedColumn(), 0);
                                  EXPECT_EQ(detail->qryVeiculos.recNo(), 2);
                                  EXPECT_EQ(table().state(), DataSetState::Edit) << "Enter saves nothing";
                                  detail->B_Sair->click();
                              });
    EXPECT_TRUE(ended);
    // Text typed into the notes is not a change of the record: the table is in Edit, yet leaving
    // asks nothing.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DetailGridTest, TheDetailFormSpeaksThreeLanguages) {
    struct Case {
        int language;
        QString novo, grava, sair, adiciona, exclui, ids0, ids1;
    };
    // The ampersands mark the access keys and belong to the compared texts. IDS_0 is the question
    // before a delete and IDS_1 the one on closing. The caption of B_Grava is the same in all
    // three languages.
    const Case cases[] = {
        {1, "&Novo", "&Grava", "&Sair", "&Adiciona", "&Exclui", "Deseja excluir registro?",
         "Dados alterados. Deseja gravar o registro?"},
        {2, "&Nuevo", "&Grava", "&Salir", "&Añade", "&Borra", "Desea borrar el registro?",
         "Desea gravar el registro?"},
        {3, "&New", "&Grava", "E&xit", "&Adds", "&Delete", "Do you delete record?", "Do you save record?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The form already exists when the language is switched, so its captions have to change in
        // place.
        module->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(detail->B_Novo->text(), c.novo);
        EXPECT_EQ(detail->B_Grava->text(), c.grava);
        EXPECT_EQ(detail->B_Sair->text(), c.sair);
        EXPECT_EQ(detail->Adiciona1->text(), c.adiciona);
        EXPECT_EQ(detail->Exclui1->text(), c.exclui);
        EXPECT_EQ(detail->siLang_F_DetailGrid5->string(QStringLiteral("IDS_0")), c.ids0);
        EXPECT_EQ(detail->siLang_F_DetailGrid5->string(QStringLiteral("IDS_1")), c.ids1);
    }
    // The close question follows the language too.
    at(102);
    // The loop above ended with language 3, so the question must now come up in English.
    during([&] { detail->AlteraRegistro(table()); },
           [&] {
               typeInto(detail->edtDescricao, QStringLiteral("MACHINES"));
               boxes.answer(mrNo);
               detail->B_Sair->click();
           });
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Do you save record?")});
    // The hints stay in Portuguese although language 3 is active.
    EXPECT_EQ(detail->B_Grava->hint(), QStringLiteral("Gravar e fechar a tela"));
    EXPECT_EQ(detail->B_Novo->hint(), QStringLiteral("Gravar e inserir um registro"));
    EXPECT_EQ(detail->B_Sair->hint(), QStringLiteral("Fechar a janela"));
}

TEST_F(DetailGridTest, TheShortCutsOfTheMenus) {
    // Novo1 and Adiciona1 both carry the Insert key.
    EXPECT_EQ(detail->Novo1->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(detail->Grava1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(detail->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(detail->Adiciona1->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(detail->Modifica1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(detail->Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    at(102);
    const bool ended = during([&] { detail->AlteraRegistro(table()); },
                              [&] {
                                  typeInto(detail->edtDescricao, QStringLiteral("MÁQUINAS PESADAS"));
                                  // Nothing else closes the form in this block, so the key must go
                                  // the same way as B_Grava: save, then end the loop.
                                  press(Qt::Key_S, Qt::ControlModifier);
                              });
    EXPECT_TRUE(ended) << "Ctrl+S saves and closes";
    EXPECT_EQ(description(102), QStringLiteral("MÁQUINAS PESADAS"));
    // The row is altered again but nothing is typed, so Esc has nothing to save.
    const bool escaped = during([&] { detail->AlteraRegistro(table()); }, [&] { press(Qt::Key_Escape); });
    EXPECT_TRUE(escaped) << "Esc leaves";
}

// A detail screen with more tool-bar buttons than the record of a read-only display holds.
class CrowdedDetail : public framework::TF_DetailGrid5 {
public:
    explicit CrowdedDetail(QWidget* parent) : TF_DetailGrid5(parent) {
        // It carries the object name of the real detail form, the same name the drivers below are
        // given.
        setObjectName(QStringLiteral("F_ObjetoCustoDetalhe"));
        for (int i = 0; i < 600; ++i) {
            // Placed in the client area, which owns the buttons, after the base class has made its
            // own controls. The list only borrows them.
            auto* b = new SpeedButton(QStringLiteral("B%1").arg(i), clientArea());
            extras << b;
        }
    }
    QList<SpeedButton*> extras;
};

TEST_F(DetailGridTest, AReadOnlyDisplayNeverWritesPastItsRecord) {
    // The browse form is its Qt parent, but as a local it is destroyed at the end of the test,
    // before TearDown resets the browse form. Otherwise the parent would delete an object that
    // lives on the stack.
    CrowdedDetail crowded(browse.get());
    restrict(false, true, false);
    at(101);
    testsupport::ModalDriver driver(
        [&](QWidget*) {
            // The count stops exactly at kSavedSlots although the form has more controls than
            // that. Writing must end there, while the switching off goes on through the remaining
            // controls.
            EXPECT_EQ(crowded.SavedObjectsCount, framework::TF_DetailGrid5::kSavedSlots);
            int on = 0;
            for (auto* b : crowded.extras)
                on += b->isEnabled();
            EXPECT_EQ(on, 0) << "beyond the record, controls are still switched off";
            EXPECT_TRUE(crowded.B_Sair->isEnabled());
            crowded.B_Sair->click();
        },
        QStringLiteral("F_ObjetoCustoDetalhe"));
    crowded.AlteraRegistro(table());
    EXPECT_TRUE(driver.acted());

    // The rights are given back, so whatever is still off below is off for want of a record and
    // not for want of rights.
    restrict(false, false, false);
    testsupport::ModalDriver again(
        [&](QWidget*) {
            // These come back even though the slots ran out, so they must be among the recorded
            // controls and not in the overflow.
            EXPECT_TRUE(crowded.B_Novo->isEnabled());
            EXPECT_TRUE(crowded.B_Grava->isEnabled());
            EXPECT_TRUE(crowded.Grava1->isEnabled());
            int on = 0;
            for (auto* b : crowded.extras)
                on += b->isEnabled();
            // How many extras fit depends on the slots that other controls take, so the test sets
            // bounds and no exact number: 501 to 599 enabled buttons pass.
            EXPECT_GT(on, 500) << "the recorded ones are back";
            EXPECT_LT(on, 600) << "the unrecorded ones stay off";
            crowded.B_Sair->click();
        },
        QStringLiteral("F_ObjetoCustoDetalhe"));
    crowded.NovoRegistro(table());
    EXPECT_TRUE(again.acted());
    // Undoing empties the record even when it was full.
    EXPECT_EQ(crowded.SavedObjectsCount, 0);
}

TEST_F(DetailGridTest, Screenshot) {
    at(100);
    QString path;
    during([&] { detail->AlteraRegistro(table()); },
           [&] {
               // Lets pending layout and paint events run before the picture is taken.
               QApplication::processEvents();
               // The picture shows the record being altered and its two vehicles.
               EXPECT_TRUE(detail->edtDescricao->isVisible());
               EXPECT_EQ(detail->edtCodigo->text(), QStringLiteral("100"));
               EXPECT_EQ(detail->edtDescricao->text(), QStringLiteral("FROTA PESADA"));
               EXPECT_TRUE(detail->grdVeiculos->isVisible());
               // Both vehicles belong to cost object 100, the row located at the start.
               EXPECT_EQ(detail->grdVeiculos->model()->rowCount(), 2);
               path = testsupport::saveScreenshot(detail, QStringLiteral("framework_detail_objeto_custo"));
               // Nothing was changed, so the form closes without a question and the loop ends.
               detail->B_Sair->click();
           });
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
} // namespace formstest
