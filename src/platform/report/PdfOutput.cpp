/*
 * Prints a report to a PDF file by handing its print method a QPdfWriter as the device.
 */
#include "PdfOutput.h"

#include "BandedReport.h"

#include <QPdfWriter>
#include <stdexcept>

namespace platform::report {

int printToPdf(BandedReport& report, const QString& path) {
    QPdfWriter writer(path);
    // Must precede print, which derives its scale from the resolution.
    writer.setResolution(300);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("EPTA"));
    const int pages = report.print(writer);
    return pages;
}

} // namespace platform::report
