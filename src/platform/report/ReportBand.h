#pragma once

#include "ReportElement.h"

#include <QColor>
#include <QList>
#include <QString>

namespace platform::report {

enum class BandKind { PageHeader, ColumnHeader, Detail, PageFooter };

// A horizontal strip of a report page with its elements: printed once per page (headers, footer) or once
// per row of the data (detail). A band with wrapping elements grows to hold them.
class ReportBand {
public:
    explicit ReportBand(BandKind kind = BandKind::Detail) : m_kind(kind) {}

    BandKind kind() const { return m_kind; }
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    // An invalid colour leaves the page as it is.
    QColor background() const { return m_background; }
    void setBackground(const QColor& colour) { m_background = colour; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // A line drawn along the band's top edge.
    bool topLine() const { return m_topLine; }
    void setTopLine(bool line) { m_topLine = line; }

    ReportElement& add(const ReportElement& element);
    // The element of that name; nullptr when there is none.
    ReportElement* element(const QString& name);
    const ReportElement* element(const QString& name) const;
    bool remove(const QString& name);
    const QList<ReportElement>& elements() const { return m_elements; }
    QList<ReportElement>& elements() { return m_elements; }
    // The right edge of the rightmost element (0 for an empty band).
    double rightmostEdge() const;

private:
    BandKind m_kind;
    double m_height = 0;
    QColor m_background;
    bool m_enabled = true;
    bool m_topLine = false;
    QList<ReportElement> m_elements;
};

} // namespace platform::report
