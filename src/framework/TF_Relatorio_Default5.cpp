/*
 * Builds a report with a ready page header and footer, whose elements are kept under fixed names
 * so that later code can find and change them. The constructor lays out both bands and installs
 * two print hooks. The title is changed through setTitleText(), while the logo stays unloaded
 * until one of the hooks runs.
 */
#include "TF_Relatorio_Default5.h"

#include "shared/CompanyLogo.h"
#include "shared/SharedRoutines.h"

namespace framework {

using platform::report::ElementKind;
using platform::report::ReportElement;

// These names are the keys for element(), so each must be unique within its band. They are filled
// in during static initialization, so a report built as a global object in another source file
// cannot count on them being set.
const QString TF_Relatorio_Default5::QRImage1 = QStringLiteral("QRImage1");
const QString TF_Relatorio_Default5::QRLabel1 = QStringLiteral("QRLabel1");
const QString TF_Relatorio_Default5::QRShape2 = QStringLiteral("QRShape2");
const QString TF_Relatorio_Default5::ShapeRodape = QStringLiteral("ShapeRodape");
const QString TF_Relatorio_Default5::QRLabel4 = QStringLiteral("QRLabel4");
const QString TF_Relatorio_Default5::QRLabel5 = QStringLiteral("QRLabel5");
const QString TF_Relatorio_Default5::QRSysData1 = QStringLiteral("QRSysData1");
const QString TF_Relatorio_Default5::QRLabel6 = QStringLiteral("QRLabel6");
const QString TF_Relatorio_Default5::QRSysData2 = QStringLiteral("QRSysData2");

namespace {} // namespace

// The style hint lets Qt pick another sans-serif font where Arial is not installed.
QFont TF_Relatorio_Default5::arial(int size, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(size);
    font.setBold(bold);
    return font;
}

QString TF_Relatorio_Default5::productBanner() {
    return QStringLiteral("VELDA - Sistema de Gestão Empresarial");
}

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    title = QStringLiteral("Visualização");

    auto& header = QRBand2();
    header.setHeight(56);
    ReportElement logo;
    logo.name = QRImage1;
    logo.kind = ElementKind::Image;
    logo.left = 4;
    logo.top = 2;
    logo.width = 145;
    logo.height = 47;
    header.add(logo);
    ReportElement caption =
        ReportElement::fixedText(QRLabel1, 0, 26, QStringLiteral("Título do Relatório"), arial(14));
    caption.alignToBandRight = true;
    caption.alignment = Qt::AlignRight;
    header.add(caption);
    // Placed right under the logo area, which starts at 2 and is 47 high: 2 + 47 = 49. A taller
    // logo needs this line and the band height of 56 moved as well.
    header.add(ReportElement::horizontalLine(QRShape2, 49));

    auto& footer = QRBand4();
    footer.setHeight(33);
    footer.add(ReportElement::horizontalLine(ShapeRodape, 4));
    footer.add(ReportElement::fixedText(QRLabel4, 0, 8, productBanner(), arial()));
    footer.add(ReportElement::fixedText(QRLabel5, 388, 8, QStringLiteral("Emissão:"), arial()));
    ReportElement date = ReportElement::fixedText(QRSysData1, 446, 8, QString(), arial());
    date.kind = ElementKind::SystemDateTime;
    footer.add(date);
    footer.add(ReportElement::fixedText(QRLabel6, 624, 8, QStringLiteral("Página:"), arial()));
    ReportElement pageNumber = ReportElement::fixedText(QRSysData2, 0, 8, QString(), arial());
    pageNumber.kind = ElementKind::SystemPageNumber;
    pageNumber.alignToBandRight = true;
    pageNumber.alignment = Qt::AlignRight;
    footer.add(pageNumber);

    // Both hooks lead to the same routine, so the logo is still loaded when a report replaces one
    // of them with its own. Whichever comes second returns at once, because the first has set the
    // tag.
    beforePrint = [this] { loadLogo(); };
    beforePageHeader = [this] { loadLogo(); };
}

// Changes the header's visible line only; the report's own `title` keeps its value. QRLabel1 must
// still be in the header, as the pointer is used unchecked.
void TF_Relatorio_Default5::setTitleText(const QString& text) {
    QRBand2().element(QRLabel1)->text = text;
}

QString TF_Relatorio_Default5::titleText() const {
    return band(platform::report::BandKind::PageHeader).element(QRLabel1)->text;
}

// The element's tag records whether loading was tried: 0 is not yet, anything else is done. A
// report without a logo can remove the element, disable it or give it another tag beforehand.
void TF_Relatorio_Default5::loadLogo() {
    ReportElement* logo = QRBand2().element(QRImage1);
    if (!logo || !logo->enabled || logo->tag != 0)
        return;
    // Set before the loading, so that an empty result is not fetched again for every page.
    logo->tag = 1;
    // No logo, or one that cannot be read, leaves the area empty (the routine never raises).
    logo->image = shared::GetLogotipoEmpresa();
}

} // namespace framework
