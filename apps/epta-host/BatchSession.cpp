#include "BatchSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <sqlite3.h>

namespace {

void print(const QString& text) {
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QAbstractButton* button(QWidget* window, const char* name) {
    return window->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

QString query(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            columns << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
        }
        value = columns.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return value;
}

} // namespace

BatchSession::BatchSession(sqlite3* db, bool process) : m_db(db), m_process(process) {}

bool BatchSession::importFile(const QString& path) {
    m_path = QFileInfo(path).absoluteFilePath();
    m_detailHandled = false;
    m_ok = false;
    QWidget* main = topLevel(QStringLiteral("F_IntegracaoEPTA"));
    QAbstractButton* add = main ? button(main, "B_Adiciona") : nullptr;
    if (!add) {
        print(QStringLiteral("A tela \"Integração EPTA-VDA\" não está aberta."));
        return false;
    }
    QTimer responder;
    responder.setInterval(10);
    QObject::connect(&responder, &QTimer::timeout, [this] { respond(); });
    responder.start();
    print(QStringLiteral("== %1").arg(QFileInfo(path).fileName()));
    add->click(); // the detail screen runs modally; the responder works inside its loop
    responder.stop();
    if (!m_detailHandled)
        print(QStringLiteral("A tela de detalhes não abriu."));
    return m_ok;
}

void BatchSession::respond() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        files->selectFile(m_path);
        QMetaObject::invokeMethod(files, "accept"); // accept() is protected: the dialog takes it as a slot
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const QString text = box->text();
        const bool yes = text.startsWith(QStringLiteral("Deseja Processar")) ||
                         text.startsWith(QStringLiteral("Atenção! Arquivo já importado"));
        print(QStringLiteral("[%1] %2").arg(box->windowTitle(), text));
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            if ((yes && role == QMessageBox::AcceptRole) ||
                (!yes && role != QMessageBox::AcceptRole && buttons.size() > 1)) {
                b->click();
                return;
            }
        }
        if (!buttons.isEmpty())
            buttons.first()->click();
        return;
    }
    if (modal->objectName() == QLatin1String("F_IntegracaoEPTADetalhe") && !m_detailHandled) {
        m_detailHandled = true;
        // Not from inside this timer's own slot: a timer does not fire again while its slot runs, and the
        // detail screen's actions open dialogs of their own that must still be answered.
        QPointer<QWidget> detail(modal);
        QTimer::singleShot(0, modal, [this, detail] {
            if (detail)
                runDetail(detail);
        });
    }
}

void BatchSession::runDetail(QWidget* detail) {
    QPointer<QWidget> guard(detail);
    button(detail, "B_Importar")->click();
    const QString id = detail->findChild<QLabel*>(QStringLiteral("txtID"))->text();
    const QString state =
        query(m_db, QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                                   "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
                        .arg(id.toLongLong()));
    if (m_process && state == QLatin1String("I"))
        button(detail, "B_Processar")->click();
    report(detail);
    if (guard)
        button(detail, "B_Sair")->click();
}

void BatchSession::report(QWidget* detail) {
    if (auto* log = detail->findChild<QPlainTextEdit*>(QStringLiteral("richProgresso")))
        for (const QString& line : log->toPlainText().split(QLatin1Char('\n')))
            print(QStringLiteral("  ") + line);
    const qlonglong id = detail->findChild<QLabel*>(QStringLiteral("txtID"))->text().toLongLong();
    const QStringList row =
        query(m_db, QStringLiteral("SELECT I.SITUACAO, COUNT(T.ID_IMPORTACAO_DADOS_EPTA_ITEM),"
                                   " SUM(CASE WHEN T.MENSAGEM_ERRO IS NOT NULL AND length(T.MENSAGEM_ERRO) > "
                                   "0 THEN 1 ELSE 0 END),"
                                   " SUM(CASE WHEN IFNULL(T.NUMERO_REQUISICAO, 0) <> 0 THEN 1 ELSE 0 END)"
                                   " FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" I"
                                   " LEFT JOIN \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" T"
                                   "   ON T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"
                                   " WHERE I.ID_IMPORTACAO_DADOS_EPTA = %1 GROUP BY I.SITUACAO")
                        .arg(id))
            .split(QLatin1Char('|'));
    const QString state = row.value(0);
    print(QStringLiteral("Importação %1: situação %2, linhas %3, com erro %4, processadas %5")
              .arg(id)
              .arg(state, row.value(1, QStringLiteral("0")), row.value(2, QStringLiteral("0")),
                   row.value(3, QStringLiteral("0"))));
    m_ok = state == QLatin1String("I") || (m_process && state == QLatin1String("R"));
}
