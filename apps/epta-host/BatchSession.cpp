#include "BatchSession.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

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

// The first row of a statement in the ERP's dialect, its columns as text joined by '|'; empty when there is
// none or the statement fails (the failure is printed: the import then counts as not done).
QString query(platform::db::Connection& db, const QString& sql, qlonglong id) {
    platform::db::ParamList params;
    params.add(QStringLiteral("ID"), id, platform::db::ParamKind::Number);
    try {
        const platform::db::ResultSet result = db.select(sql, params);
        if (result.rows.empty())
            return {};
        QStringList columns;
        for (const QVariant& value : result.rows.front())
            columns << value.toString();
        return columns.join(QLatin1Char('|'));
    } catch (const platform::db::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return {};
    }
}

} // namespace

BatchSession::BatchSession(platform::db::Connection& db, bool process) : m_db(db), m_process(process) {}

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
    const QString state = query(
        m_db,
        QStringLiteral(
            "SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE ID_IMPORTACAO_DADOS_EPTA = :ID"),
        id.toLongLong());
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
        query(m_db,
              QStringLiteral("SELECT I.SITUACAO, COUNT(T.ID_IMPORTACAO_DADOS_EPTA_ITEM),"
                             " SUM(CASE WHEN LENGTH(T.MENSAGEM_ERRO) > 0 THEN 1 ELSE 0 END),"
                             " SUM(CASE WHEN NVL(T.NUMERO_REQUISICAO, 0) <> 0 THEN 1 ELSE 0 END)"
                             " FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"
                             " LEFT JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"
                             "   ON T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"
                             " WHERE I.ID_IMPORTACAO_DADOS_EPTA = :ID GROUP BY I.SITUACAO"),
              id)
            .split(QLatin1Char('|'));
    const QString state = row.value(0);
    print(QStringLiteral("Importação %1: situação %2, linhas %3, com erro %4, processadas %5")
              .arg(id)
              .arg(state, row.value(1, QStringLiteral("0")), row.value(2, QStringLiteral("0")),
                   row.value(3, QStringLiteral("0"))));
    m_ok = state == QLatin1String("I") || (m_process && state == QLatin1String("R"));
}
