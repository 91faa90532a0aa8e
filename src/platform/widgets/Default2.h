#pragma once

#include <QColor>
#include <QString>

namespace platform::widgets {

class DbGrid;

// The shared grid style "Default2".
namespace default2 {
// The style keeps its colours as BGR integers, red in the low byte: 15593713 is R241 G240 B237.
QColor fromTColor(int bgr);
QColor contentColor();       // white
QColor evenRowColor();       // 15593713
QColor selectionColor();     // 6956042
QColor selectionTextColor(); // white
QColor columnHeaderColor();  // 12377822
QColor bandHeaderColor();    // 13160660
int fontPixelSize();         // 13
QString fontFamily();        // Tahoma
} // namespace default2

QString default2StyleSheet();
void applyDefault2(DbGrid* grid);

} // namespace platform::widgets
