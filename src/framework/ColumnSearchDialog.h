#pragma once

#include "framework/SearchDialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace framework {

// A search dialog whose caller hands a whole statement to Open and whose user searches one of its columns:
// the column box ComboBox1, the operator box ComboBox2, the search box Word_Search and the case choice, the
// search panel's menu item Localizar1 (Enter: search, then the grid), and the style of the current display.
class ColumnSearchDialog : public SearchDialog {
    Q_OBJECT
public:
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QAction* Localizar1 = nullptr;

    // Style of the current display: 1 word search, 0 single list.
    int Tag = 0;

protected:
    // Where the panel's controls sit: the column box starts at `left`, the operator and search boxes follow
    // with the given widths, and the case choice lies under them from `left`.
    struct PanelPlaces {
        int left;
        int columnWidth;
        int operatorWidth;
        int searchWidth;
    };
    ColumnSearchDialog(QWidget* parent, const QString& name, const QString& title, const QSize& size,
                       int buttonWidth, const QString& searchCaption, const QStringList& operators,
                       const PanelPlaces& places);

    // Frames `SQL` (with the sort line for a non-empty `OrderField`), opens it and checks `ResultField`.
    void openLookup(const QString& SQL, int ResultField, const QString& OrderField = QString());
    // Word-search style: the panel shown, F3 on, the `DefaultField`-th column and the `DefaultOperator`-th
    // operator (both 1-based) chosen. Single-list style: the panel hidden and F3 off.
    void applyStyle(pgStyle Style, int DefaultField, int DefaultOperator);
    // The chosen row's `ResultField`-th column when the user confirmed one, else null.
    QVariant result();

    // Narrows the list by the chosen column, operator, case and the typed text.
    void searchTypedText();

private:
    int m_resultField = 1;
};

} // namespace framework
