#pragma once

#include "TF_Global_Form5.h"

class QAction;
class QMenu;

namespace platform::widgets {
class SpeedButton;
}

namespace framework {

// The base of simple screens that need nothing but a close button: "&Sair" on the tool bar and Esc, and the
// Enter key moving on to the next field.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    platform::widgets::SpeedButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    // Handlers a screen built on this form keeps; where it handles the same event, it calls these first.
    // Sair1 and its short-cut Esc press B_Sair.
    void FormCreate(QObject* Sender) override;
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_SairClick(QObject* Sender);
};

} // namespace framework
