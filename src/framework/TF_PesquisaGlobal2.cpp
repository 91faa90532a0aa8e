#include "TF_PesquisaGlobal2.h"

namespace framework {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    resize(705, 440);
}

} // namespace framework
