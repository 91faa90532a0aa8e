#pragma once

#include <QDialog>

class QToolButton;

namespace platform::i18n {
class LanguageTexts;
}

namespace epta {

// The integration's main screen, "Integração EPTA-VDA". For now a plain window with its title and the
// close button; the import list and the parameters take their place in it.
class TF_IntegracaoEPTA : public QDialog {
    Q_OBJECT
public:
    explicit TF_IntegracaoEPTA(QWidget* parent = nullptr);

    QToolButton* B_Sair;
    platform::i18n::LanguageTexts* siLang_F_IntegracaoEPTA;

    void B_SairClick(QObject* Sender);
};

} // namespace epta
