/*
 * Sets up the base window: the strip is built before the gap is added to it, and the title bar
 * gets a close button but no minimize or maximize.
 */
#include "TF_Global_Form5.h"

namespace framework {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : FormWindow(parent) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    buildToolBarStrip();
    Panel_Separator_1 = addToolBarGap(QStringLiteral("Panel_Separator_1"), 1);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setBorderStyle(BorderStyle::Single);
    setClientSize(398, 210);
}

} // namespace framework
