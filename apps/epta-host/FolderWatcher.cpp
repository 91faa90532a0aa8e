#include "FolderWatcher.h"

#include "BatchSession.h"
#include "TerminalText.h"
#include "epta/SupplyFileReader.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RegionalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int kStopCheckMs = 100;

} // namespace

FolderWatcher::FolderWatcher(platform::db::Connection& db, BatchSession& session, const QString& folder,
                             int company, int intervalSeconds)
    : m_db(db), m_session(session), m_folder(QFileInfo(folder).absoluteFilePath()), m_company(company),
      m_intervalMs(intervalSeconds * 1000) {}

bool FolderWatcher::run(const volatile std::sig_atomic_t& stop,
                        const std::function<void(const QJsonObject&)>& onFile) {
    const QDir folder(m_folder);
    if (!QFileInfo(m_folder).isDir()) {
        m_session.print(QStringLiteral("A pasta a vigiar não existe: %1").arg(m_folder));
        return false;
    }
    for (const QString& sub : {importedFolder(), failedFolder()})
        if (!folder.mkpath(sub)) {
            m_session.print(QStringLiteral("Não foi possível criar a pasta %1").arg(folder.filePath(sub)));
            return false;
        }
    m_session.print(QStringLiteral("Vigiando a pasta %1 a cada %2 s (empresa %3).")
                        .arg(m_folder)
                        .arg(m_intervalMs / 1000)
                        .arg(m_company));
    while (!stop) {
        for (const QString& path : readyFiles()) {
            if (stop)
                break;
            onFile(take(path));
        }
        QElapsedTimer waited;
        waited.start();
        while (!stop && waited.elapsed() < m_intervalMs) {
            QCoreApplication::processEvents();
            QThread::msleep(kStopCheckMs);
        }
    }
    m_session.print(QStringLiteral("Encerrado por sinal, entre um arquivo e outro."));
    return true;
}

QStringList FolderWatcher::readyFiles() {
    QStringList ready;
    QHash<QString, Seen> now;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        const Seen current{file.size(), file.lastModified()};
        if (const auto stuck = m_stuck.constFind(path);
            stuck != m_stuck.cend() && stuck->size == current.size && stuck->modified == current.modified)
            continue;
        m_stuck.remove(path);
        const auto before = m_seen.constFind(path);
        if (before != m_seen.cend() && before->size == current.size && before->modified == current.modified)
            ready << path;
        else
            now.insert(path, current);
    }
    // Only the files still changing are remembered: a file taken and moved away is forgotten.
    m_seen = now;
    return ready;
}

FolderWatcher::Taken FolderWatcher::takenBefore(const QString& path) const {
    Taken taken;
    // The copy an import keeps is the file's text as the integration reads it.
    QString text;
    try {
        text =
            epta::SupplyFileReader::read(path, platform::db::RegionalSettings::current().codePage).storedText;
    } catch (const std::exception&) {
        return taken; // unreadable: the load itself will say why
    }
    // The imports of the company under the file's name, the newest first; the copies are compared here, as
    // a large text is not compared in a statement. An empty name or extension is stored as null.
    platform::db::ParamList params;
    params.add(QStringLiteral("EMPRESA"), m_company, platform::db::ParamKind::Number);
    params.add(QStringLiteral("NOME"), epta::SupplyFileReader::fileName(path), platform::db::ParamKind::Text);
    params.add(QStringLiteral("EXTENSAO"), epta::SupplyFileReader::fileExtension(path),
               platform::db::ParamKind::Text);
    platform::db::ResultSet imports;
    try {
        imports =
            m_db.select(QStringLiteral("SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.SITUACAO, I.ARQUIVO_IMPORTADO,"
                                       " (SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"
                                       "   WHERE T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA"
                                       "     AND LENGTH(T.MENSAGEM_ERRO) > 0) COM_ERRO"
                                       " FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I"
                                       " WHERE I.CODIGO_EMPRESA = :EMPRESA"
                                       "   AND NVL(I.NOME_ARQUIVO, ' ') = NVL(:NOME, ' ')"
                                       "   AND NVL(I.EXTENSAO_ARQUIVO, ' ') = NVL(:EXTENSAO, ' ')"
                                       " ORDER BY I.ID_IMPORTACAO_DADOS_EPTA DESC"),
                        params);
    } catch (const platform::db::DatabaseError& e) {
        // Without the answer the file is loaded as new: at worst its lines carry the "already imported"
        // warning.
        TerminalText::printLine(stderr, e.message());
        return taken;
    }
    for (const QVector<QVariant>& row : imports.rows) {
        if (row.value(2).toString() != text)
            continue;
        taken.key = qlonglong(row.value(0).toDouble());
        taken.state = row.value(1).toString();
        taken.ok = (taken.state == QLatin1String("I") || taken.state == QLatin1String("R")) &&
                   row.value(3).toDouble() == 0;
        break;
    }
    return taken;
}

QString FolderWatcher::moveTo(const QString& path, const QString& subfolder) {
    const QFileInfo file(path);
    const QDir target(QDir(m_folder).filePath(subfolder));
    QString destination = target.filePath(file.fileName());
    for (int n = 2; QFileInfo::exists(destination); ++n)
        destination = target.filePath(
            QStringLiteral("%1-%2.%3").arg(file.completeBaseName()).arg(n).arg(file.suffix()));
    if (!QFile::rename(path, destination)) {
        m_session.print(QStringLiteral("Não foi possível mover %1 para %2; o arquivo fica onde está.")
                            .arg(path, target.path()));
        m_stuck.insert(path, {file.size(), file.lastModified()});
        return {};
    }
    return destination;
}

QJsonObject FolderWatcher::take(const QString& path) {
    QJsonObject report;
    bool ok = false;
    if (const Taken taken = takenBefore(path); taken.key != 0) {
        m_session.print(QStringLiteral("== %1").arg(QFileInfo(path).fileName()));
        m_session.print(
            QStringLiteral("Arquivo já importado na importação %1 (situação %2); não é importado de novo.")
                .arg(taken.key)
                .arg(taken.state));
        ok = taken.ok;
        report = QJsonObject{{QStringLiteral("file"), path},
                             {QStringLiteral("key"), taken.key},
                             {QStringLiteral("state"), taken.state},
                             {QStringLiteral("ok"), ok},
                             {QStringLiteral("alreadyImported"), true}};
    } else {
        ok = m_session.importFile(path);
        report = m_session.lastReport();
    }
    const QString subfolder = ok ? importedFolder() : failedFolder();
    const QString moved = moveTo(path, subfolder);
    if (!moved.isEmpty())
        m_session.print(QStringLiteral("Movido para %1").arg(moved));
    report.insert(QStringLiteral("movedTo"), moved);
    return report;
}
