// The filter dialog on a real database: its layout, its row handlers, the statements it writes (through the
// statement trace), the values always bound, and the failures that leave the caller's query as it was.

#include "FormsTestSupport.h"
#include "framework/FilterClauses.h"
#include "framework/TF_FiltroGlobal2.h"
#include "platform/db/DbError.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>
#include <sqlite3.h>

namespace formstest {
namespace {

using framework::FilterClauses;
using framework::TF_FiltroGlobal2;
using platform::db::Query;

// A criterion as a user enters it: the navigator's insert, then the boxes of the new row.
struct Typed {
    // An empty conector, valor1 or valor2 means the user leaves that box alone, so the new row
    // keeps its default there. The field and the operator are always chosen.
    QString conector, campo, operador, valor1, valor2;
};

// Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by hand
// to make handlers of that signal run as they would after a click.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    // findText gives -1 for a missing entry. A failed ASSERT leaves only this function; the caller
    // goes on.
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// Types one criterion into the row the insert button has just made. The boxes are found by
// position: if the first visible row shows record 2 and the new record is number 9, the index is
// 7, the last of eight rows. The dialog must be on screen, since the values go in by mouse and
// keyboard.
void enter(TF_FiltroGlobal2& d, const Typed& t) {
    d.DBNavigatorInsert->click();
    const int row = d.Q_Criterio.recNo() - d.recordOfRow(0);
    ASSERT_GE(row, 0);
    ASSERT_LT(row, TF_FiltroGlobal2::kVisibleRows);
    const TF_FiltroGlobal2::Row& r = d.rows[row];
    if (!t.conector.isEmpty())
        choose(r.DBComboBox3, t.conector);
    choose(r.DBComboBox1, t.campo);
    // The operator is chosen before the values because a change of operator can clear a value and
    // decides which value boxes may be typed in.
    choose(r.DBComboBox2, t.operador);
    for (auto [box, text] : {std::pair{r.DBEdit1, t.valor1}, std::pair{r.DBEdit2, t.valor2}}) {
        if (text.isEmpty())
            continue;
        // The click comes first because it is after a click that a box shows whether the operator
        // uses it. Typing into a read-only box would change nothing, so the assertion below
        // reports the cause rather than a puzzling result later on.
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_FALSE(box->isReadOnly()) << box->objectName().toStdString();
        QTest::keyClicks(box, text);
    }
}

class FilterDialogTest : public FormsFixture {
protected:
    // The table is opened after the base class has set up the database. Its statement has both
    // marker lines, between which the dialog places its conditions.
    void SetUp() override {
        FormsFixture::SetUp();
        table.setName(QStringLiteral("MainTable"));
        table.sql().setLines({
            QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO"),
            QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO"),
            QStringLiteral("/* Clausula WHERE */"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral("ORDER BY CODIGO_OBJETO_CUSTO"),
        });
        table.open();
    }

    // Runs the dialog on `target`: `criteria` entered through its boxes, then OK (or Cancel).
    void filter(TF_FiltroGlobal2& dialog, Query& target, const QList<Typed>& criteria, bool ok = true) {
        // Filtro blocks in a modal dialog, so the driver has to exist before that call. Its
        // callback then works the boxes while Filtro is still waiting.
        testsupport::ModalDriver driver(
            [&](QWidget*) {
                // A failed assertion inside enter ends only that call, so the button below is
                // still pressed and the test does not hang in the dialog.
                for (const Typed& t : criteria)
                    enter(dialog, t);
                (ok ? dialog.B_OK : dialog.B_Cancela)->click();
            },
            QStringLiteral("F_FiltroGlobal2"));
        // An exception from here skips the two checks below and reaches the test, which is what
        // the tests of failing filters catch.
        dialog.Filtro(target);
        EXPECT_TRUE(driver.acted());
        EXPECT_FALSE(driver.timedOut());
    }
    // Uses a fresh dialog per call, so the criteria of one call do not reach the next through it.
    // lastOK is set only when Filtro returns normally; tests that expect an exception therefore
    // keep their own dialog and ask it directly.
    void filter(Query& target, const QList<Typed>& criteria, bool ok = true) {
        TF_FiltroGlobal2 dialog;
        filter(dialog, target, criteria, ok);
        lastOK = dialog.OK();
    }

    // The statements that reached the database since the log was cleared, those naming `fragment` only.
    QList<testsupport::TracedStatement> traced(const QString& fragment) const {
        QList<testsupport::TracedStatement> out;
        for (const auto& s : log.statements)
            if (s.sql.contains(fragment))
                out << s;
        return out;
    }
    // Walks the whole result in the order of the statement and leaves the query at its end.
    QStringList descriptions(Query& q) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("DESCRICAO")).asString();
        return out;
    }

    Query table{QStringLiteral("Data_Base")};
    bool lastOK = false;
};

TEST_F(FilterDialogTest, TheDialogIsLaidOutAsDefined) {
    TF_FiltroGlobal2 d;
    // Shown without a modal loop, so no driver is needed, yet the rows count as visible.
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Filtro"));
    EXPECT_EQ(d.size(), QSize(602, 309));
    EXPECT_EQ(d.B_OK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(d.B_Cancela->text(), QStringLiteral("&Cancela"));
    EXPECT_EQ(d.B_OK->size(), QSize(76, 25));
    EXPECT_EQ(d.B_Cancela->size(), QSize(76, 25));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Critério de Seleção"));
    EXPECT_TRUE(d.Label1->font().bold());
    EXPECT_EQ(d.Label1->font().pointSize(), 10);
    EXPECT_EQ((QStringList{d.Label2->text(), d.Label3->text(), d.Label4->text()}),
              (QStringList{QStringLiteral("Campo"), QStringLiteral("Operador"), QStringLiteral("Valor")}));
    EXPECT_EQ(d.Panel1->findChildren<QToolButton*>().size(), 2) << "the navigator has insert and delete only";

    ASSERT_EQ(d.rows.size(), 8);
    for (const auto& row : d.rows) {
        EXPECT_TRUE(row.panel->isVisible());
        EXPECT_EQ(row.panel->height(), 29);
        // The lower edge of each row is converted to the dialog's coordinates and must not pass
        // 309, the dialog's height.
        EXPECT_LE(row.panel->mapTo(&d, QPoint(0, row.panel->height())).y(), 309) << "all eight rows fit";
        for (QWidget* box : {static_cast<QWidget*>(row.DBComboBox3), static_cast<QWidget*>(row.DBComboBox1),
                             static_cast<QWidget*>(row.DBComboBox2), static_cast<QWidget*>(row.DBEdit1),
                             static_cast<QWidget*>(row.DBEdit2)}) {
            // Qt may apply a style's font and palette only when a widget is polished, so this is
            // forced before they are read.
            box->ensurePolished();
            EXPECT_TRUE(box->font().bold()) << box->objectName().toStdString();
            EXPECT_EQ(box->palette().color(QPalette::Text), QColor(Qt::darkBlue))
                << box->objectName().toStdString();
        }
    }
    QStringList connectors, operators;
    for (int i = 0; i < d.rows[0].DBComboBox3->count(); ++i)
        connectors << d.rows[0].DBComboBox3->itemText(i);
    for (int i = 0; i < d.rows[0].DBComboBox2->count(); ++i)
        operators << d.rows[0].DBComboBox2->itemText(i);
    // Lists are compared with their order, so moving an entry fails the test as well as adding or
    // removing one.
    EXPECT_EQ(connectors, (QStringList{QStringLiteral("E"), QStringLiteral("OU")}));
    EXPECT_EQ(operators, (QStringList{"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO", "IGUAL",
                                      "INICIADO", "MAIOR", "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"}));
}

// Takes a single row through IGUAL, ENTRE, MAIOR and NULO in turn. Each step relies on the values
// the one before it left, so the order matters.
TEST_F(FilterDialogTest, RowHandlersSetDefaultsClearValuesAndLockTheBoxesTheOperatorDoesNotUse) {
    TF_FiltroGlobal2 d;
    testsupport::ModalDriver driver(
        [&](QWidget*) {
            d.DBNavigatorInsert->click();
            const TF_FiltroGlobal2::Row& r = d.rows[0];
            EXPECT_EQ(r.DBComboBox3->currentText(), QStringLiteral("E"));
            EXPECT_EQ(r.DBComboBox2->currentText(), QStringLiteral("IGUAL"));
            EXPECT_EQ(r.DBComboBox1->currentText(), QStringLiteral("CODIGO_OBJETO_CUSTO")) << "CampoDefault";
            EXPECT_FALSE(r.DBEdit1->isReadOnly());
            // The row still has IGUAL, which takes one value, so a click on the second box must
            // lock it.
            QTest::mouseClick(r.DBEdit2, Qt::LeftButton);
            EXPECT_TRUE(r.DBEdit2->isReadOnly()) << "the second value serves ENTRE only";
            EXPECT_EQ(r.DBEdit2->cursor().shape(), Qt::ForbiddenCursor);

            // ENTRE needs both values. They are typed now so that the next changes of operator
            // have something to keep or to clear.
            choose(r.DBComboBox2, QStringLiteral("ENTRE"));
            QTest::mouseClick(r.DBEdit1, Qt::LeftButton);
            QTest::keyClicks(r.DBEdit1, QStringLiteral("100"));
            QTest::mouseClick(r.DBEdit2, Qt::LeftButton);
            EXPECT_FALSE(r.DBEdit2->isReadOnly());
            EXPECT_EQ(r.DBEdit2->cursor().shape(), Qt::IBeamCursor);
            QTest::keyClicks(r.DBEdit2, QStringLiteral("200"));
            // Trimmed, so that blanks around the stored value do not affect the comparison.
            EXPECT_EQ(d.Q_Criterio.fieldByName(QStringLiteral("VALOR2")).asString().trimmed(),
                      QStringLiteral("200"));

            // MAIOR still uses the first value, so 100 stays while 200 goes, both from the box and
            // from the record, where it becomes null and not an empty text.
            choose(r.DBComboBox2, QStringLiteral("MAIOR"));
            EXPECT_EQ(r.DBEdit1->text(), QStringLiteral("100"));
            EXPECT_TRUE(r.DBEdit2->text().isEmpty()) << "leaving ENTRE clears the second value";
            EXPECT_TRUE(d.Q_Criterio.fieldByName(QStringLiteral("VALOR2")).isNull());

            // NULO uses no value at all, so the first one is cleared too and its box locks on the
            // next click.
            choose(r.DBComboBox2, QStringLiteral("NULO"));
            EXPECT_TRUE(r.DBEdit1->text().isEmpty());
            EXPECT_TRUE(d.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).isNull());
            QTest::mouseClick(r.DBEdit1, Qt::LeftButton);
            EXPECT_TRUE(r.DBEdit1->isReadOnly());
            EXPECT_EQ(r.DBEdit1->cursor().shape(), Qt::ForbiddenCursor);

            d.DBNavigatorInsert->click();
            EXPECT_EQ(d.Q_Criterio.recordCount(), 2);
            d.DBNavigatorDelete->click();
            EXPECT_EQ(d.Q_Criterio.recordCount(), 1) << "deleting asks nothing";
            EXPECT_TRUE(boxes.shown().isEmpty());
            // Ends the modal loop; without it Filtro below would not return by itself.
            d.B_Cancela->click();
        },
        QStringLiteral("F_FiltroGlobal2"));
    d.Filtro(table);
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(d.OK());
}

TEST_F(FilterDialogTest, ContainingDropsTheBlanksAndBindsTheValueBetweenPercentSigns) {
    // Drops what SetUp's own opening of the table logged, so that the counts below concern the
    // filter alone.
    log.clear();
    filter(table, {{{}, "DESCRICAO", "CONTENDO", "  PESADA  ", {}}});
    EXPECT_TRUE(lastOK);
    const auto list = traced(QStringLiteral("OBJETO_CUSTO"));
    ASSERT_EQ(list.size(), 2) << "the test, then the list";
    // The criteria are first tried with `AND 1 = 0`, which makes the database check the statement
    // without returning a row. The sort part is left out of that trial. The second statement is
    // the list itself, with the sort part back in place.
    EXPECT_EQ(list[0].sql, QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO\n"
                                          "  FROM VELDA_GER.OBJETO_CUSTO\n"
                                          "/* Clausula WHERE */\n"
                                          "WHERE \n"
                                          "  \"DESCRICAO\" LIKE :FILTRO_1\n"
                                          "AND 1 = 0"));
    EXPECT_EQ(list[1].sql, QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO\n"
                                          "  FROM VELDA_GER.OBJETO_CUSTO\n"
                                          "/* Clausula WHERE */\n"
                                          "WHERE \n"
                                          "  \"DESCRICAO\" LIKE :FILTRO_1\n"
                                          "/* Clausula ORDER BY */\n"
                                          "ORDER BY CODIGO_OBJETO_CUSTO"));
    // The outer blanks of the typed value are gone, and the percent signs travel inside the bound
    // value, not in the statement.
    for (const auto& s : list)
        EXPECT_EQ(s.params, QStringList{QStringLiteral("FILTRO_1=%PESADA%")});
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(descriptions(table), QStringList{QStringLiteral("FROTA PESADA")});
}

TEST_F(FilterDialogTest, TwoCriteriaJoinedByOuStartTheSecondLineWithOr) {
    filter(table,
           {{{}, "DESCRICAO", "IGUAL", "MÁQUINAS", {}}, {"OU", "CODIGO_OBJETO_CUSTO", "IGUAL", "100", {}}});
    EXPECT_TRUE(lastOK);
    const QStringList lines = table.sql().lines();
    EXPECT_EQ(lines.mid(4, 2), (QStringList{QStringLiteral("  \"DESCRICAO\" = :FILTRO_1"),
                                            QStringLiteral("OR  \"CODIGO_OBJETO_CUSTO\" = :FILTRO_2")}));
    // The value was typed as text; the numeric field makes it a number when it is bound.
    EXPECT_EQ(table.paramByName(QStringLiteral("FILTRO_2")).kind(), platform::db::ParamKind::Number);
    // The rows come in code order, not in the order of the criteria: 100 is FROTA PESADA, so it
    // stands before MÁQUINAS.
    EXPECT_EQ(descriptions(table), (QStringList{QStringLiteral("FROTA PESADA"), QStringLiteral("MÁQUINAS")}));
}

TEST_F(FilterDialogTest, NullTakesNoValueAndInTakesEachElementBound) {
    filter(table, {{{}, "DESCRICAO", "NULO", {}, {}}});
    EXPECT_TRUE(lastOK);
    // The line ends in a blank because no value follows the condition. The result is empty since
    // all three cost objects have a description.
    EXPECT_EQ(table.sql().at(4), QStringLiteral("  \"DESCRICAO\" IS NULL "));
    EXPECT_TRUE(table.params().isEmpty());
    EXPECT_TRUE(table.isEmpty());

    // The list is split at the commas, and outer blanks and quotes are removed from an element,
    // while the blank inside FROTA PESADA stays. ZZZ is bound like the others and simply finds no
    // row.
    filter(table, {{{}, "DESCRICAO", "DENTRO", " 'MÁQUINAS' ,FROTA PESADA, ZZZ", {}}});
    // The criterion is again at index 4: the second filter replaces the first instead of being
    // added to it.
    EXPECT_EQ(table.sql().at(4), QStringLiteral("  \"DESCRICAO\" IN (:FILTRO_1, :FILTRO_2, :FILTRO_3)"));
    EXPECT_EQ(table.paramByName(QStringLiteral("FILTRO_1")).value().toString(), QStringLiteral("MÁQUINAS"));
    EXPECT_EQ(descriptions(table), (QStringList{QStringLiteral("FROTA PESADA"), QStringLiteral("MÁQUINAS")}));
}

TEST_F(FilterDialogTest, AQuoteOrAPercentSignReachesTheDatabaseAsData) {
    // The two texts differ only in their last character. Read as a LIKE pattern, `50%` would match
    // both; compared by equality it must find just the first.
    data->costObject(103, QStringLiteral("CAIXA D'ÁGUA 50%"))
        .costObject(104, QStringLiteral("CAIXA D'ÁGUA 500"));
    log.clear();
    filter(table, {{{}, "DESCRICAO", "IGUAL", "CAIXA D'ÁGUA 50%", {}}});
    EXPECT_EQ(descriptions(table), QStringList{QStringLiteral("CAIXA D'ÁGUA 50%")});
    // The rows were added before the log was cleared, so a hit here could only come from the
    // filter writing the value into a statement.
    for (const auto& s : log.statements)
        EXPECT_FALSE(s.sql.contains(QStringLiteral("ÁGUA"))) << s.sql.toStdString();

    // Bound as one value, the whole text is compared with the descriptions and equals none of
    // them. As part of the statement, `OR 1 = 1` would have returned all the rows.
    filter(table, {{{}, "DESCRICAO", "IGUAL", "X' OR 1 = 1 --", {}}});
    EXPECT_TRUE(lastOK);
    EXPECT_TRUE(table.isEmpty());
}

TEST_F(FilterDialogTest, AnEmptyListRemovesThePreviousFilterAndKeepsTheSortPart) {
    filter(table, {{{}, "DESCRICAO", "INICIADO", "FROTA", {}}});
    ASSERT_EQ(table.recordCount(), 1);
    log.clear();
    // With no criteria the trial uses `WHERE 1 = 0` on its own, as there is no condition for an
    // AND to follow. The list loses the WHERE marker together with the old condition, and all
    // three rows return.
    filter(table, {});
    EXPECT_TRUE(lastOK);
    const auto list = traced(QStringLiteral("OBJETO_CUSTO"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].sql, QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO\n"
                                          "  FROM VELDA_GER.OBJETO_CUSTO\n"
                                          "WHERE 1 = 0"));
    EXPECT_EQ(list[1].sql, QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO\n"
                                          "  FROM VELDA_GER.OBJETO_CUSTO\n"
                                          "/* Clausula ORDER BY */\n"
                                          "ORDER BY CODIGO_OBJETO_CUSTO"));
    EXPECT_EQ(table.recordCount(), 3);
}

TEST_F(FilterDialogTest, CancelAndAnInvalidCriterionChangeNothing) {
    const QStringList before = table.sql().lines();
    log.clear();
    filter(table, {{{}, "DESCRICAO", "IGUAL", "MÁQUINAS", {}}}, false);
    EXPECT_FALSE(lastOK);
    // Cancel must not even send the trial statement.
    EXPECT_TRUE(traced(QStringLiteral("OBJETO_CUSTO")).isEmpty());
    EXPECT_EQ(table.sql().lines(), before);
    EXPECT_EQ(table.recordCount(), 3);

    // `cem` is no number, so the criterion on a numeric field is refused with one message, and the
    // list stays open with its old statement and rows.
    filter(table, {{{}, "CODIGO_OBJETO_CUSTO", "MAIOR", "cem", {}}});
    EXPECT_FALSE(lastOK);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Erro no Critério de Seleção!")});
    EXPECT_EQ(table.sql().lines(), before);
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.recordCount(), 3);
}

// Every operator of the box on a list of vehicles, each applied through the dialog and read back from the
// database: a number, a text and a date field, and rows whose plate, cost object or write-off date is null.
TEST_F(FilterDialogTest, EveryOperatorSelectsTheRowsItsConditionNames) {
    // Vehicle 3 has a write-off date, vehicle 4 neither plate nor cost object. Together with the
    // fixture's 1 and 2 they give each condition rows to select and rows to leave out.
    data->vehicle(3, QStringLiteral("ABD 5555"), 101, true) // written off on 31/01/2023
        .vehicle(4, QString(), std::nullopt);
    Query vehicles{QStringLiteral("Data_Base")};
    vehicles.sql().setLines({
        QStringLiteral("SELECT CODIGO_EQUIPAMENTO, NUMERO_PLACA, CODIGO_OBJETO_CUSTO, DATA_BAIXA"),
        QStringLiteral("  FROM VELDA_FRO.EQUIPAMENTO"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY CODIGO_EQUIPAMENTO"),
    });
    vehicles.open();
    ASSERT_EQ(vehicles.recordCount(), 4);
    // Joins the codes into one text such as `1,3`. An empty result gives an empty text, which is
    // how the cases below expect no rows.
    const auto codes = [&vehicles] {
        QStringList out;
        for (vehicles.first(); !vehicles.eof(); vehicles.next())
            out << vehicles.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).asString();
        return out.join(QLatin1Char(','));
    };

    // Null fields are left out by comparisons: `CODIGO_OBJETO_CUSTO <> 100` gives vehicle 3 but
    // not 4, whose null compares as unknown. The date cases sit on the boundary: 31/01/2023 is
    // found by MAIOR IGUAL and not by MAIOR. `AB` finds 1 and 3 as a beginning but nothing as an
    // ending, which shows on which side the percent sign goes.
    const struct Case {
        Typed typed;
        const char* condition; // the criterion's line
        const char* rows;      // the vehicles left, in order
    } cases[] = {
        {{{}, "CODIGO_EQUIPAMENTO", "IGUAL", "2", {}}, "\"CODIGO_EQUIPAMENTO\" = :FILTRO_1", "2"},
        {{{}, "CODIGO_EQUIPAMENTO", "DIFERENTE", "2", {}}, "\"CODIGO_EQUIPAMENTO\" <> :FILTRO_1", "1,3,4"},
        {{{}, "CODIGO_OBJETO_CUSTO", "DIFERENTE", "100", {}}, "\"CODIGO_OBJETO_CUSTO\" <> :FILTRO_1", "3"},
        {{{}, "CODIGO_EQUIPAMENTO", "MAIOR", "2", {}}, "\"CODIGO_EQUIPAMENTO\" > :FILTRO_1", "3,4"},
        {{{}, "CODIGO_EQUIPAMENTO", "MAIOR IGUAL", "2", {}}, "\"CODIGO_EQUIPAMENTO\" >= :FILTRO_1", "2,3,4"},
        {{{}, "CODIGO_EQUIPAMENTO", "MENOR", "2", {}}, "\"CODIGO_EQUIPAMENTO\" < :FILTRO_1", "1"},
        {{{}, "CODIGO_EQUIPAMENTO", "MENOR IGUAL", "2", {}}, "\"CODIGO_EQUIPAMENTO\" <= :FILTRO_1", "1,2"},
        {{{}, "DATA_BAIXA", "MENOR", "01/02/2023", {}}, "\"DATA_BAIXA\" < :FILTRO_1", "3"},
        {{{}, "DATA_BAIXA", "MAIOR IGUAL", "31/01/2023", {}}, "\"DATA_BAIXA\" >= :FILTRO_1", "3"},
        {{{}, "DATA_BAIXA", "MAIOR", "31/01/2023", {}}, "\"DATA_BAIXA\" > :FILTRO_1", ""},
        {{{}, "CODIGO_EQUIPAMENTO", "ENTRE", "2", "3"},
         "\"CODIGO_EQUIPAMENTO\" BETWEEN :FILTRO_1 AND :FILTRO_2",
         "2,3"},
        {{{}, "NUMERO_PLACA", "INICIADO", "AB", {}}, "\"NUMERO_PLACA\" LIKE :FILTRO_1", "1,3"},
        {{{}, "NUMERO_PLACA", "FINALIZADO", "34", {}}, "\"NUMERO_PLACA\" LIKE :FILTRO_1", "1"},
        {{{}, "NUMERO_PLACA", "FINALIZADO", "AB", {}}, "\"NUMERO_PLACA\" LIKE :FILTRO_1", ""},
        {{{}, "NUMERO_PLACA", "CONTENDO", "Z 9", {}}, "\"NUMERO_PLACA\" LIKE :FILTRO_1", "2"},
        {{{}, "CODIGO_EQUIPAMENTO", "DENTRO", "1, '3'", {}},
         "\"CODIGO_EQUIPAMENTO\" IN (:FILTRO_1, :FILTRO_2)",
         "1,3"},
        {{{}, "NUMERO_PLACA", "NULO", {}, {}}, "\"NUMERO_PLACA\" IS NULL ", "4"},
        {{{}, "DATA_BAIXA", "NULO", {}, {}}, "\"DATA_BAIXA\" IS NULL ", "1,2,4"},
    };
    QSet<QString> operatorsRun;
    for (const Case& c : cases) {
        const std::string name = (c.typed.operador + QLatin1Char(' ') + c.typed.campo).toStdString();
        // Messages of an earlier case would otherwise fail the check of this one.
        boxes.clear();
        // The same query is filtered again and again, so each case also depends on the previous
        // condition being replaced.
        filter(vehicles, {c.typed});
        EXPECT_TRUE(lastOK) << name;
        EXPECT_TRUE(boxes.shown().isEmpty()) << name;
        // value() gives an empty text when the statement has fewer lines, so the check fails with
        // the case's name instead of stopping the program as an index out of range could.
        EXPECT_EQ(vehicles.sql().lines().value(4), QStringLiteral("  ") + QString::fromUtf8(c.condition))
            << name;
        EXPECT_EQ(codes(), QString::fromLatin1(c.rows)) << name;
        operatorsRun << c.typed.operador;
    }
    // Compared with the dialog's own list of operators, so an operator added there without a case
    // here fails the test.
    EXPECT_EQ(operatorsRun, QSet<QString>(FilterClauses::operators.begin(), FilterClauses::operators.end()))
        << "all twelve are run";
}

TEST_F(FilterDialogTest, ACriterionTheDatabaseRefusesKeepsItsTextAsTheDetails) {
    // A field of the list the database cannot filter on: a window function's result.
    Query numbered{QStringLiteral("Data_Base")};
    // SQL evaluates WHERE before window functions, so LINHA can be listed but not filtered on. The
    // criterion is well formed for the dialog, and it takes the database to refuse it.
    numbered.sql().setLines({
        QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, ROW_NUMBER() OVER (ORDER BY CODIGO_OBJETO_CUSTO) LINHA"),
        QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY CODIGO_OBJETO_CUSTO"),
    });
    numbered.open();
    const QStringList before = numbered.sql().lines();
    filter(numbered, {{{}, "LINHA", "IGUAL", "1", {}}});
    EXPECT_FALSE(lastOK);
    // The user sees the same general text as for a value that cannot be converted; the database's
    // own words go into the details of the box.
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Erro no Critério de Seleção!")});
    EXPECT_EQ(boxes.shown().first().kind, platform::widgets::BoxKind::Error);
    EXPECT_TRUE(boxes.shown().first().details.contains(QStringLiteral("window function")))
        << boxes.shown().first().details.toStdString();
    // The refusal comes before the list is touched, so statement, state and rows are as they were.
    EXPECT_EQ(numbered.sql().lines(), before);
    EXPECT_TRUE(numbered.isActive());
    EXPECT_EQ(numbered.recordCount(), 3);
}

TEST_F(FilterDialogTest, AListThatFailsWhenItsRowsAreReadGoesBackToTheStatementThatWorked) {
    // Reading an inactive cost object fails; the test of the criteria reads no row, so only the list's own
    // opening meets the failure.
    data->costObject(103, QStringLiteral("SUCATA"), false);
    // Registers an SQL function of one argument on the test's connection. It returns its argument,
    // but raises an error for 0, which makes reading an inactive row fail. The -1 tells SQLite to
    // read the message up to its terminating zero.
    sqlite3_create_function(
        data->handle(), "ATIVO_OU_FALHA", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (sqlite3_value_int(argv[0]) == 0)
                sqlite3_result_error(ctx, "falha simulada ao ler a linha", -1);
            else
                sqlite3_result_int(ctx, sqlite3_value_int(argv[0]));
        },
        nullptr, nullptr);
    // The list as an earlier filter left it: its condition and its value keep the inactive one out.
    table.close();
    // The condition already stands under the WHERE marker, in the form the dialog itself writes,
    // so the next filter has something to replace.
    table.sql().setLines({
        QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO_OU_FALHA(ATIVO) ATIVO"),
        QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("WHERE "),
        QStringLiteral("  \"CODIGO_OBJETO_CUSTO\" < :LIMITE"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY CODIGO_OBJETO_CUSTO"),
    });
    // A limit of 103 admits the three original cost objects and keeps out the inactive 103, so
    // this opening succeeds.
    table.paramByName(QStringLiteral("LIMITE")).setAsFloat(103);
    table.open();
    ASSERT_EQ(table.recordCount(), 3);
    const QStringList worked = table.sql().lines();

    TF_FiltroGlobal2 d;
    try {
        // The new condition replaces the limit, so 103 now qualifies and its row raises the error.
        // The trial with `1 = 0` computes no row and passes, which leaves the failure to the real
        // opening.
        filter(d, table, {{{}, "CODIGO_OBJETO_CUSTO", "MAIOR", "101", {}}});
        ADD_FAILURE() << "the failure of the opening is not shown";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("falha simulada ao ler a linha")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(d.OK()) << "the criteria were not applied";
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Restoring the text alone would not be enough: the old value of LIMITE must be bound again
    // and the query reopened, or the three rows could not be read below.
    EXPECT_EQ(table.sql().lines(), worked);
    ASSERT_TRUE(table.isActive());
    EXPECT_EQ(table.paramByName(QStringLiteral("LIMITE")).value().toDouble(), 103.0);
    EXPECT_EQ(descriptions(table),
              (QStringList{QStringLiteral("FROTA PESADA"), QStringLiteral("ADMINISTRAÇÃO"),
                           QStringLiteral("MÁQUINAS")}));
}

TEST_F(FilterDialogTest, AFieldTheQueryNoLongerHasFailsWithTheDataLayersErrorAndChangesNothing) {
    const QStringList before = table.sql().lines();
    TF_FiltroGlobal2 d;
    // The criterion is written straight into Q_Criterio before the dialog opens, because
    // NUMERO_PLACA is not in the table's select list.
    d.Q_Criterio.append();
    d.Q_Criterio.fieldByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("NUMERO_PLACA"));
    d.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).setAsString(QStringLiteral("ABC 1234"));
    d.Q_Criterio.post();
    testsupport::ModalDriver driver([&](QWidget*) { d.B_OK->click(); }, QStringLiteral("F_FiltroGlobal2"));
    // A try block in place of EXPECT_THROW, so that the message can be checked for the field's
    // name.
    try {
        d.Filtro(table);
        ADD_FAILURE() << "no error";
    } catch (const platform::db::DataSetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NUMERO_PLACA"))) << e.message().toStdString();
    }
    EXPECT_FALSE(d.OK());
    EXPECT_EQ(table.sql().lines(), before);
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(d.rows[0].DBComboBox1->currentText(), QStringLiteral("NUMERO_PLACA"))
        << "a kept field is still shown";
}

// A list shaped like the integration's: a company and a period of its own, the filter after them.
class FilterOnImportsTest : public FilterDialogTest {
protected:
    // Five imports, of which the list's own conditions admit three: company 1 on 1, 10 and 20
    // March. The other two each miss by one condition, company 2 in March and company 1 in April.
    // All are made at 14:30, so that a bound at midnight differs from one at the end of the day.
    void SetUp() override {
        FilterDialogTest::SetUp();
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Outra Ltda"));
        const auto on = [](int day) { return QDateTime(QDate(2026, 3, day), QTime(14, 30)); };
        data->importHeader({.company = 1, .situacao = QStringLiteral("P"), .created = on(1)});
        data->importHeader({.company = 1, .situacao = QStringLiteral("I"), .created = on(10)});
        data->importHeader({.company = 1, .situacao = QStringLiteral("P"), .created = on(20)});
        data->importHeader({.company = 2, .situacao = QStringLiteral("P"), .created = on(10)});
        data->importHeader({.company = 1, .situacao = QStringLiteral("P"), .created = on(10).addMonths(1)});
        // The company and period conditions are enclosed in a subselect, and the filter's WHERE
        // goes outside it. A criterion joined by OU can therefore not widen the list to other
        // companies or dates. Adding 0.99999 of a day to the final date takes in imports made
        // during that day.
        imports.sql().setLines({
            QStringLiteral("SELECT * FROM ("),
            QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, DATA_IMPORTACAO, SITUACAO"),
            QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            QStringLiteral("   AND DATA_IMPORTACAO >= :DATA_INICIAL"),
            QStringLiteral("   AND DATA_IMPORTACAO <= :DATA_FINAL + 0.99999"),
            QStringLiteral(") IMPORTACOES"),
            QStringLiteral("/* Clausula WHERE */"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral("ORDER BY DATA_IMPORTACAO DESC"),
        });
        imports.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        imports.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(QDate(2026, 3, 1));
        imports.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(QDate(2026, 3, 31));
        imports.open();
    }
    // Drops the time of day; the newest import comes first, as the statement sorts.
    QList<QDate> dates() {
        QList<QDate> out;
        for (imports.first(); !imports.eof(); imports.next())
            out << imports.fieldByName(QStringLiteral("DATA_IMPORTACAO")).asDateTime().date();
        return out;
    }
    Query imports{QStringLiteral("Data_Base")};
};

TEST_F(FilterOnImportsTest, BetweenTwoDatesBindsDatesAndTheListKeepsItsCompanyAndPeriod) {
    ASSERT_EQ(imports.recordCount(), 3);
    ASSERT_EQ(imports.fieldByName(QStringLiteral("DATA_IMPORTACAO")).kind(),
              platform::db::FieldKind::DateTime);
    log.clear();
    // The range runs from midnight on the 5th to midnight on the 20th. The import of the 10th lies
    // inside it but has situation I, and that of the 20th was made at 14:30, so nothing is left.
    filter(imports, {{{}, "DATA_IMPORTACAO", "ENTRE", "05/03/2026", "20/03/2026"},
                     {"E", "SITUACAO", "IGUAL", "P", {}}});
    EXPECT_TRUE(lastOK);
    EXPECT_EQ(dates(), QList<QDate>{}) << "20/03 means its midnight: the 14:30 import is after it";

    // Ending on the 21st takes in the import of the 20th, and without the second criterion the
    // 10th returns. Day and month are also accepted with one digit.
    filter(imports, {{{}, "DATA_IMPORTACAO", "ENTRE", "5/3/2026", "21/03/2026"}});
    EXPECT_EQ(dates(), (QList<QDate>{QDate(2026, 3, 20), QDate(2026, 3, 10)}))
        << "company 2 and April stay out";
    const auto list = traced(QStringLiteral("IMPORTACAO_DADOS_EPTA"));
    ASSERT_FALSE(list.isEmpty());
    // The trial comes before the list, so the last statement is the list of the second filter.
    const auto& last = list.last();
    EXPECT_TRUE(last.sql.contains(QStringLiteral("  \"DATA_IMPORTACAO\" BETWEEN :FILTRO_1 AND :FILTRO_2\n"
                                                 "/* Clausula ORDER BY */\nORDER BY DATA_IMPORTACAO DESC")))
        << last.sql.toStdString();
    // Three parameters belong to the list and two to the filter, so the filter's dates are at
    // index 3 and 4.
    ASSERT_EQ(last.kinds.size(), 5);
    EXPECT_EQ(last.params.first(), QStringLiteral("CODIGO_EMPRESA=1"));
    EXPECT_EQ(last.kinds.at(3), platform::db::ParamKind::DateTime);
    EXPECT_EQ(last.kinds.at(4), platform::db::ParamKind::DateTime);
    // Rewriting the statement must not lose the values bound to the parameters that were there
    // before.
    EXPECT_EQ(imports.paramByName(QStringLiteral("DATA_INICIAL")).value().toDateTime().date(),
              QDate(2026, 3, 1));
    EXPECT_EQ(imports.paramByName(QStringLiteral("DATA_FINAL")).value().toDateTime().date(),
              QDate(2026, 3, 31));
}

TEST_F(FilterOnImportsTest, ASecondValueThatIsNoDateShowsTheDateMessageAndEndsSilently) {
    const QStringList before = imports.sql().lines();
    TF_FiltroGlobal2 d;
    // The first date is good and the second, 31 February, does not exist, so the failure comes
    // from the second box. The message has been shown by the time SilentAbort is thrown.
    EXPECT_THROW(filter(d, imports, {{{}, "DATA_IMPORTACAO", "ENTRE", "05/03/2026", "31/02/2026"}}),
                 platform::widgets::SilentAbort);
    EXPECT_FALSE(d.OK());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA")});
    EXPECT_EQ(imports.sql().lines(), before);
    EXPECT_TRUE(imports.isActive());
    EXPECT_EQ(imports.recordCount(), 3);
}

TEST_F(FilterOnImportsTest, ScreenshotWithThreeCriteria) {
    TF_FiltroGlobal2 d;
    QString path;
    testsupport::ModalDriver driver(
        [&](QWidget*) {
            // Called directly instead of through filter, because the picture must be taken after
            // the last criterion and before the dialog closes.
            enter(d, {{}, "SITUACAO", "IGUAL", "P", {}});
            enter(d, {"E", "DATA_IMPORTACAO", "ENTRE", "01/03/2026", "31/03/2026"});
            enter(d, {"OU", "CODIGO_EMPRESA", "DENTRO", "1, 2", {}});
            // Lets pending layout and paint events run, so the picture shows the finished rows.
            QApplication::processEvents();
            for (const auto& row : d.rows)
                EXPECT_TRUE(row.panel->isVisible());
            path = testsupport::saveScreenshot(&d, QStringLiteral("Filtro_tres_criterios"));
            d.B_Cancela->click();
        },
        QStringLiteral("F_FiltroGlobal2"));
    d.Filtro(imports);
    EXPECT_TRUE(driver.acted());
    // The path is filled in by the callback, so it can be checked only after Filtro has returned.
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

} // namespace
} // namespace formstest
