#pragma once

#include "webservices/TDeDadosParaJSON.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace webservices {

// A list of texts, each entry carrying one field pair that the list owns. Keys compare without regard to
// case and may repeat; a look-up finds the first entry.
class ListaCamposJSON {
public:
    void Add(const QString& key, std::unique_ptr<TDeDadosParaJSON> object);

    int Count() const { return static_cast<int>(m_entries.size()); }
    const QString& Key(int index) const { return m_entries.at(index).first; }
    const TDeDadosParaJSON& Object(int index) const { return *m_entries.at(index).second; }
    // The first entry whose key equals `key`; -1 when there is none.
    int IndexOf(const QString& key) const;
    // The object of the first entry with that key; nullptr when there is none.
    const TDeDadosParaJSON* Find(const QString& key) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> m_entries;
};

} // namespace webservices
