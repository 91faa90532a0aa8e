#pragma once

#include <QDialog>
#include <QString>
#include <exception>

class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QToolButton;

namespace shared {

// The error dialog: every error that escapes an event handler of the library ends in `Translate`, which
// asks the database how to word it and shows that wording; the raw text stays at hand through
// "Copiar informações técnicas". Errors of the online accounting posting show the inconsistency list instead.
class TF_Erro : public QDialog {
    Q_OBJECT
    // The raw text of the error shown, for a host that reads the dialog without a screen.
    Q_PROPERTY(QString sMensagemTecnica MEMBER sMensagemTecnica)
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The application's exception handler.
    void Translate(QObject* Sender, const std::exception& E);
    void Translate(QObject* Sender, const QString& message);

    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

    QString sMensagemTecnica;

    QLabel* Image1;
    QToolButton* SpeedButton1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void accountingRoad();
    bool m_closing = false;
};

} // namespace shared
