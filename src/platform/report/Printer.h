#pragma once

#include <QString>

namespace platform::report {

class BandedReport;

// The seam of direct printing: the real one sends a report to the default printer; a scripted one prints
// it to a PDF file in tests.
class Printer {
public:
    virtual ~Printer() = default;
    // Prints `report` with no dialog. Raises std::runtime_error when there is no printer to print on.
    virtual void print(BandedReport& report) = 0;

    static Printer& current();
    // Installs `printer` (not owned); nullptr restores the real printer.
    static void install(Printer* printer);
};

class QtPrinter : public Printer {
public:
    void print(BandedReport& report) override;
};

// Prints to the PDF file the test names and counts the reports printed. Installs itself while it lives.
class ScriptedPrinter : public Printer {
public:
    explicit ScriptedPrinter(const QString& pdfPath);
    ~ScriptedPrinter() override;
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    void print(BandedReport& report) override;
    const QString& pdfPath() const { return m_path; }
    int printed() const { return m_printed; }
    int lastPageCount() const { return m_pages; }

private:
    QString m_path;
    int m_printed = 0;
    int m_pages = 0;
    Printer* m_previous;
};

} // namespace platform::report
