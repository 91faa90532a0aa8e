/*
 * Drives the client modules from one table: registration walks it forwards and removal walks it
 * backwards. Each module tags its entries with its name as owner, and both the check for an
 * earlier registration and the clean-up go by that tag.
 */
#include "SoapClientModules.h"

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace webservices {

namespace {

// The name must equal the owner the function writes into its entries; otherwise the check misses
// them and removal leaves them behind.
constexpr SoapClientModule kModules[] = {
    {"WS_CEP", registerWS_CEP},
    {"WS_MDE", registerWS_MDE},
    {"WS_PamCard", registerWS_PamCard},
    {"ApisulLog", registerApisulLog},
    {"WSCargas", registerWSCargas},
    {"WSNFe", registerWSNFe},
    {"WSCTe", registerWSCTe},
    {"WSMDFe", registerWSMDFe},
    {"WSIntegracaoRavex", registerWSIntegracaoRavex},
};

void removeModule(const char* name, InvokableRegistry& interfaces, RemotableTypeRegistry& types) {
    const QString owner = QString::fromLatin1(name);
    interfaces.unregisterOwner(owner);
    types.unregisterOwner(owner);
}

} // namespace

std::span<const SoapClientModule> soapClientModules() {
    return kModules;
}

void registerSoapClients(InvokableRegistry& interfaces, RemotableTypeRegistry& types) {
    for (const SoapClientModule& module : kModules) {
        const QString owner = QString::fromLatin1(module.name);
        // Undoing a failed registration removes the module's entries: there must be none of an earlier one.
        if (!interfaces.interfaceNamesOf(owner).isEmpty() || !types.classNamesOf(owner).isEmpty())
            throw std::logic_error(
                QStringLiteral("O módulo %1 já está registrado.").arg(owner).toStdString());
        try {
            module.registerInto(interfaces, types);
        } catch (...) {
            // A module may fail halfway: WS_CEP registers two types before its interface, and both
            // must go before the error is passed on.
            removeModule(module.name, interfaces, types);
            throw;
        }
    }
}

void unregisterSoapClients(InvokableRegistry& interfaces, RemotableTypeRegistry& types) {
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it)
        removeModule(it->name, interfaces, types);
}

} // namespace webservices
