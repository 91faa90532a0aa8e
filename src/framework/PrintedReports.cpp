/*
 * Installs the factories through which other screens create their reports, and clears them again.
 */
#include "PrintedReports.h"

#include "TF_EntryGrid5.h"
#include "TF_Listagem5.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/widgets/Application.h"

namespace framework {

void registerPrintedReports() {
    TF_EntryGrid5::setListingReportFactory([](TF_EntryGrid5&) { return std::make_unique<TF_Listagem5>(); });
    // The main window is looked up when the screen is made, not at registration, so it need not
    // exist yet.
    shared::InconsistencyScreen::setFactory([] {
        return std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(
            platform::widgets::Application::instance().mainWindow());
    });
}

void unregisterPrintedReports() {
    TF_EntryGrid5::setListingReportFactory(nullptr);
    shared::InconsistencyScreen::setFactory(nullptr);
}

} // namespace framework
