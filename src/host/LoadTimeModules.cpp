// The modules that do their work while the host loads the library, before any of the three routines can
// run: the SOAP client modules register their interfaces and types, then the field-mapping module builds
// its lists. Unloading undoes both in the opposite order. Neither builds a window nor touches the database.
//
// This is the only object of the library that does work when it is constructed. What it calls keeps its
// state in function-local statics of the shared libraries it links, which the loader has initialised before
// it runs, so nothing depends on the order of the static objects in this library.

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"
#include "webservices/SoapClientModules.h"
#include "webservices/UDeDadosParaJSON.h"

#include <cstdio>
#include <exception>

namespace {

using platform::soap::InvokableRegistry;
using platform::soap::RemotableTypeRegistry;

class LoadTimeModules {
public:
    LoadTimeModules() noexcept {
        // An error here cannot leave through the loader; it is reported and the rest of the library loads.
        try {
            webservices::registerSoapClients(InvokableRegistry::global(), RemotableTypeRegistry::global());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "epta: registro dos clientes SOAP: %s\n", e.what());
        }
        try {
            webservices::UDeDadosParaJSON::initialization();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "epta: listas de campos JSON: %s\n", e.what());
        }
    }

    ~LoadTimeModules() {
        webservices::UDeDadosParaJSON::finalization();
        webservices::unregisterSoapClients(InvokableRegistry::global(), RemotableTypeRegistry::global());
    }

    LoadTimeModules(const LoadTimeModules&) = delete;
    LoadTimeModules& operator=(const LoadTimeModules&) = delete;
};

const LoadTimeModules loadTimeModules;

} // namespace
