/*
 * Turns the C string literals of the client modules into the QString-based records the SOAP
 * registries take. The small helpers make parameters and operations, and the interface and type
 * builders fill a record with the settings that one kind of service shares. Nothing is registered
 * here: each function returns a value the caller may still change before handing it to a registry.
 */
#include "SoapClientBuilder.h"

namespace webservices::SoapClientBuilder {

namespace {

// Reads one byte as one character, so the names passed in must stay within Latin-1; a UTF-8
// literal with accents would come out as two characters per accent.
QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

ParameterInfo text(const char* name) {
    return {latin1(name), latin1("xsd:string"), {}};
}

ParameterInfo integer(const char* name) {
    return {latin1(name), latin1("xsd:int"), {}};
}

// Unlike the two simple kinds above, the type is a bare class name and its namespace travels in
// the third member.
ParameterInfo contract(const char* name, const char* className, const char* contractNamespace) {
    return {latin1(name), latin1(className), latin1(contractNamespace)};
}

OperationInfo operation(const char* name, const QList<ParameterInfo>& parameters, const char* resultType) {
    OperationInfo op;
    op.name = latin1(name);
    op.parameters = parameters;
    op.resultType = latin1(resultType);
    return op;
}

QList<OperationInfo> namedOperations(std::span<const char* const> names,
                                     const QList<ParameterInfo>& leading) {
    QList<OperationInfo> ops;
    for (const char* name : names) {
        OperationInfo op;
        op.name = latin1(name);
        op.parameters = leading;
        // Marks `parameters` as incomplete: it holds just the leading arguments, or nothing, and
        // the result type is left unset too.
        op.argumentsKnown = false;
        ops.append(op);
    }
    return ops;
}

QList<OperationInfo> applicationServerOperations() {
    static constexpr const char* names[] = {"AS_ApplyUpdates",     "AS_GetRecords", "AS_DataRequest",
                                            "AS_GetProviderNames", "AS_GetParams",  "AS_RowRequest",
                                            "AS_Execute"};
    return namedOperations(names);
}

InterfaceInfo rpcInterface(const char* owner, const char* name, const char* targetNamespace) {
    InterfaceInfo info;
    info.name = latin1(name);
    info.owner = latin1(owner);
    info.targetNamespace = latin1(targetNamespace);
    info.encoding = QString::fromLatin1("utf-8");
    info.style = platform::soap::BindingStyle::RpcEncoded;
    info.actionRule = platform::soap::SoapActionRule::Fixed;
    // The placeholder goes in literally: "urn:U_SDM-ISDMCep" gives
    // "urn:U_SDM-ISDMCep#%operationName%". The operations stay empty here, and the caller adds
    // them.
    info.soapActionText = info.targetNamespace + QString::fromLatin1("#%operationName%");
    return info;
}

InterfaceInfo wcfInterface(const char* owner, const char* name, std::span<const char* const> operationNames,
                           const QList<ParameterInfo>& leading) {
    InterfaceInfo info;
    info.name = latin1(name);
    info.owner = latin1(owner);
    info.targetNamespace = latin1(WcfNamespace);
    info.encoding = QString::fromLatin1("utf-8");
    info.style = platform::soap::BindingStyle::DocumentLiteral;
    info.actionRule = platform::soap::SoapActionRule::NamespaceInterfaceOperation;
    info.resultElement = platform::soap::ResultElementRule::OperationResult;
    info.qualifiedArguments = true;
    // Each operation gets the same leading arguments; ISMP passes `token`, so all twelve of its
    // operations start with that integer.
    info.operations = namedOperations(operationNames, leading);
    return info;
}

RemotableTypeInfo remotableClass(const char* owner, const char* className, const char* xmlName,
                                 const char* xmlNamespace) {
    RemotableTypeInfo type;
    type.className = latin1(className);
    type.owner = latin1(owner);
    type.xmlName = latin1(xmlName);
    type.xmlNamespace = latin1(xmlNamespace);
    return type;
}

RemotableTypeInfo arrayType(const char* owner, const char* className, const char* itemClass,
                            const char* xmlNamespace) {
    // The class name doubles as the XML name. The item class is recorded by name alone, so its
    // spelling must match the item's own registration.
    RemotableTypeInfo type = remotableClass(owner, className, className, xmlNamespace);
    type.arrayOf = latin1(itemClass);
    return type;
}

} // namespace webservices::SoapClientBuilder
