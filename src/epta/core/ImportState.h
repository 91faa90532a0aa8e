#pragma once

#include <QString>

namespace epta {

// The state of an import (its SITUACAO): a one-letter code, the label the import list shows, and what the
// detail screen may do with an import in that state. A code the system does not know is kept as read and
// allows nothing.
class ImportState {
public:
    static ImportState pendente() { return ImportState(kPendente); }
    static ImportState importado() { return ImportState(kImportado); }
    static ImportState processado() { return ImportState(kProcessado); }
    static ImportState cancelado() { return ImportState(kCancelado); }
    // The state stored as `code` (unknown when it is none of the four).
    static ImportState fromCode(const QString& code);

    bool isKnown() const { return m_code != kUnknown; }
    // The code as stored; empty for an unknown state.
    QString code() const;
    // "Pendente", "Importado", "Processado", "Cancelado"; empty for an unknown state.
    QString label() const;
    // The code between single quotes, for a statement that names the state.
    QString quoted() const { return QLatin1Char('\'') + code() + QLatin1Char('\''); }

    // A file may be loaded (pending or imported).
    bool allowsLoading() const { return m_code == kPendente || m_code == kImportado; }
    // The lines may be deleted and loaded again (pending only).
    bool allowsReplacingLines() const { return m_code == kPendente; }
    // The lines may be turned into requisitions (imported only).
    bool allowsProcessing() const { return m_code == kImportado; }
    // The requisitions may be undone (processed only).
    bool allowsUndo() const { return m_code == kProcessado; }
    // The detail screen's process button processes in this state; in the others it undoes.
    bool offersProcessing() const { return m_code == kPendente || m_code == kImportado; }

    // The state the screen acts on: an import whose lines carry requisitions was processed whatever is
    // stored (the program may have stopped between the server's commit and the header's save), so it is
    // offered for undo rather than left where nothing can be done with it.
    ImportState givenRequisitions(bool linesCarryRequisitions) const {
        return linesCarryRequisitions ? processado() : *this;
    }

    friend bool operator==(const ImportState&, const ImportState&) = default;

private:
    static constexpr char kUnknown = '\0';
    static constexpr char kPendente = 'P';
    static constexpr char kImportado = 'I';
    static constexpr char kProcessado = 'R';
    static constexpr char kCancelado = 'C';

    explicit ImportState(char code) : m_code(code) {}
    char m_code;
};

} // namespace epta
