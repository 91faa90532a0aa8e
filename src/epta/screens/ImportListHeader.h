#pragma once

#include "epta/core/ImportHeader.h"

#include <functional>

namespace platform::db {
class Query;
}

namespace epta {

// The header of the import the detail screen works on: the current row of the main screen's import list,
// written through the detail form (`save` runs its Grava and Altera; `edit` its Altera).
class ImportListHeader : public ImportHeader {
public:
    ImportListHeader(std::function<platform::db::Query*()> list, std::function<void()> save,
                     std::function<void()> edit);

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
    platform::db::Query* list() const { return m_list(); }
    void editing();

    std::function<platform::db::Query*()> m_list;
    std::function<void()> m_save;
    std::function<void()> m_edit;
};

} // namespace epta
