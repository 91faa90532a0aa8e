/*
 * Keeps a band's elements in one list and finds or removes them by a linear search on their name,
 * so when names repeat, the first in the list is the one reached.
 */
#include "ReportBand.h"

#include <algorithm>

namespace platform::report {

ReportElement& ReportBand::add(const ReportElement& element) {
    m_elements.append(element);
    // The reference points into the list's own storage, so adding or removing another element can
    // leave it dangling.
    return m_elements.last();
}

ReportElement* ReportBand::element(const QString& name) {
    for (ReportElement& e : m_elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

const ReportElement* ReportBand::element(const QString& name) const {
    return const_cast<ReportBand*>(this)->element(name);
}

bool ReportBand::remove(const QString& name) {
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].name == name) {
            m_elements.removeAt(i);
            return true;
        }
    }
    return false;
}

double ReportBand::rightmostEdge() const {
    double edge = 0;
    for (const ReportElement& e : m_elements)
        edge = std::max(edge, e.right());
    return edge;
}

} // namespace platform::report
