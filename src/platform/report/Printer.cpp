/*
 * Sends a report to the default printer or, while a scripted printer is installed, to a PDF file.
 * Callers go through current, which falls back to a shared QtPrinter.
 */
#include "Printer.h"

#include "BandedReport.h"
#include "PdfOutput.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace platform::report {

namespace {
Printer* g_current = nullptr;
} // namespace

Printer& Printer::current() {
    static QtPrinter real;
    return g_current ? *g_current : real;
}

void Printer::install(Printer* printer) {
    g_current = printer;
}

void QtPrinter::print(BandedReport& report) {
    const QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
    if (chosen.isNull())
        throw std::runtime_error("Nenhuma impressora padrão está instalada: o relatório não foi impresso.");
    QPrinter printer(chosen, QPrinter::HighResolution);
    printer.setDocName(report.title);
    // print applies the report's page layout itself, so none is set here.
    report.print(printer);
}

ScriptedPrinter::ScriptedPrinter(const QString& pdfPath) : m_path(pdfPath), m_previous(g_current) {
    // m_previous already holds the printer being replaced, for the destructor to put back.
    install(this);
}

ScriptedPrinter::~ScriptedPrinter() {
    install(m_previous);
}

void ScriptedPrinter::print(BandedReport& report) {
    // Counted before printing, so an attempt that throws still counts, while the page count keeps
    // its earlier value.
    ++m_printed;
    m_pages = printToPdf(report, m_path);
}

} // namespace platform::report
