#pragma once

#include <QString>

namespace platform::report {

class BandedReport;

// Prints `report` into the PDF file at `path` (replaced when it exists); answers the number of pages.
// Raises std::runtime_error when the file cannot be written.
int printToPdf(BandedReport& report, const QString& path);

} // namespace platform::report
