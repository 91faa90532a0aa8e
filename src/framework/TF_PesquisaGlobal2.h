#pragma once

#include <QDialog>

namespace framework {

// An earlier form of the library-wide search dialog. Created when the library starts and
// reused by every lookup until it is unloaded.
class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
};

} // namespace framework
