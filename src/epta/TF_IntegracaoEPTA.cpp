#include "TF_IntegracaoEPTA.h"

#include "platform/i18n/LanguageTexts.h"
#include "platform/widgets/Application.h"
#include "shared/LibraryObjects.h"
#include "shared/TDataModule_Library.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace epta {

TF_IntegracaoEPTA::TF_IntegracaoEPTA(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_IntegracaoEPTA"));
    setWindowTitle(QStringLiteral("Integração EPTA-VDA"));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    B_Sair = new QToolButton(this);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setAutoRaise(true);
    layout->addWidget(B_Sair, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();

    siLang_F_IntegracaoEPTA = new platform::i18n::LanguageTexts(this);
    siLang_F_IntegracaoEPTA->addProperty(
        B_Sair, "text", {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    siLang_F_IntegracaoEPTA->addProperty(B_Sair, "toolTip", {QStringLiteral("Fechar a janela")});
    if (shared::DataModule_Library)
        siLang_F_IntegracaoEPTA->setDispatcher(&shared::DataModule_Library->siLangDispatcher_Main);

    connect(B_Sair, &QToolButton::clicked, this,
            [this] { platform::widgets::guarded(B_Sair, [this] { B_SairClick(B_Sair); }); });
}

void TF_IntegracaoEPTA::B_SairClick(QObject*) {
    close();
}

} // namespace epta
