#pragma once

#include <QDialog>

namespace framework {

// The library-wide search dialog the integration's lookups use. Created when the library starts and
// reused by every lookup until it is unloaded.
class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
};

} // namespace framework
