/*
 * Checks the controls bound to a single field: text edit, label, memo, check box and lookup combo.
 * Data flows from the dataset through a data source into the control, and back when the control
 * loses focus or the dataset posts; failures on the way are gathered in the fixture's errors list.
 * A control is configured with a source and a field name, and it must follow the dataset as it
 * opens, scrolls, edits and closes. The lookup tests use two datasets at once, one that fills the
 * list and one whose field holds the chosen key.
 */
#include "WidgetsDbFixture.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/DbMemo.h"
#include "platform/widgets/DbText.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace platform::widgets;
using platform::db::DataSetState;

namespace {

class DataControlsTest : public testsupport::WidgetsDbFixture {
protected:
    void SetUp() override {
        WidgetsDbFixture::SetUp();
        // Both controls get the window as parent, which owns and deletes them; the fixture's
        // pointers are only for access. The plain line edit exists to give the focus somewhere to
        // go.
        auto* layout = new QVBoxLayout(&window);
        edit = new DbEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setDataSource(&ds);
        edit->setDataField(QStringLiteral("NOME"));
        window.show();
        // Leaving a control needs focus events, which only an active window gets.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    DbEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DataControlsTest, EditShowsTheCurrentRecordAndFollowsScrolling) {
    EXPECT_EQ(edit->text(), QString()); // closed dataset
    q.open();
    EXPECT_EQ(edit->text(), QStringLiteral("Diesel"));
    q.next();
    EXPECT_EQ(edit->text(), QStringLiteral("Gasolina"));
    q.close();
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(DataControlsTest, TypingStartsEditingAndPostWritesTheTextIntoTheField) {
    q.open();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Querosene"));
    // The first key is what moves the dataset out of Browse; no test step calls edit().
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Querosene")); // going into edit kept what was typed
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Diesel")); // not yet written
    // The focus never left the control, so post() itself has to collect the text still pending in
    // it before the record is saved.
    q.post();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Querosene"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DataControlsTest, LeavingTheEditWritesTheFieldAndRunsOnExit) {
    q.open();
    int exits = 0;
    QString valueSeenOnExit;
    // Reads the field instead of the control's text, because only the field shows whether the
    // write has already happened.
    edit->onExit = [&] {
        ++exits;
        valueSeenOnExit = q.fieldByName(QStringLiteral("NOME")).asString();
    };
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Arla"));
    // In an active window setFocus() delivers the focus-out event before it returns, so the checks
    // can follow at once without running the event loop.
    other->setFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(valueSeenOnExit, QStringLiteral("Arla")); // written before onExit runs
    // Leaving writes the field but does not post; the record stays open for further changes.
    EXPECT_EQ(q.state(), DataSetState::Edit);
}

TEST_F(DataControlsTest, DetachedEditNeitherShowsNorWritesUntilAttachedAgain) {
    q.open();
    edit->setDataSource(nullptr);
    EXPECT_EQ(edit->text(), QString());
    edit->setFocus();
    // Without a source the control is an ordinary line edit: the text is accepted on screen, but
    // neither typing nor leaving may start an edit in the dataset.
    QTest::keyClicks(edit, QStringLiteral("solto"));
    other->setFocus();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Diesel"));
    edit->setDataSource(&ds);
    // Attaching again reloads from the record, so the loose text is dropped rather than written.
    EXPECT_EQ(edit->text(), QStringLiteral("Diesel"));
}

TEST_F(DataControlsTest, OnExitThatThrowsGoesToTheErrorHandler) {
    q.open();
    // onExit runs inside a Qt focus event, and exceptions must not travel out through Qt's event
    // delivery; the control has to catch this one and hand it to the error handler.
    edit->onExit = [] { throw std::runtime_error("Código inválido"); };
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(errors, QStringList{QStringLiteral("Código inválido")});
}

TEST_F(DataControlsTest, TextThatDoesNotConvertIsReportedAndKept) {
    q.open();
    edit->setDataField(QStringLiteral("PRECO"));
    // Changing the field on an open dataset refreshes the control at once, with a decimal comma.
    EXPECT_EQ(edit->text(), QStringLiteral("5,5"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    other->setFocus();
    // The failed conversion is reported once; the field keeps 5.5 while the control keeps the
    // wrong text so that the user can correct it.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PRECO")).asFloat(), 5.5);
    // Corrected, it goes in, in the field's own form.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7,50"));
    other->setFocus();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PRECO")).asFloat(), 7.5);
    // After a successful write the control shows the field's text, not the typed one: "7,50"
    // becomes 7.5 and comes back as "7,5".
    EXPECT_EQ(edit->text(), QStringLiteral("7,5"));
}

TEST_F(DataControlsTest, ChangeOfAnotherFieldKeepsTextTypedButNotWritten) {
    q.open();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Parcial"));
    // Typing has already put the dataset in Edit, so the assignment is accepted. The change it
    // announces concerns PRECO, and reloading NOME in response would wipe out "Parcial".
    q.fieldByName(QStringLiteral("PRECO")).setAsFloat(9);
    EXPECT_EQ(edit->text(), QStringLiteral("Parcial"));
    q.post();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Parcial"));
}

TEST_F(DataControlsTest, TypingIntoAReadOnlyDatasetIsRefusedWithItsMessage) {
    // With neither cached updates nor an update object the dataset refuses edits, which is how the
    // test gets a read-only one.
    q.setCachedUpdates(false);
    q.setUpdateObject(nullptr);
    q.open();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(errors.size(), 1);
    // The refused key is taken back, so the control again agrees with the record.
    EXPECT_EQ(edit->text(), QStringLiteral("Diesel"));
    EXPECT_EQ(q.state(), DataSetState::Browse);
}

TEST_F(DataControlsTest, TextMemoAndCheckBoxWriteAndReadTheirFields) {
    // Raw statements name the table as one quoted identifier with the dot inside it, while the
    // query text writes APP.ITEM without quotes. The column is added before the dataset opens, and
    // only record 1 gets a value, which leaves ATIVO null in record 2.
    raw("ALTER TABLE \"APP.ITEM\" ADD COLUMN ATIVO VARCHAR2(1)");
    raw("UPDATE \"APP.ITEM\" SET ATIVO = 'S' WHERE ID = 1");
    q.sql().set(0, QStringLiteral("SELECT ID, NOME, PRECO, DATA, OBS, ATIVO FROM APP.ITEM"));
    // These three are locals with the window as parent. They are destroyed at the end of the test,
    // before the window, and remove themselves from its children, so they are not deleted twice.
    DbText text(&window);
    text.setDataSource(&ds);
    text.setDataField(QStringLiteral("DATA"));
    DbMemo memo(&window);
    memo.setDataSource(&ds);
    memo.setDataField(QStringLiteral("OBS"));
    DbCheckBox check(&window);
    check.setDataSource(&ds);
    check.setDataField(QStringLiteral("ATIVO"));
    q.open();

    EXPECT_FALSE(text.text().isEmpty());
    EXPECT_EQ(text.text(), q.fieldByName(QStringLiteral("DATA")).asString());
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("texto"));
    EXPECT_TRUE(check.isChecked());

    q.next(); // ATIVO null: neither value, shown unchecked
    EXPECT_EQ(text.text(), QString());
    EXPECT_EQ(memo.toPlainText(), QString());
    EXPECT_FALSE(check.isChecked());

    memo.setPlainText(QStringLiteral("linha 1\nlinha 2"));
    // Replacing the memo's text from code counts as a change by the user and starts the edit, just
    // as typing does.
    EXPECT_EQ(q.state(), DataSetState::Edit);
    // From null the box is shown unchecked, so the first click checks it and writes "S"; the
    // second unchecks it and writes "N", not null.
    check.click();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ATIVO")).asString(),
              QStringLiteral("S")); // a click goes in at once
    check.click();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("N"));
    q.post();
    EXPECT_EQ(q.fieldByName(QStringLiteral("OBS")).asString(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The field still holds "N", which matches neither of the new values, so the box is unchecked
    // and the next click has to check it and write "1".
    check.setValueChecked(QStringLiteral("1"));
    check.setValueUnchecked(QStringLiteral("0"));
    check.click();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("1"));
}

TEST_F(DataControlsTest, EditOnAnEmptyListStartsANewRowKeepingTheTypedText) {
    // LIMIT 0 gives an open dataset that has its fields but no row. There is nothing to edit, so
    // the first key must insert a record instead.
    q.sql().add(QStringLiteral("LIMIT 0"));
    q.open();
    ASSERT_TRUE(q.isEmpty());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Novo"));
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_EQ(edit->text(), QStringLiteral("Novo"));
    other->setFocus();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Novo"));
}

class LookupComboTest : public testsupport::WidgetsDbFixture {
protected:
    // Sale 10 points to item 2 and sale 11 to none, which covers a known key and a null one. The
    // combo starts with only its list side set, so a test can use it unbound.
    void SetUp() override {
        WidgetsDbFixture::SetUp();
        raw("CREATE TABLE \"APP.VENDA\"(ID NUMBER PRIMARY KEY, ID_ITEM NUMBER)");
        raw("INSERT INTO \"APP.VENDA\" VALUES (10, 2)");
        raw("INSERT INTO \"APP.VENDA\" VALUES (11, NULL)");
        sales.setName(QStringLiteral("qryVenda"));
        sales.sql().add(QStringLiteral("SELECT ID, ID_ITEM FROM APP.VENDA ORDER BY ID"));
        sales.setCachedUpdates(true);
        salesSource.setDataSet(&sales);
        combo.setListSource(&ds);
        combo.setKeyField(QStringLiteral("ID"));
        combo.setListField(QStringLiteral("NOME"));
    }
    // Undoes SetUp in reverse: the sales dataset is detached and closed before the base fixture
    // takes down what it set up.
    void TearDown() override {
        salesSource.setDataSet(nullptr);
        sales.close();
        WidgetsDbFixture::TearDown();
    }

    platform::db::Query sales;
    platform::db::DataSource salesSource;
    // Declared last and so destroyed first, while the source it may be bound to still exists.
    DbLookupCombo combo;
};

TEST_F(LookupComboTest, ListsTheListFieldAndKeepsTheKeyWhenUnbound) {
    // The list is filled by opening its dataset; until then there are no items.
    EXPECT_EQ(combo.count(), 0);
    q.open();
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Óleo"));
    combo.setKeyValue(2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Gasolina"));
    EXPECT_EQ(combo.keyValue(), QVariant(2));
    // The key matches by value and not by type: the text "3" finds the item whose ID is the number
    // 3.
    combo.setKeyValue(QStringLiteral("3")); // a key typed elsewhere, as text
    EXPECT_EQ(combo.currentText(), QStringLiteral("Óleo"));
    combo.setKeyValue(QVariant());
    // A null key selects nothing, which is index -1 and not the first item.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(LookupComboTest, BoundToAFieldItShowsAndWritesTheKey) {
    // The list dataset is opened first, so the key 2 of the first sale can already be turned into
    // "Gasolina" when the sales open.
    q.open();
    combo.setDataSource(&salesSource);
    combo.setDataField(QStringLiteral("ID_ITEM"));
    sales.open();
    EXPECT_EQ(combo.currentText(), QStringLiteral("Gasolina"));
    sales.next();
    EXPECT_EQ(combo.currentIndex(), -1); // null key
    QVariant announced;
    QObject::connect(&combo, &DbLookupCombo::keyValueChanged, [&](const QVariant& k) { announced = k; });
    // Qt sends activated() for a choice made by the user and not for an index set from code, so
    // emitting it stands for the pick. Index 2 is the third item, whose key is 3; the key, not the
    // index, has to reach the signal and the field.
    emit combo.activated(2); // the user picks "Óleo"
    EXPECT_EQ(announced.toInt(), 3);
    EXPECT_EQ(sales.state(), DataSetState::Edit);
    EXPECT_EQ(sales.fieldByName(QStringLiteral("ID_ITEM")).asInteger(), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
