/*
 * Shows an error in a fixed-size, frameless dialog and holds the caller until the user
 * acknowledges it. The exception overload of Translate passes its text to the string overload,
 * which either turns to the accounting list or words the message, fills the text box and runs the
 * dialog modally. The raw text is stored before the dialog opens, since the copy action pairs it
 * with the wording on screen. The button, the menu entry and Enter all end in SpeedButton1Click,
 * because reject() does nothing outside that call.
 */
#include "TF_Erro.h"

#include "ErrorWording.h"
#include "InconsistencyScreen.h"
#include "platform/db/Query.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Clipboard.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

namespace shared {

using platform::db::Query;
using platform::widgets::guarded;

namespace {

QFont sansSerif(bool bold = false) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

// The dialog's background: a white card with a navy frame and a pale band behind the symbol.
QPixmap backgroundFrame(const QSize& size) {
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 150, size.height()), QColor(232, 238, 247));
    p.setPen(QPen(QColor(0, 0, 128), 2));
    // The 2-pixel pen is centred on the path, so the rectangle is inset by 1: at width 479 it runs
    // from 1 to 478 and the stroke covers 0 to 479, with nothing cut off. Drawn last, it lies over
    // the band's edges.
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    return pixmap;
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setFont(sansSerif());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Created first, so the widgets made after it stack above this full-size background.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundFrame(QSize(479, 208)));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignCenter);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFont(sansSerif());
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, QColor(0, 0, 128));
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);
    // Replaces the text box's own context menu with a signal, which opens PopupMenu1 below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFont(sansSerif(true));
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; }"));
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // A click must not take the focus from Memo1, where the Enter shortcut works.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Memo1->addAction(Fechar1); // Enter closes while the text box has the focus

    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { guarded(SpeedButton1, [this] { SpeedButton1Click(SpeedButton1); }); });
    connect(Fechar1, &QAction::triggered, this,
            [this] { guarded(Fechar1, [this] { SpeedButton1Click(Fechar1); }); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] {
        guarded(Copiarinformaestcnicas1, [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    });
    // A scroll area reports this point in viewport coordinates, hence the mapping from the
    // viewport and not from Memo1.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(at)); });

    setFocusProxy(Memo1);
}

void TF_Erro::Translate(QObject* Sender, const std::exception& E) {
    Translate(Sender, QString::fromUtf8(E.what()));
}

// The match is case-sensitive. On the accounting branch this dialog never opens and
// sMensagemTecnica keeps its previous value.
void TF_Erro::Translate(QObject*, const QString& message) {
    if (message.contains(QLatin1String("CTB_ONLINE"))) {
        accountingRoad();
        return;
    }
    sMensagemTecnica = message;
    QString shown = ErrorWording::of(message);
    // Pairs go before lone returns: in the other order "a\r\nb" would become "a\n\nb", with an
    // extra empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(shown);
    Memo1->setFocus();
    exec();
}

// Records the inconsistencies, lists them if there are some, then clears them. An exception while
// recording leaves at once, without screen or reset; one from the screen is held until the reset
// has run.
void TF_Erro::accountingRoad() {
    {
        Query record;
        record.sql().add(QStringLiteral("BEGIN") +
                         QStringLiteral("  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
                         QStringLiteral("END;"));
        record.execSql();
    }
    std::exception_ptr failure;
    std::unique_ptr<InconsistencyScreen> screen;
    try {
        screen = InconsistencyScreen::create();
        // A null screen or an empty list shows nothing, yet the reset still follows.
        if (screen && screen->reopenList() > 0)
            screen->showModal();
    } catch (...) {
        failure = std::current_exception(); // the reset below runs first
    }
    // Also reached after a failure in the screen; release() gives up ownership so that the
    // unique_ptr does not delete it as well.
    if (screen)
        screen.release()->scheduleDestruction();
    {
        // An exception from the reset itself reaches the caller in place of a held one.
        Query reset;
        reset.sql().add(QStringLiteral("BEGIN") +
                        QStringLiteral("  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                        QStringLiteral("  DELETE VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                        QStringLiteral("END;"));
        reset.execSql();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::SpeedButton1Click(QObject*) {
    // Lets a reject() through only while done() runs.
    m_closing = true;
    done(QDialog::Accepted);
    m_closing = false;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    const QString crlf = QStringLiteral("\r\n");
    QString shown = Memo1->toPlainText();
    // The text box returns bare "\n" line ends; the technical text is appended exactly as it was
    // received.
    shown.replace(QLatin1Char('\n'), crlf);
    const QString text = QStringLiteral("****** Mensagem Exibida ******") + crlf + shown + crlf + crlf +
                         QStringLiteral("****** Mensagem Técnica ******") + crlf + sMensagemTecnica + crlf;
    platform::widgets::Clipboard::current().setText(text);
}

void TF_Erro::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Esc does not close the error dialog: the user must read it
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // Goes through the action, so Enter takes the same guarded path as the menu entry.
        Fechar1->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog answers a close request by calling reject(), so ignoring it here keeps the dialog open.
void TF_Erro::reject() {
    // Closing by the window system or Esc is not offered: only OK, "Fechar" and Enter close.
    if (m_closing)
        QDialog::reject();
}

} // namespace shared
