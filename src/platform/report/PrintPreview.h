#pragma once

#include <QString>
#include <QStringList>

namespace platform::report {

class BandedReport;

// The seam of the print preview: the real one is Qt's preview window; a scripted one prints the report to
// a PDF file in tests.
class PrintPreview {
public:
    virtual ~PrintPreview() = default;
    // Shows `report` until the user closes the preview; printing and saving happen from there.
    virtual void show(BandedReport& report) = 0;

    static PrintPreview& current();
    // Installs `preview` (not owned); nullptr restores the real preview.
    static void install(PrintPreview* preview);
};

// Qt's print preview, maximised, the whole page in view, saving as PDF offered first, titled with the
// report's title.
class QtPrintPreview : public PrintPreview {
public:
    void show(BandedReport& report) override;
};

// Prints every report shown to the PDF file the test names and records the titles and page counts.
// Installs itself while it lives.
class ScriptedPrintPreview : public PrintPreview {
public:
    explicit ScriptedPrintPreview(const QString& pdfPath);
    ~ScriptedPrintPreview() override;
    ScriptedPrintPreview(const ScriptedPrintPreview&) = delete;
    ScriptedPrintPreview& operator=(const ScriptedPrintPreview&) = delete;

    void show(BandedReport& report) override;
    const QString& pdfPath() const { return m_path; }
    const QStringList& titles() const { return m_titles; }
    int lastPageCount() const { return m_pages; }

private:
    QString m_path;
    QStringList m_titles;
    int m_pages = 0;
    PrintPreview* m_previous;
};

} // namespace platform::report
