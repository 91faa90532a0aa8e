/*
 * Appends pairs in call order and looks a key up by scanning from the front, so the earliest of
 * several equal keys answers and later ones are reached by index.
 */
#include "ListaCamposJSON.h"

namespace webservices {

void ListaCamposJSON::Add(const QString& key, std::unique_ptr<TDeDadosParaJSON> object) {
    m_entries.emplace_back(key, std::move(object));
}

int ListaCamposJSON::IndexOf(const QString& key) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const TDeDadosParaJSON* ListaCamposJSON::Find(const QString& key) const {
    const int index = IndexOf(key);
    // The list keeps ownership; the caller just borrows the object.
    return index < 0 ? nullptr : m_entries[static_cast<std::size_t>(index)].second.get();
}

} // namespace webservices
