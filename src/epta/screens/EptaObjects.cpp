/*
 * Defines the shared pointer to the main screen, which becomes null by itself when that screen is
 * destroyed.
 */
#include "EptaObjects.h"

#include "TF_IntegracaoEPTA.h"

namespace epta {

QPointer<TF_IntegracaoEPTA> F_IntegracaoEPTA;

} // namespace epta
