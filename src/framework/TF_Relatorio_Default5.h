#pragma once

#include "platform/report/BandedReport.h"

namespace framework {

// The framework's base report: A4 portrait with 10 mm margins, a page header with the company's logo, a
// title and a line, and a page footer with the product banner, the date and time of printing and the page
// number. Positions are pixels of the report at 100 %.
class TF_Relatorio_Default5 : public platform::report::BandedReport {
public:
    TF_Relatorio_Default5();

    // Element names of the header and footer.
    static const QString QRImage1;
    static const QString QRLabel1;
    static const QString QRShape2;
    static const QString ShapeRodape;
    static const QString QRLabel4;
    static const QString QRLabel5;
    static const QString QRSysData1;
    static const QString QRLabel6;
    static const QString QRSysData2;

    platform::report::ReportBand& QRBand2() { return band(platform::report::BandKind::PageHeader); }
    platform::report::ReportBand& QRBand4() { return band(platform::report::BandKind::PageFooter); }
    // The title line of the header.
    void setTitleText(const QString& text);
    QString titleText() const;

    // The report's base font: Arial 10 points, in `size` points, bold when asked.
    static QFont arial(int size = 10, bool bold = false);
    // The wording at the left of the footer.
    static QString productBanner();

private:
    // Replaces the logo element's picture by the company's logo, once per report.
    void loadLogo();
};

} // namespace framework
