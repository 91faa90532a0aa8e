// The transactional service of the Pamcard freight-payment card.
#include "SoapClientBuilder.h"
#include "SoapClientModules.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace webservices {

using namespace SoapClientBuilder;

namespace {

constexpr const char* kPamcardNamespace = "http://webservice.pamcard.jee.pamcary.com.br";

} // namespace

void registerWS_PamCard(InvokableRegistry& interfaces, RemotableTypeRegistry& types) {
    const char* owner = "WS_PamCard";
    RemotableTypeInfo field = remotableClass(owner, "fieldTO", "fieldTO", kPamcardNamespace);
    field.members = {{QString::fromLatin1("key"), QString::fromLatin1("xsd:string"), false},
                     {QString::fromLatin1("value"), QString::fromLatin1("xsd:string"), false}};
    types.registerType(field);
    // The request's fields travel as repeated "fields" elements, not wrapped in an array element.
    RemotableTypeInfo request = remotableClass(owner, "requestTO", "requestTO", kPamcardNamespace);
    request.members = {{QString::fromLatin1("fields"), QString::fromLatin1("fieldTO"), true}};
    types.registerType(request);
    RemotableTypeInfo response = remotableClass(owner, "responseTO", "responseTO", kPamcardNamespace);
    response.membersKnown = false; // published in the service's description
    types.registerType(response);

    InterfaceInfo service;
    service.name = QString::fromLatin1("WSTransacional");
    service.owner = QString::fromLatin1(owner);
    service.targetNamespace = QString::fromLatin1(kPamcardNamespace);
    service.encoding = QString::fromLatin1("utf-8");
    service.style = platform::soap::BindingStyle::DocumentLiteral;
    service.actionRule = platform::soap::SoapActionRule::None;
    service.resultElement = platform::soap::ResultElementRule::Return;
    service.qualifiedArguments = false; // its elements are unqualified below the operation
    service.operations << operation("execute", {contract("arg0", "requestTO", "")}, "responseTO");
    interfaces.registerInterface(service);
}

} // namespace webservices
