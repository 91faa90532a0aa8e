#pragma once

#include "ImportState.h"

#include <QString>

namespace epta {

// The header of the import a session works on, as its owner keeps it: the main screen's import list
// (written through the detail form) or a header read by key (the command line). The session reads the
// header's fields and changes them through here; `save` writes what changed.
class ImportHeader {
public:
    virtual ~ImportHeader() = default;

    virtual double key() const = 0;
    virtual double company() const = 0;
    // SITUACAO and NOME_ARQUIVO as the header holds them now.
    virtual QString stateCode() const = 0;
    virtual QString fileName() const = 0;

    // Before a load: writes what the header holds unsaved and puts it into edit.
    virtual void beginChanges() = 0;
    virtual void setState(const ImportState& state) = 0;
    virtual void setFile(const QString& name, const QString& extension) = 0;
    // Writes the header and puts it back into edit.
    virtual void save() = 0;
    // After processing or undo, whose routine wrote `written` into the header itself, under the import's
    // lock, and committed it: the header takes the state the import holds now.
    virtual void takeWrittenState(const ImportState& written) = 0;
};

} // namespace epta
