#pragma once

namespace framework {

// Plugs the printed listing into every browse screen's "&Imprime" and the accounting inconsistency list
// into the error dialog; the library does it when it starts and undoes it when it exits.
void registerPrintedReports();
void unregisterPrintedReports();

} // namespace framework
