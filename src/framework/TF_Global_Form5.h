#pragma once

#include "FormWindow.h"

class QWidget;

namespace framework {

// The root of the ERP's screens: the white tool-bar strip across the top of the window and nothing else.
class TF_Global_Form5 : public FormWindow {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // A one-pixel spacer before the first button.
    QWidget* Panel_Separator_1;
};

} // namespace framework
