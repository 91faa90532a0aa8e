/*
 * Shows a report in Qt's preview dialog or, while a scripted preview is installed, prints it
 * straight to a PDF file. Callers go through current, which answers the installed object or else a
 * built-in one. The dialog has the whole report printed again at each paintRequested signal, so
 * the report and its data must stay usable until the dialog closes.
 */
#include "PrintPreview.h"

#include "BandedReport.h"
#include "PdfOutput.h"
#include "platform/widgets/Application.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>

namespace platform::report {

namespace {
PrintPreview* g_current = nullptr;

// Puts "save as PDF" at the head of the preview's tool bar.
void offerPdfFirst(QPrintPreviewDialog& dialog, BandedReport& report) {
    // The tool bar belongs to Qt's dialog and is looked up by type; without one the preview simply
    // lacks this action.
    auto* toolBar = dialog.findChild<QToolBar*>();
    if (!toolBar)
        return;
    auto* save = new QAction(QStringLiteral("Salvar como PDF..."), toolBar);
    save->setObjectName(QStringLiteral("SalvarPDF"));
    save->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton));
    QObject::connect(save, &QAction::triggered, &dialog, [&dialog, &report] {
        // Printing can throw, and Qt does not support exceptions leaving a slot, so the work runs
        // inside guarded.
        platform::widgets::guarded(&dialog, [&dialog, &report] {
            const QString path = QFileDialog::getSaveFileName(&dialog, QStringLiteral("Salvar como PDF"),
                                                              report.title + QStringLiteral(".pdf"),
                                                              QStringLiteral("PDF (*.pdf)"));
            // The path is empty when the user cancels the file dialog.
            if (!path.isEmpty())
                printToPdf(report, path);
        });
    });
    const QList<QAction*> actions = toolBar->actions();
    // `actions` was read before the insertion, so its first entry is still Qt's own: the order
    // becomes save, separator, then the original actions.
    toolBar->insertAction(actions.isEmpty() ? nullptr : actions.first(), save);
    if (!actions.isEmpty())
        toolBar->insertSeparator(actions.first());
}
} // namespace

PrintPreview& PrintPreview::current() {
    static QtPrintPreview real;
    return g_current ? *g_current : real;
}

void PrintPreview::install(PrintPreview* preview) {
    g_current = preview;
}

void QtPrintPreview::show(BandedReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    // Gives the dialog the report's paper from the start; print sets the same layout again on its
    // target.
    printer.setPageLayout(report.page().layout());
    printer.setDocName(report.title);
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("Visualizacao"));
    dialog.setWindowTitle(report.title);
    // Connected before exec so the first painting is caught. The report's beforePrint hook runs at
    // each request, not once per preview.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&dialog, &report](QPrinter* target) {
                         platform::widgets::guarded(&dialog, [&] { report.print(*target); });
                     });
    offerPdfFirst(dialog, report);
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
        view->fitInView();
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // Blocks until the dialog closes, which keeps the locals and the report captured by reference
    // valid.
    dialog.exec();
}

// The previous preview is remembered before this one replaces it, so nested instances must be
// destroyed in reverse order.
ScriptedPrintPreview::ScriptedPrintPreview(const QString& pdfPath) : m_path(pdfPath), m_previous(g_current) {
    install(this);
}

ScriptedPrintPreview::~ScriptedPrintPreview() {
    install(m_previous);
}

void ScriptedPrintPreview::show(BandedReport& report) {
    m_titles.append(report.title);
    // Each show writes to the same path, leaving only the latest report there.
    m_pages = printToPdf(report, m_path);
}

} // namespace platform::report
