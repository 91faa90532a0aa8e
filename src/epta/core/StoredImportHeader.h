#pragma once

#include "ImportHeader.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace epta {

// The header of one import of a company read by its key, for a session run without a screen (the command
// line, the folder watcher): it is written with the import list's own statements, each save in a transaction
// of its own.
class StoredImportHeader : public ImportHeader {
public:
    StoredImportHeader();

    // Makes a new import of `company` with the header's defaults and stores it.
    void create(int company);
    // Reads import `key` of `company`; answers false when the company has no such import.
    bool open(double key, int company);

    double key() const override;
    double company() const override;
    QString stateCode() const override;
    QString fileName() const override;
    void beginChanges() override;
    void setState(const ImportState& state) override;
    void setFile(const QString& name, const QString& extension) override;
    void save() override;
    void takeWrittenState(const ImportState& written) override;

private:
    void editing();

    platform::db::Query m_header;
    platform::db::UpdateSql m_update;
};

} // namespace epta
