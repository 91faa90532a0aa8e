/*
 * Lets the user search one column of the list a caller's statement produced and hands back one
 * column of the chosen row. openLookup frames and opens the statement and remembers the result
 * column, which result reads once the user has confirmed. applyStyle decides whether the search
 * panel is in play, and searchTypedText passes the panel's choices to the base dialog's search.
 */
#include "ColumnSearchDialog.h"

#include "platform/widgets/DbGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>

namespace framework {

ColumnSearchDialog::ColumnSearchDialog(QWidget* parent, const QString& name, const QString& title,
                                       const QSize& size, int buttonWidth, const QString& searchCaption,
                                       const QStringList& operators, const PanelPlaces& places)
    : SearchDialog(parent, name, title, size, buttonWidth, searchCaption) {
    // x runs left to right with gaps of 5: left 5, columnWidth 100 and operatorWidth 80 put the
    // boxes at 5, 110 and 195.
    int x = places.left;
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(x, 5, places.columnWidth, 21);
    x += places.columnWidth + 5;
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operators);
    ComboBox2->setGeometry(x, 5, places.operatorWidth, 21);
    x += places.operatorWidth + 5;
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(x, 5, places.searchWidth, 21);
    addCaseButtons(places.left, 31, RadioMaiuscula, RadioMinuscula, RadioIdentico);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

void ColumnSearchDialog::openLookup(const QString& SQL, int resultColumn, const QString& OrderField) {
    openStatement(SearchClauses::framedStatement(SQL, OrderField), resultColumn);
    // Stored only after the open has returned, so an exception there leaves the earlier column
    // number in place.
    m_resultField = resultColumn;
}

void ColumnSearchDialog::applyStyle(pgStyle Style, int DefaultField, int DefaultOperator) {
    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    Tag = wordSearch ? 1 : 0;
    if (!wordSearch)
        return;
    fillColumnBox(ComboBox1, DefaultField);
    // The box counts from 0, so DefaultOperator 1 picks index 0.
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
}

QVariant ColumnSearchDialog::result() {
    return confirmed() ? Query.field(m_resultField - 1).value() : QVariant();
}

void ColumnSearchDialog::searchTypedText() {
    searchColumn(ComboBox1, ComboBox2->currentText(), caseMode(RadioMinuscula, RadioIdentico),
                 Word_Search->text());
}

} // namespace framework
