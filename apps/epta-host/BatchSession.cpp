#include "BatchSession.h"

#include "LineEcho.h"
#include "ResultText.h"
#include "TerminalText.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <sqlite3.h>

namespace {

constexpr int kResponderMs = 10;
constexpr int kWatchMs = 250;
// A watchdog tick later than this means the program was busy working (a long statement), not stuck.
constexpr int kBusyGapMs = 1000;
// The busy timeout the database is opened with, and the step of the wait that replaces it during a file.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kLockPollMs = 20;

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
            columns << ResultText::of(value);
        return columns.join(QLatin1Char('|'));
    } catch (const platform::db::DatabaseError& e) {
        TerminalText::printLine(stderr, e.message());
        return {};
    }
}

// Why a path cannot be loaded, before the file dialog is asked to take it; empty when it can be tried.
QString pathProblem(const QFileInfo& info) {
    if (!info.exists())
        return QStringLiteral("Arquivo não encontrado: %1");
    if (info.isDir())
        return QStringLiteral("O caminho é uma pasta, não um arquivo: %1");
    if (!info.isFile())
        return QStringLiteral("O caminho não é um arquivo comum: %1");
    // The dialog's name box reads `"` as the separator of several names, and its list only shows the
    // files its filter takes: such a name cannot be chosen in it.
    if (info.fileName().contains(QLatin1Char('"')))
        return QStringLiteral(
            "O diálogo de arquivos não aceita nomes com aspas (\"); renomeie o arquivo: %1");
    return {};
}

} // namespace

BatchSession::BatchSession(platform::db::Connection& db, bool process, int timeoutSeconds, std::FILE* log)
    : m_db(db), m_log(log), m_process(process), m_timeoutMs(timeoutSeconds * 1000) {}

void BatchSession::print(const QString& text) {
    TerminalText::printLine(m_log, text);
    progressed();
}

void BatchSession::fail(const QString& message) {
    m_failed = true;
    m_errors << message;
    print(message);
}

QString BatchSession::withNamesInLine(QString text) const {
    const QString name = QFileInfo(m_path).fileName();
    if (TerminalText::inLine(m_path) == m_path)
        return text;
    return text.replace(m_path, TerminalText::inLine(m_path)).replace(name, TerminalText::inLine(name));
}

bool BatchSession::finishReport(bool ok) {
    m_report.insert(QStringLiteral("ok"), ok);
    m_report.insert(QStringLiteral("errors"), QJsonArray::fromStringList(m_errors));
    return ok;
}

bool BatchSession::importFile(const QString& path, const BeforeLoad& beforeLoad) {
    const QFileInfo info(path);
    m_path = info.absoluteFilePath();
    m_beforeLoad = beforeLoad;
    m_detail = nullptr;
    m_detailHandled = false;
    m_leaveAttempts = 0;
    m_ok = false;
    m_failed = false;
    m_timedOut = false;
    m_answering = nullptr;
    m_answeredFileDialog = nullptr;
    m_errors.clear();
    // Every report has the same fields, also that of a file refused before an import was made for it.
    m_report = QJsonObject{{QStringLiteral("file"), m_path}, {QStringLiteral("state"), QJsonValue::Null}};
    print(QStringLiteral("== %1").arg(TerminalText::inLine(info.fileName())));
    if (const QString problem = pathProblem(info); !problem.isEmpty()) {
        fail(problem.arg(TerminalText::inLine(m_path)));
        return finishReport(false);
    }
    QWidget* main = topLevel(QStringLiteral("F_IntegracaoEPTA"));
    QAbstractButton* add = main ? button(main, "B_Adiciona") : nullptr;
    if (!add) {
        fail(QStringLiteral("A tela \"Integração EPTA-VDA\" não está aberta."));
        return finishReport(false);
    }
    watched([add] { add->click(); }); // the detail screen runs modally; the responder works inside its loop
    if (!m_detailHandled)
        fail(QStringLiteral("A tela de detalhes não abriu."));
    return finishReport(m_ok && !m_failed);
}

bool BatchSession::openScreen(const std::function<void()>& open) {
    m_failed = false;
    m_timedOut = false;
    m_answering = nullptr;
    // Opening the screen reads the server's clock: a database that cannot answer shows its error in a
    // message box, which is answered like any other instead of waiting for a click that never comes.
    watched(open);
    if (m_failed)
        print(QStringLiteral("A tela \"Integração EPTA-VDA\" não pôde ser aberta."));
    return !m_failed;
}

void BatchSession::watched(const std::function<void()>& work) {
    QTimer responder;
    responder.setInterval(kResponderMs);
    QObject::connect(&responder, &QTimer::timeout, [this] { respond(); });
    responder.start();
    QTimer watchdog;
    watchdog.setInterval(kWatchMs);
    QObject::connect(&watchdog, &QTimer::timeout, [this] { watch(); });
    progressed();
    m_lastTick.start();
    watchdog.start();
    // On the embedded engine a wait for another connection's lock counts against the watchdog; the ODBC
    // driver keeps its own timeout, set in the connection string.
    auto* native = dynamic_cast<platform::db::SqliteConnection*>(&m_db);
    if (native)
        sqlite3_busy_handler(native->handle(), &BatchSession::waitForLock, this);
    work();
    if (native)
        sqlite3_busy_timeout(native->handle(), kBusyTimeoutMs);
    watchdog.stop();
    responder.stop();
}

void BatchSession::respond() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_answering)
        return;
    // Every answer is queued, never given from inside this slot: a timer does not fire again while its
    // slot runs, and an answer may open a window of its own (the file dialog's warning, an error) that must
    // be answered too.
    m_answering = modal;
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, modal, [this, target] {
        if (!target)
            return;
        if (auto* files = qobject_cast<QFileDialog*>(target.data()))
            answerFileDialog(files);
        else if (auto* box = qobject_cast<QMessageBox*>(target.data()))
            answerMessageBox(box);
        else if (target->objectName() == QLatin1String("F_Erro"))
            answerErrorDialog(target);
        else if (target->objectName() == QLatin1String("F_IntegracaoEPTADetalhe"))
            answerDetail(target);
        else
            closeUnknown(target);
        if (m_answering == target)
            m_answering = nullptr;
    });
}

void BatchSession::answerFileDialog(QFileDialog* files) {
    progressed();
    if (m_answeredFileDialog == files) {
        // Still open after it was given the file: it did not take it.
        fail(QStringLiteral("O diálogo de arquivos não aceitou o arquivo: %1")
                 .arg(TerminalText::inLine(m_path)));
        files->reject();
        return;
    }
    m_answeredFileDialog = files;
    if (m_beforeLoad) {
        // The import exists by now: the screen saves a new one before it asks for the file.
        const auto* key = m_detail ? m_detail->findChild<QLabel*>(QStringLiteral("txtID")) : nullptr;
        if (const QString refused = m_beforeLoad(key ? key->text().toLongLong() : 0); !refused.isEmpty()) {
            fail(refused);
            files->reject();
            return;
        }
    }
    // The dialog leaves its name box alone while the box has the focus, which it takes once shown.
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clearFocus();
    files->selectFile(m_path);
    QMetaObject::invokeMethod(files, "accept"); // protected: the dialog takes it as a slot
}

void BatchSession::answerMessageBox(QMessageBox* box) {
    const QString text = box->text();
    const bool yes = text.startsWith(QStringLiteral("Deseja Processar")) ||
                     text.startsWith(QStringLiteral("Atenção! Arquivo já importado"));
    print(withNamesInLine(QStringLiteral("[%1] %2").arg(box->windowTitle(), text)));
    if (box->icon() == QMessageBox::Critical)
        m_failed = true;
    // Yes to the two questions of the run; otherwise the answer that changes nothing: No before Cancel
    // (a Cancel would keep the window that asked open).
    const QList<QAbstractButton*> buttons = box->buttons();
    const QList<QMessageBox::ButtonRole> preferred =
        yes ? QList<QMessageBox::ButtonRole>{QMessageBox::AcceptRole, QMessageBox::YesRole}
            : QList<QMessageBox::ButtonRole>{QMessageBox::NoRole, QMessageBox::RejectRole};
    for (const QMessageBox::ButtonRole wanted : preferred)
        for (QAbstractButton* b : buttons)
            if (buttons.size() > 1 && box->buttonRole(b) == wanted) {
                b->click();
                return;
            }
    if (!buttons.isEmpty())
        buttons.first()->click();
    else
        box->done(QMessageBox::Cancel);
}

void BatchSession::answerErrorDialog(QWidget* dialog) {
    const auto* shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    const QString message = shown ? shown->toPlainText() : QString();
    const QString technical = dialog->property("sMensagemTecnica").toString();
    QString text = QStringLiteral("[Erro] ") + message;
    if (!technical.isEmpty() && technical != message)
        text += QStringLiteral("\n[Erro técnico] ") + technical;
    fail(withNamesInLine(text));
    if (QAbstractButton* ok = button(dialog, "SpeedButton1"))
        ok->click();
    else if (auto* asDialog = qobject_cast<QDialog*>(dialog))
        asDialog->done(QDialog::Accepted);
}

void BatchSession::closeUnknown(QWidget* modal) {
    fail(QStringLiteral("[%1] Janela inesperada fechada: %2").arg(modal->windowTitle(), modal->objectName()));
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

void BatchSession::watch() {
    const qint64 sinceTick = m_lastTick.restart();
    if (sinceTick > kBusyGapMs) {
        progressed(); // the program was busy in a long step of its own: that is progress, not a hang
        return;
    }
    if (m_lastProgress.elapsed() < m_timeoutMs)
        return;
    timeOut();
    // Closes the windows from the top down until the detail screen is left.
    m_lastProgress.restart();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (modal->objectName() == QLatin1String("F_IntegracaoEPTADetalhe")) {
        if (QAbstractButton* leave = button(modal, "B_Sair"))
            leave->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->done(QDialog::Rejected);
    } else {
        modal->close();
    }
}

void BatchSession::timeOut() {
    if (m_timedOut)
        return;
    m_timedOut = true;
    fail(QStringLiteral("Tempo esgotado: nenhum progresso em %1 s; o arquivo é dado como falho.")
             .arg(m_timeoutMs / 1000));
}

int BatchSession::waitForLock(void* session, int attempt) {
    auto* self = static_cast<BatchSession*>(session);
    if (attempt == 0)
        self->m_lockWait.start();
    if (self->m_lockWait.elapsed() >= kBusyTimeoutMs)
        return 0; // the statement fails with the engine's "database is locked", as without a watchdog
    if (self->m_lastProgress.elapsed() >= self->m_timeoutMs) {
        self->timeOut();
        return 0;
    }
    sqlite3_sleep(kLockPollMs);
    return 1;
}

void BatchSession::answerDetail(QWidget* detail) {
    if (m_detailRunning)
        return; // the run is working in it (a load lets its window take events)
    if (!m_detailHandled) {
        m_detailHandled = true;
        m_detailRunning = true;
        runDetail(detail);
        m_detailRunning = false;
        return;
    }
    // The run left the screen and it stayed open (a question kept it): leave it again, then close it.
    if (++m_leaveAttempts <= 3) {
        if (QAbstractButton* leave = button(detail, "B_Sair"))
            leave->click();
        return;
    }
    fail(QStringLiteral("A tela de detalhes não pôde ser fechada; fechada à força."));
    if (auto* dialog = qobject_cast<QDialog*>(detail))
        dialog->done(QDialog::Rejected);
}

void BatchSession::runDetail(QWidget* detail) {
    QPointer<QWidget> guard(detail);
    m_detail = detail;
    // Every line of the progress log is printed as it is written, once: the echo lives as long as this file's
    // run, while the screen stays for the files after it.
    LineEcho echo([this](const QString& line) { print(QStringLiteral("  ") + withNamesInLine(line)); });
    if (QObject* log = detail->findChild<QPlainTextEdit*>(QStringLiteral("richProgresso")))
        QObject::connect(log, SIGNAL(lineAdded(QString)), &echo, SLOT(line(QString)));
    button(detail, "B_Importar")->click();
    if (!guard)
        return;
    const QString id = detail->findChild<QLabel*>(QStringLiteral("txtID"))->text();
    const QString state = query(
        m_db,
        QStringLiteral(
            "SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE ID_IMPORTACAO_DADOS_EPTA = :ID"),
        id.toLongLong());
    if (m_process && state == QLatin1String("I") && !m_failed && !m_timedOut)
        button(detail, "B_Processar")->click();
    if (!guard)
        return;
    report(detail);
    if (guard)
        button(detail, "B_Sair")->click();
}

void BatchSession::report(QWidget* detail) {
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
    const QString withErrors = row.value(2, QStringLiteral("0"));
    if (state.isEmpty()) {
        fail(QStringLiteral("A importação não foi gravada."));
        return;
    }
    print(QStringLiteral("Importação %1: situação %2, linhas %3, com erro %4, processadas %5")
              .arg(id)
              .arg(state, row.value(1, QStringLiteral("0")), withErrors, row.value(3, QStringLiteral("0"))));
    const QJsonArray lines = linesWithFindings(id, detail);
    qlonglong withWarnings = 0;
    for (const QJsonValue& line : lines)
        withWarnings += line[QStringLiteral("warnings")].toArray().isEmpty() ? 0 : 1;
    m_report.insert(QStringLiteral("key"), id);
    m_report.insert(QStringLiteral("state"), state);
    m_report.insert(QStringLiteral("counts"),
                    QJsonObject{{QStringLiteral("lines"), row.value(1).toLongLong()},
                                {QStringLiteral("linesWithMessages"), withErrors.toLongLong()},
                                {QStringLiteral("linesWithWarnings"), withWarnings},
                                {QStringLiteral("processed"), row.value(3).toLongLong()}});
    m_report.insert(QStringLiteral("lines"), lines);
    m_ok = m_process ? state == QLatin1String("R") : state == QLatin1String("I");
    if (withErrors.toLongLong() > 0)
        m_ok = false;
    if (m_process && state == QLatin1String("I"))
        print(QStringLiteral("A importação %1 não foi processada.").arg(id));
}

QJsonArray BatchSession::linesWithFindings(qlonglong importId, QWidget* detail) const {
    // The warnings are the screen's own (nothing stores them); the messages are the lines' stored ones.
    QVariantMap warnings;
    QMetaObject::invokeMethod(detail, "warningsByItem", Qt::DirectConnection,
                              Q_RETURN_ARG(QVariantMap, warnings));
    QJsonArray lines;
    platform::db::ParamList params;
    params.add(QStringLiteral("ID"), importId, platform::db::ParamKind::Number);
    // The lines are gone through as they are read: a long import's lines are never held together.
    int number = 0;
    const auto takeLine = [&](const QList<platform::db::ResultColumn>&, QVector<QVariant>& row) {
        ++number;
        const qlonglong item = qlonglong(row.value(0).toDouble());
        const QStringList messages = row.value(1).toString().split(QLatin1Char('\r'), Qt::SkipEmptyParts);
        const QStringList warned = warnings.value(QString::number(item)).toStringList();
        if (messages.isEmpty() && warned.isEmpty())
            return;
        lines.append(QJsonObject{{QStringLiteral("line"), number},
                                 {QStringLiteral("item"), item},
                                 {QStringLiteral("messages"), QJsonArray::fromStringList(messages)},
                                 {QStringLiteral("warnings"), QJsonArray::fromStringList(warned)}});
    };
    try {
        m_db.selectRows(QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM, MENSAGEM_ERRO"
                                       " FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"
                                       " WHERE ID_IMPORTACAO_DADOS_EPTA = :ID"
                                       " ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM"),
                        params, takeLine);
    } catch (const platform::db::DatabaseError& e) {
        TerminalText::printLine(stderr, e.message());
        return {};
    }
    return lines;
}
