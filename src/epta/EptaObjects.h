#pragma once

#include <QPointer>

namespace epta {

class TF_IntegracaoEPTA;

// The integration main screen that is open (the one created last); its detail screen reaches the
// shared datasets through it.
extern QPointer<TF_IntegracaoEPTA> F_IntegracaoEPTA;

} // namespace epta
