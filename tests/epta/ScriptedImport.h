#pragma once

// An import worked on through an ImportSession as the command line does it, its questions answered from a
// script and its log kept: the fixture of the suites that drive the session.

#include "epta/core/EptaStatements.h"
#include "epta/core/ImportDialogue.h"
#include "epta/core/ImportSession.h"
#include "epta/core/StoredImportHeader.h"
#include "epta/core/SupplyImporter.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace eptatest {

// Answers the session's questions in order (no answer left: no) and keeps what it was told.
class ScriptedDialogue : public epta::ImportDialogue {
public:
    QList<bool> answers;
    QStringList questions;
    QStringList warnings;
    QStringList entries; // each entry prefixed by its tone: "+" ok, "!" error, "~" warning
    qint64 total = -1;
    int done = 0;

    // Runs while the question is open, before it is answered (another clerk's work meanwhile).
    std::function<void()> whileAsked;

    bool confirm(const QString& question) override {
        questions << question;
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        return !answers.isEmpty() && answers.takeFirst();
    }
    void warn(const QString& text) override { warnings << text; }
    void clearLog() override { entries.clear(); }
    void log(const QString& text, epta::LogTone tone) override {
        const char* mark = tone == epta::LogTone::Ok ? "+" : tone == epta::LogTone::Error ? "!" : "~";
        entries << QString::fromLatin1(mark) + text;
    }
    void progressStart(qint64 lines) override {
        total = lines;
        done = 0;
    }
    void progress(int line) override { done = line; }

    // The log up to the summary (which follows the empty line after the closing message).
    QStringList beforeSummary() const {
        QStringList lines;
        for (const QString& entry : entries) {
            if (entry.startsWith(QStringLiteral("+Resumo da importação")))
                break;
            lines << entry;
        }
        while (!lines.isEmpty() && (lines.last() == QStringLiteral("+") || lines.last().startsWith('~')))
            lines.removeLast();
        return lines;
    }
};

// One import worked on through a session, as the command line does it: its header, its lines, the settings.
struct Import {
    explicit Import(double key = 0) {
        epta::SupplyImporter::setUpItems(items, update, [this] { return header.key(); });
        mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
        mapping.open();
        settings.sql().setLines(epta::EptaStatements::parametros());
        settings.open();
        if (key == 0)
            header.create(1);
        else
            header.open(key, 1);
        session = std::make_unique<epta::ImportSession>(
            header, items, epta::ImportSession::Settings{.parametros = &settings, .deParaProdutos = &mapping},
            dialogue);
        session->reopenItems();
    }

    epta::StoredImportHeader header;
    platform::db::Query items;
    platform::db::UpdateSql update;
    platform::db::Query mapping;
    platform::db::Query settings;
    ScriptedDialogue dialogue;
    std::unique_ptr<epta::ImportSession> session;
};

} // namespace eptatest
