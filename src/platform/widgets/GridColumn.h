#pragma once

#include <QString>
#include <Qt>

namespace platform::widgets {

// How a grid shows one field of its dataset.
struct GridColumn {
    QString fieldName;
    QString caption;
    int width = 0; // 0: fit the contents
    bool readOnly = false;
    bool visible = true;
    bool hasButton = false; // a button inside the cell (cellButtonClicked)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString inputMask;
    bool upperCase = false;
    bool multiLine = false; // memo shown as text; its editor drops down the whole text
};

// A caption above `columnCount` consecutive columns of a banded grid.
struct GridBand {
    QString caption;
    int columnCount = 0;
};

// The answer of a grid's cell validator to a typed value. A refusal with a message is shown as an error
// through the application's handler; a refusal without one is silent. Either way the typed text stays.
struct CellValidation {
    bool accepted = true;
    QString message;

    static CellValidation accept();
    static CellValidation refuse(const QString& message = {});
};

} // namespace platform::widgets
