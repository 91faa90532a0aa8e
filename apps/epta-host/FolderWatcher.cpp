/*
 * Polls a folder and carries each *.txt file from where it was dropped to the subfolder for its
 * outcome. Each round of run first settles files already claimed, then takes new ones that held
 * still between two looks. settle decides whether a file is already imported, was cut off halfway
 * or must be loaded, and finish moves it and completes its report. Files that could not be
 * claimed, cleared for loading or moved are kept in m_stuck and left alone until they change. run
 * takes no lock itself; hold does that.
 */
#include "FolderWatcher.h"

#include "BatchSession.h"
#include "FolderLock.h"
#include "ProcessingRun.h"
#include "TerminalText.h"
#include "epta/core/SupplyFileReader.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RegionalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

namespace {

// The wait between looks is cut into pauses of this length, so a stop signal is noticed soon and
// not only after the whole interval.
constexpr int kStopCheckMs = 100;

QString nameOf(const QString& path) {
    return TerminalText::inLine(QFileInfo(path).fileName());
}

} // namespace

// Members are initialised in the order the class declares them, so m_folder has to be declared
// before m_inProgress, which is built from it.
FolderWatcher::FolderWatcher(platform::db::Connection& db, BatchSession& session, ProcessingRun& processing,
                             const QString& folder, int company, int intervalSeconds)
    : m_session(session), m_processing(processing), m_folder(QFileInfo(folder).absoluteFilePath()),
      m_company(company), m_intervalMs(intervalSeconds * 1000), m_inProgress(m_folder),
      m_imports(db, company) {}

// Uses the same absolute form of the path as the constructor. The folder is tested first, since a
// lock file cannot be created in one that is missing.
bool FolderWatcher::hold(const QString& folder, FolderLock& lock, QString* problem) {
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(path).isDir()) {
        *problem = QStringLiteral("A pasta a vigiar não existe: %1").arg(TerminalText::inLine(path));
        return false;
    }
    return lock.acquire(path, problem);
}

bool FolderWatcher::run(const volatile std::sig_atomic_t& stop,
                        const std::function<void(const QJsonObject&)>& onFile) {
    const QDir folder(m_folder);
    // mkpath also answers true for a folder that already exists, so a restart passes here. If one
    // cannot be made, the watch ends before any file is touched.
    for (const QString& sub : {importedFolder(), failedFolder(), InProgressFolder::name()})
        if (!folder.mkpath(sub)) {
            m_session.print(QStringLiteral("Não foi possível criar a pasta %1")
                                .arg(TerminalText::inLine(folder.filePath(sub))));
            return false;
        }
    m_session.print(QStringLiteral("Vigiando a pasta %1 a cada %2 s (empresa %3).")
                        .arg(TerminalText::inLine(m_folder))
                        .arg(m_intervalMs / 1000)
                        .arg(m_company));
    m_inProgress.forgetOrphanNotes();
    while (!stop) {
        // The files a run that stopped left claimed, and those this one could not settle yet, come first.
        for (const QString& claimed : m_inProgress.claimedFiles()) {
            // The signal is looked at between files and not inside one, so a file that was begun
            // is carried to its report first.
            if (stop)
                break;
            // Passing false makes settle look for the note of an earlier load, as these files may
            // have been claimed by a run that ended midway.
            if (!isStuck(claimed))
                onFile(settle(claimed, false));
        }
        for (const QString& path : readyFiles()) {
            if (stop)
                break;
            QJsonObject report;
            // False means the file was gone before it could be claimed, so there is nothing to
            // report.
            if (take(path, &report))
                onFile(report);
        }
        QElapsedTimer waited;
        waited.start();
        // Events are handled at each pause, so the wait does not hold up Qt. With an interval of 5
        // s this turns about 50 times.
        while (!stop && waited.elapsed() < m_intervalMs) {
            QCoreApplication::processEvents();
            QThread::msleep(kStopCheckMs);
        }
    }
    m_session.print(QStringLiteral("Encerrado por sinal, entre um arquivo e outro."));
    return true;
}

FolderWatcher::Seen FolderWatcher::seen(const QString& path) {
    const QFileInfo file(path);
    return {file.size(), file.lastModified()};
}

// Size and modification time must both be as they were when the file was set aside; a change in
// either gives it another try.
bool FolderWatcher::isStuck(const QString& path) const {
    const auto stuck = m_stuck.constFind(path);
    return stuck != m_stuck.cend() && *stuck == seen(path);
}

// Guards against reading a file that is still being written. One seen with 100 bytes, then 250,
// then 250 with the same time is only remembered at the first two looks and is ready at the third.
QStringList FolderWatcher::readyFiles() {
    QStringList ready;
    QHash<QString, Seen> now;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        if (isStuck(path))
            continue;
        // Either the file was not in the list or it has changed since, so the old entry no longer
        // holds.
        m_stuck.remove(path);
        const Seen current{file.size(), file.lastModified()};
        const auto before = m_seen.constFind(path);
        // A ready file is not remembered again, so one that is still here at a later look has to
        // hold still for two looks once more.
        if (before != m_seen.cend() && *before == current)
            ready << path;
        else
            now.insert(path, current);
    }
    // Only the files still changing are remembered: a file taken and moved away is forgotten.
    m_seen = now;
    return ready;
}

// Answers whether report was filled, not whether the file was loaded: a refused claim also answers
// true, with a report that says why.
bool FolderWatcher::take(const QString& path, QJsonObject* report) {
    QString claimed;
    QString error;
    switch (m_inProgress.claim(path, &claimed, &error)) {
    case InProgressFolder::Claim::Gone:
        m_session.print(QStringLiteral("O arquivo %1 saiu da pasta antes de ser tomado.").arg(nameOf(path)));
        return false;
    case InProgressFolder::Claim::Refused:
        // Kept under the dropped path, the one readyFiles asks about. Without it the same refusal
        // would be reported again and again.
        m_stuck.insert(path, seen(path));
        *report = notTaken(path, error);
        return true;
    case InProgressFolder::Claim::Claimed:
        break;
    }
    // A note left by an earlier file of the same name would describe another load.
    if (!m_inProgress.forget(claimed)) {
        // The file is already claimed, so the entry goes under the claimed path, which is what run
        // checks in its first loop.
        m_stuck.insert(claimed, seen(claimed));
        *report =
            notTaken(path, QStringLiteral("Não foi possível apagar a anotação antiga do arquivo %1 em %2; "
                                          "ele não é carregado.")
                               .arg(nameOf(path), TerminalText::inLine(m_inProgress.path())));
        return true;
    }
    *report = settle(claimed, true);
    return true;
}

// Goes from the surest evidence to the weakest: the import noted for this file, then any import
// that holds its text, and only then a new load. A noted import with the same text, or a finished
// one that merely lacks its copy, counts as taken; one with lines that fits neither case counts as
// interrupted. `fresh` skips the note, which take has just removed.
QJsonObject FolderWatcher::settle(const QString& claimed, bool fresh) {
    // The copy an import keeps is the file's text as the integration reads it.
    QString text;
    // A flag of its own, because the text stays empty when reading fails and must not be compared
    // with a stored copy as if it were the file's.
    bool readable = true;
    try {
        text = epta::SupplyFileReader::read(claimed, platform::db::RegionalSettings::current().codePage)
                   .storedText;
    } catch (const std::exception&) {
        readable = false; // the load itself says why
    }
    try {
        // 0 stands for no note. When the noted import is no longer found, the search by text below
        // still applies.
        if (const qlonglong key = fresh ? 0 : m_inProgress.notedImport(claimed); key != 0) {
            if (const auto import = m_imports.byKey(key)) {
                if (readable && import->copy == text)
                    return settleTaken(claimed, *import);
                // The header is saved before the copy is stored: an import that reads 'I' or 'R' finished
                // loading this file, and a stop before its copy was stored leaves it without one.
                if (readable && !import->copy && import->lines > 0 &&
                    (import->state == QLatin1String("I") || import->state == QLatin1String("R"))) {
                    m_imports.keepCopy(import->key, text);
                    ImportLookup::Import kept = *import;
                    kept.copy = text;
                    return settleTaken(claimed, kept);
                }
                // Lines are stored but the load cannot be shown to be complete. With 3 lines of 10
                // in the database, loading the file as new would store those 3 twice.
                if (import->lines > 0)
                    return settleInterrupted(claimed, *import);
                // Nothing of the file was stored in it: the file is loaded as new.
            }
        }
        // Catches content that was imported before without a note leading to it, such as the same
        // file dropped a second time.
        if (readable)
            if (const auto import = m_imports.holding(claimed, text))
                return settleTaken(claimed, *import);
    } catch (const platform::db::DatabaseError& e) {
        // Without the database's answer the file could be loaded a second time: it waits, claimed, for the
        // next look.
        return notTaken(
            droppedPath(claimed),
            QStringLiteral("O banco de dados não informou se o arquivo já foi importado; ele não é "
                           "importado agora e fica em %1 até a próxima olhada. Erro: %2")
                .arg(TerminalText::inLine(m_inProgress.path()), e.message()));
    }
    // Reached only when neither lookup settled the file, or when it could not be read and no noted
    // import holds lines; in that case the load fails with its own reason.
    return load(claimed);
}

// Nothing is loaded here, but processing is caught up when the run asks for it. The changes go
// into the local copy `now`, from which both the outcome and the report are made.
QJsonObject FolderWatcher::settleTaken(const QString& claimed, const ImportLookup::Import& import) {
    m_session.print(QStringLiteral("== %1").arg(nameOf(claimed)));
    m_session.print(
        QStringLiteral("Arquivo já importado na importação %1 (situação %2); não é importado de novo.")
            .arg(import.key)
            .arg(import.state));
    ImportLookup::Import now = import;
    QStringList errors;
    // Lines with messages rule processing out, the same condition that later keeps the file from
    // being ok.
    if (m_session.processes() && now.state == QLatin1String("I") && now.linesWithMessages == 0) {
        // A load that ended before its processing (a stop, or an import made without it): processed now.
        const QStringList failures = m_processing.change(now.key, ProcessingRun::Direction::Process);
        // The result is carried over without another read: an import of 40 lines is reported as
        // 'R' with 40 processed.
        if (failures.isEmpty()) {
            now.state = QStringLiteral("R");
            now.processed = now.lines;
        } else {
            errors << failures;
        }
    }
    if (m_session.processes() && now.state == QLatin1String("I"))
        m_session.print(QStringLiteral("A importação %1 não foi processada.").arg(now.key));
    // Without processing, 'R' is accepted too, since such an import is already past the state
    // asked for. With processing, 'I' means the goal was missed and the file goes to the failed
    // folder.
    const bool reached = m_session.processes()
                             ? now.state == QLatin1String("R")
                             : now.state == QLatin1String("I") || now.state == QLatin1String("R");
    const bool ok = reached && now.linesWithMessages == 0;
    QJsonObject report{
        {QStringLiteral("file"), droppedPath(claimed)},
        {QStringLiteral("key"), now.key},
        {QStringLiteral("state"), now.state},
        {QStringLiteral("ok"), ok},
        {QStringLiteral("errors"), QJsonArray::fromStringList(errors)},
        {QStringLiteral("alreadyImported"), true},
        {QStringLiteral("counts"), QJsonObject{{QStringLiteral("lines"), now.lines},
                                               {QStringLiteral("linesWithMessages"), now.linesWithMessages},
                                               {QStringLiteral("processed"), now.processed}}}};
    finish(claimed, ok, report);
    return report;
}

// Neither loads nor processes: which lines are missing is unknown here, so the choice is left to a
// person and the file goes to the failed folder.
QJsonObject FolderWatcher::settleInterrupted(const QString& claimed, const ImportLookup::Import& import) {
    m_session.print(QStringLiteral("== %1").arg(nameOf(claimed)));
    // The first arg() fills both places marked %1, so three values serve four places.
    const QString message =
        QStringLiteral("A carga deste arquivo na importação %1 foi interrompida (situação %2, %3 linhas "
                       "gravadas); o arquivo não é importado de novo. Abra a importação %1 na tela para "
                       "carregá-lo outra vez ou excluí-la.")
            .arg(import.key)
            .arg(import.state)
            .arg(import.lines);
    m_session.print(message);
    QJsonObject report{{QStringLiteral("file"), droppedPath(claimed)},
                       {QStringLiteral("key"), import.key},
                       {QStringLiteral("state"), import.state},
                       {QStringLiteral("ok"), false},
                       {QStringLiteral("errors"), QJsonArray{message}},
                       {QStringLiteral("alreadyImported"), true},
                       {QStringLiteral("counts"),
                        QJsonObject{{QStringLiteral("lines"), import.lines},
                                    {QStringLiteral("linesWithMessages"), import.linesWithMessages},
                                    {QStringLiteral("processed"), import.processed}}}};
    finish(claimed, false, report);
    return report;
}

QJsonObject FolderWatcher::load(const QString& claimed) {
    // The note goes down once the import is made and before the first line of the file is read.
    const bool ok = m_session.importFile(claimed, [this, claimed](qlonglong key) {
        // A text returned from here makes the session refuse the file. So a file whose note cannot
        // be written is not loaded, as a later run could not tie it to its import.
        return key > 0 ? m_inProgress.noteImport(claimed, key)
                       : QStringLiteral("A importação do arquivo não foi criada.");
    });
    // The session knows only the claimed path; the report names the place where the file was
    // dropped.
    QJsonObject report = m_session.lastReport();
    report.insert(QStringLiteral("file"), droppedPath(claimed));
    finish(claimed, ok, report);
    return report;
}

// If the move fails, the note stays, so a later settle can still find the import and does not load
// the file twice. movedTo is then empty.
void FolderWatcher::finish(const QString& claimed, bool ok, QJsonObject& report) {
    const QString moved = moveTo(claimed, ok ? importedFolder() : failedFolder());
    if (!moved.isEmpty()) {
        m_session.print(QStringLiteral("Movido para %1").arg(TerminalText::inLine(moved)));
        // A note that cannot be removed is harmless: a file claimed again under this name has it removed
        // before it is loaded, and is not loaded while that fails.
        m_inProgress.forget(claimed);
    }
    report.insert(QStringLiteral("movedTo"), moved);
}

QString FolderWatcher::moveTo(const QString& path, const QString& subfolder) {
    const QFileInfo file(path);
    const QDir target(QDir(m_folder).filePath(subfolder));
    QString destination = target.filePath(file.fileName());
    // Earlier files of the same name are kept: if notas.txt is there, the next becomes
    // notas-2.txt, then notas-3.txt. Only the last suffix is split off, so a.b.txt gives
    // a.b-2.txt.
    for (int n = 2; QFileInfo::exists(destination); ++n)
        destination = target.filePath(
            QStringLiteral("%1-%2.%3").arg(file.completeBaseName()).arg(n).arg(file.suffix()));
    // QFile::rename does not overwrite, so a file that turned up under this name since the check
    // makes the move fail and is not lost.
    if (!QFile::rename(path, destination)) {
        m_session.print(QStringLiteral("Não foi possível mover %1 para %2; o arquivo fica onde está.")
                            .arg(TerminalText::inLine(path), TerminalText::inLine(target.path())));
        // m_stuck lives only in memory, so the move is tried again after a restart or once the
        // file changes.
        m_stuck.insert(path, seen(path));
        return {};
    }
    return destination;
}

// Builds the report of a file that never reached an import, hence no key and a null state. It does
// not touch m_stuck; callers that want the file left alone do so themselves.
QJsonObject FolderWatcher::notTaken(const QString& path, const QString& error) {
    m_session.print(QStringLiteral("== %1").arg(nameOf(path)));
    m_session.print(error);
    return QJsonObject{{QStringLiteral("file"), path},
                       {QStringLiteral("state"), QJsonValue::Null},
                       {QStringLiteral("ok"), false},
                       {QStringLiteral("errors"), QJsonArray{error}},
                       {QStringLiteral("movedTo"), QString()}};
}

// Only puts the path together from the claimed file's name; nothing needs to exist there any more.
QString FolderWatcher::droppedPath(const QString& claimed) const {
    return QDir(m_folder).filePath(QFileInfo(claimed).fileName());
}
