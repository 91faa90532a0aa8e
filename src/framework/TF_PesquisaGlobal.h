#pragma once

#include <QDialog>

namespace framework {

// The oldest library-wide search dialog, whose caller prepares the statement itself. Created when the library
// starts and reused by every lookup until it is unloaded.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
};

} // namespace framework
