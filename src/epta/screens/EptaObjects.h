#pragma once

#include <QPointer>

namespace epta {

class TF_IntegracaoEPTA;

// The integration main screen opened last: the export that creates it sets it, and so do the screen's own
// add, alter and delete. Nothing in the library reads it: the detail screen is handed the main screen's
// datasets when it is created (ImportContext).
extern QPointer<TF_IntegracaoEPTA> F_IntegracaoEPTA;

} // namespace epta
