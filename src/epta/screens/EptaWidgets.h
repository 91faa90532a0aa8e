#pragma once

#include "platform/widgets/GridColumn.h"
#include "platform/widgets/SpeedButton.h"

#include <QList>

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbText;
}

namespace epta {

// Building blocks the integration's screens share.

// What sets one grid column of the integration's screens apart from a plain read-only text column.
struct ColumnOptions {
    bool readOnly = true;
    bool button = false; // a button inside the cell
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0; // 0: from the field's declared size
};

// The column of `field` titled `title` (UTF-8).
platform::widgets::GridColumn gridColumn(const char* field, const char* title, ColumnOptions options = {});

// The detail screen's grid of supply lines: its columns and the bands over them.
QList<platform::widgets::GridColumn> importItemColumns();
QList<platform::widgets::GridBand> importItemBands();

// A square picture button beside a grid, with its hint.
platform::widgets::SpeedButton* sideButton(QWidget* parent, const QString& name, const QString& hint,
                                           platform::widgets::SpeedButton::Picture picture);

// A bold navy label showing `field` of `source` (none yet when null).
platform::widgets::DbText* dataLabel(QWidget* parent, const QString& name, platform::db::DataSource* source,
                                     const QString& field);

} // namespace epta
